// The issuing stages every document kind shares: the sealing stage over its plan (limits, pauses,
// texts) with the real sealer, and the filing order after the stamp with its failures.

#include "RoadFixture.h"

#include "BridgeRoad.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueSealing.h"
#include "ReadOnlyFolder.h"
#include "StampBalance.h"
#include "TQuery.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using IssueSealing::TSealHooks;
using IssueSealing::TSealInput;
using IssueSealing::TSealPlan;

namespace {

// An unsealed CFDI 3.2 invoice with sello and certificado left empty; every sealing test hands
// this text to the stage. Its sums agree: 100.00 + 16.00 = 116.00.
constexpr const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" folio=\"1\""
    " fecha=\"2026-12-13T12:00:00\" sello=\"\" certificado=\"\" formaDePago=\"Pago en una sola exhibicion\" "
    "noCertificado=\"20001000000300022815\""
    " subTotal=\"100.00\" total=\"116.00\" tipoDeComprobante=\"ingreso\" metodoDePago=\"01\""
    " LugarExpedicion=\"CUAUHTEMOC\"><cfdi:Emisor rfc=\"AAA010101AAA\"><cfdi:RegimenFiscal"
    " Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/></cfdi:Emisor><cfdi:Receptor"
    " rfc=\"BBB010101BB1\"/><cfdi:Conceptos><cfdi:Concepto cantidad=\"1\" unidad=\"PZA\""
    " descripcion=\"X\" valorUnitario=\"100.00\" importe=\"100.00\"/></cfdi:Conceptos><cfdi:Impuestos"
    " totalImpuestosTrasladados=\"16.00\"><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16\""
    " importe=\"16.00\"/></cfdi:Traslados></cfdi:Impuestos>"
    "</cfdi:Comprobante>";

// What the stage asked of its hooks.
struct Recorded {
    // Each say call is kept as "title|text", so one string comparison checks both parts.
    std::vector<std::string> said;
    std::vector<int> pauses;
    int processed = 0;
    // The hooks capture this, so the Recorded must outlive the SealDocument call that uses them.
    // Every test keeps it in a local that does.
    TSealHooks Hooks() {
        TSealHooks h;
        h.say = [this](const std::string& title, const std::string& text) {
            said.push_back(title + "|" + text);
        };
        h.processMessages = [this] { ++processed; };
        h.sleep = [this](int ms) { pauses.push_back(ms); };
        return h;
    }
};

// A plan of 3 cycles of 4 attempts, with 100 ms after each attempt and 5000 ms between failed
// cycles. The one-letter title and short texts keep the recorded "title|text" lines easy to match.
TSealPlan ReceiptLike() {
    TSealPlan p;
    p.cycles = 3;
    p.attempts = 4;
    p.attemptPauseMs = 100;
    p.failedCyclePauseMs = 5000;
    p.title = "T";
    p.errorText = "error";
    p.shortSealText = "short";
    return p;
}

class StagesTest : public RoadFixture {
protected:
    // The fixture's real issuer certificate and key, the sealed file's path and kDocument. Only
    // the password varies between tests, and cases edit the rest on a copy.
    TSealInput Input(const std::string& password) const {
        return {home.File("certikey/issuer.cer"), home.File("certikey/issuer.key"), password,
                home.File("xmlexped/AAA010101AAA/CFDAAA010101AAAA1.xml"), kDocument};
    }
};

} // namespace

// With the right password the first seal is long enough: one attempt, a single 100 ms pause after
// it, no cycle pause and nothing said.
TEST_F(StagesTest, SealingEndsAtTheFirstLongSealAndPausesAsPlanned) {
    Recorded r;
    const auto sealed =
        IssueSealing::SealDocument(ReceiptLike(), Input(roadtest::Issuer().password), r.Hooks());
    EXPECT_TRUE(sealed.sealed);
    EXPECT_GE(sealed.seal.size(), 150u);
    // The original chain the seal was made from begins with "||".
    EXPECT_EQ(sealed.cadena.substr(0, 2), "||");
    EXPECT_EQ(sealed.attempts, 1);
    EXPECT_EQ(r.pauses, std::vector<int>{100});
    EXPECT_TRUE(r.said.empty());
    // Input("") is used only for its sealedPath, the file the sealed text went to, which must
    // contain the returned seal.
    EXPECT_NE(ReadFileContents(Input("").sealedPath).value_or("").find(sealed.seal), std::string::npos);
}

