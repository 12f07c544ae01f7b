// The waybill's road: the CFDI texts it assembles for each kind of waybill, stamped by the test
// stamping service, filed under the UUID and checked against the published schema and chains;
// the rows and postings it writes; the folio it takes; the printed forms.

#include "WaybillRoadFixture.h"

#include "ExchangeRates.h"
#include "GoldenCases.h"
#include "IssueFiling.h"
#include "IssuedChecks.h"
#include "Pelvora.h"
#include "RunChecks.h"
#include "StampChain.h"
#include "WaybillData.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using waybilltest::Cash;
using namespace issuedcheck;

namespace {

// Each case starts from the cash snapshot and changes only what its kind of waybill needs; make
// may also write files into the home folder, and name is both the test's suffix and the golden
// file's name, so renaming a case needs its golden file renamed too.
struct GoldenCase {
    const char* name;
    std::function<void(TWaybillSnapshot&, const std::string& home)> make;
};

// Writes divisas.ini with the given USD selling rate, EUR at 15.2 and a USD purchase rate of 12.5;
// std::ofstream truncates, so each call replaces the whole file.
void Rates(const std::string& home, const char* usd) {
    std::ofstream(home + "/divisas.ini")
        << "[DivisasVenta]\nUSD=" << usd << "\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";
}

const GoldenCase kCases[] = {
    {"cash_transport", [](TWaybillSnapshot& s, const std::string&) { waybilltest::FiveTransportDetails(s); }},
    {"usd_credit_pagare",
     [](TWaybillSnapshot& s, const std::string& home) {
         // The rates are written before the run so the head reads its exchange rate, 13.25, from
         // the file.
         Rates(home, "13.25");
         s.currency = 1;
         s.currencyItemText = "USD Dolar Estadounidense";
         s.credit = true;
         s.showPagare = true;
         s.interest = "2.5";
     }},
    {"generic_receptor",
     [](TWaybillSnapshot& s, const std::string&) {
         // The receptor record is reset to its defaults first so no address of the cash snapshot's
         // client survives; only the country is set again.
         s.receptorRfc = "XAXX010101000";
         s.receptorName = "PUBLICO EN GENERAL";
         s.receptor = TReceptorCliente{};
         s.receptor.pais = "MEXICO";
     }},
    {"installment_parent", [](TWaybillSnapshot& s, const std::string&) { roadtest::InstallmentParent(s); }},
    {"installment_2_of_5",
     [](TWaybillSnapshot& s, const std::string&) { roadtest::SecondOfFiveInstallments(s); }},
    {"isn_issh",
     [](TWaybillSnapshot& s, const std::string&) {
         roadtest::LodgingTax(s);
         roadtest::PayrollTax(s);
         // The totals are set by hand next to the taxes: the cash snapshot's 116 plus 3
         // transferred and less 2 retained gives the 117 written here.
         s.totals.localTransferredTotal = 3;
         s.totals.localRetainedTotal = 2;
         s.totals.total = 117;
     }},
    {"rsf_local_taxes",
     [](TWaybillSnapshot& s, const std::string&) {
         roadtest::RsfAndLocalTaxes(s);
         s.totals.localRetainedTotal = 4.5;
         s.totals.total = 112.5;
     }},
    {"retained_two_thirds",
     [](TWaybillSnapshot& s, const std::string&) { roadtest::TwoThirdsOfVatRetained(s); }},
    {"retained_all",
     [](TWaybillSnapshot& s, const std::string&) {
         // With all the VAT retained, the 16 of VAT is taken back from 116, leaving a total of
         // 100.
         s.retainIva = true;
         s.totals.retainedIva = 16;
         s.totals.total = 100;
     }},
    {"order_number", [](TWaybillSnapshot& s, const std::string&) { s.orderNumber = "OC7781"; }},
    {"escaped_text",
     [](TWaybillSnapshot& s, const std::string&) {
         waybilltest::FiveTransportDetails(s);
         // An ampersand and angle brackets in a description and in the driver's name, so the
         // golden file shows how the assembled text escapes them.
         s.concepts.At(colDescripcion, 1) = "CAJAS & TARIMAS <GRANDES>";
         s.transport.chofer = "PEREZ & <HIJOS>";
     }},
};

class WaybillGolden : public WaybillRoadFixture, public ::testing::WithParamInterface<GoldenCase> {};

} // namespace

