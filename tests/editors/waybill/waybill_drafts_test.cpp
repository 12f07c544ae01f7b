// The waybill's drafts: the file byte for byte, invoice and waybill drafts opened in each other,
// the refusals, a damaged draft that changes nothing, the 1000-concept limit and save and open
// cycles that keep descriptions as typed.

#include "WaybillFixture.h"

#include "ShellCommand.h"
#include "Unit8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class Borradores : public WaybillFixture {
protected:
    // Frees the invoice window only when a test created one, and nulls the pointer so the next
    // test never frees it twice, before the base fixture tears the rest down.
    void TearDown() override {
        if (Form8)
            Form8->Free();
        Form8 = nullptr;
        WaybillFixture::TearDown();
    }
    // Reads in binary so byte comparisons see line endings and encoded characters untouched; a
    // file that cannot be opened reads as an empty string.
    static std::string Lee(const std::string& ruta) {
        std::ifstream f(ruta, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    static void Escribe(const std::string& ruta, const std::string& texto) {
        std::ofstream(ruta, std::ios::binary) << texto;
    }
    // The file answer is queued before the click because the click opens the save dialog; the
    // draft must then exist and pass xmllint as well-formed XML.
    void Guarda(TForm39* f, const std::string& ruta) {
        dialogs.AnswerFile(ruta);
        f->GuardarFactura1->Click();
        ASSERT_TRUE(std::filesystem::exists(ruta));
        EXPECT_TRUE(RunShellCommand("xmllint --noout '" + ruta + "' 2>&1").Succeeded()) << ruta;
    }
    // Same order as Guarda; nothing is checked here, so each test inspects the window and the
    // message boxes itself.
    void Abre(TForm39* f, const std::string& ruta) {
        dialogs.AnswerFile(ruta);
        f->AbrirFactura1->Click();
    }
    // A waybill on screen for the client of the fixture.
    TForm39* Llena() {
        Cliente("CLIENTE MORAL", "MOR010101AB1");
        TForm39* f = AbreCarta();
        f->Edit2->SetText("MOR010101AB1");
        f->Edit20->SetText("PRONTO PAGO");
        f->Edit21->SetText("10");
        f->CheckBox3->SetChecked(true);
        f->Edit22->SetText("2.5");
        // A description holding a quote, an ampersand, angle brackets, an apostrophe and an
        // accented letter, so saving and opening must escape and unescape each of them.
        Agrega(f, "FLETE \"A\" & <B> DE L'ÉCOLE", "2", "50");
        f->issh->Click();
        dialogs.AnswerMessage(ModalResult::Yes);
        Agrega(f, "HOSPEDAJE", "1", "100");
        f->ComboBox8->SetItemIndex(0);
        f->Edit23->SetText("3");
        // Six values with empty slots between them; the third, with markup characters, is checked
        // after opening.
        f->AdditionalInfo.Values = {"uno", "", "tres & <4>", "", "", "seis"};
        return f;
    }
    // Expected files are read from the source tree, so a change to the saved layout also needs the
    // golden file updated.
    std::string Golden(const char* nombre) {
        return Lee(std::string(QUENTHORA_SOURCE_DIR) + "/tests/editors/waybill/golden/" + nombre);
    }
};

} // namespace

// Any change in attribute order, escaping, number formatting or line endings breaks this byte
// comparison.
TEST_F(Borradores, TheFileByteForByte) {
    TForm39* f = Llena();
    const std::string ruta = home.File("carta.isf");
    Guarda(f, ruta);
    EXPECT_EQ(Lee(ruta), Golden("carta.isf"));
}

TEST_F(Borradores, OpenRestoresHeaderTaxesRowsAndMarks) {
    TForm39* f = Llena();
    const std::string ruta = home.File("carta.isf");
    Guarda(f, ruta);
    // An earlier row's customs and IEPS columns must not survive.
    Unit39::ConceptTable.At(colPedimento, 2) = "VIEJO";
    Unit39::BatchConceptAdd = false;
    // The Yes is queued before BitBtn3 is clicked, which empties the waybill before the draft is
    // opened.
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn3->Click();
    // Set after clearing; the draft must leave the receiver's mail as it is.
    f->Receptor.mail = "queda@x.mx";
    Abre(f, ruta);
    EXPECT_EQ(f->Edit1->Text(), "CLIENTE MORAL");
    EXPECT_EQ(f->Receptor.mail, "queda@x.mx");
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    // A discount typed as "10" comes back formatted with two decimals.
    EXPECT_EQ(f->Edit21->Text(), "10.00");
    EXPECT_TRUE(f->CheckBox3->Checked());
    EXPECT_EQ(f->Edit22->Text(), "2.50");
    EXPECT_EQ(f->ComboBox8->Text(), "ISSH");
    EXPECT_EQ(f->Edit23->Text(), "3.00");
    ASSERT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 1), "FLETE \"A\" & <B> DE L'ÉCOLE");
    EXPECT_EQ(Unit39::ConceptTable.At(colMarcas, 2), "issh;");
    EXPECT_EQ(Unit39::ConceptTable.At(colPedimento, 2), "");
    EXPECT_EQ(Unit39::ConceptTable.At(colImporte, 1), "100.00");
    EXPECT_EQ(f->AdditionalInfo.Values[2], "tres & <4>");
    // Opening must leave the loading flag down, or later edits would be treated as part of a load.
    EXPECT_FALSE(f->LoadingDraft);
    // ISSH at 3% of 100 less 10% discount.
    EXPECT_DOUBLE_EQ(Unit39::Issh, 2.7);
}