TEST_F(StagesTest, SealingThatStaysShortRunsEveryCycleWithItsPauses) {
    TSealPlan plan = ReceiptLike();
    // A minimum no seal reaches forces every cycle to fail, so the whole plan runs out.
    plan.minimumSeal = 100000; // no seal is ever long enough
    Recorded r;
    const auto sealed = IssueSealing::SealDocument(plan, Input(roadtest::Issuer().password), r.Hooks());
    EXPECT_FALSE(sealed.sealed);
    EXPECT_EQ(sealed.cycles, 3);
    // 3 cycles × 4 attempts = 12.
    EXPECT_EQ(sealed.attempts, 12);
    // 100 ms after each attempt, 5000 ms after each failed cycle that another follows.
    std::vector<int> expected;
    // For three cycles: four 100s, 5000, four 100s, 5000, four 100s. That is 14 pauses, with no
    // 5000 after the last cycle.
    for (int c = 0; c < 3; ++c) {
        expected.insert(expected.end(), 4, 100);
        if (c < 2)
            expected.push_back(5000);
    }
    EXPECT_EQ(r.pauses, expected);
    // The short-seal text is said once, after the last cycle, not once per cycle.
    EXPECT_EQ(r.said, std::vector<std::string>{"T|short"});
}

TEST_F(StagesTest, TheOdbcSalePausesAfterEachAttemptAndAfterItsOnlyFailedRound) {
    // The ODBC bridge's own plan: one round of five attempts. Unlike the receipt plan, it pauses
    // 5000 ms after its only failed round even though no round follows.
    TSealPlan plan = BridgeODBC::TBridgeRoad::SealPlan();
    plan.minimumSeal = 100000; // no seal is ever long enough
    Recorded r;
    const auto sealed = IssueSealing::SealDocument(plan, Input(roadtest::Issuer().password), r.Hooks());
    EXPECT_FALSE(sealed.sealed);
    EXPECT_EQ(sealed.cycles, 1);
    EXPECT_EQ(sealed.attempts, 5);
    std::vector<int> expected(5, 100);
    expected.push_back(5000);
    EXPECT_EQ(r.pauses, expected);
    // 5 after the attempts, plus 1 after the round, plus 1 after its pause, makes 7.
    EXPECT_EQ(r.processed, 7) << "after each attempt, after the round and after its pause";

    Recorded refused;
    // With a password that does not open the key, the stage stops after the first attempt, before
    // any pause.
    const auto wrongKey =
        IssueSealing::SealDocument(BridgeODBC::TBridgeRoad::SealPlan(), Input("wrong"), refused.Hooks());
    EXPECT_EQ(wrongKey.attempts, 1);
    EXPECT_TRUE(refused.pauses.empty()) << "a key that does not open ends it at once";
}

// The short-seal text asks the user to wait and try again: after a key that does not open, waiting
// mends nothing, so the sealer's own message is the only one.
TEST_F(StagesTest, AKeyThatDoesNotOpenEndsAtOnceWithTheSealersMessageAlone) {
    // Both the invoice plan and the receipt plan must stop at one attempt and one cycle with no
    // pause. The sealer's message reaches the dialogs, and nothing goes through say.
    for (const bool invoicePlan : {true, false}) {
        SCOPED_TRACE(invoicePlan);
        dialogs.ClearCalls();
        Recorded r;
        const TSealPlan plan = invoicePlan ? TSealPlan::Invoice("T") : ReceiptLike();
        const auto sealed = IssueSealing::SealDocument(plan, Input("wrong"), r.Hooks());
        EXPECT_FALSE(sealed.sealed);
        EXPECT_EQ(sealed.attempts, 1);
        EXPECT_EQ(sealed.cycles, 1);
        EXPECT_TRUE(r.pauses.empty());
        EXPECT_EQ(Textos(), std::vector<std::string>{"Error: en la llave verifique el password"});
        EXPECT_TRUE(r.said.empty()) << r.said[0];
    }
}

