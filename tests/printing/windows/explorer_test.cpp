// The explorer of issued documents over a company whose month of opening is May 2026: the month's
// tree with its branches, the menu's states by level, a month without table, "ver PDF" through
// the desktop, "Copiar a..." and the portal; and where a stored document's files are found.

#include "MonthFixture.h"

#include "CompanyTables.h"
#include "ScriptedDialogs.h"
#include "StoredDocumentPath.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VclTesting.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The UUID given to M3 (A-7); the file names in the viewing and copying tests are built from it.
const std::string kUuid = "6F9D3A1B-1111-2222-3333-444455556666";

// A company with three branches and documents in May 2026 (four) and March (one). The fixed clock
// makes May the month the window opens on.
class ExplorerTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // The clock is fixed at 20 May 2026 09:30; the picker shows that date and the window opens
        // on May's table.
        SetClockForTesting([] { return EncodeDate(2026, 5, 20) + EncodeTime(9, 30, 0, 0); });
        // 'O''HIGGINS' is the SQL escape for one quote, so the tree shows O'HIGGINS. The insert
        // order MATRIZ, O'HIGGINS, NORTE is also the order of the branches in the tree.
        for (const char* branch : {"MATRIZ", "O''HIGGINS", "NORTE"})
            Exec("insert into " + QuoteIdent(Table("dbsucursales")) +
                 " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass) values ('" +
                 branch + "', '" + branch + "', '1', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X')");
        // Issued out of order (B-1, A-12, A-7) so that the tree's sort is tested: serie first,
        // then folio as a number, so A->7 comes before A->12.
        Issue({.idfact = "M1", .serie = "B", .folio = 1}, kMay);
        Issue({.idfact = "M2", .serie = "A", .folio = 12}, kMay);
        Issue({.idfact = "M3", .serie = "A", .folio = 7}, kMay);
        Exec("update " + QuoteIdent(Table("CFD_Reports")) + " set uuid = '" + kUuid +
             "' where idfact = 'M3'");
        Issue({.idfact = "M4", .serie = "C", .folio = 3}, kMay);
        // M4 is moved to the O'HIGGINS branch in May's cfd table, giving that branch one document.
        Exec("update " + QuoteIdent(Table("cfd", kMay)) + " set sucname = 'O''HIGGINS' where idfact = 'M4'");
        // No month is given here, so the row goes to March and must not appear in the May tree.
        Issue({.idfact = "R1", .serie = "Z", .folio = 9}); // March
    }
    void TearDown() override {
        FreeAndNil(Form2);
        // Passing null gives the real clock back to later tests.
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    TForm2& Open() {
        VentanaPorVenir::AbreForm2();
        EXPECT_NE(Form2, nullptr);
        return *Form2;
    }
    // The tree as "text" lines indented by level.
    static std::vector<std::string> Tree(TForm2& w) {
        std::vector<std::string> lines;
        for (int i = 0; i < w.TreeView1->Items().Count(); ++i) {
            const TTreeNode* node = w.TreeView1->Items().Item(i);
            std::string indent;
            // Two spaces per ancestor: the root gets none, a branch gets 2 and a document gets 4.
            for (const TTreeNode* p = node->Parent(); p; p = p->Parent())
                indent += "  ";
            lines.push_back(indent + node->Text());
        }
        return lines;
    }
    // Returns the first node with this text. ADD_FAILURE records a missing name but lets the
    // caller carry on with null.
    TTreeNode* Node(TForm2& w, const std::string& text) {
        for (int i = 0; i < w.TreeView1->Items().Count(); ++i)
            if (w.TreeView1->Items().Item(i)->Text() == text)
                return w.TreeView1->Items().Item(i);
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Creates the file with its folders. Its content is its own relative path, so a copied file
    // can be told apart from the others.
    std::string Touch(const std::string& relative) {
        const std::string path = home.File(relative);
        fs::create_directories(fs::path(path).parent_path());
        WriteTextFile(path, relative);
        return path;
    }
    // Keeps only the shell-open calls, in order, and drops every other kind of dialog call.
    std::vector<std::string> ShellTargets() const {
        std::vector<std::string> out;
        for (const DialogCall& c : dialogs.Calls())
            if (c.kind == DialogCall::Kind::Shell)
                out.push_back(c.text);
        return out;
    }
};

TEST_F(ExplorerTest, MonthOfOpeningWithEveryBranchAndItsDocumentsBySerieAndFolio) {
    TForm2& w = Open();
    EXPECT_EQ(w.Caption(), "Explorador CFD");
    EXPECT_EQ(w.ClientWidth(), 225);
    EXPECT_EQ(w.ClientHeight(), 270);
    // The window sits at the work area's left edge, 113 below its top.
    EXPECT_EQ(w.Top(), Screen->WorkAreaTop() + 113);
    EXPECT_EQ(w.Left(), Screen->WorkAreaLeft());
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.SaveDialog1->Title, "Quenthora");
    EXPECT_EQ(w.DateTimePicker1->Date(), EncodeDate(2026, 5, 20));
    // The root is the company key, followed by each branch in insert order with its documents.
    // NORTE has none, and the March Z->9 is absent.
    const std::vector<std::string> expected = {kClave,     "  MATRIZ",    "    A->7", "    A->12",
                                               "    B->1", "  O'HIGGINS", "    C->3", "  NORTE"};
    EXPECT_EQ(Tree(w), expected);
    // Five items, one of them the "-" separator; the popup test below switches the ver PDF and
    // Copiar a... items on and off.
    ASSERT_EQ(w.PopupMenu1->Items()->Count(), 5);
    std::vector<std::string> captions;
    for (int i = 0; i < 5; ++i)
        captions.push_back(w.PopupMenu1->Items()->Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Refrescar", "Cancelar", "ver PDF", "-", "Copiar a..."}));

    // A second command shows the same window.
    VentanaPorVenir::AbreForm2();
    // The pointer is unchanged, so the second command did not create a second window.
    EXPECT_EQ(Form2, &w);
    // The main window's close disables the tree.
    VentanaPorVenir::DeshabilitaArbolForm2();
    EXPECT_FALSE(w.TreeView1->Enabled());
}

TEST_F(ExplorerTest, DocumentFiledWhileTheWindowIsOpenShowsWithoutRefrescar) {
    // The manual clock drives the window's check. Its period is 2000 ms: 1999 ms after the first
    // check nothing changes, and at 2000 ms the new document shows.
    VclTesting::ManualClock clock;
    TForm2& w = Open();
    w.TreeView1->SetSelected(Node(w, "C->3"));
    const std::vector<std::string> before = Tree(w);
    // The first check, 2000 ms after opening, finds nothing new, and the tree is left as it was.
    clock.Advance(2000);
    EXPECT_EQ(Tree(w), before) << "nothing new, nothing built again";

    Issue({.idfact = "M5", .serie = "A", .folio = 20}, kMay);
    // R2 goes to March's table, so the check on May must ignore it.
    Issue({.idfact = "R2", .serie = "Z", .folio = 10}); // March: another month than the one shown
    clock.Advance(1999);
    EXPECT_EQ(Tree(w), before);
    // 4000 ms after opening, the second check adds A->20 between A->12 and B->1, in folio order.
    clock.Advance(1);
    const std::vector<std::string> expected = {kClave,        "  MATRIZ",  "    A->7",
                                               "    A->12",   "    A->20", "    B->1",
                                               "  O'HIGGINS", "    C->3",  "  NORTE"};
    EXPECT_EQ(Tree(w), expected);
    ASSERT_NE(w.TreeView1->Selected(), nullptr);
    EXPECT_EQ(w.TreeView1->Selected()->Text(), "C->3") << "the selection stays";
}

TEST_F(ExplorerTest, PopupOffersTheDocumentCommandsOnDocumentNodesOnly) {
    TForm2& w = Open();
    // A node's text together with the state the two document items must take when that node is
    // selected.
    struct Case {
        const char* node;
        bool enabled;
    };
    for (const Case& c :
         {Case{kClave, false}, Case{"A->12", true}, Case{"NORTE", false}, Case{"C->3", true}}) {
        w.TreeView1->SetSelected(Node(w, c.node));
        w.PopupMenu1Popup(nullptr);
        EXPECT_EQ(w.verPDF1->Enabled(), c.enabled) << c.node;
        EXPECT_EQ(w.verXML1->Enabled(), c.enabled) << c.node;
        EXPECT_TRUE(w.Actualizar1->Enabled());
        EXPECT_TRUE(w.Cancelar1->Enabled());
    }
    // Nothing selected: the items keep their state, and "ver PDF" does nothing.
    w.TreeView1->SetSelected(nullptr);
    w.PopupMenu1Popup(nullptr);
    // With no selection, the items keep the state left by the last case, C->3, which enabled them.
    EXPECT_TRUE(w.verPDF1->Enabled());
    w.verPDF1Click(nullptr);
    // No message and no shell call: the click does nothing without a node.
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(ExplorerTest, MonthWithoutTableKeepsTheTreeAndAnotherMonthReplacesIt) {
    TForm2& w = Open();
    const auto may = Tree(w);
    // January 2025 has no table, so the picker goes back to the opening date and the May tree is
    // kept.
    w.DateTimePicker1->SetDate(EncodeDate(2025, 1, 15));
    w.DateTimePicker1Change(nullptr);
    EXPECT_EQ(w.DateTimePicker1->Date(), EncodeDate(2026, 5, 20));
    EXPECT_EQ(Tree(w), may);

    w.DateTimePicker1->SetDate(EncodeDate(2026, 3, 1));
    // CloseUp also loads the chosen month. March lists every branch, but only MATRIZ has a
    // document, Z->9.
    w.DateTimePicker1CloseUp(nullptr);
    const std::vector<std::string> march = {kClave, "  MATRIZ", "    Z->9", "  O'HIGGINS", "  NORTE"};
    EXPECT_EQ(Tree(w), march);

    // Refrescar brings back the May tree even though March was shown. It also selects the root
    // node and moves the window to Left 0.
    w.Actualizar1Click(nullptr);
    EXPECT_EQ(Tree(w), may);
    EXPECT_EQ(w.TreeView1->Selected(), w.TreeView1->Items().Top(0));
    EXPECT_EQ(w.Left(), 0);
}

TEST_F(ExplorerTest, VerPdfOpensTheSerieFolioFirstPdfOrSaysThereIsNone) {
    TForm2& w = Open();
    const std::string rfcFolder = std::string("pdfexped/") + kClave + "/";
    // Both naming forms exist for A-7, and the serie-folio-UUID form is the one opened.
    Touch(rfcFolder + kUuid + "-A7.pdf");
    const std::string serieFirst = Touch(rfcFolder + "A7-" + kUuid + ".pdf");
    w.TreeView1->SetSelected(Node(w, "A->7"));
    w.verPDF1Click(nullptr);
    EXPECT_EQ(ShellTargets(), std::vector<std::string>{serieFirst});

    w.TreeView1->SetSelected(Node(w, "B->1"));
    // B-1 has no PDF under either name, so the window shows an error message.
    w.verPDF1Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Explorador CFD");
    EXPECT_EQ(dialogs.Messages()[0].text, "El CFD que intena ver no tiene un archivo en formato PDF");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Error);

    // A desktop without a program for PDF files: the user is told so, not left without a sign.
    dialogs.SetShellOpenResult(false);
    w.TreeView1->SetSelected(Node(w, "A->7"));
    w.verPDF1Click(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].caption, "Explorador CFD");
    // The warning names the path that could not be opened and the reason.
    EXPECT_NE(dialogs.Messages()[1].text.find("No se pudo abrir " + serieFirst), std::string::npos);
    EXPECT_NE(dialogs.Messages()[1].text.find("No hay un programa instalado"), std::string::npos);
    EXPECT_EQ(dialogs.Messages()[1].icon, MsgIcon::Warning);
}

