// A serie and folio is never stamped twice: a stamped document filed in the issuer's folders that
// the database lost holds its folio. The look by serie and folio (the file's own attributes decide,
// not its name), the folders as they change, and the invoice road that passes over such folios.

#include "JournalRoadFixture.h"

#include "CompanyTables.h"
#include "FileContents.h"
#include "FiledFolios.h"
#include "IssueJournal.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRfc = "AAA010101AAA";
constexpr const char* kUuid = "6F9E3A51-0C2B-4D7E-9A14-3B5C7D8E9F01";

// A stamped document's text as the folders hold it, reduced to what the look reads.
std::string StampedText(const std::string& serie, int folio, bool stamp = true) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- copia -->\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\"" +
           (serie.empty() ? std::string() : " serie=\"" + serie + "\"") + "\n folio=\"" +
           std::to_string(folio) +
           "\" sello=\"abc\"><cfdi:Emisor rfc=\"AAA010101AAA\" serie=\"Z\" folio=\"9\"/>" +
           (stamp ? "<cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\"" + std::string(kUuid) +
                        "\"/></cfdi:Complemento>"
                  : std::string()) +
           "</cfdi:Comprobante>";
}

struct LookCase {
    const char* what;
    const char* folder; // below the program folder
    std::string name;
    std::string text;
    const char* serie; // looked for
    int folio;
    bool found;
};

class FiledLookTest : public ::testing::TestWithParam<LookCase> {};

} // namespace

TEST_P(FiledLookTest, FindsTheStampedDocumentOfTheSerieAndFolio) {
    const LookCase& c = GetParam();
    TempFolder home;
    WriteTextFile(home.MakeFolder(c.folder) + "/" + c.name, c.text);
    const FiledFolios::TFiled filed = FiledFolios::Find(home.Path(), kRfc, c.serie, c.folio);
    EXPECT_EQ(filed.path, c.found ? home.File(std::string(c.folder) + "/" + c.name) : std::string())
        << c.what;
    EXPECT_EQ(filed.cause, "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FiledLookTest,
    ::testing::Values(LookCase{"in xmlexped", "xmlexped/AAA010101AAA", "A3-" + std::string(kUuid) + ".xml",
                               StampedText("A", 3), "A", 3, true},
                      LookCase{"in pendientes", "pendientes/AAA010101AAA",
                               "A3-" + std::string(kUuid) + ".xml", StampedText("A", 3), "A", 3, true},
                      LookCase{"named UUID first", "xmlexped/AAA010101AAA", std::string(kUuid) + "-A3.xml",
                               StampedText("A", 3), "A", 3, true},
                      LookCase{"another folio", "xmlexped/AAA010101AAA", "A3-" + std::string(kUuid) + ".xml",
                               StampedText("A", 3), "A", 4, false},
                      LookCase{"without a serie", "xmlexped/AAA010101AAA", "3-" + std::string(kUuid) + ".xml",
                               StampedText("", 3), "", 3, true},
                      // "A11-..." is serie A folio 11 or serie A1 folio 1: the file says which.
                      LookCase{"A 11, looked for as A 11", "xmlexped/AAA010101AAA",
                               "A11-" + std::string(kUuid) + ".xml", StampedText("A", 11), "A", 11, true},
                      LookCase{"A 11, looked for as A1 1", "xmlexped/AAA010101AAA",
                               "A11-" + std::string(kUuid) + ".xml", StampedText("A", 11), "A1", 1, false},
                      LookCase{"A1 1, looked for as A1 1", "xmlexped/AAA010101AAA",
                               "A11-" + std::string(kUuid) + ".xml", StampedText("A1", 1), "A1", 1, true},
                      LookCase{"A1 1, looked for as A 11", "xmlexped/AAA010101AAA",
                               "A11-" + std::string(kUuid) + ".xml", StampedText("A1", 1), "A", 11, false},
                      LookCase{"a name that says another folio than its text", "xmlexped/AAA010101AAA",
                               "A3-" + std::string(kUuid) + ".xml", StampedText("A", 4), "A", 3, false},
                      LookCase{"another issuer's folder", "xmlexped/BBB010101BBB",
                               "A3-" + std::string(kUuid) + ".xml", StampedText("A", 3), "A", 3, false},
                      LookCase{"another issuer's pending folder", "pendientes/BBB010101BBB",
                               "A3-" + std::string(kUuid) + ".xml", StampedText("A", 3), "A", 3, false},
                      LookCase{"a stray file that is no CFDI", "xmlexped/AAA010101AAA", "A3-notas.xml",
                               "<nota serie=\"A\" folio=\"3\">TimbreFiscalDigital</nota>", "A", 3, false},
                      LookCase{"a stray text", "xmlexped/AAA010101AAA", "A3-" + std::string(kUuid) + ".xml",
                               "hola", "A", 3, false},
                      LookCase{"a sealed document without its stamp", "xmlexped/AAA010101AAA",
                               "A3-" + std::string(kUuid) + ".xml", StampedText("A", 3, false), "A", 3,
                               false},
                      LookCase{"a passing file of a write under way", "xmlexped/AAA010101AAA",
                               ".123-abc.A3-" + std::string(kUuid) + ".xml.tmp", StampedText("A", 3), "A", 3,
                               false}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return "Case" + std::to_string(info.index); });

// A file that cannot be read may be a stamped document: it counts, with the cause.
TEST(FiledLook, AnUnreadableFileCountsWithItsCause) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempFolder home;
    const std::string path = home.MakeFolder("xmlexped/AAA010101AAA") + "/A3-" + kUuid + ".xml";
    WriteTextFile(path, StampedText("A", 3));
    ::chmod(path.c_str(), 0);
    const FiledFolios::TFiled filed = FiledFolios::Find(home.Path(), kRfc, "A", 3);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(filed.path, path);
    EXPECT_EQ(filed.cause, "permiso denegado");
}

