// The issuing stages every document kind shares: the sealing stage over its plan (limits, pauses,
// texts) with the real sealer, and the filing order after the stamp with its failures.

#include "RoadFixture.h"

#include "BridgeRoad.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueSealing.h"
#include "TQuery.h"
#include "TransactionGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using IssueSealing::TSealHooks;
using IssueSealing::TSealInput;
using IssueSealing::TSealPlan;

namespace {

constexpr const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" folio=\"1\""
    " fecha=\"2026-12-13T12:00:00\" sello=\"\" certificado=\"\" formaDePago=\"Pago en una sola exhibicion\" "
    "noCertificado=\"20001000000300022815\""
    " subTotal=\"100.00\" total=\"116.00\" tipoDeComprobante=\"ingreso\" metodoDePago=\"01\""
    " LugarExpedicion=\"CUAUHTEMOC\"><cfdi:Emisor rfc=\"AAA010101AAA\"><cfdi:RegimenFiscal"
    " Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/></cfdi:Emisor><cfdi:Receptor"
    " rfc=\"BBB010101BB1\"/><cfdi:Conceptos><cfdi:Concepto cantidad=\"1\" unidad=\"PZA\""
    " descripcion=\"X\" valorUnitario=\"100.00\" importe=\"100.00\"/></cfdi:Conceptos><cfdi:Impuestos/>"
    "</cfdi:Comprobante>";

// What the stage asked of its hooks.
struct Recorded {
    std::vector<std::string> said;
    std::vector<int> pauses;
    int processed = 0;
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

TSealPlan ReceiptLike() {
    TSealPlan p;
    p.cycles = 3;
    p.attempts = 4;
    p.attemptPauseMs = 100;
    p.failedCyclePauseMs = 5000;
    p.title = "T";
    p.errorText = "error";
    p.shortSealText = "short";
    p.shortSealAfterError = false;
    return p;
}

class StagesTest : public RoadFixture {
protected:
    TSealInput Input(const std::string& password) const {
        return {home.File("certikey/issuer.cer"), home.File("certikey/issuer.key"), password,
                home.File("xmlexped/AAA010101AAA/CFDAAA010101AAAA1.xml"), kDocument};
    }
};

} // namespace

TEST_F(StagesTest, SealingEndsAtTheFirstLongSealAndPausesAsPlanned) {
    Recorded r;
    const auto sealed =
        IssueSealing::SealDocument(ReceiptLike(), Input(roadtest::Issuer().password), r.Hooks());
    EXPECT_TRUE(sealed.sealed);
    EXPECT_GE(sealed.seal.size(), 150u);
    EXPECT_EQ(sealed.cadena.substr(0, 2), "||");
    EXPECT_EQ(sealed.attempts, 1);
    EXPECT_EQ(r.pauses, std::vector<int>{100});
    EXPECT_TRUE(r.said.empty());
    EXPECT_NE(ReadFileContents(Input("").sealedPath).value_or("").find(sealed.seal), std::string::npos);
}

TEST_F(StagesTest, SealingThatStaysShortRunsEveryCycleWithItsPauses) {
    TSealPlan plan = ReceiptLike();
    plan.minimumSeal = 100000; // no seal is ever long enough
    Recorded r;
    const auto sealed = IssueSealing::SealDocument(plan, Input(roadtest::Issuer().password), r.Hooks());
    EXPECT_FALSE(sealed.sealed);
    EXPECT_EQ(sealed.cycles, 3);
    EXPECT_EQ(sealed.attempts, 12);
    // 100 ms after each attempt, 5000 ms after each failed cycle that another follows.
    std::vector<int> expected;
    for (int c = 0; c < 3; ++c) {
        expected.insert(expected.end(), 4, 100);
        if (c < 2)
            expected.push_back(5000);
    }
    EXPECT_EQ(r.pauses, expected);
    EXPECT_EQ(r.said, std::vector<std::string>{"T|short"});
}

TEST_F(StagesTest, TheOdbcSalePausesAfterEachAttemptAndAfterItsOnlyFailedRound) {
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
    EXPECT_EQ(r.processed, 7) << "after each attempt, after the round and after its pause";

    Recorded refused;
    const auto wrongKey =
        IssueSealing::SealDocument(BridgeODBC::TBridgeRoad::SealPlan(), Input("wrong"), refused.Hooks());
    EXPECT_EQ(wrongKey.attempts, 1);
    EXPECT_TRUE(refused.pauses.empty()) << "a key that does not open ends it at once";
}

TEST_F(StagesTest, AKeyThatDoesNotOpenEndsAtOnceWithTwoMessages) {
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
        // The sealer's own message, then the plan's short-seal text.
        EXPECT_EQ(Textos(), std::vector<std::string>{"Error: en la llave verifique el password"});
        ASSERT_EQ(r.said.size(), 1u);
        EXPECT_EQ(r.said[0], "T|" + plan.shortSealText);
    }
}

