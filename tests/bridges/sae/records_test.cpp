// The SAE bridge's customer reading and its control records, on an open company of their own.

#include "EditorFixture.h"

#include "Pelvora.h"
#include "SaeQueries.h"
#include "SaeRecords.h"
#include "bstr.h"

using namespace SaeRecords;
using Factura_BQNT::RowValue;

namespace {

class SaeRecordsTest : public EditorFixture {
protected:
    // Builds a control record whose fields are all fixed except the document key, the payment form
    // and the installment number (0 unless given), so rows written from different calls differ
    // only in those three.
    TSaeControlRecord Record(const std::string& clv, SaePaymentForm form, int installment = 0) {
        TSaeControlRecord r;
        r.idfact = "2026121312000012345678";
        r.tipDoc = "F";
        r.clvDoc = clv;
        r.serie = "A";
        r.folio = "7";
        r.mes = 12;
        r.ano = 2026;
        r.total = "162.40";
        r.fecha = "2026-12-13T12:00:00";
        r.uuid = "11111111-2222-3333-4444-555555555555";
        r.uuidOrig = "ORIG";
        r.form = form;
        r.installments = "3";
        r.installment = installment;
        // This write date is what the fecha column of the rows read back below holds, shown as
        // 13/12/2026.
        r.written = EncodeDate(2026, 12, 13);
        return r;
    }
    // Reads back the control row of one document key from the company's sae_ctr table and joins
    // the eight selected columns with '|'. A SQL NULL is written as the word null, so a missing
    // value and an empty string stay apart: "0|||ORIG|..." has empty montoTot and fecOrig, while
    // "null|||..." has no noParc at all.
    std::string Row(const std::string& clv) {
        TQuery q(session);
        q.SQL.Add(
            "select noParc, montoTot, fecOrig, uuidOrig, mes, ano, folio, fecha from \"AAA010101AAAsae_ctr\""
            " where clv_doc = :c");
        // The key is bound, so the quote in a key such as F'1 reaches the query as part of the
        // value.
        q.ParamByName("c").SetAsString(clv);
        q.Open();
        std::string out;
        for (int f = 0; f < q.FieldCount(); ++f)
            out += (f ? "|" : "") + (q.Fields[f].IsNull() ? std::string("null") : q.Fields[f].AsString());
        return out;
    }
};

} // namespace

TEST_F(SaeRecordsTest, CustomerQueryBindsTheRfcAndUpperCasesItsValues) {
    Cliente("José Ñúñez y cía", "O'B010101AA1");
    const std::string query = GenerateSaeQueries(3).Cliente;
    // The result is tested for truth before it is read, so a customer that is not found gives an
    // empty result rather than an exception.
    const auto found = QueryCustomer(session, query, "O'B010101AA1");
    ASSERT_TRUE(found);
    // Only the ASCII letters of the name are raised to upper case; the accented letters keep the
    // case they were typed in.
    EXPECT_EQ(RowValue(*found, "RAZON"), "JOSé ÑúñEZ Y CíA");
    EXPECT_EQ(RowValue(*found, "rfc"), "O'B010101AA1");
    EXPECT_EQ(RowValue(*found, "MAIL"), "A@B.MX");
    // The injection text finds no customer because the RFC is compared as a bound value.
    EXPECT_FALSE(QueryCustomer(session, query, "' or '1'='1"));
    EXPECT_FALSE(QueryCustomer(session, query, "XYZ010101AAA"));
    // Blanks around the RFC are no part of it.
    for (const char* typed : {" O'B010101AA1", "O'B010101AA1 ", "\t O'B010101AA1  "})
        EXPECT_TRUE(QueryCustomer(session, query, typed)) << typed;
    // A query that puts $IDCLIENTE$ straight into its text is expected to raise Exception when the
    // RFC holds a quote.
    EXPECT_THROW(QueryCustomer(session, "select rfc from dbclientes where rfc = $IDCLIENTE$", "A'B"),
                 Exception);
}