// Each case runs the road on its snapshot, compares the assembled text with its golden file,
// checks the filing under the UUID and the QR bitmap, and only then, when the reference data is
// present, validates against the schema and both seals.
TEST_P(WaybillGolden, AssembledStampedFiledAndVerified) {
    const GoldenCase& c = GetParam();
    TWaybillSnapshot snapshot = Cash();
    c.make(snapshot, home.Path());
    ASSERT_EQ(Run(snapshot), TWaybillRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    // The host is cleared once for the one waybill issued.
    EXPECT_EQ(host.cleared, 1);

    // The assembled text and the addenda, as the fragment builders wrote them.
    ExpectGolden(run.document + "\n" + run.addenda + "\n",
                 std::string(WAYBILL_GOLDEN_DIR) + "/" + c.name + ".xml");
    // Every waybill, of any case, is written as a transfer document.
    EXPECT_NE(run.document.find("tipoDeComprobante=\"traslado\""), std::string::npos);

    // Filed under its UUID with the addenda last; the file parses with its namespaces.
    ASSERT_TRUE(IssueFiling::ValidUuid(run.uuid)) << run.uuid;
    // Returns the filed text, which the next checks compare against the run's own paths and
    // addenda.
    const std::string filed = roadtest::ExpectFiledUnderUuid(home.Path(), run, "CP1");
    EXPECT_EQ(run.pdfPath, home.File("pdfexped/AAA010101AAA/CP1-" + run.uuid + ".pdf"));
    // The filed text ends with the addenda byte for byte, so they are appended after the stamped
    // document and not inside it.
    EXPECT_EQ(filed.substr(filed.size() - run.addenda.size()), run.addenda);

    // The QR bitmap reads back.
    roadtest::ExpectQrReadsBack(home.Path(), snapshot.receptorRfc, run);

    // Without the reference data the checks above have already run; only the schema and chain
    // checks are skipped.
    if (!HaveReferenceData())
        GTEST_SKIP() << "reference data absent: schema and published chains not checked";
    // The stamped text validates without the addenda; both seals verify over the published chains.
    EXPECT_EQ(Data->CadenaOriginalTimbre, roadtest::ExpectRunVerifies(home.Path(), run, filed));
}

// The case's name becomes the test's name, so each name must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Waybills, WaybillGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

class WaybillRoadTest : public WaybillRoadFixture {
protected:
    // Each posting as account, debit and credit at two decimals, ordered by movement number, so
    // the indexes asserted below follow the order the waybills were posted.
    std::vector<std::string> Journal() {
        return Column("select cuenta || ' ' || printf('%.2f', debe) || ' ' || printf('%.2f', haber) from " +
                      Table("LD") + " order by nomovto");
    }
};

} // namespace