TEST_F(Borradores, InvoiceAndWaybillDraftsOpenInEachOther) {
    TForm39* carta = Llena();
    const std::string deCarta = home.File("de-carta.isf");
    Guarda(carta, deCarta);

    // The invoice window opens the waybill's draft with both rows and saves it as its own draft,
    // which the waybill then opens.
    Form8 = new TForm8(app.get());
    Form8->Show();
    dialogs.AnswerFile(deCarta);
    Form8->AbrirFactura1->Click();
    EXPECT_EQ(Unit8::RowCount, 2);
    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 1), "FLETE \"A\" & <B> DE L'ÉCOLE");
    const std::string deFactura = home.File("de-factura.isf");
    dialogs.AnswerFile(deFactura);
    Form8->GuardarFactura1->Click();

    // The waybill is emptied first, so the two concepts counted after opening can only come from
    // the invoice's draft.
    dialogs.AnswerMessage(ModalResult::Yes);
    carta->BitBtn3->Click();
    Abre(carta, deFactura);
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(carta->Edit20->Text(), "PRONTO PAGO");
}

TEST_F(Borradores, RefusedAndDamagedDraftsChangeNothing) {
    TForm39* f = Llena();
    const std::string ruta = home.File("carta.isf");
    Guarda(f, ruta);
    const std::string texto = Lee(ruta);

    // A receipt draft (Tipo 2).
    std::string recibo = texto;
    // Eight is the length of Tipo="1", so only the value changes and the rest of the draft stays
    // valid.
    recibo.replace(recibo.find("Tipo=\"1\""), 8, "Tipo=\"2\"");
    Escribe(home.File("recibo.isf"), recibo);
    f->Edit16->SetText("16");
    Abre(f, home.File("recibo.isf"));
    EXPECT_EQ(dialogs.Messages().back().text, "Error de formato, este formato no es para este documento.");

    // A second concept whose quantity is no number: nothing of the draft reaches the window.
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn3->Click();
    Agrega(f, "PREVIO", "1", "1");
    std::string danado = texto;
    // Second occurrence of the quantity attribute; 10 is the length of cantidad=", so the value up
    // to its closing quote becomes "x".
    const size_t segunda = danado.find("cantidad=\"", danado.find("cantidad=\"") + 1);
    ASSERT_NE(segunda, std::string::npos);
    const size_t valor = segunda + 10;
    danado.replace(valor, danado.find('"', valor) - valor, "x");
    Escribe(home.File("danado.isf"), danado);
    Abre(f, home.File("danado.isf"));
    EXPECT_EQ(dialogs.Messages().back().text, "Error de formato");
    // The window keeps what it had after clearing, one concept "PREVIO" and default header fields,
    // so a draft that fails part-way applies nothing.
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_FALSE(f->CheckBox3->Checked());
    ASSERT_EQ(Unit39::ConceptCount, 1);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 1), "PREVIO");
    EXPECT_FALSE(f->LoadingDraft);

    // Not XML at all.
    Escribe(home.File("basura.isf"), "no es xml");
    Abre(f, home.File("basura.isf"));
    EXPECT_EQ(dialogs.Messages().back().text, "Error de formato");
    EXPECT_EQ(Unit39::ConceptCount, 1);
}

TEST_F(Borradores, AThousandAndOneConceptsRestoreTheHeaderOnly) {
    TForm39* f = Llena();
    const std::string ruta = home.File("carta.isf");
    Guarda(f, ruta);
    std::string texto = Lee(ruta);
    // The first concept element, up to and including its "/>", is repeated 1001 times in its
    // place.
    const size_t inicio = texto.find("<CONCEPT ");
    const size_t fin = texto.find("/>", inicio) + 2;
    const std::string uno = texto.substr(inicio, fin - inicio);
    std::string muchos;
    for (int i = 0; i < 1001; ++i)
        muchos += uno;
    texto.replace(inicio, fin - inicio, muchos);
    Escribe(home.File("muchos.isf"), texto);
    dialogs.AnswerMessage(ModalResult::Yes);
    f->BitBtn3->Click();
    Abre(f, home.File("muchos.isf"));
    // Over the limit no concept is restored, yet the header fields still are.
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    EXPECT_TRUE(f->CheckBox3->Checked());
}

TEST_F(Borradores, TenCyclesKeepTheDescriptionAsTyped) {
    TForm39* f = AbreCarta();
    // All five XML special characters in one description, saved and reopened ten times over one
    // file.
    Agrega(f, "A & B <C> \"D\" 'E'", "1", "10");
    const std::string ruta = home.File("ciclo.isf");
    for (int i = 0; i < 10; ++i) {
        Guarda(f, ruta);
        Abre(f, ruta);
    }
    EXPECT_EQ(Unit39::ConceptCount, 1);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 1), "A & B <C> \"D\" 'E'");
    // The saved file holds the ampersand as "&amp;amp;", yet each opening gives back the text as
    // typed, so escaping does not pile up across cycles.
    EXPECT_NE(Lee(ruta).find("A &amp;amp; B"), std::string::npos);
}
