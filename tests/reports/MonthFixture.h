/*
 * Builds on CompanyFixture, so its SetUp must run first to provide session and Data. SetUp then
 * creates the cfd, movtos and LM tables for both months. Issue writes one document twice: into the
 * month's cfd table with the TestDocument's values, and into CFD_Reports with several values
 * fixed. The remaining helpers run SQL through TQuery and flatten the result to strings, so tests
 * compare plain text.
 */
#pragma once
// An open company whose month of opening is May 2026, with the tables of March 2026 as well, and
// documents written into a month's table as the issuing roads write them; the journal, the May ledger
// and the May movements read back as text.

#include "CompanyFixture.h"

#include "DateTime.h"
#include "Format.h"
#include "MonthDocuments.h"

#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TTable.h"
#include "TableCatalogue.h"
#include "TableCreation.h"

#include <fstream>

// Defaults describe one ordinary document; tests override only the fields a case needs. The four
// float fields start at -1 and are written as given.
struct TestDocument {
    std::string idfact;
    std::string serie;
    int folio = 1;
    std::string rfc = "XAXX010101000";
    std::string total = "1160.00";
    std::string imp = "160.00";
    int state = 1;
    int credito = 0;
    int tipo = 1;
    std::string fecha = "2026-03-10T10:00:00";
    int ivaex = 1;
    double ivaret = -1, isrret = -1, locret = -1, loctra = -1;
    int pagada = 1;
    std::string ltrana = "MXN";
    std::string lretna = "1.00";
};

class MonthFixture : public CompanyFixture {
protected:
    // Brace order is month, then year.
    static constexpr TMonth kMarch{3, 2026};
    static constexpr TMonth kMay{5, 2026};

    void SetUp() override {
        CompanyFixture::SetUp();
        for (const char* table : {"cfd", "movtos", "LM"})
            for (TMonth m : {kMarch, kMay})
                CreateCatalogueTable(session, *Catalogue::FindTable(table), kClave, m.month, m.year);
        // Set only after the tables exist, making May the current month and kClave the issuer.
        Data->mesActual = {5, 2026};
        Data->emisorRFC = kClave;
    }

    // For tables not kept per month (CFD_Reports, LD, dbnotac), callers omit the month and the
    // default is passed to TableName.
    static std::string Table(const char* base, TMonth m = {1, 2000}) {
        return Catalogue::TableName(*Catalogue::FindTable(base), kClave, m.month, m.year);
    }

    // Writes the document into the month's table and its row into the report table.
    void Issue(const TestDocument& d, TMonth m = kMarch) {
        TTable t(session, Table("cfd", m));
        // OpenGuard keeps the table open for this scope only; the report table below gets its own
        // guard.
        OpenGuard open(t);
        t.Append();
        t.FieldByName("sucname").SetAsString("MATRIZ");
        t.FieldByName("idfact").SetAsString(d.idfact);
        t.FieldByName("serie").SetAsString(d.serie);
        t.FieldByName("folio").SetAsInteger(d.folio);
        t.FieldByName("fecha").SetAsString(d.fecha);
        t.FieldByName("rfc_fac").SetAsString(d.rfc);
        t.FieldByName("total").SetAsString(d.total);
        t.FieldByName("imp").SetAsString(d.imp);
        t.FieldByName("state").SetAsInteger(d.state);
        t.FieldByName("ivaex").SetAsInteger(d.ivaex);
        t.FieldByName("ivaret").SetAsFloat(d.ivaret);
        t.FieldByName("isrret").SetAsFloat(d.isrret);
        t.FieldByName("locret").SetAsFloat(d.locret);
        t.FieldByName("loctra").SetAsFloat(d.loctra);
        t.FieldByName("ltrana").SetAsString(d.ltrana);
        t.FieldByName("lretna").SetAsString(d.lretna);
        t.FieldByName("tipo").SetAsInteger(d.tipo);
        // dia is always 10, whatever fecha says.
        t.FieldByName("dia").SetAsInteger(10);
        t.FieldByName("pagada").SetAsInteger(d.pagada);
        t.FieldByName("credito").SetAsInteger(d.credito);
        t.Post();

        // The report table stores some values in other types: folio as text, total as a float.
        TTable r(session, Table("CFD_Reports"));
        OpenGuard openReports(r);
        r.Append();
        r.FieldByName("sucname").SetAsString("MATRIZ");
        r.FieldByName("idfact").SetAsString(d.idfact);
        r.FieldByName("serie").SetAsString(d.serie);
        // The same folio as above, as text: 7 becomes "7".
        r.FieldByName("folio").SetAsString(std::to_string(d.folio));
        r.FieldByName("fecha").SetAsString(d.fecha);
        r.FieldByName("rfc_fac").SetAsString(d.rfc);
        // Commas are removed before parsing: "1,160.00" becomes "1160.00", then 1160. Unparsable
        // text gives 0.
        r.FieldByName("total").SetAsFloat(StrToFloatDef(StringReplaceAll(d.total, ",", ""), 0));
        // Always 160, and ivaex always 1, whatever the document holds.
        r.FieldByName("imp").SetAsFloat(160);
        r.FieldByName("state").SetAsInteger(d.state);
        r.FieldByName("ivaex").SetAsInteger(1);
        r.FieldByName("tipo").SetAsInteger(d.tipo);
        // femision and fpago stay on 10 March 2026 even when m is May; only mes and ano follow m.
        r.FieldByName("femision").SetAsDateTime(EncodeDate(2026, 3, 10));
        r.FieldByName("nc").SetAsBoolean(false);
        r.FieldByName("tcambio").SetAsFloat(1);
        r.FieldByName("moneda").SetAsString("MXN");
        r.FieldByName("dia").SetAsInteger(10);
        r.FieldByName("mes").SetAsInteger(m.month);
        r.FieldByName("ano").SetAsInteger(m.year);
        // Booleans are true only for the value 1; 2 gives false.
        r.FieldByName("cxc").SetAsBoolean(d.credito == 1);
        r.FieldByName("pagada").SetAsBoolean(d.pagada == 1);
        r.FieldByName("fpago").SetAsDateTime(EncodeDate(2026, 3, 10));
        // The report row is written with an empty uuid.
        r.FieldByName("uuid").SetAsString("");
        r.Post();
    }

