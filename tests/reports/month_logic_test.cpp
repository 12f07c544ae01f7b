// The month's logic without a window: the postings, the four kinds of cancellation with their
// rollback, the monthly text report and the month CSV byte for byte, and where issued documents
// are filed.

#include "MonthFixture.h"

#include "Cancellation.h"
#include "MonthCsv.h"
#include "MonthlyTaxReport.h"
#include "Postings.h"
#include "StoredDocumentPath.h"

#include <filesystem>

namespace {

const TDateTime kToday = EncodeDate(2026, 5, 20);

// Fixture helpers for the month database: reading a document's state in two tables, emptying the
// month between cases, and cancelling with May fixed as the month of opening.
class MonthLogicTest : public MonthFixture {
protected:
    // Joins the document's state in the month's cfd table and in CFD_Reports as "month/reports":
    // "1/1" is still issued in both, and "0/0" is cancelled in both.
    std::string State(const std::string& idfact, TMonth m = kMarch) {
        return Text("select state from " + QuoteIdent(Table("cfd", m)) + " where idfact = '" + idfact + "'") +
               "/" +
               Text("select state from " + QuoteIdent(Table("CFD_Reports")) + " where idfact = '" + idfact +
                    "'");
    }
    // Every document, movement, posting and receivable gone, the ledger back at zero.
    void Reset() {
        // The cases in TheFourKindsOfCancellation each issue ID7 again, so rows left from an
        // earlier case would change the journal size and the balances.
        for (const std::string& table : {Table("cfd", kMarch), Table("CFD_Reports"), Table("movtos", kMay),
                                         Table("LD"), Table("cxc"), Table("dbnotac")})
            Exec("delete from " + QuoteIdent(table));
        // The May ledger rows stay, but their debit, credit and balance columns are zeroed, so
        // Balance reads "0/0/0" afterwards.
        Exec("update " + QuoteIdent(Table("LM", kMay)) + " set debe = 0, haber = 0, saldos = 0");
    }
    // Every cancellation is dated kToday, and May is passed as the month it is posted in. The
    // document's own month m defaults to March. An empty optional means nothing was cancelled.
    std::optional<TCancelled> Cancel(const std::string& idfact, TMonth m = kMarch) {
        return TCancellation(session, kClave, kMay).Cancel(idfact, m, kToday);
    }
};

// Post puts the amount on both accounts of a pair. PostAccountingEntry and UpdateAccountBalance
// take a side letter, and "d" works in lower case. The "X" entry writes no journal line, and the
// "x" update leaves the balance as it was.
TEST_F(MonthLogicTest, PostingsKeepTheBalanceAndIgnoreUnknownSides) {
    Postings::TBooks books(session, kClave, kMay.month, kMay.year);
    books.Post(Postings::kCashInvoice, "Venta", Currency::FromDouble(100.5), kToday);
    books.PostAccountingEntry("2000000001", "Otra", Currency::FromInt(40), "d", kToday);
    books.UpdateAccountBalance("2000000001", "d", Currency::FromInt(40));
    books.PostAccountingEntry("2000000001", "Nada", Currency::FromInt(7), "X", kToday);
    books.UpdateAccountBalance("2000000001", "x", Currency::FromInt(7));
    // An account with no ledger row and a zero amount still produce two journal lines with 0 on
    // both sides, as the expected list shows.
    books.Post({"9999999999", "H", "1000000001", "D"}, "Sin cuenta", Currency(), kToday);

    // Balance reads "debe/haber/saldos". 2000000001 has a debit of 40 from "Otra" and a credit of
    // 100.5 from "Venta", so its balance is 40 - 100.5 = -60.5.
    EXPECT_EQ(Balance("2000000001"), "40/100.5/-60.5"); // a credit-side account turns negative
    EXPECT_EQ(Balance("1000000001"), "100.5/0/100.5");
    const std::vector<std::string> expected = {
        "2000000001 0 100.5 Venta 20/5/2026",  "1000000001 100.5 0 Venta 20/5/2026",
        "2000000001 40 0 Otra 20/5/2026",      "9999999999 0 0 Sin cuenta 20/5/2026",
        "1000000001 0 0 Sin cuenta 20/5/2026",
    };
    // Journal lines read "account debe haber concept date" in the order they were posted. "Nada"
    // is missing because its side "X" was refused.
    EXPECT_EQ(Journal(), expected);
}

// Each case issues ID7 for 1160, on credit or not, and makes it a credit note or not. It adds an
// open receivable and cancels, then checks the reported kind, the portal rule, both states, the
// movement code, the two reversing journal lines, the four balances and the receivable's cancelada
// flag.
TEST_F(MonthLogicTest, TheFourKindsOfCancellation) {
    struct Case {
        const char* what;
        // 1 issues the document on credit, which moves the posting from the cash accounts to
        // 2000000002 and 4000000001.
        int credito;
        bool creditNote;
        CancellationKind kind;
        const char* movement;
        std::vector<std::string> journal; // first and second account lines
        const char* cash;                 // balances of 2000000001 and 1000000001
        const char* credit;               // of 2000000002 and 4000000001
        // Expected value of RuleOf(kind).opensPortal; in this table only the invoice on credit has
        // it.
        bool portal;
    };
    // Invoices are reversed by debiting the first account and crediting the second, so 2000000001
    // ends at 1160/0/1160. Credit notes go the other way, so it ends at 0/1160/-1160. The accounts
    // of the kinds not being tested stay at 0/0/0.
    const Case cases[] = {
        {"cash invoice",
         0,
         false,
         CancellationKind::Invoice,
         "V",
         {"2000000001 1160 0", "1000000001 0 1160"},
         "1160/0/1160 0/1160/-1160",
         "0/0/0 0/0/0",
         false},
        {"invoice on credit",
         1,
         false,
         CancellationKind::CreditInvoice,
         "VC",
         {"2000000002 1160 0", "4000000001 0 1160"},
         "0/0/0 0/0/0",
         "1160/0/1160 0/1160/-1160",
         true},
        {"cash credit note",
         0,
         true,
         CancellationKind::CreditNote,
         "NC",
         {"2000000001 0 1160", "1000000001 1160 0"},
         "0/1160/-1160 1160/0/1160",
         "0/0/0 0/0/0",
         false},
        {"credit note on credit",
         1,
         true,
         CancellationKind::CreditCreditNote,
         "NCC",
         {"2000000002 0 1160", "4000000001 1160 0"},
         "0/0/0 0/0/0",
         "0/1160/-1160 1160/0/1160",
         false},
    };
    // Reset starts each iteration on an empty month and a zeroed ledger, so each kind is checked
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Issue({.idfact = "ID7", .serie = "A", .folio = 7, .credito = c.credito});
        // Only the two credit-note cases turn serie A folio 7 into a credit note. The kind the
        // cancellation reports follows from this together with credito.
        if (c.creditNote)
            CreditNote("A", 7);
        // The receivable starts open with saldo 1160. Only the invoice on credit marks it
        // cancelled, as the last check shows.
        Exec("insert into " + QuoteIdent(Table("cxc")) +
             " (fecha, idfact, serie, folio, rfc, deuda, pagos, saldo, flpago, fpago, pagada, cxnc, "
             "cancelada, sucname)"
             " values ('2026-03-10', 'ID7', 'A', 7, 'XAXX010101000', 1160, 0, 1160, '2026-04-10', "
             "'2026-04-10', 0, 0, "
             "0, 'MATRIZ')");

        const auto done = Cancel(" ID7 "); // surrounding blanks trimmed
        ASSERT_TRUE(done);
        EXPECT_EQ(done->kind, c.kind);
        EXPECT_EQ(RuleOf(done->kind).opensPortal, c.portal);
        EXPECT_EQ(State("ID7"), "0/0");
        // A single May movement carries the kind's code (V, VC, NC or NCC) and a concept built
        // from serie, folio and RFC. The same concept ends each journal line.
        EXPECT_EQ(Movements(), std::string("MATRIZ|20/5/2026|") + c.movement +
                                   "|Cancelación del Documento A7 Expedido a XAXX010101000|1160|1;");
        const std::vector<std::string> journal = Journal();
        // Exactly two lines, the reversing pair, and nothing else.
        ASSERT_EQ(journal.size(), 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(journal[size_t(i)],
                      c.journal[size_t(i)] +
                          " Cancelación del Documento A7 Expedido a XAXX010101000 20/5/2026");
        EXPECT_EQ(Balance("2000000001") + " " + Balance("1000000001"), c.cash);
        EXPECT_EQ(Balance("2000000002") + " " + Balance("4000000001"), c.credit);
        EXPECT_EQ(Text("select cancelada from " + QuoteIdent(Table("cxc"))),
                  c.kind == CancellationKind::CreditInvoice ? "1" : "0");
    }
}

// ID1 is already cancelled (state 0), "NOPE" has no row, and July 2026 has no table. Each call
// returns empty, and the checks below show that nothing was written.
TEST_F(MonthLogicTest, NothingChangesForACancelledMissingOrUnknownDocument) {
    Issue({.idfact = "ID1", .serie = "A", .folio = 1, .state = 0});
    EXPECT_FALSE(Cancel("ID1"));
    EXPECT_FALSE(Cancel("NOPE"));
    EXPECT_FALSE(Cancel("ID1", {7, 2026})); // a month without a table
    EXPECT_EQ(State("ID1"), "0/0");
    EXPECT_EQ(Movements(), "");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Balance("2000000001"), "0/0/0");
}

