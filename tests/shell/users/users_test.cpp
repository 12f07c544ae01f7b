// Login state, the access-key gate and the users window.

#include "Dialogs.h"
#include "PasswordHash.h"
#include "Unit1.h"
#include "Unit27.h"
#include "UsersFixture.h"
#include "VclTesting.h"

#include <algorithm>

namespace {

// Each test gets a TUserSession bound to the fixture's session. Members are built in the test's
// constructor, before SetUp opens the database and creates dbpass, so the TUserSession constructor
// receives a session that is not yet open.
class UserSessionTest : public UsersFixture {
protected:
    TUserSession sesion{session};

    // The logged-out state has four parts: the flag is off, the name is "Default", the type is -1
    // and every right is off. Streaming the right's name makes a failure say which right was left
    // on.
    void EsperaSinSesion() {
        EXPECT_FALSE(sesion.sesionIniciada);
        EXPECT_EQ(sesion.usuarioActual, "Default");
        EXPECT_EQ(sesion.tipoUsuario, -1);
        for (int i = 0; i < NumPermisos; ++i)
            EXPECT_FALSE(sesion.permisos[PermisoEn(i)]) << NombrePermiso(PermisoEn(i));
    }
    // A refused key shows exactly one warning. ASSERT_EQ returns from this helper when the count
    // differs, so mensajes[0] is only read when it exists.
    void EsperaClaveInvalida() {
        const auto mensajes = dialogs.Messages();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].caption, "Quenthora Seguridad");
        EXPECT_EQ(mensajes[0].text, "Clave de Acceso no válida");
        EXPECT_EQ(mensajes[0].icon, MsgIcon::Warning);
    }
};

TEST_F(UserSessionTest, StartsWithNobodyLoggedInAndEveryRightOff) {
    // The session built for this test is the one TUserSession::Actual reports, so code that
    // reaches the login through Actual sees this object.
    EXPECT_EQ(TUserSession::Actual(), &sesion);
    EsperaSinSesion();
}

TEST_F(UserSessionTest, RightNamesFollowTheUsersTableColumns) {
    // Rights are read and written by column name; every name must be a column of dbpass.
    TTable tabla(session, "dbpass");
    tabla.Open();
    for (int i = 0; i < NumPermisos; ++i)
        EXPECT_NE(tabla.FindField(NombrePermiso(PermisoEn(i))), nullptr) << NombrePermiso(PermisoEn(i));
    // Rights occupy NumPermisos consecutive columns starting at the fourth. The first is cancel
    // and the last is factbridge, so the right columns are Fields[3] through Fields[3 +
    // NumPermisos - 1].
    EXPECT_EQ(tabla.Fields[3].FieldName(), "cancel");
    EXPECT_EQ(tabla.Fields[3 + NumPermisos - 1].FieldName(), "factbridge");
}

