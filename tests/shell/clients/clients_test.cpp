// The client catalogue: save by RFC, searches with bound values, and the window's catalogue,
// capture and register modes with an editor that receives the client.

#include "CompanyFixture.h"

#include "CatalogoClientes.h"
#include "EDatabaseError.h"
#include "FieldLimits.h"
#include "StdCtrls.h"
#include "TTable.h"
#include "Unit21.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

namespace {

// A document editor as the client window sees it.
class EditorDePrueba : public TForm, public TDestinoCliente {
public:
    // Names the editor after the owner given, so the tests can try the window with the owner names
    // "Form8", "Form13" and "Form39". Edit2 starts with a preset RFC so a test can see whether the
    // window overwrote it: capture leaves it, while a successful register replaces it.
    EditorDePrueba(TComponent* owner, const std::string& nombre) : TForm(owner) {
        SetName(nombre);
        Edit1 = new TEdit(this);
        Edit2 = new TEdit(this);
        Edit2->SetText("XEXX010101000");
    }
    TEdit* CajaNombreReceptor() override { return Edit1; }
    TEdit* CajaRfcReceptor() override { return Edit2; }
    TReceptorCliente& ReceptorCliente() override { return Receptor; }
    // Counts the calls. The tests expect 0 after a refused capture or register and 1 after one
    // that is accepted.
    void ShowReceptorAddress() override { ++direccionesMostradas; }

    TEdit* Edit1;
    TEdit* Edit2;
    TReceptorCliente Receptor;
    int direccionesMostradas = 0;
};

// Each test may leave the client window in the global Form21 (through ShowForm21) or in ventana
// (capture and register modes). TearDown frees whichever exists.
class ClientsTest : public CompanyFixture {
protected:
    void TearDown() override {
        // Freed before the fixture's own TearDown runs.
        if (ventana)
            ventana->Free();
        if (Form21)
            Form21->Free();
        CompanyFixture::TearDown();
    }

    // Builds a new catalogue on the fixture's session for each call, so each step goes through the
    // catalogue instead of keeping one object between steps.
    TCatalogoClientes Catalogo() { return TCatalogoClientes(session); }
    // Counts rows with plain SQL, so the result does not depend on the catalogue under test.
    int Clientes() { return Cuenta("select count(*) from dbclientes"); }

    // Types a client into the boxes of the window.
    static void Escribe(TForm21* w, const TCliente& c) {
        w->Edit1->SetText(c.razon);
        // In capture mode the RFC box is disabled and keeps the editor's RFC. Skipping it here
        // keeps that text.
        if (w->Edit2->Enabled())
            w->Edit2->SetText(c.rfc);
        w->Edit3->SetText(c.direccion);
        w->Edit4->SetText(c.noe);
        w->Edit5->SetText(c.noi);
        w->Edit6->SetText(c.colonia);
        w->Edit7->SetText(c.cp);
        w->Edit8->SetText(c.loc);
        w->Edit9->SetText(c.mun);
        w->Edit10->SetText(c.edo);
        w->Edit11->SetText(c.pais);
        w->Edit18->SetText(c.tel);
        w->Edit19->SetText(c.mail);
    }

    // Every field is filled. The rfc parameter lets one test save several distinct clients.
    static TCliente Completo(const std::string& rfc = "GODE561231GR8") {
        return {"GOMEZ DIAZ EMILIO",
                rfc,
                "AV LIBERTAD",
                "12",
                "N/A",
                "CENTRO",
                "44100",
                "GUADALAJARA",
                "GUADALAJARA",
                "JALISCO",
                "MEXICO",
                "3312345678",
                "emilio@correo.mx"};
    }

