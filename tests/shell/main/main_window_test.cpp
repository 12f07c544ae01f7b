// The main window: its commands with their captions, categories, gates and places, the bars, the
// services for other windows and the quit sequence.

#include "CorreoConfiguracion.h"
#include "IniFiles.h"
#include "MainFixture.h"
#include "Unit10.h"
#include "Unit13.h"
#include "Unit17.h"
#include "Unit19.h"
#include "Unit21.h"
#include "Unit25.h"
#include "Unit26.h"
#include "Unit27.h"
#include "Unit3.h"
#include "Unit32.h"
#include "Unit35.h"
#include "Unit36.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit8.h"
#include "VKTN_ZLQ.h"

#include "Exceptions.h"
#include "InputHold.h"
#include "VclTesting.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using P = TPermiso;

struct Comando {
    const char* accion;
    const char* caption;
    const char* categoria;
    std::optional<TPermiso> gate;
    const char* donde; // M menu bar, T tool bar, H nowhere
    bool accionOculta;
};

// The command list as the user meets it, in action-list order.
const Comando kComandos[] = {
    {"Action1", "Sucursal - Matriz", "Configuración", P::Matriz, "M", false},
    {"Action3", "Crear Factura", "CFD", P::facturar, "T", false},
    {"Action4", "Crear Recibo", "CFD", P::recibo, "H", false},
    {"Action5", "Explorador CFD", "Ver", std::nullopt, "M", false},
    {"Action6", "Calendario", "Ver", std::nullopt, "M", false},
    {"Action8", "Reporte Mensual", "Reportes", P::reportesat, "MT", false},
    {"Action9", "?", "", std::nullopt, "M", false},
    {"Action10", "Salir", "", std::nullopt, "M", false},
    {"Action20", "Series y Folios", "Configuración", P::folios, "MT", false},
    {"Action21", "Clientes", "Configuración", P::clientes, "M", false},
    {"act1", "Productos", "Configuración", std::nullopt, "H", true},
    {"Action11", "Personalizar Plantilla", "Configuración", P::cxc, "M", false},
    {"Action12", "Crear Recibo", "", P::recibo, "H", false},
    {"Action13", "Minimizar", "", std::nullopt, "T", false},
    {"Action14", "Salir", "", std::nullopt, "T", false},
    {"Action16", "Validador de CFD", "Visor", std::nullopt, "H", true},
    {"Action36", "Usuarios", "Configuración", P::usuarios, "M", false},
    {"Action17", "Importar archivos", "Configuración", P::importar, "M", false},
    {"Action18", "Exportar archivos", "Configuración", P::exportar, "M", false},
    {"Action19", "Vista tradicional", "Ver", std::nullopt, "M", false},
    {"Action22", "Mis Cuentas", "Contabilidad", P::contabilidad, "H", false},
    {"Action23", "Cuentas por Cobrar", "Cobranza", P::cxc, "H", false},
    {"Action26", "Enviar por e-mail", "Buzon CFD", P::buzon, "M", false},
    {"Action27", "Soporte", "", std::nullopt, "T", false},
    {"Action28", "Buscar Actualización", "Ver", std::nullopt, "T", false},
    {"Action29", "Graficos", "Reportes", P::graficos, "H", true},
    {"Action30", "Reporte ERP", "Reportes", P::reporteerp, "M", false},
    {"Action7", "Exportar a COI 5.x", "Reportes", P::coi, "H", true},
    {"Action31", "Bridge ODBC", "Configuración", P::bridge, "M", false},
    // Without the bridge settings the ODBC bridge; the SAE 3.0 bridge has a rule of its own.
    {"Action32", "Crear Bridge", "CFD", P::factbridge, "MT", false},
    {"Action34", "CFD Viewer", "Visor", P::visor, "M", false},
    {"Action35", "MiniPrinters", "Configuración", P::printers, "M", false},
    {"Action37", "Logout", "", std::nullopt, "T", false},
    {"Action2", "Divisas", "Configuración", P::divisas, "M", false},
    {"Action33", "Avanzadas", "Configuración", P::avanzadas, "M", false},
    {"Action41", "Crear Carta Porte", "CFD", P::facturar, "H", false},
};

bool Contiene(const char* donde, char c) {
    return std::string(donde).find(c) != std::string::npos;
}