    void CreditNote(const std::string& serie, int folio) {
        // The branch is always MATRIZ; serie is quoted as a text literal, and folio goes in as a
        // bare number.
        Exec("insert into " + QuoteIdent(Table("dbnotac")) + " (sucname, serie, folio) values ('MATRIZ', '" +
             serie + "', " + std::to_string(folio) + ")");
    }

    void Exec(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.ExecSQL();
    }

    std::string Text(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        OpenGuard open(q);
        return q.Eof() ? "<none>" : q.Fields[0].AsString();
    }

    // debe/haber/saldos of an account in May's ledger.
    std::string Balance(const std::string& account) {
        TQuery q(session);
        // The account is bound through :c, not pasted into the SQL.
        q.SQL.Add("select debe, haber, saldos from " + QuoteIdent(Table("LM", kMay)) + " where cuentas = :c");
        q.ParamByName("c").SetAsString(account);
        OpenGuard open(q);
        // Three amounts joined by '/', for example 100/30/70.
        return CurrToStr(q.Fields[0].AsCurrency()) + "/" + CurrToStr(q.Fields[1].AsCurrency()) + "/" +
               CurrToStr(q.Fields[2].AsCurrency());
    }
    // The journal lines as "account debe haber concept date", in order.
    std::vector<std::string> Journal() {
        TQuery q(session);
        q.SQL.Add("select cuenta, debe, haber, concepto, fecha from " + QuoteIdent(Table("LD")) +
                  " order by nomovto");
        OpenGuard open(q);
        std::vector<std::string> lines;
        for (; !q.Eof(); q.Next())
            lines.push_back(q.Fields[0].AsString() + " " + CurrToStr(q.Fields[1].AsCurrency()) + " " +
                            CurrToStr(q.Fields[2].AsCurrency()) + " " + q.Fields[3].AsString() + " " +
                            q.Fields[4].AsString());
        return lines;
    }
    std::string Movements() {
        TQuery q(session);
        // No order by: rows come back in whatever order the database returns them. Each row is
        // joined with '|' and ends with ';'.
        q.SQL.Add("select sucname, fecha, tipo, concep, monto, cancel from " +
                  QuoteIdent(Table("movtos", kMay)));
        OpenGuard open(q);
        std::string out;
        for (; !q.Eof(); q.Next())
            out += q.Fields[0].AsString() + "|" + q.Fields[1].AsString() + "|" + q.Fields[2].AsString() +
                   "|" + q.Fields[3].AsString() + "|" + CurrToStr(q.Fields[4].AsCurrency()) + "|" +
                   q.Fields[5].AsString() + ";";
        return out;
    }
    static std::string ReadBytes(const std::string& path) {
        // Binary mode avoids newline translation, so golden files compare byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
