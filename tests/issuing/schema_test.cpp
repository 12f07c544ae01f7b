// The CFDI schema check every road makes before a document takes its folio and is sealed: the
// program's schema against the published one on valid and invalid documents, the messages of the
// check, the invoice road refusing invalid documents before sealing, and what users type reaching
// the stamped document as they meant it.

#include "RoadFixture.h"

#include "InvalidCfdiCases.h"
#include "IssuedChecks.h"
#include "SchemaCheck.h"
#include "TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;
using roadtest::CashSnapshot;

namespace {

const std::string kProgramFolder = QUENTHORA_BIN_DIR;

int FilesUnder(const std::string& folder) {
    int n = 0;
    std::error_code error;
    for (const auto& e : fs::recursive_directory_iterator(folder, error))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

// The text of one attribute of the first element of that local name in a file, as a reader of XML
// gives it (entities undone).
std::string ReadBack(const std::string& file, const std::string& element, const std::string& attribute) {
    std::string value = Shell("xmllint --xpath \"string(//*[local-name()='" + element + "'][1]/@" +
                              attribute + ")\" '" + file + "'");
    if (!value.empty() && value.back() == '\n')
        value.pop_back(); // xmllint ends its output with a line break
    return value;
}

} // namespace

TEST(CfdiSchemaCheck, TheDocumentOfTheRoadsPassesAndEachInvalidCaseGivesItsLine) {
    const IssueValidation::TDocumentCheck valid =
        IssueValidation::CheckDocument(kProgramFolder, invalidcfdi::ValidDocument());
    EXPECT_TRUE(valid.valid) << valid.message;
    EXPECT_EQ(valid.message, "");
    for (const invalidcfdi::Case& c : invalidcfdi::Cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = invalidcfdi::Apply(c);
        ASSERT_NE(text, invalidcfdi::ValidDocument());
        const IssueValidation::TDocumentCheck check = IssueValidation::CheckDocument(kProgramFolder, text);
        EXPECT_FALSE(check.valid);
        // The case's line comes first; an empty issuer address names each of its missing fields.
        EXPECT_EQ(check.message.substr(0, check.message.find('\n')), c.message) << check.message;
    }
}

TEST(CfdiSchemaCheck, OneMessageNamesEveryFieldAtFault) {
    std::string text = invalidcfdi::ValidDocument();
    for (const invalidcfdi::Case& c : invalidcfdi::Cases())
        if (c.name == "payment method empty" || c.name == "regime empty" || c.name == "date 30 February" ||
            c.name == "issuer address empty")
            text = invalidcfdi::Apply(c, text);
    const IssueValidation::TDocumentCheck check = IssueValidation::CheckDocument(kProgramFolder, text);
    EXPECT_EQ(check.message, "La fecha de emisión no es válida: \"2026-02-30T12:00:00\".\n"
                             "Falta el método de pago.\n"
                             "Falta la calle del domicilio fiscal del emisor.\n"
                             "Falta el municipio del domicilio fiscal del emisor.\n"
                             "Falta el estado del domicilio fiscal del emisor.\n"
                             "Falta el país del domicilio fiscal del emisor.\n"
                             "Falta el código postal del domicilio fiscal del emisor.\n"
                             "Falta el régimen fiscal del emisor.");
    EXPECT_EQ(check.fields.front(), "Comprobante@fecha");
}

TEST(CfdiSchemaCheck, ADocumentNotWellFormedOrASchemaMissingIsNeverPassed) {
    const IssueValidation::TDocumentCheck broken =
        IssueValidation::CheckDocument(kProgramFolder, "<cfdi:Comprobante descripcion=\"P&G; CAJA\"/>");
    EXPECT_FALSE(broken.valid);
    EXPECT_EQ(broken.message.rfind("El documento no es un XML bien formado", 0), 0u) << broken.message;
    TempFolder empty;
    const IssueValidation::TDocumentCheck unchecked =
        IssueValidation::CheckDocument(empty.Path(), invalidcfdi::ValidDocument());
    EXPECT_FALSE(unchecked.valid);
    EXPECT_NE(unchecked.message.find("No se pudo revisar el comprobante"), std::string::npos);
}

TEST(CfdiSchemaCheck, OwnSchemaAgreesWithThePublishedOneOnEveryCase) {
    if (!HaveReferenceData())
        GTEST_SKIP() << "no published schemas";
    TempFolder tmp;
    const SchemaVerdicts valid = CheckBothSchemas(tmp.Path(), invalidcfdi::ValidDocument());
    EXPECT_TRUE(valid.published) << valid.report;
    EXPECT_TRUE(valid.own) << valid.report;
    for (const invalidcfdi::Case& c : invalidcfdi::Cases()) {
        SCOPED_TRACE(c.name);
        const SchemaVerdicts v = CheckBothSchemas(tmp.Path(), invalidcfdi::Apply(c));
        EXPECT_FALSE(v.published) << v.report;
        EXPECT_FALSE(v.own) << v.report;
    }
}

TEST(CfdiSchemaCheck, TheChecksOfTheRoadTestsFailOnAnIssuedDocumentWithoutPaymentMethod) {
    if (!HaveReferenceData())
        GTEST_SKIP() << "no published schemas";
    TempFolder home;
    const std::string folder = home.MakeFolder("xmlexped/AAA010101AAA");
    WriteText(folder + "/good.xml", invalidcfdi::ValidDocument());
    EXPECT_EQ(ExpectIssuedDocumentsValid(home.Path()), 1);
    WriteText(folder + "/bad.xml", invalidcfdi::Apply(invalidcfdi::Cases().front()));
    int checked = 0;
    EXPECT_NONFATAL_FAILURE(checked = ExpectIssuedDocumentsValid(home.Path()), "metodoDePago");
    EXPECT_EQ(checked, 2);
}

namespace {

class SchemaRoadTest : public RoadFixture {
protected:
    IssueOutcome RunFor(const TIssueCompany& company, const TIssueSnapshot& s, bool silent) {
        TIssueSettings settings = Quiet();
        settings.silent = silent;
        road = std::make_unique<TIssueRoad>(company, host, settings);
        if (!silent)
            dialogs.AnswerMessage(ModalResult::Yes);
        return road->Run(s);
    }
    std::string Folios() {
        return Sql("select count(*) from " + Table("ctr_folios")) + "/" +
               Row("folio || '/' || exped", Table("dbseries"));
    }
};

struct RoadCase {
    const char* what;
    std::function<void(TIssueSnapshot&, TIssueCompany&)> change;
    std::string message;
};

const std::vector<RoadCase>& InvoiceCases() {
    static const std::vector<RoadCase> cases = {
        {"payment method", [](TIssueSnapshot& s, TIssueCompany&) { s.paymentMethodCodes.clear(); },
         "Falta el método de pago."},
        {"regime", [](TIssueSnapshot&, TIssueCompany& c) { c.regime.clear(); },
         "Falta el régimen fiscal del emisor."},
        {"receptor", [](TIssueSnapshot& s, TIssueCompany&) { s.receptorRfc = "123456789012"; },
         "El RFC del receptor no es válido: \"123456789012\"."},
        {"amounts", [](TIssueSnapshot& s, TIssueCompany&) { s.concepts[0].importe = "1,000.00"; },
         "El importe del concepto 1 no es válido: \"1,000.00\"."},
        {"dates",
         [](TIssueSnapshot& s, TIssueCompany&) {
             s.concepts[0].pedimento = "10 47 3807 6000123";
             s.concepts[0].fechaPedimento = "2026-02-30";
             s.concepts[0].aduana = "VERACRUZ";
         },
         "La fecha de la información aduanera no es válida: \"2026-02-30\"."},
        {"payment method and regime",
         [](TIssueSnapshot& s, TIssueCompany& c) {
             s.paymentMethodCodes.clear();
             c.regime = "   ";
         },
         "Falta el método de pago.\nFalta el régimen fiscal del emisor."},
    };
    return cases;
}

} // namespace

TEST_F(SchemaRoadTest, InvalidDocumentsAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    const std::string before = Folios();
    for (const RoadCase& c : InvoiceCases()) {
        SCOPED_TRACE(c.what);
        TIssueSnapshot s = CashSnapshot();
        TIssueCompany company = Company();
        c.change(s, company);
        dialogs.ClearCalls();
        host.cleared = 0;
        EXPECT_EQ(RunFor(company, s, false), IssueOutcome::Failed);
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], c.message);
        EXPECT_TRUE(road->LastRun().seal.empty());
        EXPECT_EQ(host.cleared, 0); // the document stays on screen
        EXPECT_EQ(Folios(), before);
        EXPECT_EQ(FilesUnder(home.File("xmlexped")), 0);
        EXPECT_TRUE(dialogs.AllAnswered());
    }
}