class MainWindowTest : public MainFixture {
protected:
    // Runs a command and frees the window it opened; the number of key prompts.
    int Ejecuta(TAction* action) {
        // Clears the scripted dialog record before running the action, so the prompt count read
        // next starts from this command and not from whatever an earlier step left behind.
        dialogs.ClearCalls();
        action->Execute();
        // The count is taken before the windows are freed, so the number returned belongs to
        // running the action alone.
        const int prompts = int(Entradas().size());
        // Freeing afterwards leaves every window global null, so the next command in a loop
        // creates its window anew instead of finding one from before.
        LiberaVentanas();
        return prompts;
    }
    // Frees every window a command may have opened into its global.
    static void LiberaVentanas() {
        // FreeAndNil both frees the window and nulls its global;
        // CommandsOpenTheirWindowsOnceIntoTheirGlobals relies on that null to see the command
        // create a new window.
        FreeAndNil(Form27);
        FreeAndNil(Form3);
        FreeAndNil(AboutMe_ZLQ);
        FreeAndNil(Form4);
        FreeAndNil(Form10);
        FreeAndNil(Form21);
        FreeAndNil(Form32);
        FreeAndNil(Form17);
        FreeAndNil(Form19);
        FreeAndNil(Form5);
        FreeAndNil(Form26);
        FreeAndNil(Form35);
        FreeAndNil(CorreoConfiguracion);
        FreeAndNil(Form8);
        FreeAndNil(Form13);
        FreeAndNil(Form25);
    }
    // The window a command opens into its global, for the commands whose window exists.
    struct Ventana {
        const char* accion;
        std::function<TForm*()> global;
    };
    // Only the commands listed here are checked for their windows, and each name must also be a
    // row of kComandos, or the ASSERT_NE on the table lookup fails.
    static std::vector<Ventana> Ventanas() {
        return {
            {"Action1", [] { return static_cast<TForm*>(Form4); }},
            {"Action6", [] { return static_cast<TForm*>(Form3); }},
            {"Action9", [] { return static_cast<TForm*>(AboutMe_ZLQ); }},
            {"Action20", [] { return static_cast<TForm*>(Form10); }},
            {"Action21", [] { return static_cast<TForm*>(Form21); }},
            {"act1", [] { return static_cast<TForm*>(Form32); }},
            {"Action36", [] { return static_cast<TForm*>(Form27); }},
            {"Action17", [] { return static_cast<TForm*>(Form17); }},
            {"Action18", [] { return static_cast<TForm*>(Form19); }},
            {"Action26", [] { return static_cast<TForm*>(CorreoConfiguracion); }},
            {"Action35", [] { return static_cast<TForm*>(Form26); }},
            {"Action2", [] { return static_cast<TForm*>(Form5); }},
            {"Action33", [] { return static_cast<TForm*>(Form35); }},
            {"Action4", [] { return static_cast<TForm*>(Form13); }},
            {"Action23", [] { return static_cast<TForm*>(Form25); }},
        };
    }
    // The menu bar as the user meets it: every item of the bar and of its menus in order, with the
    // action that choosing it runs (every action's handler is swapped for one that notes its name).
    static std::vector<TElementoBarra> MenuReal() {
        // Each menu item is clicked for real, so the actual handlers are swapped out first;
        // otherwise the clicks would open windows and raise prompts.
        TActionList* lista = Form1->ActionManager1;
        std::string corrida;
        // Keeps the original handlers in action-list order, so the loop at the end can put them
        // back by the same index.
        std::vector<TNotifyEvent> manejadores;
        for (int i = 0; i < lista->ActionCount(); ++i) {
            TAction* a = lista->Actions(i);
            manejadores.push_back(a->OnExecute);
            a->OnExecute = [&corrida, a](TObject*) { corrida = a->Name(); };
        }
        // corrida is cleared before each click, so an item that runs no action, such as a
        // top-level menu, gives an empty name, as in the expected {"&CFD", "", true}.
        auto elemento = [&corrida](TMenuItem* item) {
            corrida.clear();
            item->Click();
            return TElementoBarra{item->Caption(), corrida, item->Visible()};
        };
        std::vector<TElementoBarra> menu;
        // Only two levels are walked, each top item followed by its own children; a deeper submenu
        // would not be listed.
        TMenuItem* raiz = Form1->ActionMainMenuBar1->Items();
        for (int m = 0; m < raiz->Count(); ++m) {
            menu.push_back(elemento(raiz->Items(m)));
            for (int i = 0; i < raiz->Items(m)->Count(); ++i)
                menu.push_back(elemento(raiz->Items(m)->Items(i)));
        }
        for (int i = 0; i < lista->ActionCount(); ++i)
            lista->Actions(i)->OnExecute = manejadores[size_t(i)];
        return menu;
    }
};

