// The PDF re-creation window on stamped documents of a company: a stored document with a print
// copy (the PDF generation library), one without (the renderer, after the stamp chain and the QR
// bitmap are made again), a damaged print copy, a saved logo on the next PDF, and the free road
// with its three files.

#include "MonthFixture.h"

#include "BmpFile.h"
#include "PdfLibrary.h"
#include "RenderFixture.h"
#include "StampChain.h"
#include "Unit12.h"
#include "Unit37.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The UUID given to document M1 (serie A, folio 7) in SetUp; the stored XML, its print copy and
// its PDF are all named "<UUID>-A7" below the company's folders.
const std::string kUuid = "6F9D3A1B-1111-2222-3333-444455556666";

// A company month with two documents issued in May: A-7, which has the UUID and a stamped XML in
// xmlexped, and B-1, which has neither. Every test opens the creator window over this month.
class CreatorTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // The build's layout files are copied into the fixture's program folder before any window
        // opens, so the renderer road has a template and a format to read.
        for (const char* file : {"templates.xml", "invoiceFormat.xml"})
            fs::copy_file(std::string(QUENTHORA_BIN_DIR) + "/" + file, home.File(file));
        // The company's one branch, MATRIZ; every other named column holds 'X'.
        Exec("insert into " + QuoteIdent(Table("dbsucursales")) +
             " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass)"
             " values ('MATRIZ', 'MATRIZ', '1', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')");
        // A-7 is issued first, and the update that follows gives its row kUuid, which the stored
        // file names below are built from.
        Issue({.idfact = "M1", .serie = "A", .folio = 7}, kMay);
        Exec("update " + QuoteIdent(Table("CFD_Reports")) + " set uuid = '" + kUuid +
             "' where idfact = 'M1'");
        // B-1 gets no UUID and no file on disk, which makes it the document that is filed nowhere
        // in the failure test.
        Issue({.idfact = "M2", .serie = "B", .folio = 1}, kMay);
        // The stored XML takes the UUID-first name, xmlexped/<clave>/<UUID>-A7.xml, and its folder
        // is created first because copy_file does not create folders.
        xml = home.File(std::string("xmlexped/") + kClave + "/" + kUuid + "-A7.xml");
        fs::create_directories(fs::path(xml).parent_path());
        // A stamped CFDI with default fields; the waybill test removes it and puts a "traslado"
        // document under the same name.
        fs::copy_file(StampedCfdi(stamping, {}, "A7"), xml);
    }
    void TearDown() override {
        // FreeAndNil also sets the globals back to null, so the next test's Open starts from no
        // window.
        FreeAndNil(Form37);
        FreeAndNil(Form12);
        MonthFixture::TearDown();
    }
    // Opens the window through the program's own command and reaches it through the global Form37.
    // EXPECT_NE is used because gtest's ASSERT macros need a function that returns void.
    TForm37& Open() {
        VentanaPorVenir::AbreForm37();
        EXPECT_NE(Form37, nullptr);
        return *Form37;
    }
    // Selects a list entry by its text, e.g. "A->7". The ASSERT stops the test when the entry is
    // not in the list and the combo's text therefore differs.
    void Choose(TForm37& w, const std::string& entry) {
        w.ComboBox1->SetItemIndex(w.ComboBox1->Items().IndexOf(entry));
        ASSERT_EQ(w.ComboBox1->Text(), entry);
    }
    // The creator writes the stored A-7's PDF under pdfexped, with the same UUID-first stem as the
    // XML.
    std::string PdfOfStored() const {
        return home.File(std::string("pdfexped/") + kClave + "/" + kUuid + "-A7.pdf");
    }
    // The print copy has the stored XML's name under xmlImpresion. Whether it exists decides which
    // road the creator takes.
    std::string PrintCopy() const {
        return home.File(std::string("xmlImpresion/") + kClave + "/" + kUuid + "-A7.xml");
    }
    // Counts the images drawn on page one by counting " Do" operators in its content stream, e.g.
    // "/Im1 Do Q /Im2 Do" counts 2. The search starts one character after each match, so no match
    // is counted twice.
    static size_t Pictures(const std::string& pdf) {
        const std::string page = PageContents(pdf).at(0);
        size_t count = 0;
        for (size_t from = 0; (from = page.find(" Do", from)) != std::string::npos; ++from)
            ++count;
        return count;
    }
    // Checks only the newest message: its caption, the start of its text (so detail after the
    // fixed sentence is allowed) and its icon.
    void ExpectLastMessage(const std::string& text, MsgIcon icon) {
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Facturas");
        EXPECT_EQ(dialogs.Messages().back().text.substr(0, text.size()), text)
            << dialogs.Messages().back().text;
        EXPECT_EQ(dialogs.Messages().back().icon, icon);
    }

    // Produces the stamped CFDIs that SetUp and the waybill test copy into place.
    stamptest::StampingFixture stamping;
    std::string xml;
};