// A sealer failure that is not the key is said with what failed and where, in place of the plan's
// text about the key's password, and alone: no plan adds its short-seal text, which asks the user to
// wait. (A full disk is the sealer's table: the stage removes the sealed path first, so it cannot be
// a device.)
TEST_F(StagesTest, ASealerFailureSaysWhatFailedAndWhere) {
    // The sealed file's folder exists, so in its case only the read-only lock makes it unwritable.
    const std::string folder = home.File("xmlexped/AAA010101AAA");
    fs::create_directories(folder);
    // A plain file named archivo, so that a path through it has a part that is not a folder.
    WriteTextFile(home.File("archivo"), "x");
    IssuerOptions shortOptions;
    // 936 bits make a 117-byte signature, which is 156 characters in base64, as the expected
    // message states.
    shortOptions.bits = 936;
    fs::create_directories(home.File("corta"));
    const IssuerIdentity shortKey = MakeIssuerIdentity(home.File("corta"), shortOptions);
    struct Case {
        const char* name;
        std::function<void(TSealInput&)> change;
        std::string cause;
    } cases[] = {
        {"not a CFDI", [](TSealInput& i) { i.document = "<no-cfdi/>"; },
         "el documento por sellar no es un CFDI"},
        {"text not well-formed", [](TSealInput& i) { i.document = "<cfdi:Comprobante"; },
         "el documento por sellar no es XML bien formado"},
        {"read-only folder", [](TSealInput&) {},
         "no se pudo crear el archivo sellado \"" + folder + "/CFDAAA010101AAAA1.xml\": permiso denegado"},
        {"a file where the folder should be",
         [this](TSealInput& i) { i.sealedPath = home.File("archivo") + "/CFD.xml"; },
         "no se pudo crear el archivo sellado \"" + home.File("archivo") +
             "/CFD.xml\": una parte de la ruta no es una carpeta"},
        {"missing certificate",
         [this](TSealInput& i) { i.certificateFile = home.File("certikey/falta.cer"); },
         "no se pudo leer el certificado \"" + home.File("certikey/falta.cer") +
             "\": el archivo o su carpeta no existe"},
        {"a key that cannot be read", [this](TSealInput& i) { i.keyFile = home.File("certikey"); },
         "no se pudo leer la llave \"" + home.File("certikey") + "\": la ruta es una carpeta"},
        // A key that opens but is too short is said too: no wait makes its seal longer.
        {"a key too short for a seal",
         [&shortKey](TSealInput& i) {
             i.keyFile = shortKey.keyFile;
             i.certificateFile = shortKey.certificateFile;
             i.keyPassword = shortKey.password;
         },
         "la llave \"" + shortKey.keyFile +
             "\" es demasiado corta (936 bits): su sello tiene 156 caracteres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReadOnlyFolder> locked;
        // Only the read-only case locks the folder, and the lock lasts until the next case. Where
        // ReadOnlyFolder reports it cannot take effect, the case is skipped.
        if (std::string(c.name) == "read-only folder") {
            locked = std::make_unique<ReadOnlyFolder>(folder);
            if (!locked->Usable())
                continue;
        }
        TSealInput input = Input(roadtest::Issuer().password);
        c.change(input);
        // All three plans must say the same single line for the same cause, so the cause does not
        // depend on the plan.
        for (const TSealPlan& plan :
             {ReceiptLike(), TSealPlan::Invoice("T"), BridgeODBC::TBridgeRoad::SealPlan()}) {
            SCOPED_TRACE(plan.title);
            const std::string expected = plan.title + "|No se pudo sellar el documento: " + c.cause;
            Recorded r;
            EXPECT_FALSE(IssueSealing::SealDocument(plan, input, r.Hooks()).sealed);
            ASSERT_EQ(r.said.size(), 1u) << r.said.back();
            // Compared as a prefix, so the sealer may add text after the cause.
            EXPECT_EQ(r.said[0].substr(0, expected.size()), expected);
            // Neither the password text nor a request to wait may appear, since neither helps with
            // these causes.
            EXPECT_EQ(r.said[0].find("contraseña"), std::string::npos);
            EXPECT_EQ(r.said[0].find("espere"), std::string::npos);
        }
        // The failure goes only through say, never through the dialogs.
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

namespace {

// A fixed UUID, so the filed name can be predicted.
constexpr const char* kUuid = "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// The least stamped text filing needs: a TimbreFiscalDigital carrying the UUID, which names the
// file.
std::string Stamped(const std::string& uuid) {
    return "<cfdi:Comprobante><tfd:TimbreFiscalDigital UUID=\"" + uuid + "\"/></cfdi:Comprobante>";
}

} // namespace

class FilingOrderTest : public StagesTest {
protected:
    // Each test starts with the sealed file in place, which filing must remove. It also starts
    // with an empty probe table that shows which inserts of the records step survive.
    void SetUp() override {
        StagesTest::SetUp();
        sealed = home.File("xmlexped/AAA010101AAA/CFDAAA010101AAAA1.xml");
        std::ofstream(sealed) << "sealed";
        ExecSql("create table probe (step text)");
    }
    // The steps, each leaving its name in the order list and a row in probe.
    IssueFiling::TFilingSteps Steps() {
        IssueFiling::TFilingSteps s;
        s.company = Company();
        s.serie = "A";
        s.folio = 1;
        s.sealedPath = sealed;
        // Records only the UUID and the file name chosen, so the order list shows what name filing
        // settled on, or an empty one.
        s.named = [this](const std::string& uuid, const std::string& path) {
            order.push_back("named " + uuid + " " + fs::path(path).filename().string());
        };
        s.consumeFolio = [this] { order.push_back("folio"); };
        s.saveInstallments = [this] { order.push_back("installments"); };
        // Inserts one row, then throws when failRecords is set, before the second insert. A probe
        // count of 0 afterwards means the first insert was undone with the failure.
        s.records = [this] {
            order.push_back("records");
            ExecSql("insert into probe values ('one')");
            if (failRecords)
                throw std::runtime_error("forced");
            ExecSql("insert into probe values ('two')");
        };
        // Outputs run in list order. The false given to txt marks it as an output that still runs
        // when no XML could be written; in the unwritable-file test only txt runs. The pdf output
        // always throws, so each filing that reaches it gets the problem "no pdf: absent".
        s.outputs = {{"no qr", [this] { order.push_back("qr"); }},
                     {"no txt", [this] { order.push_back("txt"); }, false},
                     {"no pdf", [this] {
                          order.push_back("pdf");
                          throw std::runtime_error("absent");
                      }}};
        return s;
    }
    std::string sealed;
    std::vector<std::string> order;
    bool failRecords = false;
};

TEST_F(FilingOrderTest, FilesUnderTheUuidThenRecordsThenOutputs) {
    // The file is named serie, folio, a dash and the UUID. The steps run named, folio, records and
    // installments, then the outputs. A failing output is reported as its failure label, a colon
    // and the exception's text, and the later outputs still run.
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), Steps());
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.xmlPath, home.File(std::string("xmlexped/AAA010101AAA/A1-") + kUuid + ".xml"));
    EXPECT_EQ(ReadFileContents(out.xmlPath).value_or(""), Stamped(kUuid));
    EXPECT_FALSE(fs::exists(sealed));
    EXPECT_EQ(order, (std::vector<std::string>{"named " + std::string(kUuid) + " A1-" + kUuid + ".xml",
                                               "folio", "records", "installments", "qr", "txt", "pdf"}));
    EXPECT_EQ(out.problems, std::vector<std::string>{"no pdf: absent"});
    // Both inserts are kept, so the records step completed.
    EXPECT_EQ(Sql("select count(*) from probe"), "2");
    // The report must carry the UUID, the filed path and every problem.
    const std::string report = IssueFiling::FilingReport("El recibo A1 fue timbrado", out);
    EXPECT_NE(report.find(kUuid), std::string::npos);
    EXPECT_NE(report.find(out.xmlPath), std::string::npos);
    EXPECT_NE(report.find("no pdf: absent"), std::string::npos);
}