// MAR belongs to March and MAY to May. Cancelling MAR flips only its March state and leaves MAY at
// 1. Its 580.50 is posted to the May ledger, and its V movement goes to the May movements with
// none in March.
TEST_F(MonthLogicTest, AnEarlierMonthsDocumentIsMarkedThereAndPostedInTheMonthOfOpening) {
    Issue({.idfact = "MAR", .serie = "B", .folio = 3, .total = "580.50"}, kMarch);
    Issue({.idfact = "MAY", .serie = "B", .folio = 4}, kMay);
    ASSERT_TRUE(Cancel("MAR", kMarch));
    EXPECT_EQ(State("MAR", kMarch), "0/0");
    EXPECT_EQ(Text("select state from " + QuoteIdent(Table("cfd", kMay))), "1");
    EXPECT_EQ(Balance("2000000001"), "580.5/0/580.5");
    EXPECT_EQ(Text("select count(*) from " + QuoteIdent(Table("movtos", kMarch))), "0");
    EXPECT_NE(Movements().find("|V|"), std::string::npos);
}

// The trigger fails the cancellation partway through. The checks show the whole cancellation
// rolled back: the states stay 1/1, and there is no movement, no journal line and no ledger
// change.
TEST_F(MonthLogicTest, AFailedWriteLeavesNothingOfTheCancellation) {
    Issue({.idfact = "ID7", .serie = "A", .folio = 7, .credito = 1});
    // The second journal line is refused, after the states, the movement and the first line.
    Exec("create trigger refuse before insert on " + QuoteIdent(Table("LD")) +
         " when new.cuenta = '4000000001' begin select raise(abort, 'disco lleno'); end");
    // The failure comes out of Cancel as an exception rather than as an empty result.
    EXPECT_THROW(Cancel("ID7"), std::exception);
    EXPECT_EQ(State("ID7"), "1/1");
    EXPECT_EQ(Movements(), "");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Balance("2000000002"), "0/0/0");
}