    TForm21* ventana = nullptr;
};

// The second save uses the same RFC in lowercase, the table still holds one row, and the uppercase
// lookup returns the new name and postcode. So the RFC is matched without regard to case, and the
// save replaces the row. Fields not changed, such as mail, keep their value.
TEST_F(ClientsTest, SaveByRfcInsertsOnceAndThenReplaces) {
    TCliente c = Completo();
    Catalogo().Guarda(c);
    c.razon = "EMILIO GOMEZ DIAZ";
    c.rfc = "gode561231gr8";
    c.cp = "44200";
    Catalogo().Guarda(c);
    EXPECT_EQ(Clientes(), 1);
    TCliente leido;
    ASSERT_TRUE(Catalogo().CargaPorRfc("GODE561231GR8", leido));
    EXPECT_EQ(leido.razon, "EMILIO GOMEZ DIAZ");
    EXPECT_EQ(leido.cp, "44200");
    EXPECT_EQ(leido.mail, "emilio@correo.mx");

    // Deleting an RFC that is not stored returns false and leaves the count unchanged.
    EXPECT_FALSE(Catalogo().Elimina("XAXX010101000"));
    EXPECT_EQ(Clientes(), 1);
    EXPECT_TRUE(Catalogo().Elimina("GODE561231GR8"));
    EXPECT_EQ(Clientes(), 0);
}

// The apostrophe in a name must match as text. The two injection-shaped texts must match nothing
// and leave both rows in place, which shows the text is bound as a value and not spliced into the
// SQL.
TEST_F(ClientsTest, SearchesTakeTheTypedTextAsAValue) {
    TCliente a = Completo("OBR010101AB1");
    a.razon = "O'BRIEN Y ASOCIADOS";
    Catalogo().Guarda(a);
    TCliente b = Completo("MAR020202CD2");
    b.razon = "MARTINEZ";
    Catalogo().Guarda(b);

    struct Caso {
        const char* texto;
        std::vector<std::string> nombres;
    };
    // For the empty text, the expected order is the order the clients were saved in, not
    // alphabetical order.
    const Caso casos[] = {
        {"O'B", {"O'BRIEN Y ASOCIADOS"}},
        {"", {"O'BRIEN Y ASOCIADOS", "MARTINEZ"}},
        {"' OR '1'='1", {}},
        {"X') OR 1=1 --", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Catalogo().BuscaNombres(c.texto), c.nombres);
    }
    EXPECT_EQ(Catalogo().BuscaRfcs("MAR"), std::vector<std::string>{"MAR020202CD2"});
    EXPECT_EQ(Clientes(), 2);
}

// Busca takes a column name from the caller. Only "razon" and "rfc" are accepted; every other name
// throws EDatabaseError, including a quoted name, a list, SQL text and the empty string.
TEST_F(ClientsTest, SearchesLookOnlyInTheNameAndRfcColumns) {
    TCliente a = Completo("OBR010101AB1");
    a.razon = "OBRADOR";
    Catalogo().Guarda(a);
    EXPECT_EQ(Catalogo().Busca("razon", "OB"), std::vector<std::string>{"OBRADOR"});
    EXPECT_EQ(Catalogo().Busca("rfc", "OBR"), std::vector<std::string>{"OBR010101AB1"});
    // A column no list shows, names that would end the identifier or carry SQL of their own: each
    // is refused before any SQL is made, and the table stays as it was.
    for (const char* campo : {"direccion", "razon\" from dbclientes; delete from dbclientes; --",
                              "rfc from dbclientes where 1=1 or rfc", "razon, mail", "\"razon\"", ""}) {
        SCOPED_TRACE(campo);
        // The empty search text rules out any refusal caused by the text itself, so only the
        // column name can trigger the throw.
        EXPECT_THROW(Catalogo().Busca(campo, ""), EDatabaseError);
    }
    EXPECT_EQ(Clientes(), 1);
}

TEST_F(ClientsTest, CatalogueSaveFillsNaAndAsksForAnother) {
    ShowForm21();
    ASSERT_NE(Form21, nullptr);
    TCliente c = Completo();
    c.direccion = "";
    // A 3-character postcode is too short, so it is stored as N/A, the same as the empty address.
    c.cp = "441";
    Escribe(Form21, c);
    // The answer is queued before Execute, because the save asks whether to capture another client
    // and waits for that answer.
    dialogs.AnswerMessage(ModalResult::Yes);
    Form21->Action1->Execute();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Clientes");
    TCliente leido;
    ASSERT_TRUE(Catalogo().CargaPorRfc(c.rfc, leido));
    EXPECT_EQ(leido.direccion, "N/A");
    EXPECT_EQ(leido.cp, "N/A");
    // Yes empties the boxes for the next client.
    EXPECT_EQ(Form21->Edit2->Text(), "");
    EXPECT_EQ(Form21->Edit5->Text(), "N/A");
    EXPECT_EQ(Form21->Edit19->Text(), "N/A");
    EXPECT_NE(Form21, nullptr);

    // A short RFC stores nothing and says nothing; the fillings stay but the name's goes.
    dialogs.ClearCalls();
    // A 9-character RFC: the save is refused silently, with no dialog and no new row.
    Form21->Edit2->SetText("GODE56123");
    Form21->Action1->Execute();
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_EQ(Clientes(), 1);
    EXPECT_EQ(Form21->Edit1->Text(), "");
    EXPECT_EQ(Form21->Edit3->Text(), "N/A");
}

// For each box, MaxLength must be positive and no greater than its column's size in dbclientes,
// read through FieldSize.
TEST_F(ClientsTest, EveryBoxTakesNoMoreThanItsFieldHolds) {
    ShowForm21();
    ASSERT_NE(Form21, nullptr);
    const std::pair<TEdit*, const char*> boxes[] = {
        {Form21->Edit1, "razon"}, {Form21->Edit2, "rfc"},   {Form21->Edit3, "direccion"},
        {Form21->Edit4, "noe"},   {Form21->Edit5, "noi"},   {Form21->Edit6, "colonia"},
        {Form21->Edit7, "cp"},    {Form21->Edit8, "loc"},   {Form21->Edit9, "mun"},
        {Form21->Edit10, "edo"},  {Form21->Edit11, "pais"}, {Form21->Edit18, "tel"},
        {Form21->Edit19, "mail"},
    };
    for (const auto& [box, field] : boxes) {
        SCOPED_TRACE(field);
        EXPECT_GT(box->MaxLength(), 0);
        EXPECT_LE(box->MaxLength(), FieldSize("dbclientes", field));
    }
    // The name's box stops at the field's 200 characters, no longer the table's refusal.
    EXPECT_EQ(Form21->Edit1->MaxLength(), 200);
    // Checks a second limit: the postcode box holds 6 characters.
    EXPECT_EQ(Form21->Edit7->MaxLength(), 6);
}

TEST_F(ClientsTest, CatalogueDeleteAndClear) {
    Catalogo().Guarda(Completo());
    ShowForm21();
    Escribe(Form21, Completo());
    // Action2 deletes the client whose RFC is in the box. The boxes are then cleared except
    // telephone and e-mail.
    Form21->Action2->Execute();
    EXPECT_EQ(Clientes(), 0);
    EXPECT_EQ(Form21->Edit1->Text(), "");
    EXPECT_EQ(Form21->Edit18->Text(), "3312345678") << "telephone and e-mail keep their text";

    // Action3 asks before clearing. Yes resets telephone to N/A along with the rest.
    dialogs.AnswerMessage(ModalResult::Yes);
    Form21->Action3->Execute();
    EXPECT_EQ(dialogs.Messages().back().caption, "Clientes");
    EXPECT_EQ(Form21->Edit18->Text(), "N/A");
}

TEST_F(ClientsTest, SearchListLoadsTheChosenClient) {
    Catalogo().Guarda(Completo());
    ShowForm21();
    Form21->Edit1->SetText("GOM");
    uint16_t f1 = VK_F1;
    // F1 released in the name box lists the names that match the typed text, and selects the first
    // entry.
    Form21->Edit1KeyUp(Form21->Edit1, f1, {});
    ASSERT_TRUE(Form21->ListBox1->Visible());
    ASSERT_EQ(Form21->ListBox1->Items().Count(), 1);
    EXPECT_EQ(Form21->ListBox1->ItemIndex(), 0);
    // A double-click loads every box of the chosen client and hides the list.
    Form21->ListBox1DblClick(Form21->ListBox1);
    EXPECT_FALSE(Form21->ListBox1->Visible());
    EXPECT_EQ(Form21->Edit2->Text(), "GODE561231GR8");
    EXPECT_EQ(Form21->Edit9->Text(), "GUADALAJARA");

    // A search without result empties the list and leaves it as it was.
    Form21->Edit1->SetText("ZZZ");
    Form21->Edit1KeyUp(Form21->Edit1, f1, {});
    EXPECT_EQ(Form21->ListBox1->Items().Count(), 0);
    EXPECT_FALSE(Form21->ListBox1->Visible());

    // F1 in the RFC box lists RFCs and hides the names; Escape hides both lists.
    Form21->Edit1DblClick(Form21->Edit1);
    Form21->Edit2->SetText("GO");
    Form21->Edit2KeyUp(Form21->Edit2, f1, {});
    EXPECT_FALSE(Form21->ListBox1->Visible());
    EXPECT_TRUE(Form21->ListBox2->Visible());
    uint16_t esc = VK_ESCAPE;
    Form21->ApplicationEvents1ShortCut(Form21, esc, {});
    EXPECT_FALSE(Form21->ListBox2->Visible());

    // Enter in the RFC box loads the client of a complete RFC.
    Form21->Edit9->SetText("");
    // A full RFC typed in lowercase still loads the client when Enter is pressed, the same
    // case-blind match as the save.
    Form21->Edit2->SetText("gode561231gr8");
    char32_t enter = U'\r';
    Form21->Edit2KeyPress(Form21->Edit2, enter);
    EXPECT_EQ(Form21->Edit9->Text(), "GUADALAJARA");
}

// The window catches Escape for the whole application, not only for its own boxes. The loop shows
// that Escape hides the list and that F2, any other key, does not.
TEST_F(ClientsTest, EscapeAnywhereInTheProgramHidesTheListsWhileTheWindowExists) {
    Catalogo().Guarda(Completo());
    ShowForm21();
    auto* otra = new TForm(Application);
    auto* caja = new TEdit(otra);
    ASSERT_TRUE(VclTesting::Activate(otra));
    caja->SetFocus();
    for (const uint16_t tecla : {uint16_t(VK_ESCAPE), uint16_t(VK_F2)}) {
        SCOPED_TRACE(tecla);
        Form21->Edit1->SetText("GO");
        uint16_t f1 = VK_F1;
        Form21->Edit1KeyUp(Form21->Edit1, f1, {});
        ASSERT_TRUE(Form21->ListBox1->Visible());
        // The key goes to a box of another window; only Escape hides the list.
        VclTesting::Key(caja, tecla);
        EXPECT_EQ(Form21->ListBox1->Visible(), tecla != VK_ESCAPE);
    }
    // Once the window is gone, Escape elsewhere reaches no freed window.
    Form21->Free();
    VclTesting::Key(caja, VK_ESCAPE);
    EXPECT_EQ(Form21, nullptr);
    otra->Free();
}

// Leaving a box that is empty or too short puts its default in. Country defaults to MEXICO; the
// other optional boxes default to N/A.
TEST_F(ClientsTest, BoxesLeftShortTakeTheirDefaults) {
    ShowForm21();
    struct Caso {
        TEdit* caja;
        const char* escrito;
        const char* queda;
    };
    const Caso casos[] = {
        {Form21->Edit5, "", "N/A"},
        {Form21->Edit8, "", "N/A"},
        {Form21->Edit11, "", "MEXICO"},
        {Form21->Edit18, "", "N/A"},
        {Form21->Edit19, "a@correo.mx", "N/A"},
        {Form21->Edit19, "ab@correo.mx", "ab@correo.mx"},
        {Form21->Edit3, "", ""},
        {Form21->Edit1, "X", "X"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caja->Name()) + " '" + c.escrito + "'");
        c.caja->SetText(c.escrito);
        // HandleFocus(false) stands for leaving the box; HandleFocus(true) below stands for
        // entering it.
        c.caja->HandleFocus(false);
        EXPECT_EQ(c.caja->Text(), c.queda);
    }
    // Entering empties every box but the name.
    for (TEdit* caja : {Form21->Edit2, Form21->Edit7, Form21->Edit19}) {
        caja->SetText("123456");
        caja->HandleFocus(true);
        EXPECT_EQ(caja->Text(), "");
    }
    Form21->Edit1->HandleFocus(true);
    EXPECT_EQ(Form21->Edit1->Text(), "X");
}