TEST_F(MainWindowTest, ActionListHoldsEveryCommandInOrderWithCaptionAndCategory) {
    // Asserted first, so the loop below can index kComandos by the action index without going past
    // the table's end.
    ASSERT_EQ(Form1->ActionManager1->ActionCount(), int(std::size(kComandos)));
    for (int i = 0; i < Form1->ActionManager1->ActionCount(); ++i) {
        const Comando& c = kComandos[i];
        SCOPED_TRACE(c.accion);
        TAction* a = Form1->ActionManager1->Actions(i);
        EXPECT_EQ(a->Name(), c.accion);
        EXPECT_EQ(a->Caption(), c.caption);
        EXPECT_EQ(Form1->Categoria(a), c.categoria);
        EXPECT_EQ(a->Visible(), !c.accionOculta);
        // Every action starts enabled; a gate refuses at run time and does not disable the action.
        EXPECT_TRUE(a->Enabled());
    }
    // The TXT bridge runs "Crear Factura" as the second action of the list.
    EXPECT_EQ(Form1->ActionManager1->Actions(1), Form1->Action3);
}

TEST_F(MainWindowTest, MenuBarShowsItsItemsInOrderWithTheHiddenOnesKept) {
    // Top-level menus carry an empty action name, while "?" and "&Salir" are top-level items that
    // run actions themselves. Hidden items stay in the list with Visible false instead of being
    // dropped.
    const TElementoBarra esperados[] = {
        {"&CFD", "", true},
        {"&Crear Factura", "Action3", false},
        {"C&rear Recibo", "Action4", false},
        {"Cre&ar Carta Porte", "Action41", false},
        {"Cr&ear Bridge", "Action32", true},
        {"&Reportes", "", true},
        {"&Reporte Mensual", "Action8", true},
        {"Graficos", "Action29", false},
        {"R&eporte ERP", "Action30", true},
        {"E&xportar a COI 5.x", "Action7", false},
        {"&Ver", "", true},
        {"&Explorador CFD", "Action5", true},
        {"&Calendario", "Action6", true},
        {"&Vista tradicional", "Action19", true},
        {"&Buscar Actualización", "Action28", false},
        {"C&onfiguración", "", true},
        {"&Sucursal - Matriz", "Action1", true},
        {"S&eries y Folios", "Action20", true},
        {"&Clientes", "Action21", true},
        {"Productos", "act1", false},
        {"&Personalizar Plantilla", "Action11", true},
        {"&Usuarios", "Action36", true},
        {"&Importar archivos", "Action17", true},
        {"E&xportar archivos", "Action18", true},
        {"&Bridge ODBC", "Action31", true},
        {"&MiniPrinters", "Action35", true},
        {"&Divisas", "Action2", true},
        {"&Avanzadas", "Action33", true},
        {"Enviar por e-mail", "Action26", true},
        {"V&isor", "", true},
        {"&Validador de CFD", "Action16", false},
        {"&CFD Viewer", "Action34", true},
        {"?", "Action9", true},
        {"&Salir", "Action10", true},
    };
    const auto menu = MenuReal();
    ASSERT_EQ(menu.size(), std::size(esperados));
    for (size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(esperados[i].Caption);
        EXPECT_EQ(menu[i].Caption, esperados[i].Caption);
        EXPECT_EQ(menu[i].Accion, esperados[i].Accion);
        EXPECT_EQ(menu[i].Visible, esperados[i].Visible);
    }
    // Every command the table places in the menu has a visible item there, and no other does.
    for (const Comando& c : kComandos) {
        // A command counts as on the menu only when an item runs it and that item is visible. For
        // example, Action3 has a hidden menu item and donde "T", so visible stays false and
        // Contiene("T", 'M') is false too.
        bool visible = false;
        for (const auto& e : menu)
            visible |= e.Accion == c.accion && e.Visible;
        EXPECT_EQ(visible, Contiene(c.donde, 'M')) << c.accion;
    }
}

TEST_F(MainWindowTest, ToolBarShowsItsButtonsInOrder) {
    const TElementoBarra esperados[] = {
        {"Crear Bridge", "Action32", true},
        {"Crear Factura", "Action3", true},
        {"Crear Carta Porte", "Action41", false},
        {"Crear Recibo", "Action4", false},
        {"Reporte Mensual", "Action8", true},
        {"Series y Folios", "Action20", true},
        {"Soporte", "Action27", true},
        {"Buscar Actualización", "Action28", true},
        {"Logout", "Action37", true},
        {"Minimizar", "Action13", true},
        {"&Salir", "Action14", true},
    };
    // ElementosBarra lists hidden buttons as well, which is why the expected list holds 11
    // entries.
    const auto& barra = Form1->ElementosBarra();
    ASSERT_EQ(barra.size(), std::size(esperados));
    for (size_t i = 0; i < barra.size(); ++i) {
        SCOPED_TRACE(esperados[i].Caption);
        EXPECT_EQ(barra[i].Caption, esperados[i].Caption);
        EXPECT_EQ(barra[i].Accion, esperados[i].Accion);
        EXPECT_EQ(barra[i].Visible, esperados[i].Visible);
    }
    // 9 is the 11 listed elements minus the two hidden ones, Crear Carta Porte and Crear Recibo.
    EXPECT_EQ(Form1->ActionToolBar1->ButtonCount(), 9);
    for (const Comando& c : kComandos) {
        bool visible = false;
        for (const auto& e : barra)
            visible |= e.Accion == c.accion && e.Visible;
        // Action4 has donde "H" and a hidden button, so both sides come out false. A command such
        // as Action8 with "MT" must pass both this check and the menu check.
        EXPECT_EQ(visible, Contiene(c.donde, 'T')) << c.accion;
    }
}