// ---------------------------------------------------------------------------------------------

class TaxReportTest : public MonthFixture {
protected:
    // March holds a tipo 3 document in serie T, two income invoices of which I1 is already
    // cancelled, E1 in the NC serie registered in dbseries, and X1 of tipo 0. I2 gets two customs
    // entries in Aduanas.
    void SetUp() override {
        MonthFixture::SetUp();
        Exec("insert into " + QuoteIdent(Table("dbseries")) +
             " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('MATRIZ', 'NC', 1, 100, 1, "
             "100, 0, 2)");
        Issue({.idfact = "T1", .serie = "T", .folio = 1, .tipo = 3, .fecha = "2026-03-01"});
        Issue({.idfact = "I2", .serie = "A", .folio = 2, .total = "2320.00", .fecha = "2026-03-05"});
        Issue({.idfact = "I1", .serie = "A", .folio = 1, .state = 0, .fecha = "2026-03-02"});
        Issue({.idfact = "E1", .serie = "NC", .folio = 9, .tipo = 1, .fecha = "2026-03-03"});
        Issue({.idfact = "X1", .serie = "Z", .folio = 1, .tipo = 0, .fecha = "2026-03-04"});
        Exec("insert into " + QuoteIdent(Table("Aduanas")) +
             " (idfact, pedimento, fechap, nombre) values ('I2', '10 47 3807 0001234', '2026-02-01', 'NUEVO "
             "LAREDO'),"
             " ('I2', '10 47 3807 0005678', '2026-02-15', 'PEÑASCO')");
    }
};