// Capture mode fills the owning editor without storing anything. It is tried for both owner names
// that get this mode.
TEST_F(ClientsTest, CaptureFillsTheEditorWithoutStoring) {
    for (const char* nombre : {"Form8", "Form13"}) {
        SCOPED_TRACE(nombre);
        auto* editor = new EditorDePrueba(app.get(), nombre);
        ventana = TForm21::CreateForCapture(editor, "Cliente Extranjero", editor);
        EXPECT_EQ(ventana->Caption(), "Cliente Extranjero");
        EXPECT_EQ(ventana->Action1->Caption(), "Capturar");
        EXPECT_FALSE(ventana->Action2->Visible());
        EXPECT_EQ(ventana->Edit2->Text(), "XEXX010101000");
        EXPECT_FALSE(ventana->Edit2->Enabled());
        EXPECT_TRUE(ventana->retenida);

        TCliente c = Completo();
        // The missing interior number must stop the capture: its label turns red and the editor
        // receives nothing.
        c.noi = "";
        Escribe(ventana, c);
        ventana->Action1->Execute();
        EXPECT_EQ(ventana->Label5->Font().Color(), clRed);
        EXPECT_EQ(ventana->Label4->Font().Color(), clBlack);
        EXPECT_EQ(editor->direccionesMostradas, 0);

        ventana->Edit5->SetText("N/A");
        ventana->Edit19->SetText("buyer@example.com");
        ventana->Action1->Execute();
        EXPECT_EQ(ventana->Label5->Font().Color(), clBlack);
        EXPECT_EQ(editor->Edit1->Text(), "GOMEZ DIAZ EMILIO");
        EXPECT_EQ(editor->Edit2->Text(), "XEXX010101000");
        EXPECT_EQ(editor->Receptor.direccion, "AV LIBERTAD");
        EXPECT_EQ(editor->Receptor.noi, "N/A");
        EXPECT_EQ(editor->Receptor.pais, "MEXICO");
        EXPECT_EQ(editor->Receptor.mail, "buyer@example.com");
        EXPECT_EQ(editor->direccionesMostradas, 1);
        // A capture writes no row to dbclientes. It only hides the window.
        EXPECT_EQ(Clientes(), 0);
        EXPECT_FALSE(ventana->Visible());
        ventana->Free();
        // Reset so TearDown does not free the window a second time. The window is freed before the
        // editor that owns it.
        ventana = nullptr;
        editor->Free();
    }
}