// Three waybills are issued in one home one after the other; the later checks (folios 2 and 3, one
// receivable, four and six journal rows) depend on the earlier runs.
TEST_F(WaybillRoadTest, RowsAndPostingsOfForeignNationalCreditAndCreditNoteWaybills) {
    std::ofstream(home.File("divisas.ini"))
        << "[DivisasVenta]\nUSD=13\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";

    // A USD credit waybill of 84.00 with VAT 13.44 at 13.00, issued in December while the company
    // was opened in January: rows in pesos, the month table of December made, the movement in
    // January's.
    TWaybillSnapshot usd = Cash();
    usd.currency = 1;
    usd.credit = true;
    usd.tipoIva = "16%";
    // Row 2 at 12.00 for an amount of 24.00 brings the subtotal to 84; 16 % of it is 13.44, so the
    // total is 97.44.
    usd.concepts.At(colPrecio, 2) = "12.00";
    usd.concepts.At(colImporte, 2) = "24.00";
    usd.totals.subtotal = 84;
    usd.totals.iva = 13.44;
    usd.totals.total = 97.44;
    ASSERT_EQ(Run(usd), TWaybillRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    const std::string idfact = road->LastRun().idfact;
    const std::string uuid = road->LastRun().uuid;
    // The identifier starts with the issue date and time, 2026-12-13 12:00:00, as fourteen digits,
    // and is 22 characters long.
    EXPECT_EQ(idfact.substr(0, 14), "20261213120000");
    EXPECT_EQ(idfact.size(), 22u);
    EXPECT_EQ(Row("idfac || ' ' || UUID || ' ' || tipoIVA", Table("IVAComprobante")),
              idfact + " " + uuid + " 16%");
    // The rows are in pesos at 13.00: 97.44 × 13 = 1266.72 and 13.44 × 13 = 174.72.
    EXPECT_EQ(
        Row("sucname || ' ' || dia || ' ' || serie || folio || ' ' || fecha || ' ' || rfc_fac || ' ' || "
            "printf('%.2f %.2f', total, imp) || ' ' || state || nc || ' ' || printf('%.4f', tcambio) || "
            "' ' || moneda || ' ' || mes || '/' || ano || ' ' || tipo || ' ' || cxc || pagada || ivaex",
            Table("CFD_Reports")),
        "MATRIZ 13 CP1 13/12/2026 12:00:00 BBB010101BB1 1266.72 174.72 10 13.0000 USD 12/2026 3 101");
    // The month table is the issue's, December 2026; the local and retained taxes not used are
    // written as -1.
    EXPECT_EQ(
        Row("idfact || ' ' || total || ' ' || imp || ' ' || tipo || ' ' || "
            "printf('%g %g %g %g', ivaret, isrret, locret, loctra) || ' [' || lretna || ltrana || '] ' || "
            "ivaex || pagada || credito",
            Table("cfd", 12, 2026)),
        idfact + " 1266.72 174.72 3 -1 -1 -1 -1 [] 101");
    EXPECT_EQ(Row("serie || folio || ' ' || printf('%.4f', tcambio) || ' ' || monedab || monedao",
                  Table("dbdivisas")),
              "CP1 13.0000 21");
    // The movement goes to January's table, the month the company was opened in, not December's.
    EXPECT_EQ(Row("tipo || ' ' || concep || ' ' || printf('%.2f', monto) || ' ' || cancel",
                  Table("movtos", 1, 2026)),
              "VC Documento CP1 Expedido a BBB010101BB1 1266.72 0");
    // The receivable is the peso total, due 30 days after 13/12/2026, on 2027-01-12.
    EXPECT_EQ(
        Row("idfact || ' ' || serie || folio || ' ' || printf('%.2f', deuda) || ' ' || flpago", Table("cxc")),
        idfact + " CP1 1266.72 2027-01-12");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"2000000002 0.00 1266.72", "4000000001 1266.72 0.00"}));
    // No customs rows are written for this waybill.
    EXPECT_EQ(Sql("select count(*) from " + Table("Aduanas")), "0");

    // A national cash waybill with a dollar purchase rate of 12.50 and a local retained tax.
    TWaybillSnapshot cash = Cash();
    // A local retained tax of 0.5 takes the cash total from 116 down to 115.5.
    cash.localRetainedName = "ESPECIAL";
    cash.localRetainedRate = "0.5";
    cash.totals.localRetained = 0.5;
    cash.totals.localRetainedTotal = 0.5;
    cash.totals.total = 115.5;
    ASSERT_EQ(Run(cash), TWaybillRoad::Outcome::Issued);
    // The purchase rate of 12.50 is stored inverted: 1 / 12.50 = 0.0800.
    EXPECT_EQ(Row("printf('%.4f', tcambio) || ' ' || monedab || monedao", Table("dbdivisas"), "folio = 2"),
              "0.0800 12");
    EXPECT_EQ(Row("printf('%.4f', tcambio) || ' ' || moneda || ' ' || cxc || pagada", Table("CFD_Reports"),
                  "folio = '2'"),
              "1.0000 MXN 01");
    EXPECT_EQ(Row("printf('%g', locret)", Table("cfd", 12, 2026), "folio = 2"), "0.5");
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026), "nmov = 2"), "V");
    // A cash waybill adds no receivable, so the count stays at the USD waybill's one.
    EXPECT_EQ(Sql("select count(*) from " + Table("cxc")), "1");
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[2], "2000000001 0.00 115.50");
    EXPECT_EQ(journal[3], "1000000001 115.50 0.00");

    // A document kind set to "Nota de Credito" by an import, on credit: the credit note's rows and
    // postings, no receivable.
    TWaybillSnapshot note = Cash();
    // A credit note on credit: its kind and note rows are written, and no receivable is added.
    note.creditNote = true;
    note.credit = true;
    ASSERT_EQ(Run(note), TWaybillRoad::Outcome::Issued);
    EXPECT_EQ(Row("tipo || nc", Table("CFD_Reports"), "folio = '3'"), "31");
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026), "nmov = 3"), "NCC");
    EXPECT_EQ(Row("sucname || serie || folio", Table("dbnotac")), "MATRIZCP3");
    EXPECT_EQ(Sql("select count(*) from " + Table("cxc")), "1");
    journal = Journal();
    ASSERT_EQ(journal.size(), 6u);
    // The note reverses the sale's postings: 116 debited to the account the credit sale credited.
    EXPECT_EQ(journal[4], "2000000002 116.00 0.00");
    EXPECT_EQ(journal[5], "4000000001 0.00 116.00");
    // The account's movements net to 116.00 − 1266.72 = −1150.72.
    EXPECT_EQ(Ledger("2000000002"), "116.00/1266.72/-1150.72");

    // Each folio once: the control rows and the series advanced by three.
    EXPECT_EQ(Sql("select group_concat(serie || folio, ',') from " + Table("ctr_folios")), "CP1,CP2,CP3");
    // The series offers folio 4 next, with three documents issued.
    EXPECT_EQ(Row("folio || '/' || exped", Table("dbseries"), "serie = 'CP'"), "4/3");
}