// Lines come grouped as I, E and T rather than by date, and X1 gets none. Cancelled I1 still
// appears, with 0 in the state column. I2 repeats once per customs entry with its pedimento, date
// and name. The name is written in Windows-1252 and every line ends in CRLF.
TEST_F(TaxReportTest, LinesGroupedIncomeEgressTransferInWindows1252) {
    const std::string expected =
        "|XAXX010101000|A|1||2026-03-02|1160.00|160.00|0|I||||\r\n"
        "|XAXX010101000|A|2||2026-03-05|2320.00|160.00|1|I|10 47 3807 0001234|2026-02-01|NUEVO LAREDO|\r\n"
        "|XAXX010101000|A|2||2026-03-05|2320.00|160.00|1|I|10 47 3807 0005678|2026-02-15|PE\xD1"
        "ASCO|\r\n"
        "|XAXX010101000|NC|9||2026-03-03|1160.00|160.00|1|E||||\r\n"
        "|XAXX010101000|T|1||2026-03-01|1160.00|160.00|1|T||||\r\n";
    EXPECT_EQ(MonthlyTaxReport::Build(TMonthDocuments(session, kClave), kMarch), expected);
}

// The April table copies E1's row and adds a naprob column set to 12345. The report writes that
// value in the fourth field, which stays empty for March. August has no table, so Build throws.
TEST_F(TaxReportTest, AnApprovalNumberColumnIsWrittenWhereTheTableHasOne) {
    const std::string table = Table("cfd", {4, 2026});
    Exec("create table " + QuoteIdent(table) + " as select *, '' as naprob from " +
         QuoteIdent(Table("cfd", kMarch)) + " where idfact = 'E1'");
    Exec("update " + QuoteIdent(table) + " set naprob = '12345'");
    EXPECT_EQ(MonthlyTaxReport::Build(TMonthDocuments(session, kClave), {4, 2026}),
              "|XAXX010101000|NC|9|12345|2026-03-03|1160.00|160.00|1|E||||\r\n");
    EXPECT_THROW(MonthlyTaxReport::Build(TMonthDocuments(session, kClave), {8, 2026}), std::exception);
}

// FileName is "01" + RFC + two-digit month + year + ".txt", so November 2026 gives ...112026.txt.
// BranchFileMatches looks only at the file name: the RFC and month in a folder name do not count,
// and April does not match March.
TEST(MonthlyTaxReportNames, FileNameAndBranchFiles) {
    EXPECT_EQ(MonthlyTaxReport::FileName("AAA010101AAA", {3, 2012}), "01AAA010101AAA032012.txt");
    EXPECT_EQ(MonthlyTaxReport::FileName("AAA010101AAA", {11, 2026}), "01AAA010101AAA112026.txt");
    EXPECT_TRUE(
        MonthlyTaxReport::BranchFileMatches("/x/NORTE_AAA010101AAA032012.suc", "AAA010101AAA", {3, 2012}));
    EXPECT_FALSE(MonthlyTaxReport::BranchFileMatches("/AAA010101AAA032012/b.suc", "AAA010101AAA", {3, 2012}));
    EXPECT_FALSE(MonthlyTaxReport::BranchFileMatches("AAA010101AAA042012.suc", "AAA010101AAA", {3, 2012}));
}

// ---------------------------------------------------------------------------------------------

class MonthCsvTest : public MonthFixture {
protected:
    // Adds a dbclientes row. The export looks up the RAZÓN column by RFC through this table.
    void Client(const std::string& rfc, const std::string& razon) {
        Exec("insert into dbclientes (razon, rfc, pais) values ('" + razon + "', '" + rfc + "', 'MEXICO')");
    }
    std::string Csv(TMonth m = kMarch) { return MonthCsv::Build(TMonthDocuments(session, kClave), m); }
};

// Sixteen columns. The header is the first line of every export.
const std::string kCsvHeader = "RECEPTOR,RAZ\xD3N,SERIE,FOLIO,FECHA,TOTAL,MONEDA,T.CAMBIO,IVA,TASA%,ESTADO,"
                               "TOTAL TRASLADOS,TOTAL RETENCIONES,PAGADA,CREDITO,TIPO_COMPROBANTE";

// Lines are joined with CRLF and the last one gets no line end, so a month without documents gives
// exactly the header. September has no table, so Build throws.
TEST_F(MonthCsvTest, AnEmptyMonthIsTheHeaderWithoutALineEnd) {
    EXPECT_EQ(Csv(), kCsvHeader);
    EXPECT_THROW(Csv({9, 2026}), std::exception);
}

