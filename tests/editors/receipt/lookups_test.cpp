// The receipt's look-ups on a real table file: clients by name and RFC, the complete RFC with
// Enter and the client window it may open behind the access gate, the concept catalogue, the sale
// types and Esc.

#include "ReceiptFixture.h"

#include "Unit21.h"

#include <gtest/gtest.h>

using LookupsTest = ReceiptFixture;

// F1 in the name box lists matching clients. The apostrophe in "o'ha" still matches exactly one. A
// double click copies the name, the RFC, the mail and the address caption.
TEST_F(LookupsTest, NameLookUpDoublesNoApostropheAndPicksTheClient) {
    Cliente("O'HARA Y ASOCIADOS", "OHA010101AB1");
    Cliente("OTRO", "OTR010101AB1");
    TForm13* f = AbreRecibo();
    f->Edit1->SetText("o'ha");
    Suelta(f->Edit1, VK_F1);
    ASSERT_TRUE(f->ListBox1->Visible());
    ASSERT_EQ(f->ListBox1->Items().Count(), 1);
    EXPECT_EQ(f->ListBox1->ItemIndex(), 0);
    // With one item the list is 50 high.
    EXPECT_EQ(f->ListBox1->Height(), 50);
    f->ListBox1DblClick(f->ListBox1);
    EXPECT_FALSE(f->ListBox1->Visible());
    EXPECT_EQ(f->Edit1->Text(), "O'HARA Y ASOCIADOS");
    EXPECT_EQ(f->Edit2->Text(), "OHA010101AB1");
    EXPECT_EQ(f->Receptor.mail, "a@b.mx");
    EXPECT_EQ(f->StaticText1->Caption(), "CENTRO 10  CENTRO 72000\r\nCENTRO CENTRO MEXICO");
    // A look-up that finds nothing empties its list and leaves it hidden.
    f->Edit1->SetText("ZZ");
    // F5 runs the look-up as well.
    Suelta(f->Edit1, VK_F5);
    EXPECT_EQ(f->ListBox1->Items().Count(), 0);
    EXPECT_FALSE(f->ListBox1->Visible());
    // Typed text leaves no filter on the client table.
    EXPECT_FALSE(Data->Clientes->Filtered());
}

// Picking from the RFC list a client named "N/A" fills the RFC but leaves the name box empty, and
// CheckBox4 is enabled.
TEST_F(LookupsTest, RfcListOfAClientNamedNAEmptiesTheName) {
    Cliente("N/A", "NAN010101AB1");
    TForm13* f = AbreRecibo();
    f->Edit2->SetText("nan");
    Suelta(f->Edit2, VK_F1);
    ASSERT_TRUE(f->ListBox2->Visible());
    f->ListBox2DblClick(f->ListBox2);
    EXPECT_EQ(f->Edit2->Text(), "NAN010101AB1");
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_TRUE(f->CheckBox4->Enabled());
    // A double click in the box shows the list again; Esc anywhere in the window hides the lists.
    f->Edit2DblClick(f->Edit2);
    EXPECT_TRUE(f->ListBox2->Visible());
    uint16_t esc = VK_ESCAPE;
    // Esc reaches the lists through the window's own OnKeyDown.
    f->OnKeyDown(f, esc, {});
    EXPECT_FALSE(f->ListBox2->Visible());
}

TEST_F(LookupsTest, ConceptLookUpTakesAnApostrophe) {
    Concepto("HONORARIOS DE L'ESCUELA");
    Concepto("HONORARIOS MEDICOS");
    Concepto("RENTA");
    TForm13* f = AbreRecibo();
    f->Memo1->SetText("HONORARIOS DE L'");
    // F10 in the concept memo looks up the catalogue; "HONORARIOS DE L'" matches only one of the
    // three concepts.
    Suelta(f->Memo1, VK_F10);
    ASSERT_TRUE(f->ListBox3->Visible());
    ASSERT_EQ(f->ListBox3->Items().Count(), 1);
    f->ListBox3DblClick(f->ListBox3);
    EXPECT_FALSE(f->ListBox3->Visible());
    EXPECT_EQ(f->Memo1->Text(), "HONORARIOS DE L'ESCUELA");
    f->Memo1->SetText("HONORARIOS");
    Suelta(f->Memo1, VK_F1);
    EXPECT_EQ(f->ListBox3->Items().Count(), 2);
}

TEST_F(LookupsTest, EnterLooksUpACompleteRfc) {
    Cliente("CLIENTE MORAL", "MOR010101AB1");
    TForm13* f = AbreRecibo();
    // Ten characters: nothing is looked up, the key is dropped all the same.
    EXPECT_FALSE(Enter(f, "MOR010101A"));
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_TRUE(dialogs.Calls().empty());
    // Lowercase text with a trailing space still finds the client, whose RFC is then shown in
    // upper case.
    EXPECT_FALSE(Enter(f, "mor010101ab1 "));
    EXPECT_EQ(f->Edit1->Text(), "CLIENTE MORAL");
    EXPECT_EQ(f->Edit2->Text(), "MOR010101AB1");
    EXPECT_EQ(f->Receptor.cp, "72000");
    EXPECT_TRUE(dialogs.Calls().empty());
}