TEST_F(WaybillRoadTest, FolioFromTheSeriesRowOrAfterTheControlRows) {
    // The series row set to 7 is the folio the next run takes.
    ExecSql("update " + Table("dbseries") + " set folio = 7 where serie = 'CP'");
    ASSERT_EQ(Run(Cash()), TWaybillRoad::Outcome::Issued);
    EXPECT_EQ(road->LastRun().folio, 7);
    // The control rows are replaced by CP 1 to 9, so the highest one, 9, is above the series row's
    // folio.
    ExecSql("delete from " + Table("ctr_folios"));
    for (int f = 1; f <= 9; ++f)
        ExecSql("insert into " + Table("ctr_folios") + " (folio, serie) values (" + std::to_string(f) +
                ", 'CP')");
    ASSERT_EQ(Run(Cash()), TWaybillRoad::Outcome::Issued);
    // With control rows up to 9 the folio is 10, past the one the series row offers.
    EXPECT_EQ(road->LastRun().folio, 10);
    EXPECT_EQ(road->LastRun().xmlPath,
              home.File("xmlexped/AAA010101AAA/CP10-" + road->LastRun().uuid + ".xml"));
}

TEST_F(WaybillRoadTest, CurrencyTextsOfTheHead) {
    // The snapshot is taken by value, so each call runs the road afresh on its own copy; the
    // result joins TipoCambio and Moneda.
    const auto head = [this](TWaybillSnapshot s) {
        EXPECT_EQ(Run(s), TWaybillRoad::Outcome::Issued);
        const std::string& d = road->LastRun().document;
        return Attribute(d, "<cfdi:Comprobante", "TipoCambio") + "|" +
               Attribute(d, "<cfdi:Comprobante", "Moneda");
    };
    // Only selling rates are written; the USD case reads 13.25 from them.
    std::ofstream(home.File("divisas.ini")) << "[DivisasVenta]\nUSD=13.25\nEUR=15.2\n";
    TWaybillSnapshot s = Cash();
    EXPECT_EQ(head(s), "|MXN");
    s.currencySuffix = "MN";
    EXPECT_EQ(head(s), "|MN");
    s.currencySuffix = "PESOS";
    // An empty suffix writes MXN without a rate, MN is written as given, and PESOS carries a rate
    // of 1.
    EXPECT_EQ(head(s), "1|PESOS");
    s.currency = 1;
    EXPECT_EQ(head(s), "13.25|USD");
    // A discount reason of four characters: neither descuento nor its reason.
    s = Cash();
    // A discount with a reason of only four characters is left out of the text, discount attribute
    // and reason alike.
    s.totals.discount = 5;
    s.discountReason = "PROM";
    EXPECT_EQ(Run(s), TWaybillRoad::Outcome::Issued);
    EXPECT_EQ(road->LastRun().document.find("descuento"), std::string::npos);
}