// A2 is cancelled, so it gives an Expedida line and then a Cancelada line with its total and
// traslados negated. Traslados are 16.50 + 2 = 18.5, and the retentions 10.25 + 5 = 15.25 stay
// positive. Names and sums with commas are quoted, with inner quotes doubled. A period before a
// blank is dropped, so "S.A. DE" becomes "S.A DE".
TEST_F(MonthCsvTest, DocumentsCancellationsCreditNotesAndQuotedNames) {
    Client("AAA010101AAA", "EMPRESA, S.A. DE C.V.");
    Client("BBB010101BBB", "PE\xC3\x91"
                           "A \"LA ROCA\" S.A.");
    // An empty ltrana gives MXN with 1.00. For A2, "USD-" gives USD, and lretna gives the exchange
    // rate of 17.50.
    Issue({.idfact = "A1",
           .serie = "A",
           .folio = 1,
           .rfc = "AAA010101AAA",
           .total = "116.00",
           .imp = "16.00",
           .pagada = 1,
           .ltrana = ""});
    Issue({.idfact = "A2",
           .serie = "A",
           .folio = 2,
           .rfc = "BBB010101BBB",
           .total = "1,160.00",
           .imp = "$16.50",
           .state = 0,
           .credito = 1,
           .ivaret = 10.25,
           .isrret = 5,
           .loctra = 2,
           .pagada = 0,
           .ltrana = "USD-",
           .lretna = "17.50"});
    // The serie "NC " keeps its trailing blank in the output. Credit notes show negated totals on
    // their Expedida line, and cancelled N1 adds a positive Cancelada line.
    Issue({.idfact = "N1",
           .serie = "NC ",
           .folio = 3,
           .rfc = "CCC010101CCC",
           .total = "50.00",
           .imp = "-1.00",
           .state = 0});
    Issue({.idfact = "N2",
           .serie = "NC",
           .folio = 4,
           .rfc = "CCC010101CCC",
           .total = "20.00",
           .imp = "-1.00",
           .ivaex = 0});
    CreditNote("NC", 3);
    CreditNote("NC", 4);
    Exec("insert into " + QuoteIdent(Table("IVAComprobante")) +
         " (idfac, UUID, tipoIVA) values ('a2', 'U', '0'), ('A2', 'U', '16'), ('A1', 'U', '16')");

    const std::string expected =
        kCsvHeader + "\r\n" +
        "AAA010101AAA,\"EMPRESA, S.A DE "
        "C.V.\",A,1,2026-03-10T10:00:00,116.00,MXN,1.00,16.00,16%,Expedida,16,0,Si,No,"
        "FACTURA\r\n"
        "BBB010101BBB,\"PE\xD1"
        "A \"\"LA ROCA\"\" S.A.\",A,2,2026-03-10T10:00:00,\"1,160.00\",USD,17.50,$16.50,16%,"
        "Expedida,18.5,15.25,No,Si,FACTURA\r\n"
        "BBB010101BBB,\"PE\xD1"
        "A \"\"LA ROCA\"\" S.A.\",A,2,2026-03-10T10:00:00,\"-1,160.00\",USD,17.50,$16.50,16%,"
        "Cancelada,-18.5,15.25,No,Si,FACTURA\r\n"
        "CCC010101CCC,,NC,4,2026-03-10T10:00:00,-20.00,MXN,1.00,,%,Expedida,-0,0,Si,No,NOTA CREDITO\r\n"
        "CCC010101CCC,,NC ,3,2026-03-10T10:00:00,-50.00,MXN,1.00,0.0,%,Expedida,-0,0,Si,No,NOTA CREDITO\r\n"
        "CCC010101CCC,,NC ,3,2026-03-10T10:00:00,50.00,MXN,1.00,0.0,%,Cancelada,0,0,Si,No,NOTA CREDITO";
    EXPECT_EQ(Csv(), expected);
}

