// The CFDI schema check every road makes before a document takes its folio and is sealed: the
// program's schema against the published one on valid and invalid documents, the messages of the
// check, the invoice road refusing invalid documents before sealing, and what users type reaching
// the stamped document as they meant it.

#include "RoadFixture.h"

#include "IepsCalculation.h"
#include "InvalidCfdiCases.h"
#include "IssuedChecks.h"
#include "SchemaCheck.h"
#include "TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;
using roadtest::CashSnapshot;

namespace {

// The folder handed to IssueValidation::CheckDocument in these tests. The check reads what it
// needs from there: given an empty temporary folder instead, the same check fails with its "could
// not check" message.
const std::string kProgramFolder = QUENTHORA_BIN_DIR;

// Counts regular files at any depth under folder. The error_code overload of
// recursive_directory_iterator leaves the loop empty instead of throwing when the folder does not
// exist. A road that never created xmlexped therefore reads as zero files, which is what the
// refusal tests expect.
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
    // Runs xmllint with an XPath string() query, which yields the attribute's decoded value, or an
    // empty string when the element or attribute is absent. The element, attribute and file are
    // spliced inside quotes as given, so they must hold no quote characters of their own.
    std::string value = Shell("xmllint --xpath \"string(//*[local-name()='" + element + "'][1]/@" +
                              attribute + ")\" '" + file + "'");
    if (!value.empty() && value.back() == '\n')
        value.pop_back(); // xmllint ends its output with a line break
    return value;
}

} // namespace

// Every case must turn the valid document into one the check refuses, and the check's first
// message line must be exactly the line the case declares.
TEST(CfdiSchemaCheck, TheDocumentOfTheRoadsPassesAndEachInvalidCaseGivesItsLine) {
    const IssueValidation::TDocumentCheck valid =
        IssueValidation::CheckDocument(kProgramFolder, invalidcfdi::ValidDocument());
    EXPECT_TRUE(valid.valid) << valid.message;
    EXPECT_EQ(valid.message, "");
    for (const invalidcfdi::Case& c : invalidcfdi::Cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = invalidcfdi::Apply(c);
        // Guards the case list itself: a case whose Apply left the text unchanged would pass the
        // check, and the failure below would look like a checker fault.
        ASSERT_NE(text, invalidcfdi::ValidDocument());
        const IssueValidation::TDocumentCheck check = IssueValidation::CheckDocument(kProgramFolder, text);
        EXPECT_FALSE(check.valid);
        // The case's line comes first; an empty issuer address names each of its missing fields.
        EXPECT_EQ(check.message.substr(0, check.message.find('\n')), c.message) << check.message;
    }
}

// Apply(c, text) stacks each chosen case on the text so far, so one document carries four faults
// at once. The expected message shows the check lists its lines in its own order (date, payment
// method, the address's five missing fields, regime), not in the order the faults were applied.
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
    // The fields list starts with the date's field, the same fault as the message's first line.
    EXPECT_EQ(check.fields.front(), "Comprobante@fecha");
}

// Two inputs that must never pass. The first uses an entity reference that XML does not define,
// which makes the text not well-formed. The second gives the check a folder with nothing in it, so
// it has no schemas to check against.
TEST(CfdiSchemaCheck, ADocumentNotWellFormedOrASchemaMissingIsNeverPassed) {
    const IssueValidation::TDocumentCheck broken =
        IssueValidation::CheckDocument(kProgramFolder, "<cfdi:Comprobante descripcion=\"P&G; CAJA\"/>");
    EXPECT_FALSE(broken.valid);
    // rfind from position 0 can only match at the start, so this asserts that the message begins
    // with the well-formedness text.
    EXPECT_EQ(broken.message.rfind("El documento no es un XML bien formado", 0), 0u) << broken.message;
    TempFolder empty;
    const IssueValidation::TDocumentCheck unchecked =
        IssueValidation::CheckDocument(empty.Path(), invalidcfdi::ValidDocument());
    EXPECT_FALSE(unchecked.valid);
    EXPECT_NE(unchecked.message.find("No se pudo revisar el comprobante"), std::string::npos);
}

// Runs only where the published schemas are present. Both verdicts are taken in one temporary
// folder, and for each case the program's schema and the published one must both refuse. A case
// that one refuses and the other passes fails here with the report of both.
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

// ExpectIssuedDocumentsValid reads the issued documents under home's xmlexped folders and returns
// how many it checked. With only the valid file it finds one and raises no failure. After the
// first case's document is added, it must raise a non-fatal failure naming metodoDePago and still
// count both files. EXPECT_NONFATAL_FAILURE from gtest-spi captures that failure, so this test
// passes.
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

// Issues through a fresh TIssueRoad per run, using the host, dialogs, home folder and database of
// RoadFixture, so each test reads what its runs left behind.
class SchemaRoadTest : public RoadFixture {
protected:
    // Replaces road on each call, so LastRun always reports the latest run. An attended run asks
    // the issue question, so one Yes is queued for it; a silent run asks nothing, and a queued
    // answer would be left unanswered.
    IssueOutcome RunFor(const TIssueCompany& company, const TIssueSnapshot& s, bool silent) {
        TIssueSettings settings = Quiet();
        settings.silent = silent;
        road = std::make_unique<TIssueRoad>(company, host, settings);
        if (!silent)
            dialogs.AnswerMessage(ModalResult::Yes);
        return road->Run(s);
    }
    // Combines the count of consumed folios with the series row's current folio and exped.
    // Consuming a folio changes the string even if only one of the two tables moves.
    std::string Folios() {
        return Sql("select count(*) from " + Table("ctr_folios")) + "/" +
               Row("folio || '/' || exped", Table("dbseries"));
    }
    // The document of the cash snapshot changed by `change` is refused in the window before it is
    // sealed, with `message` after the issue question; it stays on screen and takes no folio.
    void ExpectRefused(const std::function<void(TIssueSnapshot&, TIssueCompany&)>& change,
                       const std::string& message) {
        // Taken before the change, so any folio the refused run takes shows as a difference at the
        // end.
        const std::string before = Folios();
        TIssueSnapshot s = CashSnapshot();
        TIssueCompany company = Company();
        change(s, company);
        // Clearing the dialogs and the host's clear counter makes the counts below belong to this
        // run alone.
        dialogs.ClearCalls();
        host.cleared = 0;
        EXPECT_EQ(RunFor(company, s, false), IssueOutcome::Failed);
        // Exactly two texts: the issue question, then the refusal with all its lines in one
        // message.
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], message);
        EXPECT_TRUE(road->LastRun().seal.empty());
        EXPECT_EQ(host.cleared, 0); // the document stays on screen
        EXPECT_EQ(Folios(), before);
        // No file at all under xmlexped shows the refusal came before the sealed file was written.
        EXPECT_EQ(FilesUnder(home.File("xmlexped")), 0);
        EXPECT_TRUE(dialogs.AllAnswered());
    }
};

// A concept with its customs declaration of that date.
void WithCustoms(TIssueConcept& c, const std::string& date) {
    // An 18-character customs number. The figure cases copy it into 30 concepts; joined, quoted
    // and comma-separated as the refusal prints them, that is 30 × 20 + 29 = 629 characters, past
    // the 500 the customs table admits.
    c.pedimento = "10 47 3807 6000123";
    c.fechaPedimento = date;
    c.aduana = "VERACRUZ";
}

// One refused variant of the cash snapshot: a label for the trace, the change made to the snapshot
// or company, and the whole refusal text with its lines joined by line breaks.
struct RoadCase {
    const char* what;
    std::function<void(TIssueSnapshot&, TIssueCompany&)> change;
    std::string message;
};

// Each change trips one schema rule, and the last one trips two to show both lines in one message.
// Its regime of three spaces is refused as missing, so blank text counts as empty. The vector is
// built once and returned by reference, so callers can index it across calls.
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
        {"dates", [](TIssueSnapshot& s, TIssueCompany&) { WithCustoms(s.concepts[0], "2026-02-30"); },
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

// Each case starts from a fresh cash snapshot inside ExpectRefused, so no change carries into the
// next case.
TEST_F(SchemaRoadTest, InvalidDocumentsAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    for (const RoadCase& c : InvoiceCases()) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.change, c.message);
    }
}

namespace {

// One concept of `cantidad` x `precio` = `importe`, with VAT at 16 %.
void OneConcept(TIssueSnapshot& s, const std::string& cantidad, const std::string& precio,
                const std::string& importe, double subtotal, double iva) {
    s.concepts[0].cantidad = cantidad;
    s.concepts[0].precio = precio;
    s.concepts[0].importe = importe;
    s.totals.subtotal = subtotal;
    s.totals.iva = iva;
    // The total is derived from subtotal plus VAT, so callers get consistent sums unless they
    // overwrite the total afterwards, as the broken-total cases do.
    s.totals.total = subtotal + iva;
}

const std::vector<RoadCase>& FigureCases() {
    static const std::vector<RoadCase> cases = {
        {"amount not the product",
         [](TIssueSnapshot& s, TIssueCompany&) { OneConcept(s, "2", "50.00", "90.00", 90, 14.4); },
         "El importe del concepto 1 (90.00) no es la cantidad por el precio unitario (100.00)."},
        {"total not the sum", [](TIssueSnapshot& s, TIssueCompany&) { s.totals.total = 126; },
         "El total (126.00) no es el subtotal menos el descuento más los impuestos trasladados menos los "
         "retenidos (116.00)."},
        {"negative price",
         [](TIssueSnapshot& s, TIssueCompany&) { OneConcept(s, "2", "-50.00", "-100.00", -100, -16); },
         "El precio unitario del concepto 1 no puede ser negativo: \"-50.00\".\n"
         "El importe del concepto 1 no puede ser negativo: \"-100.00\".\n"
         "El subtotal no puede ser negativo: \"-100.00\".\n"
         "El importe del traslado no puede ser negativo: \"-16.00\".\n"
         "El total de impuestos trasladados no puede ser negativo: \"-16.00\".\n"
         "El total no puede ser negativo: \"-116.00\"."},
        {"negative RSF rate",
         [](TIssueSnapshot& s, TIssueCompany&) {
             s.localTax = 1;
             s.localTaxRate = "-4";
             // The RSF amount and total follow the negative rate, yet the check recomputes 116.00,
             // so the rate and the total are both refused in one message.
             s.totals.rsf = -4;
             s.totals.total = 120;
         },
         "La tasa del impuesto local RSF no puede ser negativa: \"-4\".\n"
         "El total (120.00) no es el subtotal menos el descuento más los impuestos trasladados menos los "
         "retenidos (116.00)."},
        {"total of 10,000,000,000.00",
         [](TIssueSnapshot& s, TIssueCompany&) {
             OneConcept(s, "1", "8620689655.17", "8620689655.17", 8620689655.17, 1379310344.83);
         },
         "El total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 caracteres."},
        {"customs the tables cannot hold",
         [](TIssueSnapshot& s, TIssueCompany&) {
             WithCustoms(s.concepts[0], "2026-11-30");
             // resize copies the first concept, customs included, into 29 more. The sums are set
             // for thirty concepts of 100 and their 16 % VAT, so only the customs width is at
             // fault.
             s.concepts.resize(30, s.concepts[0]);
             s.totals.subtotal = 3000;
             s.totals.iva = 480;
             s.totals.total = 3480;
         },
         "Los pedimentos \"\"10 47 3807 6000123\",\"10 47 3807 6000...\" no caben en la tabla de aduanas: "
         "admite 500 caracteres."},
        {"receptor RFC the reports cannot hold",
         [](TIssueSnapshot& s, TIssueCompany&) { s.receptorRfc = " BBB010101BB1 "; },
         "El RFC del receptor \" BBB010101BB1 \" no cabe en la tabla de comprobantes del mes: admite 13 "
         "caracteres."},
    };
    return cases;
}

} // namespace

TEST_F(SchemaRoadTest, DocumentsThatDoNotAddUpOrFitTheirColumnsAreRefusedBeforeSealingAndTakeNoFolio) {
    // Taken once, so neither the attended cases nor the unattended run below may take a folio.
    const std::string before = Folios();
    for (const RoadCase& c : FigureCases()) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.change, c.message);
    }
    // Unattended, the lines go to the file's exception log.
    Unit8::CurrentFileName = "CIFRAS.txt";
    TIssueSnapshot s = CashSnapshot();
    TIssueCompany company = Company();
    // Index 3 is the negative RSF rate case. Its message has two lines, and the log must hold the
    // same text plus a final line break.
    FigureCases()[3].change(s, company);
    dialogs.ClearCalls();
    EXPECT_EQ(RunFor(company, s, true), IssueOutcome::Failed);
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(ReadText(home.File("excepciones/excepcion-CIFRAS.txt")), FigureCases()[3].message + "\n");
    EXPECT_EQ(Folios(), before);
}

// The widest total the month table admits: 8620689655.16 + 1379310344.83 = 9999999999.99, 13
// characters and one cent under the refused case. The row read back holds the total, the VAT and
// the receptor RFC as issued.
TEST_F(SchemaRoadTest, ATotalOf9999999999_99IsIssuedAndRecorded) {
    TIssueSnapshot s = CashSnapshot();
    OneConcept(s, "1", "8620689655.16", "8620689655.16", 8620689655.16, 1379310344.83);
    ASSERT_EQ(RunFor(Company(), s, false), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Row("total || '/' || imp || '/' || rfc_fac", Table("cfd", 12, 2026)),
              "9999999999.99/1379310344.83/BBB010101BB1");
}

// An invoice exempt of VAT carries no VAT row: with a local tax its transferred total is the IEPS
// (0.00) and the document has no Traslados, which the standard allows (the fixture checks every
// issued document against the schema); with IEPS it has the IEPS rows and their total. The stamped
// file is written anew, its empty elements closed.
TEST_F(SchemaRoadTest, AnInvoiceExemptOfVatIsIssuedWithAndWithoutALocalTaxOrIeps) {
    struct Case {
        const char* name;
        std::function<void(TIssueSnapshot&)> change;
        std::string impuestos;
    };
    const std::vector<Case> cases = {
        {"exempt", [](TIssueSnapshot&) {}, "<cfdi:Impuestos/>"},
        {"exempt, lodging tax of 3 %",
         [](TIssueSnapshot& s) {
             s.localTax = 0;
             s.localTaxRate = "3";
             s.totals.issh = 3;
             s.totals.total = 103;
         },
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"/>"},
        {"exempt, RSF of 4 %",
         [](TIssueSnapshot& s) {
             s.localTax = 1;
             s.localTaxRate = "4";
             s.totals.rsf = 4;
             s.totals.total = 96;
         },
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"/>"},
        // Without a local tax the IEPS rows are written all the same: the total counts them.
        {"exempt, IEPS of 8 %",
         [](TIssueSnapshot& s) {
             s.iepsByRate = {{"8.00", "8.00"}};
             s.totals.ieps = 8;
             s.totals.total = 108;
         },
         "<cfdi:Impuestos totalImpuestosTrasladados=\"8.00\"><cfdi:Traslados><cfdi:Traslado "
         "impuesto=\"IEPS\" tasa=\"8.00\" importe=\"8.00\"/></cfdi:Traslados></cfdi:Impuestos>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIssueSnapshot s = CashSnapshot();
        // The exempt base has no VAT and a total equal to the subtotal of 100. Each change then
        // adds its own tax: 100 + 3 lodging tax = 103, 100 − 4 RSF withheld = 96, and 100 + 8 IEPS
        // = 108.
        s.ivaExempt = true;
        s.totals.iva = 0;
        s.totals.total = 100;
        c.change(s);
        dialogs.ClearCalls();
        // ClearCalls before an attended run means Textos shows only this issue's messages if it
        // fails.
        ASSERT_EQ(RunFor(Company(), s, false), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
        const std::string filed = ReadText(road->LastRun().xmlPath);
        // Searching for the Impuestos text right after the closing Conceptos tag checks both its
        // position and its exact form, attributes and children included.
        EXPECT_NE(filed.find("</cfdi:Conceptos>" + c.impuestos), std::string::npos) << filed;
    }
}

TEST_F(SchemaRoadTest, AFuelSaleOfTheCalculatorAddsUpByThePriceFile) {
    // Premium at the price file's first prices: 10 litres written at the public 9.57, the amount
    // 10 x (9.1308 + 0.493) = 96.24; VAT on the Pemex price alone.
    TIssueSnapshot s = CashSnapshot();
    // 10 litres at the written 9.57 is 95.70, yet the amount is 96.24 by the file's prices. The
    // VAT of 14.61 is 16 % of 10 × 9.1308 = 91.308, rounded.
    OneConcept(s, "10", "9.57", "96.24", 96.24, 14.61);
    s.concepts[0].descripcion = "COMBUSTIBLE 32012 PEMEX PREMIUM";
    ASSERT_EQ(RunFor(Company(), s, false), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    // Prices changed in the file since: the written amount is no longer its litres' price.
    std::ofstream(home.File("IEPSG.ini")) << "MAGNA=7.72\nMAGNA=7.36\nMAGNA=0.36\nPREMIUM=9.57\nPREMIUM=9.2\n"
                                             "PREMIUM=0.493\nDIESEL=7.83\nDISSEL=7.5312\nDISSEL=0.2988\n";
    dialogs.ClearCalls();
    // The same snapshot is now refused, and the refusal reports 10 × 9.57 = 95.70 as the expected
    // amount.
    EXPECT_EQ(RunFor(Company(), s, false), IssueOutcome::Failed);
    EXPECT_EQ(Textos().back(),
              "El importe del concepto 1 (96.24) no es la cantidad por el precio unitario (95.70).");
    fs::remove(home.File("IEPSG.ini")); // the issued sale's prices, for the teardown's check
    CalculoIEPS::LeeOCrea(home.File("IEPSG.ini"));
}

TEST_F(SchemaRoadTest, UnattendedTheSameMessageGoesToTheExceptionLog) {
    Unit8::CurrentFileName = "INVALIDO.txt";
    TIssueSnapshot s = CashSnapshot();
    s.paymentMethodCodes.clear();
    dialogs.ClearCalls();
    // The attended refusal's text goes to the exception log instead, and no dialog is shown.
    EXPECT_EQ(RunFor(Company(), s, true), IssueOutcome::Failed);
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(ReadText(home.File("excepciones/excepcion-INVALIDO.txt")), "Falta el método de pago.\n");
    EXPECT_EQ(FilesUnder(home.File("xmlexped")), 0);
    // A count of zero shows this run consumed no folio, since the table holds none afterwards.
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
        // Each typed text is issued under its own serie item, numbered from 1.
        s.serieItem = "A->" + std::to_string(folio++);
        s.concepts[0].descripcion = text;
        s.receptorName = "CLIENTE " + text;
        s.receptor.colonia = text;
        // Silent, so no question answer needs queuing for any of the loop's runs.
        ASSERT_EQ(RunFor(Company(), s, true), IssueOutcome::Issued);
        const std::string file = road->LastRun().xmlPath;
        // ReadBack decodes entities, so equality means each special character was escaped once on
        // the way in. Text already shaped like an entity must come back as typed, not as the
        // character it names.
        EXPECT_EQ(ReadBack(file, "Concepto", "descripcion"), text);
        EXPECT_EQ(ReadBack(file, "Receptor", "nombre"), "CLIENTE " + text);
        EXPECT_EQ(ReadBack(file, "Domicilio", "colonia"), text);
    }
}

TEST_F(SchemaRoadTest, PlaceholdersNeverReachTheDocument) {
    TIssueSnapshot s = CashSnapshot(); // the client window's "N/A" for the inside number
    TIssueCompany company = Company();
    // Written to the branch table directly, as the client window stores an empty inside number.
    ExecSql("update " + Table("dbdirsuc") + " set noi = 'N/A' where sucname = 'MATRIZ'");
    ASSERT_EQ(RunFor(company, s, true), IssueOutcome::Issued);
    const std::string filed = ReadText(road->LastRun().xmlPath);
    // The filed text must not contain "N/A" anywhere, while the rest of the address, such as the
    // outside number 10, is still written.
    EXPECT_EQ(filed.find("N/A"), std::string::npos) << filed;
    EXPECT_EQ(ReadBack(road->LastRun().xmlPath, "Domicilio", "noExterior"), "10");
}