// The names are kept between looks: what changes in the folders after the first look shows in the
// next one, a file rewritten in place and another folder put in the folder's place included.
TEST(FiledLook, FollowsTheFoldersAsTheyChange) {
    TempFolder home;
    const std::string issued = home.MakeFolder("xmlexped/AAA010101AAA");
    const std::string pending = home.File("pendientes/AAA010101AAA");
    const std::string name = "A5-" + std::string(kUuid) + ".xml";
    const auto found = [&](int folio) { return FiledFolios::Find(home.Path(), kRfc, "A", folio).path; };
    EXPECT_EQ(found(5), "");

    WriteTextFile(issued + "/" + name, StampedText("A", 5));
    EXPECT_EQ(found(5), issued + "/" + name);
    fs::create_directories(pending);
    fs::rename(issued + "/" + name, pending + "/" + name);
    EXPECT_EQ(found(5), pending + "/" + name);
    fs::remove(pending + "/" + name);
    EXPECT_EQ(found(5), "");

    const std::string six = issued + "/A6-" + kUuid + ".xml";
    WriteTextFile(six, "todavía no");
    EXPECT_EQ(found(6), "");
    WriteTextFile(six, StampedText("A", 6)); // the same name, written again in place
    EXPECT_EQ(found(6), six);

    // A copy of the folder put in its place.
    fs::rename(issued, home.File("xmlexped/anterior"));
    fs::create_directories(issued);
    WriteTextFile(issued + "/A7-" + kUuid + ".xml", StampedText("A", 7));
    EXPECT_EQ(found(6), "");
    EXPECT_EQ(found(7), issued + "/A7-" + kUuid + ".xml");
    fs::remove_all(home.File("xmlexped"));
    EXPECT_EQ(found(7), "");
}

class FiledFolioRoadTest : public JournalRoadFixture {
public:
    // The database loses every trace of the serie's documents, as an older copy restored beside the
    // folders does: the folio control, the series row's folio and the journal.
    void LoseTheDocuments() {
        ExecSql("delete from " + Table("ctr_folios") + " where serie = 'A'");
        ExecSql("update " + Table("dbseries") + " set folio = 1, exped = 0 where serie = 'A'");
        ExecSql("delete from " + QuoteIdent(std::string(kClave) + "ctr_emision"));
    }
    void FinalFolio(int last) {
        ExecSql("update " + Table("dbseries") + " set fdin = " + std::to_string(last) + " where serie = 'A'");
    }
    std::string Filed(int folio) {
        const std::vector<std::string> in = Files(Issued(), "A" + std::to_string(folio) + "-", ".xml");
        return in.size() == 1 ? Issued() + "/" + in[0] : std::string();
    }
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }
    // The journal's copy still has the folio, handed back.
    void HandedBack(int folio) {
        ExecSql("insert into " + QuoteIdent(std::string(kClave) + "ctr_emision") +
                " (serie, folio, estado) values ('A', " + std::to_string(folio) + ", 'devuelto')");
    }
};

namespace {

struct LostCase {
    const char* what;
    // Where A1 is when the database no longer knows it.
    std::function<void(FiledFolioRoadTest& t, const std::string& path, std::string& now)> arrange;
};

class LostDocumentTest : public FiledFolioRoadTest, public ::testing::WithParamInterface<LostCase> {};

} // namespace