// A 13-character RFC that no client has brings up the add question. Answered Yes, the client
// window opens targeting this receipt, unless users exist and the current one lacks the clients
// right; then only the password prompt shows.
TEST_F(LookupsTest, UnknownRfcOpensTheClientWindowBehindTheGate) {
    const struct {
        const char* nombre;
        int usuarios; // 0 none, 1 with the clients right, 2 without it
        bool abre;
    } casos[] = {{"no users", 0, true}, {"with the right", 1, true}, {"without the right", 2, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.usuarios)
            Usuario(c.usuarios == 1);
        TForm13* f = AbreRecibo();
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        if (c.abre)
            dialogs.AnswerModal([f](TForm& ventana) {
                EXPECT_EQ(ventana.Name(), "Form21");
                EXPECT_EQ(static_cast<TForm21&>(ventana).ventanaDestino, f);
                return ModalResult::Cancel;
            });
        else
            dialogs.AnswerInput(std::string("nada"));
        EXPECT_FALSE(Enter(f, "NUEVO0101AB12"));
        ASSERT_GE(dialogs.Calls().size(), 2u);
        EXPECT_EQ(dialogs.Calls()[0].text, "Cliente Inexistente ¿Desea agregarlo ahora?");
        EXPECT_EQ(dialogs.Calls()[0].caption, "Clientes");
        EXPECT_EQ(dialogs.Calls()[0].icon, MsgIcon::Question);
        if (c.abre) {
            EXPECT_EQ(dialogs.Calls()[1].kind, DialogCall::Kind::Modal);
            EXPECT_NE(f->ClientWindow, nullptr);
        } else {
            EXPECT_EQ(dialogs.Calls()[1].kind, DialogCall::Kind::Input);
            EXPECT_EQ(dialogs.Calls()[1].caption, "Seguridad Quenthora");
            EXPECT_EQ(dialogs.Calls()[1].text, "Introduzca su Clave de Acceso");
            EXPECT_TRUE(dialogs.Calls()[1].password);
            EXPECT_EQ(f->ClientWindow, nullptr);
        }
        EXPECT_TRUE(dialogs.AllAnswered());
        // The window is freed here and Form13 set to null, so TearDown does not free it again.
        f->Free();
        Form13 = nullptr;
        TQuery q(session);
        // Emptying dbpass makes the next case start without users.
        q.SQL.Add("delete from dbpass");
        q.ExecSQL();
    }
    // Answered No: nothing opens.
    TForm13* f = AbreRecibo();
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::No);
    // Answered No: the question is the only dialog.
    Enter(f, "NUEVO0101AB12");
    EXPECT_EQ(dialogs.Calls().size(), 1u);
}

// Sale type 1 sets the general public RFC and name and clears the address. Type 2 sets the foreign
// RFC and opens the "Cliente Extranjero" window. Type 0 empties the RFC and enables the box again.
TEST_F(LookupsTest, SaleTypesSetTheirGenericReceptors) {
    Data->emisorDomicilio.pais = "MEXICO";
    TForm13* f = AbreRecibo();
    f->Edit1->SetText("ALGUIEN");
    f->Receptor.direccion = "CALLE";
    f->ComboBox2->SetItemIndex(1);
    f->ComboBox2Change(f->ComboBox2);
    EXPECT_EQ(f->Edit2->Text(), "XAXX010101000");
    EXPECT_FALSE(f->Edit2->Enabled());
    EXPECT_EQ(f->Edit1->Text(), "VENTA AL PUBLICO EN GENERAL");
    EXPECT_EQ(f->Receptor.direccion, "");
    // With the address cleared, the caption shows only the issuer's country.
    EXPECT_EQ(f->StaticText1->Caption(), "MEXICO");
    EXPECT_FALSE(f->CheckBox4->Enabled());
    EXPECT_EQ(f->Label24->Caption(), "$  0.00");

    dialogs.AnswerModal([f](TForm& ventana) {
        EXPECT_EQ(ventana.Caption(), "Cliente Extranjero");
        EXPECT_EQ(static_cast<TForm21&>(ventana).ventanaDestino, f);
        return ModalResult::Cancel;
    });
    f->ComboBox2->SetItemIndex(2);
    f->ComboBox2Change(f->ComboBox2);
    EXPECT_EQ(f->Edit2->Text(), "XEXX010101000");
    EXPECT_FALSE(f->Edit2->Enabled());
    EXPECT_EQ(f->Edit1->Text(), "");
    EXPECT_EQ(f->Receptor.noi, "N/A");
    EXPECT_NE(f->ClientWindow, nullptr);
    EXPECT_TRUE(dialogs.AllAnswered());

    f->ComboBox2->SetItemIndex(0);
    f->ComboBox2Change(f->ComboBox2);
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_TRUE(f->Edit2->Enabled());
}