TEST_F(MainWindowTest, WithoutUsersEveryCommandGoesAheadWithoutAPrompt) {
    // No user is added in this test, so none of the gates has anyone to ask for a key.
    for (const Comando& c : kComandos) {
        // Both "Salir" commands are skipped: Action14 starts the quit timer, and the closing check
        // below shows that none of the commands that did run started it.
        if (std::string(c.accion) == "Action10" || std::string(c.accion) == "Action14")
            continue;
        SCOPED_TRACE(c.accion);
        EXPECT_EQ(Ejecuta(Form1->AccionPorNombre(c.accion)), 0);
    }
    EXPECT_FALSE(Form1->Timer1->Enabled());
}

TEST_F(MainWindowTest, CommandsOpenTheirWindowsOnceIntoTheirGlobals) {
    // A user with no rights is added, so every gate is active and a key is needed for any gated
    // command.
    AgregaUsuario("ana", "x1", 1, {});
    for (const Ventana& v : Ventanas()) {
        SCOPED_TRACE(v.accion);
        TAction* a = Form1->AccionPorNombre(v.accion);
        const Comando* c = nullptr;
        // Looks up the command's table row to learn its gate.
        for (const Comando& k : kComandos)
            if (std::string(k.accion) == v.accion)
                c = &k;
        ASSERT_NE(c, nullptr);
        // Refused by the gate: nothing opens.
        if (c->gate) {
            Data->cierraSesion();
            dialogs.AnswerInput(std::nullopt);
            a->Execute();
            EXPECT_EQ(v.global(), nullptr);
            SesionCon({*c->gate});
        }
        dialogs.ClearCalls();
        a->Execute();
        TForm* primera = v.global();
        ASSERT_NE(primera, nullptr);
        EXPECT_TRUE(primera->Visible());
        // A second run while the window exists must show the same window, so the global keeps the
        // same pointer instead of getting a second window.
        a->Execute();
        EXPECT_EQ(v.global(), primera);
        // How each window closes is its own business; here it is simply freed. With its global
        // empty again, the command creates a new window into it.
        LiberaVentanas();
        a->Execute();
        ASSERT_NE(v.global(), nullptr);
        EXPECT_TRUE(v.global()->Visible());
        LiberaVentanas();
    }
}

TEST_F(MainWindowTest, EachGatedCommandTestsItsOwnRight) {
    AgregaUsuario("ana", "x1", 1, {});
    for (const Comando& c : kComandos) {
        SCOPED_TRACE(c.accion);
        TAction* a = Form1->AccionPorNombre(c.accion);
        // An ungated command must run without a prompt even after logout; both "Salir" commands
        // are skipped because they start the quit sequence.
        if (!c.gate) {
            if (std::string(c.accion) == "Action10" || std::string(c.accion) == "Action14")
                continue;
            Data->cierraSesion();
            EXPECT_EQ(Ejecuta(a), 0);
            continue;
        }
        // Logged in with that right alone: the command goes ahead.
        SesionCon({*c.gate});
        EXPECT_EQ(Ejecuta(a), 0);
        // Logged in with every other right, or nobody logged in: the key prompt, and a cancelled
        // prompt logs the user out.
        SesionCon({*c.gate}, true);
        dialogs.AnswerInput(std::nullopt);
        EXPECT_EQ(Ejecuta(a), 1);
        EXPECT_FALSE(Data->sesionIniciada);
        // The cancelled prompt just logged the user out, so this run covers the "nobody logged in"
        // case and must also prompt exactly once.
        dialogs.AnswerInput(std::nullopt);
        EXPECT_EQ(Ejecuta(a), 1);
    }
}

TEST_F(MainWindowTest, GatedWindowOpensOnlyWhenTheGateLetsItThrough) {
    // The key is answered as "user#key", the same form validaClave takes below.
    AgregaUsuario("ana", "x1", 1, {P::usuarios});
    dialogs.AnswerInput("ana#x1");
    // This first run only logs in, which renames the window with the user's name in capitals.
    Form1->Action36->Execute();
    EXPECT_EQ(Form27, nullptr); // logged in, but the command is chosen again
    EXPECT_EQ(Form1->Caption(), "Quenthora -- ANA");
    // Now the session holds the right, so the same command opens the window.
    Form1->Action36->Execute();
    ASSERT_NE(Form27, nullptr);
    TForm27* primera = Form27;
    Form1->Action36->Execute();
    EXPECT_EQ(Form27, primera); // shown again, not created twice
    // Freed directly, since LiberaVentanas is not called in this test.
    Form27->Free();
}