TEST_F(WaybillRoadTest, PrintedFormsThePdfWithItsPreviewAndTheTicketToAFilePort) {
    // The PDF library's waybill: "CARTA PORTE" and the UUID, a sound file, then the preview.
    TWaybillSettings settings;
    // The answers are queued in the order asked: the issue question, then the preview.
    dialogs.AnswerMessage(ModalResult::Yes); // the question
    dialogs.AnswerMessage(ModalResult::Yes); // the preview
    TWaybillSnapshot s = Cash();
    waybilltest::FiveTransportDetails(s);
    road = std::make_unique<TWaybillRoad>(Company(), host, settings);
    ASSERT_EQ(road->Run(s), TWaybillRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    EXPECT_EQ(host.previewed, run.pdfPath);
    bool sound = false;
    // qpdf's check must pass, and pdftotext must find the title and the UUID in the PDF's text.
    const std::string check = Shell("qpdf --check '" + run.pdfPath + "' 2>&1", &sound);
    EXPECT_TRUE(sound) << check;
    const std::string text = Shell("pdftotext -layout '" + run.pdfPath + "' - 2>&1");
    EXPECT_NE(text.find("CARTA PORTE"), std::string::npos) << text;
    EXPECT_NE(text.find(run.uuid), std::string::npos) << text;

    // With every document printed as a ticket: the ESC/POS text to the port, no PDF.
    s.ticketAlways = true;
    s.miniprinterDriver = 1;
    s.miniprinterPort = home.File("ticket.prn");
    // The miniprinter's line spacing and size are read from printers.ini when the ticket is
    // printed.
    std::ofstream(home.File("printers.ini")) << "[Miniprinter]\ninterlineado=14\nalto=120\nancho=120\n";
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes); // the question
    dialogs.AnswerMessage(ModalResult::No);  // printing again
    ASSERT_EQ(road->Run(s), TWaybillRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& second = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    // The path the run reports names no file.
    EXPECT_FALSE(fs::exists(second.pdfPath));
    // The bytes but for what each stamp makes anew.
    std::string ticket = ReadText(home.File("ticket.prn"));
    const std::string filed = ReadText(second.xmlPath);
    // Each value the stamp makes anew is replaced by a fixed marker before the ticket is compared
    // with its golden file.
    for (const auto& [made, shown] :
         {std::pair{second.uuid, "<UUID>"}, std::pair{second.seal, "<SELLO>"},
          std::pair{Attribute(filed, "TimbreFiscalDigital", "selloSAT"), "<SELLOSAT>"},
          std::pair{Attribute(filed, "TimbreFiscalDigital", "noCertificadoSAT"), "<CERTIFICADOSAT>"}})
        ticket = StringReplaceAll(ticket, made, shown);
    ExpectGolden(ticket, std::string(WAYBILL_GOLDEN_DIR) + "/ticket.prn");
}

TEST_F(WaybillRoadTest, InstallmentRecordsAreSavedUnderTheUuid) {
    // The parent and installment tables are created first for the company key in the home folder;
    // the bstr::Owned values hold the texts for these calls.
    const bstr::Owned rfc(kClave);
    const bstr::Owned folder(home.Path());
    createTableComprobantePadre(rfc.Get(), folder.Get());
    createTableComprobanteParcialidad(rfc.Get(), folder.Get());

    TWaybillSnapshot parent = Cash();
    // A parent of five installments is saved under its own UUID with its count, total, folio and
    // date.
    parent.paymentForm = 1;
    parent.installments.count = "5";
    ASSERT_EQ(Run(parent), TWaybillRoad::Outcome::Issued);
    const std::string parentUuid = road->LastRun().uuid;
    const bstr::Owned key(parentUuid);
    std::unique_ptr<TComprobantePadre> saved(getComprobantePadreByUUID(rfc.Get(), folder.Get(), key.Get()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(bstr::Text(saved->nParcialidad) + " " + bstr::Text(saved->total) + " " +
                  bstr::Text(saved->serie) + bstr::Text(saved->folio) + " " + bstr::Text(saved->fecha),
              "5 116.00 CP1 2026-12-13T12:00:00");

    TWaybillSnapshot second = Cash();
    second.paymentForm = 2;
    // The second of five installments refers to its parent by UUID, date and total, and is saved
    // under its own UUID.
    second.installments = {"0", "2", "5", parentUuid, "2026-12-13T12:00:00", "$ 116.00"};
    ASSERT_EQ(Run(second), TWaybillRoad::Outcome::Issued);
    const bstr::Owned secondUuid(road->LastRun().uuid);
    std::unique_ptr<TComprobanteParcialidad> part(
        getComprobanteParcialidadByUUID(rfc.Get(), folder.Get(), secondUuid.Get()));
    ASSERT_TRUE(part);
    EXPECT_EQ(bstr::Text(part->uuidComprobantePadre) + " " + bstr::Text(part->serieParcialidad) +
                  bstr::Text(part->folioParcialidad) + " " + bstr::Text(part->xParcialidad) + " " +
                  bstr::Text(part->totalParcialidad),
              parentUuid + " CP2 2 116.00");
}

TEST_F(WaybillRoadTest, TheSnapshotTakesTheWaybillStateAndTheWindowsData) {
    // The waybill's state lives in Unit39's globals; TakeWaybillSnapshot combines it with the
    // window's data and the boxes' receptor RFC.
    Unit39::ConceptTable.Clear();
    Unit39::ConceptCount = 1;
    Unit39::ConceptTable.At(colDescripcion, 1) = "FLETE";
    Unit39::Total = 119;
    Unit39::LocalTransferredTotal = 3;
    Unit39::TipoIva = "16";
    Unit39::rDetallesTransporte.chofer = "JUAN PEREZ";
    TDatosCartaPorte datos;
    datos.Receptor.pais = "MEXICO";
    datos.IepsByRate.Add("8=1.60");
    datos.CurrencySuffix = "MN";
    datos.TicketAlways = true;
    datos.MiniprinterPort = "/dev/usb/lp0";
    TWaybillSnapshot boxes;
    boxes.receptorRfc = "BBB010101BB1";
    const TWaybillSnapshot s = TakeWaybillSnapshot(datos, boxes);
    EXPECT_EQ(s.receptorRfc, "BBB010101BB1");
    EXPECT_EQ(s.conceptCount, 1);
    EXPECT_EQ(s.concepts.At(colDescripcion, 1), "FLETE");
    EXPECT_EQ(s.totals.total, 119);
    EXPECT_EQ(s.totals.localTransferredTotal, 3);
    EXPECT_EQ(s.tipoIva, "16");
    EXPECT_EQ(s.transport.chofer, "JUAN PEREZ");
    EXPECT_EQ(s.receptor.pais, "MEXICO");
    EXPECT_EQ(s.iepsByRate.Text(), "8=1.60\n");
    EXPECT_EQ(s.currencySuffix, "MN");
    EXPECT_TRUE(s.ticketAlways);
    EXPECT_EQ(s.miniprinterPort, "/dev/usb/lp0");
    // The globals are emptied afterwards so the next test starts without these concepts, totals or
    // transport details.
    Unit39::ConceptTable.Clear();
    Unit39::ConceptCount = 0;
    Unit39::ZeroTotals();
    Unit39::rDetallesTransporte.Clear();
}