// What failed is told before an output that puts something to the user, each failure once; what
// failed after it is told at the end, and a filing where nothing failed tells nothing.
TEST_F(FilingOrderTest, WhatFailedIsToldBeforeTheUserIsAskedAndThenOnlyWhatFailedSince) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "outputs that fail" : "nothing fails");
        order.clear();
        // Each round restores the sealed file and removes the filed one. The second round then
        // files under the same name instead of taking the taken-name path.
        std::ofstream(sealed) << "sealed";
        fs::remove(home.File(std::string("xmlexped/AAA010101AAA/A1-") + kUuid + ".xml"));
        IssueFiling::TFilingSteps steps = Steps();
        // A null installments step is skipped, leaving named, folio and records as the first three
        // entries.
        steps.saveInstallments = nullptr;
        steps.outputs = {
            {.failure = "no qr",
             .make =
                 [this, fails] {
                     order.push_back("qr");
                     if (fails)
                         throw std::runtime_error("busy");
                 }},
            {.failure = "no question",
             .make = [this] { order.push_back("question"); },
             .byPerson = true,
             .asks = true},
            {.failure = "no ticket", .make = [this] { order.push_back("ticket"); }, .asks = true},
            {.failure = "no pdf", .make = [this, fails] {
                 order.push_back("pdf");
                 if (fails)
                     throw std::runtime_error("absent");
             }}};
        // tell receives only the problems not told before. The "told [...]" entries record when it
        // was called and with what.
        steps.tell = [this](const IssueFiling::TFilingOutcome& untold) {
            std::string told = "told";
            for (const std::string& p : untold.problems)
                told += " [" + p + "]";
            order.push_back(told);
        };
        const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), steps);
        const std::vector<std::string> after(order.begin() + 3, order.end()); // named, folio, records
        // With failures, qr fails, so tell runs before question, the first output that asks.
        // Ticket also asks, but nothing has failed since, so no second tell comes before it. Pdf's
        // failure is told at the end. Without failures, tell never runs.
        const std::vector<std::string> expected =
            fails ? std::vector<std::string>{"qr",  "told [no qr: busy]",   "question", "ticket",
                                             "pdf", "told [no pdf: absent]"}
                  : std::vector<std::string>{"qr", "question", "ticket", "pdf"};
        EXPECT_EQ(after, expected);
        EXPECT_EQ(out.problems.size(), fails ? 2u : 0u) << ::testing::PrintToString(out.problems);
    }
}