// With an empty dbpass any key logs in as type 0 with every right. The name stays "Default" and no
// dialog appears.
TEST_F(UserSessionTest, WithoutUsersAnyKeyMakesAnAdministratorWithEveryRight) {
    EXPECT_FALSE(sesion.hayUsuarios());
    sesion.validaClave("whatever");
    EXPECT_TRUE(sesion.sesionIniciada);
    EXPECT_EQ(sesion.usuarioActual, "Default");
    EXPECT_EQ(sesion.tipoUsuario, 0);
    for (int i = 0; i < NumPermisos; ++i)
        EXPECT_TRUE(sesion.permisos[PermisoEn(i)]);
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(UserSessionTest, KeysAreCheckedAgainstTheStoredUsers) {
    AgregaUsuario("ana", "pw&1", 1, {TPermiso::divisas, TPermiso::cxc});
    // A user with an empty name, whose key is the password alone or "#" followed by it.
    AgregaUsuario("", "solo", 0, {TPermiso::folios});
    struct Caso {
        const char* clave;
        bool valida;
        const char* usuario;
        int tipo;
    };
    // Keys are "name#password". The name must match the stored lowercase spelling exactly, but the
    // logged-in name comes back uppercased ("ana" logs in as "ANA"). "solo" and "#solo" both reach
    // the empty-named user. A trailing "#", a wrong-case password or a truncated password all
    // fail.
    const Caso casos[] = {
        {"ana#pw&1", true, "ANA", 1}, {"ANA#pw&1", false, "", 0}, // the name compares exactly as typed
        {"ana#PW&1", false, "", 0},   {"ana#pw&", false, "", 0},  {"ana#", false, "", 0},
        {"pw&1", false, "", 0}, // without "#" the whole key is the password of an empty name
        {"solo", true, "", 0},        {"#solo", true, "", 0},     {"", false, "", 0},
        {"ana#pw&1#", false, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        // Clearing the recorded calls gives each case a dialog count that starts at zero. Without
        // it, EsperaClaveInvalida would also count the warnings from earlier cases.
        dialogs.ClearCalls();
        sesion.validaClave(c.clave);
        if (c.valida) {
            EXPECT_TRUE(sesion.sesionIniciada);
            EXPECT_EQ(sesion.usuarioActual, c.usuario);
            EXPECT_EQ(sesion.tipoUsuario, c.tipo);
            EXPECT_TRUE(dialogs.Calls().empty());
        } else {
            EsperaSinSesion();
            EsperaClaveInvalida();
        }
    }
}

// Only the three ticked rights come on; every other right of the login stays off.
TEST_F(UserSessionTest, LoginLoadsExactlyTheUsersRights) {
    AgregaUsuario("ana", "x1", 1, {TPermiso::divisas, TPermiso::micolor, TPermiso::factbridge});
    sesion.validaClave("ana#x1");
    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso p = PermisoEn(i);
        const bool esperado = p == TPermiso::divisas || p == TPermiso::micolor || p == TPermiso::factbridge;
        EXPECT_EQ(sesion.permisos[p], esperado) << NombrePermiso(p);
    }
}

// A wrong key while logged in does not keep the earlier login; it returns to the full logged-out
// state. Logging out shows no dialog.
TEST_F(UserSessionTest, FailedKeyAndLogoutEndARunningLogin) {
    AgregaUsuario("ana", "x1", 0, {TPermiso::divisas});
    sesion.validaClave("ana#x1");
    ASSERT_TRUE(sesion.sesionIniciada);
    sesion.validaClave("ana#x2");
    EsperaSinSesion();

    sesion.validaClave("ana#x1");
    ASSERT_TRUE(sesion.sesionIniciada);
    dialogs.ClearCalls();
    sesion.cierraSesion();
    EsperaSinSesion();
    EXPECT_TRUE(dialogs.Calls().empty());
}

// Whether the gate lets a command through, and what it asks.
TEST_F(UserSessionTest, GateDecisions) {
    struct Caso {
        const char* nombre;
        bool usuarios;
        bool sesionIniciada;
        bool derecho;
        bool pasa;
    };
    // With no users the gate lets everything through, even a stale login. With users it needs both
    // a running login and the right, so a right left on after the login ended does not count.
    const Caso casos[] = {
        {"no users, nobody logged in", false, false, false, true},
        {"no users, stale login without the right", false, true, false, true},
        {"users, nobody logged in", true, false, false, false},
        {"users, logged in without the right", true, true, false, false},
        {"users, logged in with the right", true, true, true, true},
        {"users, right left on after the login ended", true, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The table is emptied each round so hayUsuarios reflects only this case's flag.
        session.Execute("delete from dbpass");
        if (c.usuarios)
            AgregaUsuario("ana", "x1", 1, {});
        sesion.sesionIniciada = c.sesionIniciada;
        // Every other right is set opposite to divisas. When divisas is off, all the others are
        // on, which shows that other rights never open a divisas command.
        sesion.permisos.Todos(!c.derecho);
        sesion.permisos.divisas = c.derecho;
        dialogs.ClearCalls();
        if (!c.pasa)
            dialogs.AnswerInput(std::nullopt);
        EXPECT_EQ(sesion.verificaAcceso(TPermiso::divisas), c.pasa);
        const auto entradas = Entradas();
        if (c.pasa) {
            EXPECT_TRUE(dialogs.Calls().empty());
        } else {
            ASSERT_EQ(entradas.size(), 1u);
            EXPECT_EQ(entradas[0].caption, "Seguridad Quenthora");
            EXPECT_EQ(entradas[0].text, "Introduzca su Clave de Acceso");
            EXPECT_TRUE(entradas[0].password);
            // Cancelling the prompt is a failed key: logged out, and told so.
            EsperaSinSesion();
            EsperaClaveInvalida();
        }
    }
}

// A good key typed at the gate logs the user in, yet the gate still answers false. The next call
// passes without asking again, so only one input prompt is recorded in total.
TEST_F(UserSessionTest, ValidKeyAtTheGateLogsInButTheCommandIsChosenAgain) {
    AgregaUsuario("ana", "x1", 1, {TPermiso::divisas});
    dialogs.AnswerInput("ana#x1");
    EXPECT_FALSE(sesion.verificaAcceso(TPermiso::divisas));
    EXPECT_TRUE(sesion.sesionIniciada);
    EXPECT_TRUE(sesion.verificaAcceso(TPermiso::divisas));
    EXPECT_EQ(Entradas().size(), 1u);
}

// These rights are not granted to ana. Each call therefore prompts, and the queued key logs ana in
// again, but the command is still refused.
TEST_F(UserSessionTest, HiddenRightsOffAlwaysAskForTheKey) {
    AgregaUsuario("ana", "x1", 1, {TPermiso::divisas, TPermiso::printers});
    for (TPermiso p :
         {TPermiso::contabilidad, TPermiso::cxc, TPermiso::graficos, TPermiso::coi, TPermiso::buzon}) {
        SCOPED_TRACE(NombrePermiso(p));
        dialogs.AnswerInput("ana#x1");
        EXPECT_FALSE(sesion.verificaAcceso(p));
        // The same user is logged in again, and the command still does not open.
        EXPECT_TRUE(sesion.sesionIniciada);
        EXPECT_EQ(sesion.usuarioActual, "ANA");
    }
}

// Two hashes of the same password differ, so each one carries its own salt.
TEST_F(UserSessionTest, PasswordsAreStoredOnlyAsSaltedHashes) {
    // A password long enough that the encoded salt and hash never hold it by chance.
    const std::string clave = "clave&secreta2026";
    const std::string a = TUserSession::HashClave(clave);
    const std::string b = TUserSession::HashClave(clave);
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find(clave), std::string::npos);
    // A row holding a password in the clear (an older table) is no key.
    TTable tabla(session, "dbpass");
    tabla.Open();
    tabla.Append();
    tabla.FieldByName("usuario").SetAsString("old");
    // The pass column holds the raw text rather than a hash, and the login fails even though the
    // name and password match.
    tabla.FieldByName("pass").SetAsString("clear1");
    tabla.FieldByName("divisas").SetAsBoolean(true);
    tabla.Post();
    sesion.validaClave("old#clear1");
    EXPECT_FALSE(sesion.sesionIniciada);
}

// The users window.
class UsersWindowTest : public UserSessionTest {
protected:
    // The window is freed before the base TearDown resets the application it was created with.
    void TearDown() override {
        if (Form27)
            Form27->Free();
        UserSessionTest::TearDown();
    }
    // Storing the window in the global Form27 lets TearDown and the closing test find it.
    TForm27* Abre() {
        Form27 = new TForm27(app.get());
        return Form27;
    }
    // The stored row of a user, or nothing.
    bool Fila(const std::string& usuario, TQuery& q) {
        // The name is matched exactly as given, and rows keep the lowercase spelling that was
        // typed, so callers pass lowercase names.
        q.SQL.SetText("select * from dbpass where usuario = :u");
        q.ParamByName("u").SetAsString(usuario);
        q.Open();
        return !q.IsEmpty();
    }
};

// Seven rights are hidden and 17 are shown, so NumPermisos is 24. Casilla maps a right to its
// checkbox; for example, cxc maps to CheckBox23.
TEST_F(UsersWindowTest, LayoutHidesSevenRightsAndMasksThePassword) {
    TForm27* f = Abre();
    EXPECT_EQ(f->Caption(), "Usuarios");
    EXPECT_EQ(f->ClientWidth(), 515);
    EXPECT_EQ(f->ClientHeight(), 273);
    EXPECT_EQ(f->Edit1->MaxLength(), 30);
    EXPECT_EQ(f->Edit2->MaxLength(), 13);
    EXPECT_EQ(f->Edit2->PasswordChar(), '*');
    ASSERT_EQ(f->ComboBox1->Items().Count(), 2);
    EXPECT_EQ(f->ComboBox1->Items()[0], "Administrador");
    EXPECT_EQ(f->ComboBox1->Items()[1], "Usuario Normal");
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);
    EXPECT_FALSE(f->permisosMarcados);
    const TPermiso ocultos[] = {TPermiso::cancel, TPermiso::buzon,    TPermiso::contabilidad, TPermiso::coi,
                                TPermiso::cxc,    TPermiso::graficos, TPermiso::micolor};
    int visibles = 0;
    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso p = PermisoEn(i);
        const bool oculto = std::find(std::begin(ocultos), std::end(ocultos), p) != std::end(ocultos);
        EXPECT_EQ(f->Casilla(p)->Visible(), !oculto) << NombrePermiso(p);
        visibles += f->Casilla(p)->Visible();
    }
    EXPECT_EQ(visibles, 17);
    EXPECT_EQ(f->CheckBox5->Caption(), "Reporte Sat");
    EXPECT_EQ(f->checkbox22->Caption(), "Reporte ERP");
    EXPECT_EQ(f->CheckBox6->Caption(), "Matriz ");
    EXPECT_EQ(f->CheckBox21->Caption(), "F. Bridge");
    EXPECT_EQ(f->Casilla(TPermiso::cxc), f->CheckBox23);
}

TEST_F(UsersWindowTest, NameAndPasswordBoxesTakeOnlyLowerCaseLettersDigitsAndAmpersand) {
    TForm27* f = Abre();
    // Each pair is the key typed and the key left after the handler, where 0 means the key is
    // swallowed. Uppercase is lowered ('Z' becomes 'z'), backspace (8) passes through, and '#',
    // space, ñ and punctuation are refused.
    const std::pair<char32_t, char32_t> teclas[] = {
        {U'a', U'a'}, {U'Z', U'z'}, {U'7', U'7'}, {U'&', U'&'}, {8, 8},    {U'#', 0},
        {U' ', 0},    {U'ñ', 0},    {U'Ñ', 0},    {U'-', 0},    {U'.', 0}, {U'_', 0},
    };
    for (TEdit* caja : {f->Edit1, f->Edit2}) {
        for (auto [tecla, esperado] : teclas) {
            char32_t k = tecla;
            caja->OnKeyPress(caja, k);
            EXPECT_EQ(k, esperado) << uint32_t(tecla);
        }
    }
}

TEST_F(UsersWindowTest, MaskedPasswordTellsEveryRefusedOrLoweredKey) {
    TForm27* f = Abre();
    struct Case {
        char32_t typed;
        const char* balloon; // "" when the key goes in as typed
    } cases[] = {
        {U's', ""},
        {U'S', "Carácter cambiado: «S» se escribió «s»"},
        {U'#', "Carácter no aceptado: «#»"},
        {U'1', ""},
    };
    // A tip of its own shows first: a balloon for the key replaces it, a key with nothing to tell
    // leaves it.
    TBalloonHint own(nullptr);
    own.Description = "antes";
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.typed));
        // The window's own tip is shown again before every key, so each case starts from "antes".
        own.ShowHint(f->Edit2);
        char32_t k = c.typed;
        f->Edit2->OnKeyPress(f->Edit2, k);
        const std::string shown = VclTesting::ShownBalloon();
        if (*c.balloon) {
            EXPECT_NE(shown.find(c.balloon), std::string::npos) << shown;
            // Besides naming the key, the balloon lists the accepted characters, with the
            // ampersand escaped as "&amp;".
            EXPECT_NE(shown.find("letras a-z, dígitos 0-9 y «&amp;»"), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "antes");
        }
    }
    // The user name is shown as typed: lowering a letter there needs no word.
    own.ShowHint(f->Edit1);
    char32_t k = U'S';
    f->Edit1->OnKeyPress(f->Edit1, k);
    EXPECT_EQ(k, U's');
    EXPECT_EQ(VclTesting::ShownBalloon(), "antes");
}

TEST_F(UsersWindowTest, AddingNeedsAShownRightTicked) {
    TForm27* f = Abre();
    f->Edit1->SetText("ana");
    f->Edit2->SetText("x1");
    // Hidden rights alone do not count.
    f->CheckBox13->SetChecked(true);
    f->CheckBox24->SetChecked(true);
    EXPECT_FALSE(f->permisosMarcados);
    // SpeedButton2 adds the user; here it is refused with a message and nothing is written to
    // dbpass.
    f->SpeedButton2->Click();
    auto mensajes = dialogs.Messages();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].caption, "Quenthora Seguridad");
    EXPECT_EQ(mensajes[0].text, "Debe seleccionar por lo menos un permiso.");
    EXPECT_EQ(CuentaUsuarios(), 0);

    // permisosMarcados follows the shown boxes as they change, without any button press.
    f->CheckBox3->SetChecked(true);
    EXPECT_TRUE(f->permisosMarcados);
    f->CheckBox3->SetChecked(false);
    EXPECT_FALSE(f->permisosMarcados);
}

TEST_F(UsersWindowTest, AdministratorGetsEveryRightAndTheKeyIsShownMasked) {
    TForm27* f = Abre();
    f->Edit1->SetText("ana");
    f->Edit2->SetText("pw&1");
    f->ComboBox1->SetItemIndex(0);
    // Setting the index alone is not relied on to run the handler, so the test calls it directly.
    // Choosing Administrador ticks every box, hidden ones included, which the stored row then
    // confirms.
    f->ComboBox1Change(f->ComboBox1);
    EXPECT_TRUE(f->permisosMarcados);
    f->SpeedButton2->Click();

    const auto mensajes = dialogs.Messages();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].caption, "Quenthora Seguridad");
    // The confirmation shows the name and a mask instead of the password. The check on the next
    // line makes sure the typed "pw&1" never appears in it.
    EXPECT_EQ(mensajes[0].text, "Su clave de Acceso es:ana#****");
    EXPECT_EQ(mensajes[0].text.find("pw&1"), std::string::npos);

    TQuery q(session);
    ASSERT_TRUE(Fila("ana", q));
    EXPECT_EQ(q.FieldByName("tipo").AsInteger(), 0);
    EXPECT_TRUE(IsPasswordHash(q.FieldByName("pass").AsString()));
    for (int i = 0; i < NumPermisos; ++i)
        EXPECT_TRUE(q.FieldByName(NombrePermiso(PermisoEn(i))).AsBoolean()) << NombrePermiso(PermisoEn(i));

    // The list is filled again and the type goes back to "Usuario Normal".
    ASSERT_EQ(f->ListBox1->Items().Count(), 1);
    EXPECT_EQ(f->ListBox1->Items()[0], "ANA");
    EXPECT_TRUE(f->ListBox1->Visible());
    EXPECT_EQ(f->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);

    // The key shown logs the user in.
    sesion.validaClave("ana#pw&1");
    EXPECT_TRUE(sesion.sesionIniciada);
    EXPECT_EQ(sesion.tipoUsuario, 0);
}