const char* const kSuccess = "El PDF se ha generado de manera correcta.";
const char* const kFailure = "No se generó el PDF";
const char* const kFormat =
    "Error de formato, verifique que el formato de los archivos \"Formato, Template y CFD\" esten correctos.";

TEST_F(CreatorTest, ListsTheMonthsDocumentsAndKeepsItForAMonthWithoutTable) {
    TForm37& w = Open();
    EXPECT_EQ(w.Caption(), "CFD VIEWER - CREATOR PDF");
    EXPECT_EQ(w.ClientWidth(), 600);
    EXPECT_EQ(w.ClientHeight(), 178);
    EXPECT_EQ(w.ComboBox1->Items().Count(), 2);
    EXPECT_EQ(w.ComboBox1->Items()[0], "A->7");
    EXPECT_EQ(w.ComboBox1->Items()[1], "B->1");
    EXPECT_EQ(w.OpenDialog1->Title, "Seleccione el CFD a convertir Quenthora");
    EXPECT_EQ(w.OpenDialog2->Title, "Seleccione el Template a usar Quenthora");
    EXPECT_EQ(w.OpenDialog3->Title, "Seleccione el formato de impresión a usar Quenthora");
    EXPECT_EQ(w.SaveDialog1->Title, "Guardar PDF como Quenthora");
    EXPECT_EQ(w.Action1->Caption(), "Enviar");
    EXPECT_EQ(w.ActionToolBar1->ButtonCount(), 2);

    // February 2024 is a month with no table, so the picker returns to today's date and the list
    // keeps both May entries.
    w.DateTimePicker1->SetDate(EncodeDate(2024, 2, 2));
    w.DateTimePicker1Change(nullptr);
    EXPECT_EQ(w.DateTimePicker1->Date(), Date());
    EXPECT_EQ(w.ComboBox1->Items().Count(), 2);
    // Neither document was issued in March 2026, so the list becomes empty.
    w.DateTimePicker1->SetDate(EncodeDate(2026, 3, 2));
    w.DateTimePicker1Change(nullptr);
    EXPECT_EQ(w.ComboBox1->Items().Count(), 0);

    // Action3 closes the window. Form37 is null only once the pending messages have been
    // processed.
    w.Action3Execute(nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(Form37, nullptr);
}

TEST_F(CreatorTest, StoredDocumentWithoutPrintCopyGoesThroughTheRenderer) {
    TForm37& w = Open();
    // A stamp chain from another document is set first, so the check below proves that this road
    // rebuilt it from this XML.
    Data->CadenaOriginalTimbre = "de otro documento";
    Choose(w, "A->7");
    w.Action2Execute(nullptr);
    ExpectLastMessage(kSuccess, MsgIcon::Information);
    ASSERT_TRUE(SoundPdf(PdfOfStored()));
    EXPECT_EQ(Data->CadenaOriginalTimbre, StampChainOf(ReadTextFile(xml)));
    // The renderer road writes the QR bitmap as certikey/CFD<clave>.bmp.
    EXPECT_TRUE(fs::exists(home.File(std::string("certikey/CFD") + kClave + ".bmp")));
    std::string words;
    // Words are joined without spaces, so a chain split across several words still matches
    // "||1.0|".
    for (const PdfWord& word : Words(PdfOfStored()))
        words += word.text;
    EXPECT_NE(words.find("||1.0|"), std::string::npos);
    // The image count before a logo exists; the second PDF must have exactly one more.
    const size_t withoutLogo = Pictures(PdfOfStored());

    // A logo saved in the personalisation window is on the next PDF.
    VentanaPorVenir::AbreForm12();
    ASSERT_NE(Form12, nullptr);
    const std::string logo = home.File("logo.bmp");
    // A 200×90 24-bit bitmap; 200 * 90 * 3 = 54000 bytes of pixel data, all set to one value.
    WriteTextFile(logo, Bmp24(200, 90, std::string(200 * 90 * 3, '\x40')));
    Form12->Edit1->SetText(logo);
    // Saves the logo path entered in Edit1; the next Action2 on the creator window uses that logo.
    Form12->BitBtn1Click(nullptr);
    w.Action2Execute(nullptr);
    ExpectLastMessage(kSuccess, MsgIcon::Information);
    EXPECT_EQ(Pictures(PdfOfStored()), withoutLogo + 1);
}

TEST_F(CreatorTest, StoredDocumentWithPrintCopyGoesThroughThePdfLibrary) {
    fs::create_directories(fs::path(PrintCopy()).parent_path());
    // The print copy is byte for byte the stored XML, so the library road has valid input.
    fs::copy_file(xml, PrintCopy());
    TForm37& w = Open();
    // Left as it is: the unchanged value afterwards shows that this road does not recompute the
    // stamp chain.
    Data->CadenaOriginalTimbre = "sin cambio";
    Choose(w, "A->7");
    w.Action2Execute(nullptr);
    ExpectLastMessage(kSuccess, MsgIcon::Information);
    ASSERT_TRUE(SoundPdf(PdfOfStored()));
    EXPECT_EQ(Data->CadenaOriginalTimbre, "sin cambio");
    // No QR bitmap is written on the library road.
    EXPECT_FALSE(fs::exists(home.File(std::string("certikey/CFD") + kClave + ".bmp")));
}

// A document that waits in pendientes/ (its folder refused it) is made again from there, with or
// without its print copy, into the PDF it has once it is moved; nothing is written beside it.
TEST_F(CreatorTest, DocumentWaitingInPendientesIsMadeIntoItsIssuedPdf) {
    // The pending name puts serie and folio first, "A7-<UUID>", which is the reverse of the stored
    // name used elsewhere in this file.
    const std::string name = "A7-" + kUuid;
    const std::string pending = home.File(std::string("pendientes/") + kClave + "/" + name + ".xml");
    fs::create_directories(fs::path(pending).parent_path());
    // Renamed rather than copied, so the only XML left is the pending one.
    fs::rename(xml, pending);
    // The PDF expected is at the place the document will have once it is issued: pdfexped, with
    // the same serie-first stem.
    const std::string pdf = home.File(std::string("pdfexped/") + kClave + "/" + name + ".pdf");
    const std::string printCopy = home.File(std::string("xmlImpresion/") + kClave + "/" + name + ".xml");
    // Both roads run in one test. The PDF is removed at the start of each pass, so SoundPdf proves
    // that this pass wrote it.
    for (const bool withPrintCopy : {false, true}) {
        SCOPED_TRACE(withPrintCopy ? "print copy" : "no print copy");
        fs::remove(pdf);
        if (withPrintCopy) {
            fs::create_directories(fs::path(printCopy).parent_path());
            fs::copy_file(pending, printCopy);
        }
        TForm37& w = Open();
        Choose(w, "A->7");
        w.Action2Execute(nullptr);
        ExpectLastMessage(kSuccess, MsgIcon::Information);
        EXPECT_TRUE(SoundPdf(pdf));
        // Lists the pending folder: only the XML itself may be there, with no PDF or print copy
        // written beside it.
        std::vector<std::string> waiting;
        for (const auto& e : fs::directory_iterator(fs::path(pending).parent_path()))
            waiting.push_back(e.path().filename().string());
        EXPECT_EQ(waiting, std::vector<std::string>{name + ".xml"});
        // Freed so that the next pass opens a fresh window over the changed files.
        FreeAndNil(Form37);
    }
}

TEST_F(CreatorTest, StoredWaybillIsMadeAgainAsItWasIssuedTitledCartaPorte) {
    // A waybill is a "traslado" document; when it was issued the PDF generation library printed it.
    fs::remove(xml);
    StampedDocument waybill;
    waybill.tipo = "traslado";
    fs::copy_file(StampedCfdi(stamping, waybill, "A7W"), xml);
    const std::string issued = home.File("issued.pdf");
    // The PDF library prints the issued PDF now (program folder with a trailing slash, XML,
    // output, currency text, clave), so the one made again can be compared with it word for word.
    GeneraPdfExterno(home.Path() + "/", xml, issued, "MXN Moneda Nacional (Peso Mexicano)", kClave);
    TForm37& w = Open();
    Choose(w, "A->7");
    w.Action2Execute(nullptr);
    ExpectLastMessage(kSuccess, MsgIcon::Information);
    // Joins the words with spaces, so both their order and their separation are compared.
    const auto text = [](const std::string& pdf) {
        std::string words;
        for (const PdfWord& word : Words(pdf))
            words += word.text + " ";
        return words;
    };
    const std::string again = text(PdfOfStored());
    EXPECT_NE(again.find("CARTA PORTE"), std::string::npos) << again;
    EXPECT_EQ(again.find("TRASLADO"), std::string::npos) << again;
    EXPECT_EQ(again, text(issued));
}

TEST_F(CreatorTest, DamagedPrintCopyOrMissingXmlReportsAFailureAndNoSuccess) {
    fs::create_directories(fs::path(PrintCopy()).parent_path());
    // A truncated document: the print copy exists but cannot be parsed, so the library road fails.
    WriteTextFile(PrintCopy(), "<cfdi:Comprobante total=\"1\"><cfdi:Emis");
    // An earlier PDF is no proof of this click.
    fs::create_directories(fs::path(PdfOfStored()).parent_path());
    // This content is still there after the click, which shows that the failing run neither wrote
    // nor removed the PDF.
    WriteTextFile(PdfOfStored(), "earlier");
    TForm37& w = Open();
    Choose(w, "A->7");
    w.Action2Execute(nullptr);
    ExpectLastMessage(kFailure, MsgIcon::Error);
    EXPECT_EQ(ReadTextFile(PdfOfStored()), "earlier");

    Choose(w, "B->1"); // filed nowhere
    w.Action2Execute(nullptr);
    ExpectLastMessage(kFailure, MsgIcon::Error);
    // Across both clicks, no message carries the success text.
    for (const DialogCall& c : dialogs.Messages())
        EXPECT_NE(c.text, kSuccess);
}

TEST_F(CreatorTest, FreeRoadNeedsThreeFilesAndASaveNameAndWritesThePdf) {
    TForm37& w = Open();
    // With no list entry selected, Action2 works from the three chosen files instead of from a
    // stored document.
    w.ComboBox1->Items().Clear();
    const std::string templates = home.File("templates.xml");
    const std::string format = home.File("invoiceFormat.xml");
    // Each AnswerFile scripts the answer to the next file dialog; Button1, Button2 and Button3
    // choose the CFD, the template and the format.
    dialogs.AnswerFile(xml);
    w.Button1Click(nullptr);
    EXPECT_EQ(w.Edit3->Text(), xml);
    dialogs.AnswerFile(templates);
    w.Button2Click(nullptr);
    dialogs.AnswerFile("a.xm"); // four characters: not chosen
    w.Button3Click(nullptr);
    // The edit still shows the short name even though it was not taken as chosen.
    EXPECT_EQ(w.Edit2->Text(), "a.xm");
    w.Action2Execute(nullptr);
    // The first click gives two messages: the warning about the missing file, then the format
    // error.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Favor de indicar CFD a convertir, asi como Template y Formato a usar.");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs.Messages()[1].text, kFormat);

    dialogs.AnswerFile(format);
    w.Button3Click(nullptr);
    dialogs.ClearCalls();
    // All three files are now chosen, so cancelling the save dialog gives only the format error,
    // without the warning.
    dialogs.AnswerFile(std::nullopt); // the save dialog cancelled
    w.Action2Execute(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, kFormat);

    // The save dialog answers a path in an existing folder, and the PDF is written there.
    const std::string pdf = home.File("salida/libre.pdf");
    fs::create_directories(fs::path(pdf).parent_path());
    dialogs.AnswerFile(pdf);
    w.Action2Execute(nullptr);
    ExpectLastMessage(kSuccess, MsgIcon::Information);
    EXPECT_TRUE(SoundPdf(pdf));

    // A format file that is no layout: the failure message, no success.
    const std::string bad = home.File("malo.xml");
    WriteTextFile(bad, "no es xml");
    dialogs.AnswerFile(bad);
    w.Button3Click(nullptr);
    dialogs.AnswerFile(home.File("salida/otro.pdf"));
    w.Action2Execute(nullptr);
    // The bad format file is reported as a format error with a warning icon, and no PDF is written
    // to the chosen name.
    ExpectLastMessage(kFormat, MsgIcon::Warning);
    EXPECT_FALSE(fs::exists(home.File("salida/otro.pdf")));
}

} // namespace