// Register mode enables an empty RFC box, stores the client and then fills the editor.
TEST_F(ClientsTest, RegisterStoresTheClientAndFillsTheEditor) {
    auto* editor = new EditorDePrueba(app.get(), "Form8");
    ventana = TForm21::CreateForRegister(editor, editor);
    EXPECT_EQ(ventana->Action1->Caption(), "Guardar");
    EXPECT_TRUE(ventana->Edit2->Enabled());
    EXPECT_EQ(ventana->Edit2->Text(), "");

    // An 11-character RFC with an empty name. Label2 turns red and nothing is stored; the second
    // attempt shows that the empty name alone does not block the save.
    TCliente c = Completo("GODE561231G");
    c.razon = "";
    Escribe(ventana, c);
    ventana->Action1->Execute();
    EXPECT_EQ(ventana->Label2->Font().Color(), clRed);
    EXPECT_EQ(editor->direccionesMostradas, 0);
    EXPECT_EQ(editor->Edit2->Text(), "XEXX010101000");
    EXPECT_EQ(Clientes(), 0);

    ventana->Edit2->SetText("GODE561231GR8");
    ventana->Action1->Execute();
    EXPECT_EQ(Clientes(), 1);
    EXPECT_EQ(editor->Edit2->Text(), "GODE561231GR8");
    // The name is stored as N/A but passed back to the editor empty.
    EXPECT_EQ(editor->Edit1->Text(), "") << "an empty name is stored as N/A but given back empty";
    EXPECT_EQ(editor->Receptor.cp, "44100");
    EXPECT_EQ(editor->direccionesMostradas, 1);
    EXPECT_TRUE(dialogs.Calls().empty());
    TCliente leido;
    ASSERT_TRUE(Catalogo().CargaPorRfc("GODE561231GR8", leido));
    EXPECT_EQ(leido.razon, "N/A");
}

// With owner "Form39", register mode behaves like the plain catalogue. The caption carries an
// accelerator, delete is visible, and No to the next-client question stores the client without
// filling the editor.
TEST_F(ClientsTest, WaybillOwnerGetsThePlainCatalogue) {
    auto* editor = new EditorDePrueba(app.get(), "Form39");
    ventana = TForm21::CreateForRegister(editor, editor);
    EXPECT_EQ(ventana->Action1->Caption(), "&Guardar");
    EXPECT_TRUE(ventana->Action2->Visible());
    Escribe(ventana, Completo());
    dialogs.AnswerMessage(ModalResult::No);
    ventana->Action1->Execute();
    EXPECT_EQ(Clientes(), 1);
    EXPECT_EQ(editor->Edit1->Text(), "");
    EXPECT_EQ(editor->direccionesMostradas, 0);
    // Kept by its editor: closing hides it.
    EXPECT_NE(ventana, nullptr);
    // The window stays allocated and is only hidden, because its editor keeps it.
    EXPECT_FALSE(ventana->Visible());
}

} // namespace