TEST_F(UsersWindowTest, NormalUserWithOnlyDivisasGetsOnlyThatRight) {
    TForm27* f = Abre();
    f->Edit1->SetText("luis");
    f->Edit2->SetText("k9");
    // The index is still 1 ("Usuario Normal"), so the handler clears every box before only divisas
    // is ticked.
    f->ComboBox1Change(f->ComboBox1); // "Usuario Normal" clears every box
    f->CheckBox3->SetChecked(true);
    f->SpeedButton2->Click();
    TQuery q(session);
    ASSERT_TRUE(Fila("luis", q));
    EXPECT_EQ(q.FieldByName("tipo").AsInteger(), 1);
    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso p = PermisoEn(i);
        EXPECT_EQ(q.FieldByName(NombrePermiso(p)).AsBoolean(), p == TPermiso::divisas) << NombrePermiso(p);
    }
}

// "ANA" collides with the stored "ana" because names are compared ignoring case. No row is added
// and no message is shown, yet the type box is still reset to 1.
TEST_F(UsersWindowTest, ExistingNameIgnoringCaseWritesNothingAndSaysNothing) {
    AgregaUsuario("ana", "x1", 1, {TPermiso::folios});
    TForm27* f = Abre();
    f->Edit1->SetText("ANA");
    f->Edit2->SetText("other");
    f->CheckBox3->SetChecked(true);
    f->ComboBox1->SetItemIndex(0);
    f->SpeedButton2->Click();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(CuentaUsuarios(), 1);
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);
    // The first user's password still logs in.
    sesion.validaClave("ana#x1");
    EXPECT_TRUE(sesion.sesionIniciada);
}