TEST_F(FilingOrderTest, ANameThatCannotBeTakenGoesElsewhereAndGoesOn) {
    struct Case {
        const char* name;
        std::string uuid;
        std::string serie;
        std::string stored; // relative to the program folder
        size_t problems;    // besides the PDF's
    };
    const std::string taken = std::string("A1-") + kUuid + ".xml";
    // A traversal UUID and an empty one both fall back to SINUUID. A serie with ".." is dropped
    // from the name without a problem. A taken name keeps the earlier file and sends the document
    // to pendientes under the issuer's folder.
    const Case cases[] = {
        {"taken name", kUuid, "A", "pendientes/AAA010101AAA/" + taken, 1},
        {"bad uuid", "../../etc/x", "A", "xmlexped/AAA010101AAA/A1-SINUUID.xml", 1},
        {"no uuid", "", "A", "xmlexped/AAA010101AAA/A1-SINUUID.xml", 1},
        {"bad serie", kUuid, "A/..", std::string("xmlexped/AAA010101AAA/1-") + kUuid + ".xml", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        std::ofstream(sealed) << "sealed";
        const std::string target = home.File("xmlexped/AAA010101AAA/" + taken);
        // Each case starts without the target and without its own earlier result.
        fs::remove(target);
        fs::remove(home.File(c.stored));
        if (c.name == std::string("taken name"))
            std::ofstream(target) << "earlier";
        IssueFiling::TFilingSteps steps = Steps();
        steps.serie = c.serie;
        const auto out = IssueFiling::FileStampedDocument(Stamped(c.uuid), steps);
        EXPECT_EQ(out.xmlPath, home.File(c.stored));
        EXPECT_EQ(ReadFileContents(out.xmlPath).value_or(""), Stamped(c.uuid));
        EXPECT_FALSE(fs::exists(sealed));
        if (c.name == std::string("taken name")) {
            EXPECT_EQ(ReadFileContents(target).value_or(""), "earlier");
            // The taken-name problem must say where the document was kept.
            EXPECT_NE(out.problems.front().find("quedó guardado en " + out.xmlPath), std::string::npos)
                << out.problems.front();
        }
        // A document in the pending folder gets no printed form, so no PDF problem either.
        EXPECT_EQ(out.problems.size(), c.problems + (out.pending ? 0 : 1))
            << ::testing::PrintToString(out.problems);
        // The named hook runs first whatever name is chosen.
        EXPECT_EQ(order.front().substr(0, 6), "named ");
        EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.begin() + 3),
                  (std::vector<std::string>{"folio", "records"}))
            << "every later step still runs";
        // Removed so later cases start clean.
        fs::remove(out.xmlPath);
    }
}

TEST_F(FilingOrderTest, AFailingRecordLeavesNoRowAndTheFolioConsumed) {
    // A road without a journal: the folio is consumed alone once the records fail.
    failRecords = true;
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), Steps());
    // Neither insert survives: the first row, written before the throw, is undone with it.
    EXPECT_EQ(Sql("select count(*) from probe"), "0");
    EXPECT_EQ(out.problems.front(), "no se pudieron escribir los registros ni las pólizas: forced");
    // The folio step runs a second time after the records fail.
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.begin() + 4),
              (std::vector<std::string>{"folio", "records", "folio"}));
    // The outputs still run, the throwing pdf last.
    EXPECT_EQ(order.back(), "pdf");
}