TEST_F(MainWindowTest, LogoutEndsTheLoginAndRenamesTheWindow) {
    // A level-0 user holding the divisas right, whose login is then ended by Logout.
    AgregaUsuario("ana", "x1", 0, {P::divisas});
    Data->validaClave("ana#x1");
    EXPECT_EQ(Form1->Caption(), "Quenthora -- ANA");
    Form1->Action37->Execute();
    EXPECT_FALSE(Data->sesionIniciada);
    // After logout the user type goes back to -1.
    EXPECT_EQ(Data->tipoUsuario, -1);
    EXPECT_EQ(Form1->Caption(), "Quenthora -- Default");
    dialogs.AnswerInput(std::nullopt);
    // Action2 is gated by divisas: the same user could run it before, but after logout it prompts
    // once.
    EXPECT_EQ(Ejecuta(Form1->Action2), 1);
}

TEST_F(MainWindowTest, FailedKeyRenamesTheWindowToDefault) {
    AgregaUsuario("ana", "x1", 0, {});
    Data->validaClave("ana#x1");
    // A failed key after a good one drops the login's name from the caption.
    Data->validaClave("ana#nope");
    EXPECT_EQ(Form1->Caption(), "Quenthora -- Default");
}

// "Crear Bridge": the ODBC bridge goes through the gate with factbridge; the SAE 3.0 bridge is
// refused silently to a user without it.
TEST_F(MainWindowTest, CrearBridgeNeedsFactbridgeAndPromptsOnlyForTheOdbcBridge) {
    // The settings file sits in the db folder and is named after the company key; PuenteSAE30
    // reads its flag from there.
    const std::string ini = home.Path() + "/db/AAA010101AAAODBC.ini";
    struct Caso {
        const char* nombre;
        // An empty value means no settings file is written, which the reader takes as false.
        std::optional<bool> sae30;
        bool usuarios;
        std::optional<bool> factbridge; // nobody logged in when empty
        bool pregunta;
    };
    // A prompt is expected only when the flag is false or absent, users exist, and nobody logged
    // in or the user lacks factbridge. With the flag true the command never prompts, and with no
    // users nothing is asked.
    const Caso casos[] = {
        {"no settings, no users", std::nullopt, false, std::nullopt, false},
        {"no settings, nobody logged in", std::nullopt, true, std::nullopt, true},
        {"ODBC, user without factbridge", false, true, false, true},
        {"ODBC, user with factbridge", false, true, true, false},
        {"SAE 3.0, user without factbridge", true, true, false, false},
        {"SAE 3.0, user with factbridge", true, true, true, false},
        {"SAE 3.0, nobody logged in", true, true, std::nullopt, false},
        {"SAE 3.0, no users", true, false, std::nullopt, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The file is removed on every round, so the flag written by an earlier case cannot leak
        // into the next.
        std::filesystem::remove(ini);
        if (c.sae30)
            TIniFile(ini).WriteBool("SAE3.0", "conn", *c.sae30);
        // The flag reader is checked before the gate, so a failure points either to the file or to
        // the command.
        EXPECT_EQ(Unit1::PuenteSAE30("AAA010101AAA"), c.sae30.value_or(false));
        // Emptying dbpass removes every user; one is added back only for the cases that have
        // users.
        session.Execute("delete from dbpass");
        if (c.usuarios)
            AgregaUsuario("ana", "x1", 1, {});
        Data->cierraSesion();
        if (c.factbridge)
            SesionCon(*c.factbridge ? std::initializer_list<TPermiso>{P::factbridge}
                                    : std::initializer_list<TPermiso>{});
        dialogs.ClearCalls();
        // An answer is scripted only when a prompt is expected, so a case that raises no prompt
        // leaves no unused answer behind.
        if (c.pregunta)
            dialogs.AnswerInput(std::nullopt);
        Form1->Action32->Execute();
        EXPECT_EQ(int(Entradas().size()), c.pregunta ? 1 : 0);
        // Where no prompt is expected, no dialog of any kind may appear: a refusal here is silent.
        if (!c.pregunta) {
            EXPECT_TRUE(dialogs.Calls().empty());
        }
    }
}

TEST_F(MainWindowTest, SoporteOpensTheMakersSupportPage) {
    struct Caso {
        const char* sitio; // nullptr: no setting
        const char* pagina;
    };
    const Caso casos[] = {
        {nullptr, "http://www.quenthora.com.mx/web/?p=soporte"},
        {"https://soporte.example.mx", "https://soporte.example.mx/web/?p=soporte"},
        {"https://soporte.example.mx/", "https://soporte.example.mx/web/?p=soporte"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        // Removing the settings file makes the first case read no site and fall back to the
        // built-in page.
        std::filesystem::remove(home.File("Quenthora.ini"));
        if (c.sitio)
            TIniFile(home.File("Quenthora.ini")).WriteString("Soporte", "sitio", c.sitio);
        dialogs.ClearCalls();
        Form1->Action27->Execute();
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        // The page is opened through the shell as a single call. The second and third cases show
        // that a trailing slash on the site is not doubled.
        EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::Shell);
        EXPECT_EQ(dialogs.Calls()[0].text, c.pagina);
    }
}

TEST_F(MainWindowTest, IsABarAcrossTheTopOfTheWorkAreaOrFillsItInTheTraditionalView) {
    const TRect area = Screen->WorkAreaRect();
    EXPECT_EQ(Form1->Caption(), "Quenthora");
    EXPECT_EQ(Form1->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Form1->Left(), area.Left);
    EXPECT_EQ(Form1->Top(), area.Top);
    EXPECT_EQ(Form1->Width(), area.Width());
    // In the bar view the window is 113 high, spanning the full work area width at its top-left
    // corner.
    EXPECT_EQ(Form1->Height(), 113);

    // Action19 toggles the traditional view: the first run turns it on and checks the action, the
    // run at the end turns it off again.
    Form1->Action19->Execute();
    EXPECT_TRUE(Form1->VistaTradicional());
    EXPECT_TRUE(Form1->Action19->Checked());
    EXPECT_EQ(Form1->Height(), area.Height());
    // Any later size change is put back to the whole work area.
    Form1->SetBounds(area.Left + 10, area.Top + 10, 300, 200);
    // FormResize is called directly after SetBounds, and it restores the whole work area whatever
    // size was set.
    Form1->FormResize(Form1);
    EXPECT_EQ(Form1->Height(), area.Height());
    EXPECT_EQ(Form1->Width(), area.Width());

    Form1->Action19->Execute();
    EXPECT_FALSE(Form1->VistaTradicional());
    EXPECT_EQ(Form1->Height(), 113);
}

TEST_F(MainWindowTest, SalirClosesThroughTheQuitTimer) {
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_EQ(Form1->Timer1->Interval(), 100);
    EXPECT_EQ(Form1->Timer5->Interval(), 1000);
    EXPECT_FALSE(Form1->Timer5->Enabled());
    // Action14 only enables the quit timer; the caption stays plain and the application keeps
    // running until the timer fires.
    Form1->Action14->Execute();
    EXPECT_TRUE(Form1->Timer1->Enabled());
    EXPECT_EQ(Form1->Caption(), "Quenthora");
    EXPECT_FALSE(app->Terminated());
    // The timer's handler is called directly instead of waiting 100 ms; it stops the timer and
    // terminates the application.
    Form1->Timer1->OnTimer(Form1->Timer1);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_TRUE(app->Terminated());
}

// "Salir" used while a document waits, as the window system delivers it to the window (a click on
// the menu bar's or the tool bar's item, at its place; the menu bar's mnemonic, Alt+S): the window
// closes once the wait ends, as its close box does, which starts the quit sequence; another item
// reached the same way meanwhile runs nothing. Without a wait the same press is the user's "Salir".
TEST_F(MainWindowTest, SalirUsedWhileADocumentWaitsClosesTheWindowAfterwards) {
    struct Case {
        const char* what;
        std::function<bool()> salir, otro;
    };
    // The window is made anew for each case: the items are found in the window of the moment.
    const auto enLaBarra = [](TAction* TForm1::*accion) {
        return [accion] { return VclTesting::ClickInWindow(Form1->ActionToolBar1, Form1->*accion); };
    };
    // Searches only the top-level items by caption and returns false when none matches, so the
    // ASSERT_TRUE calls catch a missing item.
    const auto enElMenu = [](const std::string& caption) {
        return [caption] {
            TMenuItem* raiz = Form1->ActionMainMenuBar1->Items();
            for (int i = 0; i < raiz->Count(); ++i)
                if (raiz->Items(i)->Caption() == caption)
                    return VclTesting::ClickInWindow(raiz->Items(i));
            return false;
        };
    };
    const TShiftState alt{TShiftFlag::ssAlt};
    // Sends Alt plus the menu letter, processes events so the menu can open, then sends the item
    // letter. An entrada of 0 stops after the mnemonic, since Salir is itself a top-level item.
    const auto teclas = [alt](uint16_t menu, uint16_t entrada) {
        return [=] {
            if (!VclTesting::KeyInWindow(Form1, menu, alt))
                return false;
            VclTesting::ProcessEvents();
            return entrada == 0 || VclTesting::KeyInWindow(Form1, entrada);
        };
    };
    const Case cases[] = {
        {"the menu bar's Salir", enElMenu("&Salir"), enElMenu("?")},
        {"the tool bar's Salir", enLaBarra(&TForm1::Action14), enLaBarra(&TForm1::Action13)},
        // The other one: "&Ver -> &Calendario".
        {"the menu bar's Salir by its mnemonic", teclas('S', 0), teclas('V', 'C')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended with the application terminated, so the fixture is torn down and
        // set up again to get a fresh window.
        TearDown();
        SetUp();
        int otros = 0;
        // These three are the "other" items of the cases ("?", Minimizar, Calendario); their
        // handlers now only count how often they run.
        for (TAction* a : {Form1->Action9, Form1->Action13, Form1->Action6})
            a->OnExecute = [&otros](TObject*) { ++otros; };
        // The test's screen is narrow: the bar shows its last buttons once the first ones go.
        for (TAction* a : {Form1->Action32, Form1->Action3, Form1->Action8, Form1->Action20, Form1->Action27,
                           Form1->Action28, Form1->Action37})
            a->SetVisible(false);
        // The keys go to the active window.
        ASSERT_TRUE(VclTesting::Activate(Form1));
        VclTesting::ProcessEvents();
        // Before any wait, one use of the other item must run it exactly once, which shows the
        // click or key really reaches the item.
        ASSERT_TRUE(c.otro());
        VclTesting::ProcessEvents();
        ASSERT_EQ(otros, 1) << "the click lands on the item";
        {
            // While the hold lives, the other item and Salir are both used, yet neither the
            // caption nor the quit timer may change inside the scope.
            const TInputHold espera(Form1);
            EXPECT_TRUE(c.otro());
            EXPECT_TRUE(c.salir());
            VclTesting::ProcessEvents();
            EXPECT_EQ(Form1->Caption(), "Quenthora");
            EXPECT_FALSE(Form1->Timer1->Enabled());
        }
        // Closing happens through events once the hold ends, so the test waits for the closing
        // caption instead of checking it at once.
        EXPECT_TRUE(VclTesting::WaitUntil([] {
            return Form1->Caption() == "Quenthora -- Cerrando... Espere mientras se liberan recursos";
        }));
        // Still 1: the other item used during the wait ran nothing.
        EXPECT_EQ(otros, 1);
        EXPECT_TRUE(Form1->Timer1->Enabled());
        Form1->Timer1->OnTimer(Form1->Timer1);
        EXPECT_TRUE(app->Terminated());
    }
    // Without a wait the click is "Salir" itself: its quit timer starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (TAction* a : {Form1->Action32, Form1->Action3, Form1->Action8, Form1->Action20, Form1->Action27,
                           Form1->Action28, Form1->Action37})
            a->SetVisible(false);
        ASSERT_TRUE(VclTesting::Activate(Form1));
        VclTesting::ProcessEvents();
        ASSERT_TRUE(c.salir());
        VclTesting::ProcessEvents();
        EXPECT_TRUE(Form1->Timer1->Enabled());
        EXPECT_EQ(Form1->Caption(), "Quenthora");
    }
}

TEST_F(MainWindowTest, ClosingTheWindowKeepsItAndStartsTheQuitSequence) {
    bool visorLibre = false;
    // The preview factory is replaced by one that makes a plain window owned by the given owner
    // and sets visorLibre when that window is destroyed.
    VentanaPorVenir::CreaForm22 = [&](TComponent* owner, const std::string&) {
        TForm* f = new TForm(owner);
        f->OnDestroy = [&](TObject*) { visorLibre = true; };
        return f;
    };
    // The modal preview is answered with Cancel, so muestraVisor returns and the preview stays in
    // visorPDF.
    dialogs.AnswerModal([](TForm&) { return ModalResult::Cancel; });
    Form1->muestraVisor("/tmp/a.pdf");
    ASSERT_NE(Form1->visorPDF, nullptr);

    // Closing keeps the window but starts the quit sequence: the closing caption, the preview
    // freed and visorPDF nulled, the tool bar and every top-level menu item disabled, and the quit
    // timer running while the application has not yet terminated.
    Form1->Close();
    Application->ProcessMessages();
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Form1->Caption(), "Quenthora -- Cerrando... Espere mientras se liberan recursos");
    EXPECT_TRUE(visorLibre);
    EXPECT_EQ(Form1->visorPDF, nullptr);
    EXPECT_FALSE(Form1->ActionToolBar1->Enabled());
    TMenuItem* raiz = Form1->ActionMainMenuBar1->Items();
    for (int i = 0; i < raiz->Count(); ++i)
        EXPECT_FALSE(raiz->Items(i)->Enabled()) << raiz->Items(i)->Caption();
    EXPECT_TRUE(Form1->Timer1->Enabled());
    EXPECT_FALSE(app->Terminated());
    Form1->Timer1->OnTimer(Form1->Timer1);
    EXPECT_TRUE(app->Terminated());
}

TEST_F(MainWindowTest, MailWindowIsReplacedSoOnlyOneRemains) {
    // Collects every TForm36 among the components Form1 owns, so a replaced window that was never
    // freed would be counted here.
    auto ventanas = [] {
        std::vector<TForm36*> out;
        for (int i = 0; i < Form1->ComponentCount(); ++i)
            if (auto* f = dynamic_cast<TForm36*>(Form1->Components(i)))
                out.push_back(f);
        return out;
    };
    Form1->muestraCorreo("a@b.mx", "CLIENTE UNO", "/x/A1-u.xml");
    // A second call while a mail window exists leaves exactly one, holding the second call's
    // address, name and path.
    Form1->muestraCorreo("c@d.mx", "CLIENTE DOS", "/x/A2-u.xml");
    const auto hay = ventanas();
    ASSERT_EQ(hay.size(), 1u);
    EXPECT_EQ(Form1->ventanaCorreo, hay[0]);
    EXPECT_TRUE(hay[0]->Visible());
    EXPECT_EQ(hay[0]->destino, "c@d.mx");
    EXPECT_EQ(hay[0]->nombreReceptor, "CLIENTE DOS");
    EXPECT_EQ(hay[0]->rutaXml, "/x/A2-u.xml");
}

TEST_F(MainWindowTest, PreviewSwallowsItsErrors) {
    // The factory throws, and muestraVisor must absorb it without passing the exception on or
    // showing any dialog.
    VentanaPorVenir::CreaForm22 = [](TComponent*, const std::string&) -> TForm* {
        throw Exception("no pdf");
    };
    EXPECT_NO_THROW(Form1->muestraVisor("/tmp/none.pdf"));
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(MainWindowTest, PreviewIsModalAndStaysAllocatedUntilTheNextOne) {
    std::vector<std::string> rutas;
    // Each preview notes when it is freed; the last one goes with the main window, after the test.
    auto libre = std::make_shared<std::vector<bool>>();
    VentanaPorVenir::CreaForm22 = [&rutas, libre](TComponent* owner, const std::string& ruta) {
        rutas.push_back(ruta);
        TForm* f = new TForm(owner);
        f->SetName("Form22");
        // The flag's index is taken before push_back, so the first preview marks slot 0 and the
        // second marks slot 1.
        const size_t n = libre->size();
        libre->push_back(false);
        f->OnDestroy = [libre, n](TObject*) { (*libre)[n] = true; };
        return f;
    };
    dialogs.AnswerModal([](TForm&) { return ModalResult::Cancel; });
    Form1->muestraVisor("/p/1.pdf");
    TForm* primera = Form1->visorPDF;
    ASSERT_NE(primera, nullptr);
    EXPECT_EQ(primera->Owner(), Form1);
    EXPECT_EQ(*libre, std::vector<bool>{false}); // kept after the user closed it
    dialogs.AnswerModal([](TForm&) { return ModalResult::Cancel; });
    Form1->muestraVisor("/p/2.pdf");
    EXPECT_EQ(rutas, (std::vector<std::string>{"/p/1.pdf", "/p/2.pdf"}));
    // Both scripted modal answers were used up, which shows that each preview was shown modally.
    EXPECT_TRUE(dialogs.AllAnswered()); // both were shown modally
    // The next preview freed the first and is kept in its place.
    EXPECT_EQ(*libre, (std::vector<bool>{true, false}));
    EXPECT_NE(Form1->visorPDF, nullptr);
}

TEST_F(MainWindowTest, DropFolderCountsEveryFileButNotFolders) {
    const std::string carpeta = home.MakeFolder("drop");
    // An empty folder and a missing path both count 0.
    EXPECT_EQ(Unit1::CuentaArchivos(carpeta), 0);
    EXPECT_EQ(Unit1::CuentaArchivos(home.File("missing")), 0);
    WriteTextFile(carpeta + "/GENERAR1.txt", "x");
    WriteTextFile(carpeta + "/.hidden", "x");
    WriteTextFile(carpeta + "/otro.csv", "x");
    home.MakeFolder("drop/sub");
    // 3: GENERAR1.txt, .hidden and otro.csv, so hidden files count and the sub folder does not.
    EXPECT_EQ(Unit1::CuentaArchivos(carpeta), 3);
}

} // namespace