TEST_F(SaeRecordsTest, AddressLeavesOutNotApplicableValuesAndDecidesTheMail) {
    Cliente("CLIENTE", "BBB010101BB1");
    // The RFC is given in lower case and still finds the customer; the last check shows that the
    // loaded rfc is trimmed and upper-cased.
    const TSaeCustomerAddress a = LoadCustomerAddress(session, "bbb010101bb1");
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.nint, "");
    EXPECT_EQ(a.localidad, "");
    // The street line and the city line are joined with CRLF. The double blank after 10 is the
    // empty interior number between its neighbours.
    EXPECT_EQ(a.AddressText(), "CENTRO 10  CENTRO 72000\r\nCENTRO CENTRO MEXICO");
    EXPECT_EQ(RowValue(a.Values(), "NINT"), "");
    EXPECT_EQ(RowValue(a.Values(), "CP"), "72000");
    EXPECT_TRUE(a.CanMail());

    TQuery q(session);
    // This marks mail and postal code as not applicable for every customer. CanMail turns false,
    // and the postal code drops out of the first line, which keeps its trailing blank.
    q.SQL.Add("update dbclientes set mail = 'N/A', cp = 'N/A'");
    q.ExecSQL();
    const TSaeCustomerAddress b = LoadCustomerAddress(session, "BBB010101BB1");
    EXPECT_FALSE(b.CanMail());
    EXPECT_EQ(b.AddressText(), "CENTRO 10  CENTRO \r\nCENTRO CENTRO MEXICO");
    // An unknown RFC gives found false, with no exception.
    EXPECT_FALSE(LoadCustomerAddress(session, "ZZZ010101ZZ1").found);
    EXPECT_EQ(LoadCustomerAddress(session, " bbb010101bb1 ").rfc, "BBB010101BB1");
}

TEST_F(SaeRecordsTest, ControlRowsByPaymentFormAndTheirLookUps) {
    InsertControlRow(session, kClave, Record("F'1", SaePaymentForm::Single));
    InsertControlRow(session, kClave, Record("F2", SaePaymentForm::Parent));
    InsertControlRow(session, kClave, Record("F3", SaePaymentForm::Installment, 2));
    InsertControlRow(session, kClave, Record("F4", SaePaymentForm::None));
    // The payment form decides noParc: Single writes 0, Parent -1, Installment its own number (2),
    // and None leaves it null. Only the Parent row fills montoTot and fecOrig.
    EXPECT_EQ(Row("F'1"), "0|||ORIG|12|2026|7|13/12/2026");
    EXPECT_EQ(Row("F2"), "-1|162.40|2026-12-13T12:00:00|ORIG|12|2026|7|13/12/2026");
    EXPECT_EQ(Row("F3"), "2|||ORIG|12|2026|7|13/12/2026");
    EXPECT_EQ(Row("F4"), "null|||ORIG|12|2026|7|13/12/2026");

    // The answer is the serie and folio joined with "->". A second row for the same key with serie
    // B leaves it at A->7, so the earlier row is the one reported.
    EXPECT_EQ(FindInvoicedSaeDocument(session, kClave, "F", "F'1"), "A->7");
    TSaeControlRecord again = Record("F'1", SaePaymentForm::Single);
    again.serie = "B";
    InsertControlRow(session, kClave, again);
    EXPECT_EQ(FindInvoicedSaeDocument(session, kClave, "F", "F'1"), "A->7");
    // The same key under another document type finds nothing and returns an empty string, not an
    // exception.
    EXPECT_EQ(FindInvoicedSaeDocument(session, kClave, "D", "F'1"), "");
    // Only a row written with the Parent form gives a UUID here; a Single row gives an empty
    // string.
    EXPECT_EQ(FindInstallmentParent(session, kClave, "F", "F'1"), "");
    EXPECT_EQ(FindInstallmentParent(session, kClave, "F", "F2"), "11111111-2222-3333-4444-555555555555");
}

TEST_F(SaeRecordsTest, ParentRecordTakesTheInstallmentsAsTyped) {
    const bstr::Owned rfc(kClave);
    const bstr::Owned folder(home.Path());
    // The parent-record table is created in the folder before SaveParentRecord writes to it.
    createTableComprobantePadre(rfc.Get(), folder.Get());
    SaveParentRecord(kClave, home.Path(), Record("F2", SaePaymentForm::Parent));
    const bstr::Owned uuid("11111111-2222-3333-4444-555555555555");
    std::unique_ptr<TComprobantePadre> saved(getComprobantePadreByUUID(rfc.Get(), folder.Get(), uuid.Get()));
    // nParcialidad holds the installment text "3" as typed. The parent record leaves serie and
    // folio empty, although the control record carries A and 7.
    EXPECT_EQ(bstr::Text(saved->nParcialidad) + " " + bstr::Text(saved->total) + " " +
                  bstr::Text(saved->fecha) + " [" + bstr::Text(saved->serie) + bstr::Text(saved->folio) + "]",
              "3 162.40 2026-12-13T12:00:00 []");
}