TEST_F(SchemaRoadTest, UnattendedTheSameMessageGoesToTheExceptionLog) {
    Unit8::CurrentFileName = "INVALIDO.txt";
    TIssueSnapshot s = CashSnapshot();
    s.paymentMethodCodes.clear();
    dialogs.ClearCalls();
    EXPECT_EQ(RunFor(Company(), s, true), IssueOutcome::Failed);
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(ReadText(home.File("excepciones/excepcion-INVALIDO.txt")), "Falta el método de pago.\n");
    EXPECT_EQ(FilesUnder(home.File("xmlexped")), 0);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
}

TEST_F(SchemaRoadTest, TypedTextReachesTheStampedDocumentAsMeant) {
    // Descriptions, the receptor's name and an address value with "&", "<", ">", quotes, text that
    // looks like an entity, and Ñ: read back from the filed XML, each is what was typed.
    const std::string meant[] = {"TORNILLO P&G; CAJA", "A &lt; B", "<>\"'", "ÑOÑO", "&amp;&#38;"};
    int folio = 1;
    for (const std::string& text : meant) {
        SCOPED_TRACE(text);
        TIssueSnapshot s = CashSnapshot();
        s.serieItem = "A->" + std::to_string(folio++);
        s.concepts[0].descripcion = text;
        s.receptorName = "CLIENTE " + text;
        s.receptor.colonia = text;
        ASSERT_EQ(RunFor(Company(), s, true), IssueOutcome::Issued);
        const std::string file = road->LastRun().xmlPath;
        EXPECT_EQ(ReadBack(file, "Concepto", "descripcion"), text);
        EXPECT_EQ(ReadBack(file, "Receptor", "nombre"), "CLIENTE " + text);
        EXPECT_EQ(ReadBack(file, "Domicilio", "colonia"), text);
    }
}

TEST_F(SchemaRoadTest, PlaceholdersNeverReachTheDocument) {
    TIssueSnapshot s = CashSnapshot(); // the client window's "N/A" for the inside number
    TIssueCompany company = Company();
    ExecSql("update " + Table("dbdirsuc") + " set noi = 'N/A' where sucname = 'MATRIZ'");
    ASSERT_EQ(RunFor(company, s, true), IssueOutcome::Issued);
    const std::string filed = ReadText(road->LastRun().xmlPath);
    EXPECT_EQ(filed.find("N/A"), std::string::npos) << filed;
    EXPECT_EQ(ReadBack(road->LastRun().xmlPath, "Domicilio", "noExterior"), "10");
}