TEST_F(ExplorerTest, CopyToCopiesBothFilesAndReportsWhatItDidNotCopy) {
    TForm2& w = Open();
    const std::string xml = Touch(std::string("xmlexped/") + kClave + "/A7-" + kUuid + ".xml");
    const std::string pdf = Touch(std::string("pdfexped/") + kClave + "/A7-" + kUuid + ".pdf");
    const std::string target = home.MakeFolder("copias");
    w.TreeView1->SetSelected(Node(w, "A->7"));
    // Only the folder of the answered name is used: both files arrive in it under their own names.
    dialogs.AnswerFile(target + "/saved.sav");
    w.verXML1Click(nullptr);
    EXPECT_EQ(ReadTextFile(target + "/A7-" + kUuid + ".xml"), ReadTextFile(xml));
    EXPECT_EQ(ReadTextFile(target + "/A7-" + kUuid + ".pdf"), ReadTextFile(pdf));
    EXPECT_TRUE(dialogs.Messages().empty());

    // Again: both are there already and stay as they are.
    WriteTextFile(target + "/A7-" + kUuid + ".xml", "mine");
    dialogs.AnswerFile(target + "/saved.sav");
    w.verXML1Click(nullptr);
    EXPECT_EQ(ReadTextFile(target + "/A7-" + kUuid + ".xml"), "mine");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("ya existe"), std::string::npos);

    // A document that waits in pendientes/: its XML is copied from there, its PDF from pdfexped.
    fs::remove(xml);
    const std::string pending = Touch(std::string("pendientes/") + kClave + "/A7-" + kUuid + ".xml");
    const std::string waiting = home.MakeFolder("copias-pendientes");
    dialogs.AnswerFile(waiting + "/saved.sav");
    w.verXML1Click(nullptr);
    EXPECT_EQ(ReadTextFile(waiting + "/A7-" + kUuid + ".xml"), ReadTextFile(pending));
    EXPECT_EQ(ReadTextFile(waiting + "/A7-" + kUuid + ".pdf"), ReadTextFile(pdf));
    // Still one message from the step before: this copy added none, because the target folder was
    // empty.
    ASSERT_EQ(dialogs.Messages().size(), 1u);

    // A document without its PDF: the XML goes, the missing PDF is named.
    dialogs.ClearCalls();
    // B-1 has no UUID, so its XML carries the name without one, CFD<clave>B1.xml.
    Touch(std::string("xmlexped/CFD") + kClave + "B1.xml");
    w.TreeView1->SetSelected(Node(w, "B->1"));
    dialogs.AnswerFile(target + "/saved.sav");
    w.verXML1Click(nullptr);
    EXPECT_TRUE(fs::exists(target + "/CFD" + kClave + "B1.xml"));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The PDF missing for B-1 is named in the message, while its XML is still copied.
    EXPECT_NE(dialogs.Messages()[0].text.find("CFD" + std::string(kClave) + "B1.pdf: no se encontró"),
              std::string::npos)
        << dialogs.Messages()[0].text;

    // Cancelled, or a branch selected: nothing is copied.
    dialogs.ClearCalls();
    // A cancelled save dialog and then a branch node: neither copies anything nor shows a message.
    dialogs.AnswerFile(std::nullopt);
    w.verXML1Click(nullptr);
    w.TreeView1->SetSelected(Node(w, "MATRIZ"));
    dialogs.AnswerFile(target + "/saved.sav");
    w.verXML1Click(nullptr);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(ExplorerTest, CancelarOpensThePortalOfTheSettings) {
    TForm2& w = Open();
    // No settings file exists yet, so the SAT portal's address is opened.
    w.Cancelar1Click(nullptr);
    // The portalcfdi key under [Soporte] replaces the address. The settings are read again on each
    // click, since the file is written after the first one.
    WriteTextFile(home.File("Quenthora.ini"), "[Soporte]\nportalcfdi=https://portal.example/cfdi\n");
    w.Cancelar1Click(nullptr);
    EXPECT_EQ(ShellTargets(), (std::vector<std::string>{"https://portalcfdi.facturaelectronica.sat.gob.mx/",
                                                        "https://portal.example/cfdi"}));
}