// The next document passes over the folio of a filed document the database lost, says so with the
// file's name, and files its own under the next folio; A1's file stays as it was.
TEST_P(LostDocumentTest, TheNextDocumentPassesOverItsFolio) {
    FinalFolio(1000);
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    const std::string first = Filed(1);
    ASSERT_FALSE(first.empty());
    const std::string text = *ReadFileContents(first);
    LoseTheDocuments();
    std::string now = first;
    GetParam().arrange(*this, first, now);
    // The windows show the folio the document takes.
    EXPECT_EQ(IssueJournal::NextFolio(session, kClave, "MATRIZ", "A", 1, home.Path(), kRfc).folio, 2)
        << GetParam().what;

    dialogs.ClearCalls();
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_EQ(Stamps(), 2);
    EXPECT_FALSE(Filed(2).empty()) << GetParam().what;
    EXPECT_EQ(ReadFileContents(now), text);
    // The folio control moved past A1.
    EXPECT_EQ(Column("select folio from " + Table("ctr_folios") + " where serie = 'A' order by folio"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(Said().find("La factura A2 fue timbrada con UUID "), std::string::npos) << Said();
    EXPECT_NE(
        Said().find("- el folio A1 ya es de un documento timbrado que la base de datos de la empresa no "
                    "registra (" +
                    now + "); por eso este documento tomó el folio A2"),
        std::string::npos)
        << Said();

    // The next takes A3 and says nothing more of A1.
    dialogs.ClearCalls();
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_FALSE(Filed(3).empty());
    EXPECT_EQ(Said().find("folio A1 "), std::string::npos) << Said();
    EXPECT_EQ(Said().find("/A1-"), std::string::npos) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    Places, LostDocumentTest,
    ::testing::Values(LostCase{"in xmlexped", [](FiledFolioRoadTest&, const std::string&, std::string&) {}},
                      LostCase{"in pendientes",
                               [](FiledFolioRoadTest& t, const std::string& path, std::string& now) {
                                   fs::create_directories(t.Pending());
                                   now = t.Pending() + "/" + fs::path(path).filename().string();
                                   fs::rename(path, now);
                               }},
                      // A folio handed back in the journal, which the database's copy still has.
                      LostCase{"handed back in the journal", [](FiledFolioRoadTest& t, const std::string&,
                                                                std::string&) { t.HandedBack(1); }}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return "Case" + std::to_string(info.index); });

// Several folios in a row: the document passes over all of them and names each file.
TEST_F(FiledFolioRoadTest, PassesOverEveryFiledFolioInARow) {
    FinalFolio(1000);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    LoseTheDocuments();
    dialogs.ClearCalls();
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    EXPECT_FALSE(Filed(3).empty());
    EXPECT_NE(Said().find("- los folios A1 y A2 ya son de documentos timbrados que la base de datos de la "
                          "empresa no registra (" +
                          Filed(1) + " y " + Filed(2) + "); por eso este documento tomó el folio A3"),
              std::string::npos)
        << Said();
}

// Passing over never takes the serie past its Folio Final: nothing is stamped and the message says
// why and what to do.
TEST_F(FiledFolioRoadTest, TheFolioFinalIsNotCrossed) {
    FinalFolio(1);
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    LoseTheDocuments();
    dialogs.ClearCalls();
    EXPECT_EQ(Issue(), IssueOutcome::Failed);
    EXPECT_EQ(thrown,
              "No quedan folios de la serie A: el folio A1 ya es de un documento timbrado que la base "
              "de datos de la empresa no registra (" +
                  Filed(1) +
                  "), y el Folio Final de la serie es 1. Registre un nuevo rango de folios de la serie "
                  "en Configuración -> Series y Folios. No se emitió el documento.");
    EXPECT_EQ(Stamps(), 1);
    EXPECT_EQ(Files(Issued(), "A2-").size(), 0u);
    EXPECT_EQ(Sql("select count(*) from " + QuoteIdent(std::string(kClave) + "ctr_emision")), "0");
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios") + " where serie = 'A'"), "0");
}

namespace {

struct SeriesBoxCase {
    const char* what;
    int last;  // the serie's Folio Final
    bool lose; // the database loses A1, whose file stays
    const char* item;
    IssueOutcome press;
};

class SeriesBoxTest : public FiledFolioRoadTest, public ::testing::WithParamInterface<SeriesBoxCase> {};

} // namespace

// The editors' series box shows what a press does: no folio when passing over the documents the
// database lost would cross the Folio Final (the press refuses), else the folio it takes, also past
// the range when nothing is passed over (the range is not checked then).
TEST_P(SeriesBoxTest, TheSeriesBoxShowsWhatAPressDoes) {
    const SeriesBoxCase& c = GetParam();
    FinalFolio(c.last);
    ASSERT_EQ(Issue(), IssueOutcome::Issued) << Said() << thrown;
    if (c.lose)
        LoseTheDocuments();
    EXPECT_EQ(BranchSeries(session, kClave, "MATRIZ", 1), std::vector<std::string>{c.item});
    thrown.clear();
    EXPECT_EQ(Issue(), c.press) << Said() << thrown;
    EXPECT_EQ(thrown.rfind("No quedan folios de la serie A: ", 0) == 0, c.press == IssueOutcome::Failed)
        << thrown;
    EXPECT_EQ(Files(Issued(), "A2-").size(), c.press == IssueOutcome::Issued ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SeriesBoxTest,
                         ::testing::Values(SeriesBoxCase{"passing over A1 crosses the Folio Final", 1, true,
                                                         "A->SIN FOLIOS", IssueOutcome::Failed},
                                           SeriesBoxCase{"passing over A1 stays in the range", 2, true,
                                                         "A->2", IssueOutcome::Issued},
                                           SeriesBoxCase{"past the range with nothing passed over", 1, false,
                                                         "A->2", IssueOutcome::Issued}),
                         [](const ::testing::TestParamInfo<SeriesBoxCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });
