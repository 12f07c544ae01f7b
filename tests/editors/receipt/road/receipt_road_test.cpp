// The receipt's road: the CFDI texts it assembles for each kind of receipt, stamped by the test
// stamping service, filed under the UUID and checked against the published schema and chains; the
// rows and postings it writes; its TXT export and its PDF.

#include "ReceiptRoadFixture.h"

#include "AdvancedSettings.h"
#include "IssueFiling.h"
#include "IssuedChecks.h"
#include "RunChecks.h"
#include "StampChain.h"
#include "Unit9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;

namespace {

// One golden receipt: name is both the suffix of the generated test name and the stem of its
// golden XML file. make edits the Fee() snapshot and a default set of boxes before Compute, and
// may write files under the company home that the road reads when it issues.
struct GoldenCase {
    const char* name;
    std::function<void(TReceiptSnapshot&, TReceiptBoxes&, const std::string& home)> make;
};

// Each case starts from Fee() with default boxes, so cash_fee's empty lambda is the baseline the
// others vary. Names must be unique and usable as test names, since the generator passed to
// INSTANTIATE_TEST_SUITE_P returns them unchanged.
const GoldenCase kCases[] = {
    {"cash_fee", [](TReceiptSnapshot&, TReceiptBoxes&, const std::string&) {}},
    {"credit_pagare",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.credit = true;
         s.showPagare = true;
         s.interest = "2.50";
     }},
    {"credit_single_payment",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) { s.credit = true; }},
    {"lease",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.kind = ReceiptKind::Lease;
         s.unit = "NO APLICA";
         s.conceptText = "ARRENDAMIENTO DE LOCAL COMERCIAL";
         s.cuentaPredial = "0123456789";
     }},
    {"donee_below_1",
     [](TReceiptSnapshot& s, TReceiptBoxes& b, const std::string& home) {
         // The advanced settings are written under the home for the issuer RFC AAA010101AAA before
         // Compute and Run, so the issue reads the donee authorization. The amount box of 0.50 is
         // what puts this receipt below 1.
         AdvancedSettings a;
         a.donataria = true;
         a.nautorizacion = "325-SAT-09-I-E-123";
         a.fautorizacion = EncodeDate(2015, 3, 2);
         a.Write(home, "AAA010101AAA");
         s.conceptText = "DONATIVO EN EFECTIVO";
         s.ivaKind = ReceiptIvaKind::Exempt;
         s.ivaRate = "0";
         b.amount = "0.50";
     }},
    {"xaxx",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.receptorRfc = "XAXX010101000";
         s.receptorName = "PUBLICO EN GENERAL";
         // The receptor block is reset first so no address field of Fee() survives; only the
         // country is set again.
         s.receptor = {};
         s.receptor.pais = "MEXICO";
     }},
    {"exempt",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.ivaKind = ReceiptIvaKind::Exempt;
         s.ivaRate = "0";
     }},
    {"two_thirds_isr_local",
     [](TReceiptSnapshot& s, TReceiptBoxes& b, const std::string&) {
         // Two thirds of the IVA is retained, together with ISR at 10 % and one local transferred
         // and one local retained tax, so every retention row appears in one receipt.
         b.retention = RetencionIva::DosTercios;
         s.isrRate = "10";
         s.localTransferredName = "CEDULAR";
         s.localTransferredRate = "1";
         s.localRetainedName = "ESTATAL";
         s.localRetainedRate = "0.5";
     }},
    // "IVA Tasa 0%" with "2/3": two thirds of the 0 % charged, a retained IVA of 0.00.
    {"zero_rate_two_thirds",
     [](TReceiptSnapshot& s, TReceiptBoxes& b, const std::string&) {
         s.ivaKind = ReceiptIvaKind::Zero;
         s.ivaRate = "0";
         s.isrRate = "10";
         b.amount = "2500.00";
         b.retention = RetencionIva::DosTercios;
     }},
    {"all_iva_retained",
     [](TReceiptSnapshot&, TReceiptBoxes& b, const std::string&) { b.retention = RetencionIva::Toda; }},
    {"usd",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string& home) {
         // Sale rates USD=12.5 and EUR=15.2 and a purchase rate USD=12.8; currency 1 is the one
         // the dollar test below files with Moneda USD.
         std::ofstream(home + "/divisas.ini")
             << "[DivisasVenta]\nUSD=12.5\nEUR=15.2\n[DivisasCompra]\nUSD=12.8\n";
         s.currency = 1;
         s.showCurrency = true;
     }},
    {"installment_parent",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.paymentFormText = "PARCIALIDADES";
         s.installments.count = "6";
     }},
    {"installment_2_of_5",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         s.paymentFormText = "PARCIALIDAD X DE Y";
         // The installment fields are positional: the 2 and 5 give "2 of 5", followed by the
         // parent's UUID, its date and its displayed total.
         s.installments = {
             "0", "2", "5", "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "2026-11-02T10:15:00", "$ 1,160.00"};
     }},
    {"six_decimals",
     [](TReceiptSnapshot& s, TReceiptBoxes& b, const std::string&) {
         s.sixDecimals = true;
         b.amount = "1234.567891";
     }},
    {"discount_opc2_empty",
     [](TReceiptSnapshot& s, TReceiptBoxes& b, const std::string&) {
         // Additional field 0 has a label and a value; field 1 is enabled with a label but no
         // value, which is the empty case the name refers to.
         b.discount = "10";
         s.discountReason = "PRONTO PAGO";
         s.showAdditionalFields = true;
         s.additionalInfo.Labels[0] = "PEDIDO";
         s.additionalInfo.Values[0] = "P-77";
         s.additionalInfo.Enabled[0] = true;
         s.additionalInfo.Labels[1] = "OBRA";
         s.additionalInfo.Enabled[1] = true;
     }},
    {"escaped_accents",
     [](TReceiptSnapshot& s, TReceiptBoxes&, const std::string&) {
         // Ampersand, angle brackets and quotes must reach the XML escaped, and the accented
         // letters must survive the encoding.
         s.receptorName = "PÉREZ & HIJOS \"EL <SOL>\"";
         s.conceptText = "ASESORÍA & DISEÑO <2026> 'AÑO'";
         s.paymentMethod = "DEPOSITO EN CUENTA";
         s.accountNumber = "1234";
     }},
};

class GoldenTest : public ReceiptRoadFixture, public ::testing::WithParamInterface<GoldenCase> {};

} // namespace

TEST_P(GoldenTest, AssembledStampedFiledAndVerified) {
    const GoldenCase& c = GetParam();
    // make runs before Compute so that the totals are derived from the edited snapshot and boxes,
    // not from Fee().
    TReceiptSnapshot snapshot = Fee();
    TReceiptBoxes boxes;
    c.make(snapshot, boxes, home.Path());
    Compute(snapshot, boxes);
    // For this case the branch mail and phone also get characters that need escaping. They are set
    // after Compute and before Run, so the issue reads them from the table.
    if (std::string(c.name) == "escaped_accents")
        ExecSql("update " + Table("dbsucursales") + " set mail = 'ventas&cobro@example.mx', tel = '55<55>'");
    ASSERT_EQ(Run(snapshot), TReceiptRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    // The host's form is cleared exactly once for a successful issue.
    EXPECT_EQ(host.cleared, 1);

    // The document and the addenda are joined with newlines and compared with
    // RECEIPT_GOLDEN_DIR/<case name>.xml.
    ExpectGolden(run.document + "\n" + run.addenda + "\n",
                 std::string(RECEIPT_GOLDEN_DIR) + "/" + c.name + ".xml");

    // Filed under its UUID, holding the stamped receipt and the addenda, well formed.
    ASSERT_TRUE(IssueFiling::ValidUuid(run.uuid)) << run.uuid;
    const std::string filed = roadtest::ExpectFiledUnderUuid(home.Path(), run, "A1");
    // The filed text must begin with "<?xml" at byte 0, so a leading byte-order mark fails here.
    EXPECT_EQ(filed.compare(0, 5, "<?xml"), 0) << "no byte-order mark";

    // Without reference data the test stops as skipped, but every check above has already run and
    // counted.
    if (!HaveReferenceData())
        GTEST_SKIP() << "reference data absent: schema and published chains not checked";
    // The stamped text validates without the addenda; both seals verify over the published chains.
    EXPECT_EQ(Data->CadenaOriginalTimbre, roadtest::ExpectRunVerifies(home.Path(), run, filed));
}

INSTANTIATE_TEST_SUITE_P(Receipts, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });

// With the whole IVA retained, the retained IVA is the IVA unrounded; at a half cent (11 % of
// 102.50 is 11.275) the retained total is the sum of the retention rows as the receipt writes them,
// not their unrounded sum rounded apart, so the receipt is stamped.
TEST_F(ReceiptRoadFixture, AllIvaRetainedAtAHalfCentIsTotalledAsItsRowsAreWritten) {
    // Each case gives the inputs and the expected text of the IVA row, the ISR row and
    // totalImpuestosRetenidos.
    struct Case {
        const char* name;
        const char* amount;
        const char* ivaRate;
        bool sixDecimals;
        const char* ivaRow;
        const char* isrRow;
        const char* retained;
    };
    // 11 % of 102.50 is 11.275, written 11.28; ISR 10 % is 10.25; total 21.53. At six decimals, 16
    // % of 1000.531250 is 160.085, written 160.09; ISR 100.053125 is written 100.05; total 260.14.
    const Case cases[] = {
        {"11 % of 102.50", "102.50", "11", false, "11.28", "10.25", "21.53"},
        {"16 % of 1000.531250 with six decimals", "1000.531250", "16", true, "160.09", "100.05", "260.14"},
    };
    int folio = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReceiptSnapshot s = Fee();
        // Each case issues under its own serie item, A->1 then A->2, so the second issue does not
        // reuse the first folio.
        s.serieItem = "A->" + std::to_string(++folio);
        s.ivaRate = c.ivaRate;
        s.isrRate = "10";
        s.sixDecimals = c.sixDecimals;
        TReceiptBoxes b;
        b.amount = c.amount;
        b.retention = RetencionIva::Toda;
        Compute(s, b);
        ASSERT_EQ(Run(s), TReceiptRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
        const std::string filed = ReadText(road->LastRun().xmlPath);
        EXPECT_EQ(Attribute(filed, "<cfdi:Impuestos", "totalImpuestosRetenidos"), c.retained);
        EXPECT_NE(filed.find("<cfdi:Retencion impuesto=\"IVA\" importe=\"" + std::string(c.ivaRow) + "\"/>"),
                  std::string::npos)
            << filed;
        EXPECT_NE(filed.find("<cfdi:Retencion impuesto=\"ISR\" importe=\"" + std::string(c.isrRow) + "\"/>"),
                  std::string::npos)
            << filed;
        // CheckFigures reads the figures back from the filed text; its message is printed only if
        // it fails.
        EXPECT_TRUE(IssueValidation::CheckFigures(filed).valid)
            << IssueValidation::CheckFigures(filed).message;
    }
}

namespace {

class ReceiptRecordsTest : public ReceiptRoadFixture {
protected:
    // Lists the journal rows in nomovto order as "cuenta debe haber", with amounts at two
    // decimals, joined by "; ".
    std::string Journal() {
        return Sql(
            "select group_concat(cuenta || ' ' || printf('%.2f', debe) || ' ' || printf('%.2f', haber), "
            "'; ') from (select * from " +
            Table("LD") + " order by nomovto)");
    }
    // Reads the CFD_Reports row of the last run's folio as one string. The final term is 1 only
    // when ivaret, isrret, locret and hora are all null.
    std::string Report() {
        return Row(
            "sucname || ' ' || dia || ' ' || serie || folio || ' ' || fecha || ' ' || rfc_fac || ' ' || "
            "printf('%.2f %.2f', total, imp) || ' ' || state || nc || ' ' || printf('%.4f', tcambio) || "
            "' ' || moneda || ' ' || mes || '/' || ano || ' ' || tipo || ' ' || cxc || pagada || ivaex || "
            "' ' || (ivaret is null and isrret is null and locret is null and hora is null)",
            Table("CFD_Reports"), "folio = '" + std::to_string(road->LastRun().folio) + "'");
    }
    // Reads the row for the last run's idfact from the cfd table of December 2026, the month the
    // receipts are issued in.
    std::string MonthRow() {
        return Row(
            "total || ' ' || imp || ' ' || state || ' ' || tipo || ' ' || "
            "printf('%.2f %.2f %.2f %.2f', ivaret, isrret, locret, loctra) || ' [' || lretna || ltrana || "
            "'] ' || ivaex || pagada || credito",
            Table("cfd", 12, 2026), "idfact = '" + road->LastRun().idfact + "'");
    }
};

} // namespace

TEST_F(ReceiptRecordsTest, CashReceiptInPesosWithAndWithoutRates) {
    // No divisas.ini: every rate is 1. The company was opened in January; the receipt is issued in
    // December, whose month table the road makes.
    ASSERT_EQ(Run(Computed(Fee())), TReceiptRoad::Outcome::Issued);
    const TIssueRun& run = road->LastRun();
    EXPECT_EQ(run.idfact.size(), 22u);
    // The first 14 characters are the issue moment 2026-12-13 12:00:00 written as yyyymmddhhmmss,
    // out of 22 in all.
    EXPECT_EQ(run.idfact.substr(0, 14), "20261213120000");
    EXPECT_EQ(Row("idfac || ' ' || UUID || ' ' || tipoIVA", Table("IVAComprobante")),
              run.idfact + " " + run.uuid + " 16");
    EXPECT_EQ(Report(),
              "MATRIZ 13 A1 13/12/2026 12:00:00 BBB010101BB1 1160.00 160.00 10 1.0000 MXN 12/2026 1 011 1");
    // -1.00 for locret and loctra is how the month row records that no local tax was charged.
    EXPECT_EQ(MonthRow(), "1160.00 160.00 1 2 0.00 0.00 -1.00 -1.00 [] 110");
    EXPECT_EQ(
        Row("tipo || ' ' || concep || ' ' || printf('%.2f', monto) || cancel", Table("movtos", 1, 2026)),
        "V Documento A1 Expedido a BBB010101BB1 1160.000");
    // A cash receipt credits 2000000001 and debits 1000000001 by the total of 1160.00.
    EXPECT_EQ(Journal(), "2000000001 0.00 1160.00; 1000000001 1160.00 0.00");
    EXPECT_EQ(Ledger("2000000001"), "0.00/1160.00/-1160.00");
    EXPECT_EQ(Ledger("1000000001"), "1160.00/0.00/1160.00");
    // A cash receipt leaves no receivable.
    EXPECT_EQ(Sql("select count(*) from " + Table("cxc")), "0");
    EXPECT_EQ(Row("folio || serie", Table("ctr_folios")), "1A");
    // After issuing folio 1, dbseries holds 2 for both folio and exped.
    EXPECT_EQ(Row("folio || ' ' || exped", Table("dbseries")), "2 2");

    // With divisas.ini a receipt in pesos carries the purchase rate inverted.
    std::ofstream(home.File("divisas.ini"))
        << "[DivisasVenta]\nUSD=12.5\nEUR=15.2\n[DivisasCompra]\nUSD=16\n";
    TReceiptSnapshot next = Computed(Fee());
    // The second issue uses serie item A->2 and gets folio 2.
    next.serieItem = "A->2";
    ASSERT_EQ(Run(next), TReceiptRoad::Outcome::Issued);
    EXPECT_EQ(road->LastRun().folio, 2);
    EXPECT_EQ(Report(),
              "MATRIZ 13 A2 13/12/2026 12:00:00 BBB010101BB1 1160.00 160.00 10 0.0625 MXN 12/2026 1 011 1");
}

TEST_F(ReceiptRecordsTest, DollarCreditReceiptIsRecordedInPesosWithItsReceivable) {
    std::ofstream(home.File("divisas.ini"))
        << "[DivisasVenta]\nUSD=12.5\nEUR=15.2\n[DivisasCompra]\nUSD=12.8\n";
    TReceiptSnapshot s = Fee();
    s.currency = 1;
    s.credit = true;
    s.isrRate = "10";
    s.localTransferredName = "CEDULAR";
    s.localTransferredRate = "2";
    // With the local retained tax named N/A, none is charged: locret is -1.00 in the month row.
    s.localRetainedName = "N/A";
    TReceiptBoxes b;
    b.amount = "100.00";
    b.retention = RetencionIva::DosTercios;
    Compute(s, b);
    // 100 + 16 IVA + 2 local - 10.67 IVA - 10 ISR = 97.33 dollars.
    ASSERT_NEAR(s.totals.total, 97.33, 0.001);
    ASSERT_EQ(Run(s), TReceiptRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    // Every amount at 12.5, the local transferred tax included; the rate inverted: 0.08.
    EXPECT_EQ(Report(),
              "MATRIZ 13 A1 13/12/2026 12:00:00 BBB010101BB1 1216.63 200.00 10 0.0800 USD 12/2026 1 101 1");
    // Retained IVA 10.67 × 12.5 = 133.375, written 133.38; ISR 10 × 12.5 = 125.00; local
    // transferred 2 × 12.5 = 25.00.
    EXPECT_EQ(MonthRow(), "1216.63 200.00 1 2 133.38 125.00 -1.00 25.00 [] 101");
    EXPECT_EQ(Row("tipo || ' ' || printf('%.2f', monto)", Table("movtos", 1, 2026)), "VC 1216.63");
    // On credit, the debit goes to 4000000001 instead of the cash account 1000000001.
    EXPECT_EQ(Journal(), "2000000002 0.00 1216.63; 4000000001 1216.63 0.00");
    EXPECT_EQ(Ledger("2000000002"), "0.00/1216.63/-1216.63");
    EXPECT_EQ(Ledger("4000000001"), "1216.63/0.00/1216.63");
    // The receivable is due 30 days after issue: 2026-12-13 gives 2027-01-12. The whole amount is
    // still owed.
    EXPECT_EQ(
        Row("fecha || ' ' || fpago || ' ' || flpago || ' ' || idfact || ' ' || serie || folio || ' ' || rfc "
            "|| ' ' || printf('%.2f %.2f %.2f', deuda, pagos, saldo) || ' ' || pagada || cxnc || cancelada "
            "|| ' ' || sucname",
            Table("cxc")),
        "2026-12-13 2026-12-13 2027-01-12 " + road->LastRun().idfact +
            " A1 BBB010101BB1 1216.63 0.00 1216.63 000 MATRIZ");
    // The receipt itself keeps its currency.
    const std::string filed = ReadText(road->LastRun().xmlPath);
    // The filed CFDI stays in dollars, carrying the sale rate and the unconverted total.
    EXPECT_NE(filed.find("Moneda=\"USD\""), std::string::npos);
    EXPECT_NE(filed.find("TipoCambio=\"12.5\""), std::string::npos);
    EXPECT_NE(filed.find("total=\"97.33\""), std::string::npos);
}

TEST_F(ReceiptRecordsTest, TxtExportWithEitherSeparator) {
    // An empty separator exports with "|", as d below expects; ";" is used as given.
    for (const std::string sep : {"", ";"}) {
        SCOPED_TRACE(sep);
        TReceiptSettings settings = Quiet();
        settings.txt = {true, true, sep};
        TReceiptSnapshot s = Fee();
        s.isrRate = "10";
        s.localRetainedName = "ESTATAL";
        s.localRetainedRate = "1";
        // Each pass gets its own serie item so that both receipts are issued and each export file
        // has its own folio.
        s.serieItem = sep.empty() ? "A->1" : "A->2";
        TReceiptBoxes b;
        b.retention = RetencionIva::Toda;
        Compute(s, b);
        ASSERT_EQ(Run(s, settings), TReceiptRoad::Outcome::Issued);
        const TIssueRun& run = road->LastRun();
        const std::string d = sep.empty() ? "|" : sep;
        // Both export files are named by the issuer RFC, the serie A and the folio, with the
        // prefixes CFD and DetalleCFD.
        const std::string name = "AAA010101AAAA" + std::to_string(run.folio) + ".txt";
        // IVA 160 + retained IVA 160 + ISR 100 + local retained 10.
        EXPECT_EQ(ReadText(home.File("txtexped/CFD" + name)),
                  "13/12/2026 12:00:00" + d + "A" + d + std::to_string(run.folio) + d + "Activa" + d +
                      "Nota de Credito" + d + run.cadena + d + run.seal + d + "AAA010101AAA\r\n" +
                      "$  1000.00" + d + "430" + d + "Tasa IVA = 16" + d + "160" + d + "IVARET=160" + d +
                      "160" + d + "ISR=10" + d + "100" + d + "Impuesto Local Transladado=1" + d + "10\r\n");
        EXPECT_EQ(ReadText(home.File("txtexped/DetalleCFD" + name)), "HONORARIOS POR ASESORIA CONTABLE" + d +
                                                                         "430" + d + "Tasa IVA = 16" + d +
                                                                         "160" + d + "1000.00\r\n");
    }
}

TEST_F(ReceiptRecordsTest, PdfOfTheStoredReceiptIsOfferedAndPreviewed) {
    TReceiptSettings settings = Quiet();
    settings.output = true;
    // A single Yes is queued, and it answers the PDF question.
    dialogs.AnswerMessage(ModalResult::Yes); // the PDF question, after the issue question
    ASSERT_EQ(Run(Computed(Fee()), settings), TReceiptRoad::Outcome::Issued)
        << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    // The PDF is stored as pdfexped/<RFC>/<serie><folio>-<UUID>.pdf under the home.
    EXPECT_EQ(run.pdfPath, home.File("pdfexped/AAA010101AAA/A1-" + run.uuid + ".pdf"));
    EXPECT_EQ(Textos().back(),
              "El comprobante fue generado, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");
    // The PDF is previewed from the stored path; the host is minimized once and cleared once.
    EXPECT_EQ(host.previewed, run.pdfPath);
    EXPECT_EQ(host.minimized, 1);
    EXPECT_EQ(host.cleared, 1);
    bool ok = false;
    // qpdf --check reports success through ok, with its output kept for the failure message.
    // pdftotext then writes the page text to standard output.
    const std::string check = Shell("qpdf --check '" + run.pdfPath + "' 2>&1", &ok);
    EXPECT_TRUE(ok) << check;
    const std::string text = Shell("pdftotext '" + run.pdfPath + "' - 2>/dev/null");
    EXPECT_NE(text.find(run.uuid), std::string::npos) << text;
    // The total appears in the PDF with a thousands separator.
    EXPECT_NE(text.find("1,160.00"), std::string::npos) << text;
}