TEST_F(UsersWindowTest, ListShowsUsersUpperCasedAndTheirRightsOnClick) {
    AgregaUsuario("ana", "x1", 1, {TPermiso::folios, TPermiso::coi});
    AgregaUsuario("beto", "x2", 1, {TPermiso::divisas});
    TForm27* f = Abre();
    ASSERT_EQ(f->ListBox1->Items().Count(), 2);
    EXPECT_EQ(f->ListBox1->Items()[0], "ANA");
    EXPECT_EQ(f->ListBox1->Items()[1], "BETO");
    EXPECT_EQ(f->ListBox1->Height(), 50);

    f->Edit1->SetText("typed");
    // Clicking an entry loads that user's rights into the boxes without touching the name typed in
    // Edit1.
    f->ListBox1->SetItemIndex(1);
    f->ListBox1->Click();
    for (int i = 0; i < NumPermisos; ++i) {
        const TPermiso p = PermisoEn(i);
        EXPECT_EQ(f->Casilla(p)->Checked(), p == TPermiso::divisas) << NombrePermiso(p);
    }
    EXPECT_EQ(f->Edit1->Text(), "typed");
    EXPECT_TRUE(f->permisosMarcados);

    f->ListBox1->SetItemIndex(0);
    f->ListBox1->Click();
    EXPECT_TRUE(f->CheckBox4->Checked());
    EXPECT_TRUE(f->CheckBox15->Checked()); // hidden rights are loaded too
    EXPECT_FALSE(f->CheckBox3->Checked());

    // For an unknown name the boxes keep what they showed before.
    f->muestraPermisos("NOBODY");
    EXPECT_TRUE(f->CheckBox4->Checked());
}

TEST_F(UsersWindowTest, DeletingTheLastUserOpensEveryCommandAgain) {
    AgregaUsuario("ana", "x1", 1, {});
    AgregaUsuario("beto", "x2", 1, {});
    TForm27* f = Abre();
    f->ListBox1->SetItemIndex(1);
    // SpeedButton1 deletes the selected entry; index 1 is BETO, which leaves only ANA.
    f->SpeedButton1->Click();
    EXPECT_EQ(CuentaUsuarios(), 1);
    ASSERT_EQ(f->ListBox1->Items().Count(), 1);
    EXPECT_EQ(f->ListBox1->Items()[0], "ANA");

    f->ListBox1->SetItemIndex(0);
    f->SpeedButton1->Click();
    EXPECT_EQ(CuentaUsuarios(), 0);
    EXPECT_FALSE(sesion.hayUsuarios());
    // Once the last row is gone, the gate opens even the users command without a prompt.
    EXPECT_TRUE(sesion.verificaAcceso(TPermiso::usuarios));
    EXPECT_TRUE(dialogs.Calls().empty());

    // With nothing selected nothing happens.
    AgregaUsuario("ana", "x1", 1, {});
    // With index -1 nothing is selected, so the click deletes nothing and the count stays 1.
    f->ListBox1->SetItemIndex(-1);
    f->SpeedButton1->Click();
    EXPECT_EQ(CuentaUsuarios(), 1);
}

TEST_F(UsersWindowTest, ClosingFreesTheWindowAndClearsItsGlobal) {
    TForm27* f = Abre();
    f->Show();
    f->Close();
    // The check runs only after pending messages are processed. Form27 is then null, so TearDown's
    // guard skips freeing a window that is already gone.
    Application->ProcessMessages();
    EXPECT_EQ(Form27, nullptr);
}

} // namespace