TEST_F(FilingOrderTest, AnUnwritableFileSkipsTheOutputsThatNeedIt) {
    // Neither the issued documents' folder nor the pending one takes a file.
    fs::remove_all(home.File("xmlexped/AAA010101AAA"));
    // A file sits where the issued documents' issuer folder goes, and another where the pending
    // one goes, so neither can take the XML.
    std::ofstream(home.File("xmlexped/AAA010101AAA")) << "no es una carpeta";
    fs::create_directories(home.File("pendientes"));
    std::ofstream(home.File("pendientes/AAA010101AAA")) << "no es una carpeta";
    IssueFiling::TFilingSteps steps = Steps();
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), steps);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.xmlPath, "");
    // named gets an empty path, leaving nothing after the UUID. Qr and pdf, which need the filed
    // XML, are skipped, while txt runs.
    EXPECT_EQ(order, (std::vector<std::string>{"named " + std::string(kUuid) + " ", "folio", "records",
                                               "installments", "txt"}));
    const std::string report = IssueFiling::FilingReport("La factura A1 fue timbrada", out);
    // The report must not name the sealed file.
    EXPECT_EQ(report.find("CFDAAA010101AAAA1"), std::string::npos) << report;
}

// The stamping account as people write it in the client's settings (a word from an editor of
// Windows, in Latin-1; values in quotes; a byte order mark and CRLF lines): the program reads the
// account the service expects, so the document is stamped; the file is written again only to seal
// a word written in the clear, and then read the same.
TEST_F(RoadFixture, TheStampingAccountIsReadAlikeByTheProgramAndTheService) {
    const std::string file = home.File("Lib/TimbradoZLQ.ini");
    const std::string service = ReadTextFile(file); // the road's series and service clock
    // Puts a carriage return before every line feed. The search resumes two past the found
    // position, which skips the inserted carriage return and the line feed just handled, so
    // "a\nb\n" becomes "a\r\nb\r\n".
    const auto crlf = [](std::string text) {
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.insert(at, "\r");
        return text;
    };
    // Each case holds the file's text and the id and word the program must read from it.
    const struct {
        const char* name;
        std::string text;
        std::string id;
        std::string word;
    } cases[] = {
        {"a word in Latin-1",
         "[Cuenta]\nUsuario=KRT741122HX5\nPalabra=contrase\xF1"
         "a\n" +
             service,
         "KRT741122HX5", "contraseña"},
        {"values in quotes", "[Cuenta]\nUsuario=\"AAA010101AAA\"\nPalabra=\" dos palabras \"\n" + service,
         "AAA010101AAA", " dos palabras "},
        {"Latin-1 in single quotes", "[Cuenta]\nUsuario='ZU\xD1IGA'\nPalabra='a\xF1o'\n" + service, "ZUÑIGA",
         "año"},
        {"a byte order mark and CRLF lines",
         crlf("\xEF\xBB\xBF[Cuenta]\nUsuario=KRT741122HX5\nPalabra=contraseña\n" + service), "KRT741122HX5",
         "contraseña"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTextFile(file, c.text);
        // Read before any run, so the first comparison is of the file exactly as written.
        const CuentaTimbrado written = LeeCuentaTimbrado();
        EXPECT_EQ(written.id, c.id);
        EXPECT_EQ(written.palabra, c.word);
        // The run stamps the document with the account just read.
        ASSERT_EQ(Run(roadtest::CashSnapshot()), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
        // The word is sealed where it was written; everything reads as it did.
        const std::string sealed = ReadTextFile(file);
        // After the run the word is stored in its sealed "v1:" form. The byte order mark and CRLF
        // lines are kept exactly when the written file had them.
        EXPECT_NE(sealed.find("Palabra=v1:"), std::string::npos) << sealed;
        EXPECT_EQ(sealed.compare(0, 3, "\xEF\xBB\xBF") == 0, c.text.compare(0, 3, "\xEF\xBB\xBF") == 0);
        EXPECT_EQ(sealed.find("\r\n") != std::string::npos, c.text.find("\r\n") != std::string::npos);
        // The sealed word reads back as the same word, and the id is unchanged.
        const CuentaTimbrado read = LeeCuentaTimbrado();
        EXPECT_EQ(read.id, c.id);
        EXPECT_EQ(read.palabra, c.word);
        // Nothing left to seal: the next document is stamped and the file left as it is.
        ASSERT_EQ(Run(roadtest::CashSnapshot()), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
        // A second run leaves the file byte for byte as it was.
        EXPECT_EQ(ReadTextFile(file), sealed);
    }
}
