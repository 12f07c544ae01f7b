// The receipt's drafts: the file written byte for byte, what a save leaves out, the open's steps
// and messages, a draft that cannot be read leaving the window as it was, and save and open
// cycles that keep the concept as typed.

#include "ReceiptFixture.h"

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DraftsTest : public ReceiptFixture {
protected:
    // Reads in binary mode so that the golden comparison sees every byte, line endings and UTF-8
    // sequences included; a path that cannot be opened reads as an empty string.
    static std::string Lee(const std::string& ruta) {
        std::ifstream f(ruta, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    // The file dialog's answer must be queued before the click, because the click is what asks for
    // the path. The file must then exist and pass xmllint as well-formed XML. The path goes inside
    // single quotes on the shell line, so it must not hold one.
    void Guarda(TForm13* f, const std::string& ruta) {
        dialogs.AnswerFile(ruta);
        f->GuardarFactura1->Click();
        ASSERT_TRUE(std::filesystem::exists(ruta));
        EXPECT_TRUE(RunShellCommand("xmllint --noout '" + ruta + "' 2>&1").Succeeded()) << ruta;
    }
    // No check here: each caller decides which messages and which boxes the open should leave.
    void Abre(TForm13* f, const std::string& ruta) {
        dialogs.AnswerFile(ruta);
        f->AbrirFactura1->Click();
    }
    // A receipt on screen for the client of the fixture.
    TForm13* Llena(const std::string& concepto, const std::string& motivo) {
        // Registers the client whose RFC is typed below. An open looks that record up, which is
        // where the postal code checked after an open comes from.
        Cliente("CLIENTE MORAL", "MOR010101AB1");
        TForm13* f = AbreRecibo();
        f->Edit2->SetText("MOR010101AB1");
        f->Edit1->SetText("CLIENTE MORAL");
        f->Memo1->SetText(concepto);
        f->Edit13->SetText("1000.00");
        f->Edit20->SetText(motivo);
        // The reason "N/A" goes with a zero discount, so the draft saved from it holds no
        // discount.
        f->Edit21->SetText(motivo == "N/A" ? "0" : "10.00");
        f->Edit15->SetText("ISH");
        f->Edit22->SetText("3.00");
        f->Edit24->SetText("ICED");
        f->Edit23->SetText("2.00");
        f->ComboBox7->SetItemIndex(1);
        f->Edit3->SetText("PRED-77");
        f->ComboBox10->SetItemIndex(2);
        // Empty slots and the XML special characters check that the additional fields keep their
        // positions and come back unescaped.
        f->AdditionalInfo.Values = {"uno", "", "tres & <4>", "", "", "seis"};
        return f;
    }
    // Golden files live in the source tree, not in the test's home, so they are read through
    // QUENTHORA_SOURCE_DIR.
    std::string Golden(const char* nombre) {
        return Lee(std::string(QUENTHORA_SOURCE_DIR) + "/tests/editors/receipt/golden/" + nombre);
    }
};

// Accented letters, "&", both quote kinds and angle brackets are the characters the draft must
// escape or encode. Each comparison with a golden file, and each save and open cycle, therefore
// checks that handling.
const std::string kConcepto = "ASESORÍA & \"DISEÑO\" DE L'ÉCOLE <2>";

} // namespace

TEST_F(DraftsTest, DraftFileByteForByteWithAndWithoutADiscountReason) {
    TForm13* f = Llena(kConcepto, "PRONTO PAGO");
    const std::string con = home.File("con.isf");
    Guarda(f, con);
    EXPECT_EQ(Lee(con), Golden("recibo-descuento.isf"));
    // The same receipt saved again with the reason "N/A": no discount in the second file.
    f->Edit20->SetText("N/A");
    const std::string sin = home.File("sin");
    Guarda(f, sin + ".isf");
    EXPECT_EQ(Lee(sin + ".isf"), Golden("recibo.isf"));
    // "escuento" matches both "Descuento" and "descuento", so no discount name of either case is
    // left in the file.
    EXPECT_EQ(Lee(sin + ".isf").find("escuento"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());
    // The first dialog call since the fixture began is the save dialog of the first save.
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(dialogs.Calls()[0].caption, "Quenthora");
    // A file that cannot be written, and a box that holds no number: nothing saved, one message.
    for (const auto& [ruta, monto] :
         {std::pair{home.File("no/hay/carpeta.isf"), "1000.00"}, std::pair{home.File("malo.isf"), "MIL"}}) {
        // Calls are cleared each pass, so exactly one message is counted per failing save. The
        // first pair fails on a folder that does not exist, the second on the amount "MIL".
        dialogs.ClearCalls();
        f->Edit13->SetText(monto);
        dialogs.AnswerFile(ruta);
        f->GuardarFactura1->Click();
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, "Error inesperado, no se pudo guardar el documento");
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Facturas");
        // For the bad amount this also shows that no partial file is left behind.
        EXPECT_FALSE(std::filesystem::exists(ruta));
    }
}

TEST_F(DraftsTest, OpeningRestoresTheReceiptAndRunsTheTotals) {
    TForm13* f = Llena(kConcepto, "PRONTO PAGO");
    f->Edit12->SetText("10.6667");
    f->Edit14->SetText("10.0000");
    const std::string ruta = home.File("r.isf");
    Guarda(f, ruta);
    f->Free();
    Form13 = nullptr;

    // A fresh window, so that every restored value comes from the draft and not from what the
    // freed one had typed.
    f = AbreRecibo();
    Abre(f, ruta);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(f->Edit1->Text(), "CLIENTE MORAL");
    EXPECT_EQ(f->Edit2->Text(), "MOR010101AB1");
    // The postal code was never typed. It comes from the client stored for the RFC, and
    // StaticText1 shows it.
    EXPECT_EQ(f->Receptor.cp, "72000");
    EXPECT_NE(f->StaticText1->Caption().find("72000"), std::string::npos);
    EXPECT_EQ(f->ComboBox7->ItemIndex(), 1);
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    EXPECT_EQ(f->Edit21->Text(), "10.00");
    // The IVA rate comes back with two decimals, where the first state of the box is "16".
    EXPECT_EQ(f->Edit16->Text(), "16.00");
    EXPECT_EQ(f->Edit15->Text(), "ISH");
    EXPECT_EQ(f->Edit22->Text(), "3.00");
    EXPECT_EQ(f->Edit24->Text(), "ICED");
    EXPECT_EQ(f->Edit23->Text(), "2.00");
    // The four-decimal values typed before the save come back rounded to two decimals.
    EXPECT_EQ(f->Edit14->Text(), "10.00");
    EXPECT_EQ(f->Edit12->Text(), "10.67");
    EXPECT_EQ(f->Memo1->Text(), kConcepto);
    EXPECT_EQ(f->Edit3->Text(), "PRED-77");
    EXPECT_EQ(f->Edit13->Text(), "1000.00");
    EXPECT_EQ(f->AdditionalInfo.Values[2], "tres & <4>");
    // 900 + 144 IVA + 27 local - 90 ISR - 18 local retained.
    EXPECT_EQ(f->Label24->Caption(), "$  963.00");
}

TEST_F(DraftsTest, RefusedAndUnreadableDraftsChangeNothing) {
    TForm13* f = Llena(kConcepto, "PRONTO PAGO");
    const std::string ruta = home.File("r.isf");
    Guarda(f, ruta);
    // The well-formed draft of this window; each case spoils one spot of a copy of it.
    const std::string base = Lee(ruta);
    f->Free();
    Form13 = nullptr;

    const struct {
        const char* nombre;
        std::string de;
        std::string a;
        const char* mensaje;
    } casos[] = {
        {"an invoice draft", "Tipo=\"2\"", "Tipo=\"1\"",
         "Error de formato, este formato no es para este documento."},
        {"no iva", " iva=\"16\"", "", "Error de formato"},
        {"amount no number", "Monto=\"1000\"", "Monto=\"mil\"", "Error de formato"},
        {"not XML", "<QNT_SAVEINVOICE", "<<QNT", "Error de formato"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string texto = base;
        const size_t en = texto.find(c.de);
        // A change in how drafts are written then fails here, instead of opening an unspoilt draft
        // that would pass by chance.
        ASSERT_NE(en, std::string::npos);
        texto.replace(en, c.de.size(), c.a);
        const std::string malo = home.File("malo.isf");
        WriteTextFile(malo, texto);
        TForm13* g = AbreRecibo();
        // Values typed before the open must survive it untouched.
        g->Memo1->SetText("ANTES");
        g->Edit13->SetText("5.00");
        g->Edit20->SetText("MOTIVO ANTERIOR");
        dialogs.ClearCalls();
        Abre(g, malo);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, c.mensaje);
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Facturas");
        EXPECT_EQ(g->Memo1->Text(), "ANTES");
        EXPECT_EQ(g->Edit13->Text(), "5.00");
        EXPECT_EQ(g->Edit20->Text(), "MOTIVO ANTERIOR");
        // Boxes still in their first state show that no part of the bad draft was applied before
        // the error.
        EXPECT_EQ(g->Edit2->Text(), "");
        EXPECT_EQ(g->Edit16->Text(), "16");
        g->Free();
        Form13 = nullptr;
    }
}

// An RFC with no stored client: the open keeps the RFC, name and address on screen, yet still
// restores the concept.
TEST_F(DraftsTest, UnknownRfcKeepsTheReceptorAndTenCyclesKeepTheConcept) {
    TForm13* f = Llena(kConcepto, "N/A");
    f->Edit2->SetText("DESC010101AB1");
    const std::string ruta = home.File("r.isf");
    Guarda(f, ruta);
    f->Edit2->SetText("MOR010101AB1");
    f->Edit1->SetText("OTRO NOMBRE");
    f->Receptor.direccion = "CALLE QUE QUEDA";
    Abre(f, ruta);
    EXPECT_EQ(f->Edit2->Text(), "MOR010101AB1");
    EXPECT_EQ(f->Edit1->Text(), "OTRO NOMBRE");
    EXPECT_EQ(f->Receptor.direccion, "CALLE QUE QUEDA");
    EXPECT_EQ(f->Memo1->Text(), kConcepto);

    f->Edit2->SetText("MOR010101AB1");
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const std::string r = home.File("ciclo" + std::to_string(i) + ".isf");
        Guarda(f, r);
        // Clearing first means the concept seen after the open can only come from the file.
        f->Memo1->Clear();
        Abre(f, r);
        // ASSERT stops at the first cycle that alters the text, since later saves would only carry
        // the altered concept forward.
        ASSERT_EQ(f->Memo1->Text(), kConcepto);
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}