TEST_F(StagesTest, ASealerFailureIsTheStagesErrorMessage) {
    TSealInput input = Input(roadtest::Issuer().password);
    input.document = "<no-cfdi/>";
    Recorded receipt;
    EXPECT_FALSE(IssueSealing::SealDocument(ReceiptLike(), input, receipt.Hooks()).sealed);
    EXPECT_EQ(receipt.said, std::vector<std::string>{"T|error"});
    Recorded invoice;
    const TSealPlan plan = TSealPlan::Invoice("T");
    EXPECT_FALSE(IssueSealing::SealDocument(plan, input, invoice.Hooks()).sealed);
    EXPECT_EQ(invoice.said, (std::vector<std::string>{"T|" + plan.errorText, "T|" + plan.shortSealText}));
}

namespace {

constexpr const char* kUuid = "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

std::string Stamped(const std::string& uuid) {
    return "<cfdi:Comprobante><tfd:TimbreFiscalDigital UUID=\"" + uuid + "\"/></cfdi:Comprobante>";
}

} // namespace

class FilingOrderTest : public StagesTest {
protected:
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
        s.named = [this](const std::string& uuid, const std::string& path) {
            order.push_back("named " + uuid + " " + fs::path(path).filename().string());
        };
        s.consumeFolio = [this] { order.push_back("folio"); };
        s.saveInstallments = [this] { order.push_back("installments"); };
        s.records = [this] {
            order.push_back("records");
            ExecSql("insert into probe values ('one')");
            if (failRecords)
                throw std::runtime_error("forced");
            ExecSql("insert into probe values ('two')");
        };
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
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), Steps());
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.xmlPath, home.File(std::string("xmlexped/AAA010101AAA/A1-") + kUuid + ".xml"));
    EXPECT_EQ(ReadFileContents(out.xmlPath).value_or(""), Stamped(kUuid));
    EXPECT_FALSE(fs::exists(sealed));
    EXPECT_EQ(order, (std::vector<std::string>{"named " + std::string(kUuid) + " A1-" + kUuid + ".xml",
                                               "folio", "installments", "records", "qr", "txt", "pdf"}));
    EXPECT_EQ(out.problems, std::vector<std::string>{"no pdf: absent"});
    EXPECT_EQ(Sql("select count(*) from probe"), "2");
    const std::string report = IssueFiling::FilingReport("El recibo A1 fue timbrado", out);
    EXPECT_NE(report.find(kUuid), std::string::npos);
    EXPECT_NE(report.find(out.xmlPath), std::string::npos);
    EXPECT_NE(report.find("no pdf: absent"), std::string::npos);
}

TEST_F(FilingOrderTest, ANameThatCannotBeTakenKeepsTheSealedNameAndGoesOn) {
    struct Case {
        const char* name;
        std::string uuid;
        std::string serie;
        bool taken;
    };
    const Case cases[] = {{"taken name", kUuid, "A", true},
                          {"bad uuid", "../../etc/x", "A", false},
                          {"no uuid", "", "A", false},
                          {"bad serie", kUuid, "A/..", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        std::ofstream(sealed) << "sealed";
        const std::string target = home.File(std::string("xmlexped/AAA010101AAA/A1-") + kUuid + ".xml");
        fs::remove(target);
        if (c.taken)
            std::ofstream(target) << "earlier";
        IssueFiling::TFilingSteps steps = Steps();
        steps.serie = c.serie;
        const auto out = IssueFiling::FileStampedDocument(Stamped(c.uuid), steps);
        EXPECT_EQ(out.xmlPath, sealed);
        EXPECT_EQ(ReadFileContents(sealed).value_or(""), Stamped(c.uuid));
        if (c.taken) {
            EXPECT_EQ(ReadFileContents(target).value_or(""), "earlier");
        }
        EXPECT_EQ(out.problems.size(), 2u); // the name and the PDF
        EXPECT_EQ(order.size(), 7u) << "every later step still runs";
    }
}

TEST_F(FilingOrderTest, AFailingRecordLeavesNoRowAndTheFolioConsumed) {
    failRecords = true;
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), Steps());
    EXPECT_EQ(Sql("select count(*) from probe"), "0");
    EXPECT_EQ(out.problems.front(), "no se pudieron escribir los registros ni las pólizas: forced");
    EXPECT_EQ(order[1], "folio");
    EXPECT_EQ(order.back(), "pdf");
}

TEST_F(FilingOrderTest, AnUnwritableFileSkipsTheOutputsThatNeedIt) {
    IssueFiling::TFilingSteps steps = Steps();
    steps.sealedPath = home.File("missing/folder/CFD.xml");
    const auto out = IssueFiling::FileStampedDocument(Stamped(kUuid), steps);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(order, (std::vector<std::string>{"named " + std::string(kUuid) + " CFD.xml", "folio",
                                               "installments", "records", "txt"}));
}