// Where a stored document's files are, for every way it may be filed; the program folder's own
// path holds "xmlexped" and "xmlImpresion" and is never rewritten.
using StoredDocumentFiles = MonthFixture;

TEST_F(StoredDocumentFiles, PathsByWhatIsFiledAndTheRewritesBelowTheProgramFolder) {
    // The program folder's own path contains xmlexped/xmlImpresion. The expected paths show that
    // only the part below the program folder is rewritten.
    const std::string program = home.MakeFolder("xmlexped/xmlImpresion");
    // Setting QUENTHORA_HOME makes this folder the program folder for the StoredDocumentPath
    // lookups below.
    setenv("QUENTHORA_HOME", program.c_str(), 1);
    const struct {
        const char* idfact;
        const char* serie;
        int folio;
        const char* uuid;
    } rows[] = {{"U1", "A", 1, "U1"}, {"U2", "B", 2, "U2"}, {"U3", "C", 3, "U3"}, {"U4", "D", 4, ""}};
    for (const auto& r : rows) {
        Issue({.idfact = r.idfact, .serie = r.serie, .folio = r.folio});
        Exec("update " + QuoteIdent(Table("CFD_Reports")) + " set uuid = '" + r.uuid + "' where idfact = '" +
             r.idfact + "'");
    }
    const auto touch = [&program](const std::string& relative) {
        fs::create_directories(fs::path(program + "/" + relative).parent_path());
        WriteTextFile(program + "/" + relative, "x");
    };
    // On disk: U1 under the UUID-first name, U2 with its XML serie-first and a PDF in both forms,
    // nothing for U3, and D4's PDF under the name without a UUID.
    touch("xmlexped/RFC/U1-A1.xml");
    touch("pdfexped/RFC/U1-A1.pdf");
    touch("xmlexped/RFC/B2-U2.xml");
    touch("pdfexped/RFC/B2-U2.pdf");
    touch("pdfexped/RFC/U2-B2.pdf");
    touch(std::string("pdfexped/CFD") + kClave + "D4.pdf");
    struct Case {
        const char* what;
        std::string serie, folio;
        std::string xml;
        std::string pdf; // empty: none
    };
    // The XML path is always given, even with no file: C-3 gets the serie-first name, and E-5,
    // with no row, gets CFD<clave>E5. The PDF lookup gives nullopt when no PDF exists.
    const Case cases[] = {
        {"UUID first", "A", "1", "xmlexped/RFC/U1-A1.xml", "pdfexped/RFC/U1-A1.pdf"},
        {"serie-folio-UUID, both PDFs", "B", "2", "xmlexped/RFC/B2-U2.xml", "pdfexped/RFC/B2-U2.pdf"},
        {"no file", "C", "3", "xmlexped/RFC/C3-U3.xml", ""},
        {"no UUID", "D", "4", std::string("xmlexped/CFD") + kClave + "D4.xml",
         std::string("pdfexped/CFD") + kClave + "D4.pdf"},
        {"no row", "E", "5", std::string("xmlexped/CFD") + kClave + "E5.xml", ""},
    };
    for (const Case& c : cases) {
        // The key is the company's clave, the RFC folder, and the serie and folio as strings.
        const StoredDocumentPath::TDocumentKey key{kClave, "RFC", c.serie, c.folio};
        EXPECT_EQ(StoredDocumentPath::Xml(session, key), program + "/" + c.xml) << c.what;
        const auto pdf = StoredDocumentPath::Pdf(session, key);
        // value_or("") turns "no PDF" into an empty string, so one comparison covers both
        // outcomes.
        EXPECT_EQ(pdf.value_or(""), c.pdf.empty() ? "" : program + "/" + c.pdf) << c.what;
    }
    // Both xmlexped→pdfexped and "xml"→"pdf" in the file name are rewritten: A1-xml.xml becomes
    // A1-pdf.pdf.
    EXPECT_EQ(StoredDocumentPath::PdfBesideXml(program + "/xmlexped/RFC/A1-xml.xml"),
              program + "/pdfexped/RFC/A1-pdf.pdf");
    // The folder name is matched in any case: XMLEXPED becomes xmlImpresion, and the rest of the
    // path is kept.
    EXPECT_EQ(StoredDocumentPath::PrintCopyOfXml(program + "/XMLEXPED/RFC/A1.xml"),
              program + "/xmlImpresion/RFC/A1.xml");
    // XMLIMPRESION becomes pdfexped, and the .XML extension becomes .pdf.
    EXPECT_EQ(StoredDocumentPath::PdfOfPrintCopy(program + "/XMLIMPRESION/RFC/A1.XML"),
              program + "/pdfexped/RFC/A1.pdf");
}