// A client RFC held by two rows gives the document once for each, in table order (as the join of
// the export's query pairs them); the VAT kind is found in any letter case, also with accents; sums
// beyond fifteen digits come out in fifteen significant digits.
TEST_F(MonthCsvTest, SharedRfcsLetterCaseAndLongSums) {
    // The lower-case RFC matches no document, so client RFCs match exactly, while the idfac 'ÑU-1'
    // in IVAComprobante still finds 'ñu-1'. Traslados for ñu-1 are 1.60 + 0.4 = 2. For X2,
    // 123456789012.3456 + 0.0001 rounds to the 15 digits 123456789012.346.
    Client("DDD010101DDD", "PRIMERA");
    Client("DDD010101DDD", "SEGUNDA. OTRA");
    Client("ddd010101ddd", "MINÚSCULAS");
    Issue({.idfact = "ñu-1",
           .serie = "B",
           .folio = 1,
           .rfc = "DDD010101DDD",
           .total = "10.00",
           .imp = "1.60",
           .loctra = 0.4});
    Issue({.idfact = "X2",
           .serie = "B",
           .folio = 2,
           .rfc = "EEE010101EEE",
           .total = "99999999.00",
           .imp = "1,000.50",
           .state = 0,
           .ivaret = 123456789012.3456,
           .isrret = 0.0001,
           .loctra = 1});
    Exec("insert into " + QuoteIdent(Table("IVAComprobante")) +
         " (idfac, UUID, tipoIVA) values ('ÑU-1', 'U', '16'), ('x2', 'U', '0')");
    const std::string tail = ",MXN,1.00,";
    const std::string expected = kCsvHeader + "\r\n" + "DDD010101DDD,PRIMERA,B,1,2026-03-10T10:00:00,10.00" +
                                 tail + "1.60,16%,Expedida,2,0,Si,No,FACTURA\r\n" +
                                 "DDD010101DDD,SEGUNDA OTRA,B,1,2026-03-10T10:00:00,10.00" + tail +
                                 "1.60,16%,Expedida,2,0,Si,No,FACTURA\r\n" +
                                 "EEE010101EEE,,B,2,2026-03-10T10:00:00,99999999.00" + tail +
                                 "\"1,000.50\",0%,Expedida,1001.5,123456789012.346,Si,No,FACTURA\r\n" +
                                 "EEE010101EEE,,B,2,2026-03-10T10:00:00,-99999999.00" + tail +
                                 "\"1,000.50\",0%,Cancelada,-1001.5,123456789012.346,Si,No,FACTURA";
    EXPECT_EQ(Csv(), expected);
}

// ---------------------------------------------------------------------------------------------

class StoredPathTest : public MonthFixture {
protected:
    // The second field names the folder under xmlexped and pdfexped where the files are looked
    // for.
    StoredDocumentPath::TDocumentKey Key(const std::string& serie, const std::string& folio) {
        return {kClave, "AAA-010101", serie, folio};
    }
    // Creates a one-byte file under the fixture home, with its folders, and returns its full path.
    std::string Touch(const std::string& relative) {
        const std::string path = home.File(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
};

// With a UUID in CFD_Reports, Xml returns an existing UUID-first file, or otherwise the
// serie-folio-UUID name even when no file exists. Pdf stays empty until a file exists and prefers
// the serie-first form once both exist. PdfBesideXml keeps the XML's UUID-first form. B1 has no
// document, so it gets the CFD + clave + serie + folio name and no PDF.
TEST_F(StoredPathTest, UuidFirstSerieFolioFirstAndNoUuid) {
    const std::string uuid = "6F9D3A1B-1111-2222-3333-444455556666";
    Issue({.idfact = "U1", .serie = "A", .folio = 7});
    Exec("update " + QuoteIdent(Table("CFD_Reports")) + " set uuid = '" + uuid + "' where idfact = 'U1'");

    // Neither file there: the serie-folio-UUID name, and no PDF.
    EXPECT_EQ(StoredDocumentPath::Xml(session, Key("A", "7")),
              home.File("xmlexped/AAA-010101/A7-" + uuid + ".xml"));
    EXPECT_FALSE(StoredDocumentPath::Pdf(session, Key("A", "7")));
    const std::string uuidFirst = Touch("xmlexped/AAA-010101/" + uuid + "-A7.xml");
    EXPECT_EQ(StoredDocumentPath::Xml(session, Key("A", "7")), uuidFirst);
    const std::string pdfUuidFirst = Touch("pdfexped/AAA-010101/" + uuid + "-A7.pdf");
    EXPECT_EQ(StoredDocumentPath::Pdf(session, Key("A", "7")), pdfUuidFirst);
    const std::string pdfSerieFirst = Touch("pdfexped/AAA-010101/A7-" + uuid + ".pdf");
    EXPECT_EQ(StoredDocumentPath::Pdf(session, Key("A", "7")), pdfSerieFirst);
    EXPECT_EQ(StoredDocumentPath::PdfBesideXml(uuidFirst), pdfUuidFirst);

    EXPECT_EQ(StoredDocumentPath::Xml(session, Key("B", "1")),
              home.File(std::string("xmlexped/CFD") + kClave + "B1.xml"));
    EXPECT_FALSE(StoredDocumentPath::Pdf(session, Key("B", "1")));
}

} // namespace