// A stamped document that xmlexped refused waits in pendientes/<RFC>/ under its serie-folio-UUID
// name: it is found there until its issued copy exists, and its PDF and print copy keep the places
// they have once it is moved.
TEST_F(StoredDocumentFiles, PendingDocumentIsFoundWhereItWaitsAndKeepsItsIssuedPlaces) {
    // Here the fixture's home folder itself serves as the program folder.
    const std::string program = home.Path();
    for (const char* id : {"U1", "U2"}) {
        // The folio comes from the id's digit: "U1" gives 1 and "U2" gives 2.
        Issue({.idfact = id, .serie = "A", .folio = id[1] - '0'});
        Exec("update " + QuoteIdent(Table("CFD_Reports")) + " set uuid = '" + id + "' where idfact = '" + id +
             "'");
    }
    const auto touch = [&program](const std::string& relative) {
        fs::create_directories(fs::path(program + "/" + relative).parent_path());
        WriteTextFile(program + "/" + relative, relative);
    };
    touch("pendientes/RFC/A1-U1.xml");
    touch("pendientes/RFC/A2-U2.xml");
    // A2 exists in both places, while A1 waits only in pendientes.
    touch("xmlexped/RFC/A2-U2.xml"); // moved, its pending copy not yet removed
    const StoredDocumentPath::TDocumentKey waiting{kClave, "RFC", "A", "1"};
    const std::string xml = StoredDocumentPath::Xml(session, waiting);
    // While no issued copy exists, the lookup finds the pending file.
    EXPECT_EQ(xml, program + "/pendientes/RFC/A1-U1.xml");
    // The pending path maps to xmlexped under the same name. The PDF and print copy take the
    // places they will have once the document is moved, not places beside the pending file.
    EXPECT_EQ(StoredDocumentPath::IssuedPlace(xml), program + "/xmlexped/RFC/A1-U1.xml");
    EXPECT_EQ(StoredDocumentPath::PdfBesideXml(xml), program + "/pdfexped/RFC/A1-U1.pdf");
    EXPECT_EQ(StoredDocumentPath::PrintCopyOfXml(xml), program + "/xmlImpresion/RFC/A1-U1.xml");
    // When both copies exist, the issued one is preferred.
    EXPECT_EQ(StoredDocumentPath::Xml(session, {kClave, "RFC", "A", "2"}),
              program + "/xmlexped/RFC/A2-U2.xml");
    // Only the pending folder of the program folder is read so.
    EXPECT_EQ(StoredDocumentPath::IssuedPlace(program + "/otra/pendientes/RFC/A1-U1.xml"),
              program + "/otra/pendientes/RFC/A1-U1.xml");
    // The program folder (with its trailing slash) is joined with pendientes/<RFC>, giving a
    // folder path with no trailing slash.
    EXPECT_EQ(StoredDocumentPath::PendingFolder(program + "/", "RFC"), program + "/pendientes/RFC");

    // Once moved, the issued copy is the one found.
    fs::rename(program + "/pendientes/RFC/A1-U1.xml", program + "/xmlexped/RFC/A1-U1.xml");
    // After the rename, the lookup finds the xmlexped copy.
    EXPECT_EQ(StoredDocumentPath::Xml(session, waiting), program + "/xmlexped/RFC/A1-U1.xml");
}

} // namespace
