#include "MonthCsv.h"

#include "CodePage.h"
#include "Currency.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <map>
#include <set>
#include <utility>

namespace MonthCsv {

const char* const kHeader = "RECEPTOR,RAZÓN,SERIE,FOLIO,FECHA,TOTAL,MONEDA,T.CAMBIO,IVA,TASA%,ESTADO,"
                            "TOTAL TRASLADOS,TOTAL RETENCIONES,PAGADA,CREDITO,TIPO_COMPROBANTE";

namespace {

// The issuing roads store -1 for a tax that does not apply.
Currency Tax(Currency value) {
    return value == Currency::FromInt(-1) ? Currency() : value;
}

// A full stop followed by a blank becomes the blank ("S.A. DE C.V." -> "S.A DE C.V."), then the
// value is quoted when a comma, a quote or a line break would break the line apart.
std::string Value(const std::string& text) {
    const std::string v = text.find(". ") == std::string::npos ? text : StringReplaceAll(text, ". ", " ");
    if (v.find_first_of(",\"\r\n") == std::string::npos)
        return v;
    return "\"" + StringReplaceAll(v, "\"", "\"\"") + "\"";
}

// The VAT kind of each document (by idfac, letter case ignored): the last row in table order.
std::map<std::string, std::string> VatKinds(const TMonthDocuments& documents) {
    TQuery q(documents.Session());
    q.SQL.Add("select idfac, tipoIVA from " + QuoteIdent(documents.CompanyTable("IVAComprobante")) +
              " order by rowid");
    OpenGuard open(q);
    std::map<std::string, std::string> kinds;
    for (; !q.Eof(); q.Next())
        kinds[AnsiUpperCase(q.Fields[0].AsString())] = q.Fields[1].AsString();
    return kinds;
}

std::set<std::pair<std::string, int>> CreditNotes(const TMonthDocuments& documents) {
    TQuery q(documents.Session());
    q.SQL.Add("select serie, folio from " + QuoteIdent(documents.CompanyTable("dbnotac")));
    OpenGuard open(q);
    std::set<std::pair<std::string, int>> notes;
    for (; !q.Eof(); q.Next())
        notes.emplace(q.Fields[0].AsString(), q.Fields[1].AsInteger());
    return notes;
}

} // namespace

std::string Build(const TMonthDocuments& documents, TMonth month) {
    const std::map<std::string, std::string> vatKinds = VatKinds(documents);
    const std::set<std::pair<std::string, int>> creditNotes = CreditNotes(documents);
    const std::string t = QuoteIdent(documents.TableName(month));

    const std::string c = QuoteIdent("dbclientes");
    TQuery q(documents.Session());
    q.SQL.Add("select rfc_fac, serie, folio, fecha, total, imp, state, ivaex, tipo, ivaret, isrret, locret, "
              "loctra, pagada, credito, " +
              c + ".razon, ltrana, lretna, idfact from " + t + " left outer join " + c + " on " + c +
              ".rfc = " + t + ".rfc_fac order by serie, folio");

    // One pass over the rows as SQLite gives them, each written as it comes.
    std::string text = kHeader;
    text += "\r\n";
    q.ForEachRow([&](const TQueryRow& row) {
        const std::string rfc = row.AsString(0);
        const std::string serie = row.AsString(1);
        const int folio = row.AsInteger(2);
        const std::string imp = row.AsString(5);
        const bool valid = row.AsInteger(6) == 1;
        const bool vatApplies = row.AsInteger(7) == 1;

        const Currency transfers = Tax(StrToCurr(StringReplaceAll(StringReplaceAll(imp, "$", ""), ",", ""))) +
                                   Tax(row.AsCurrency(12));
        const Currency retentions =
            Tax(row.AsCurrency(9)) + Tax(row.AsCurrency(10)) + Tax(row.AsCurrency(11));
        std::string currency = StringReplaceAll(row.AsString(16), "-", "");
        if (currency.empty())
            currency = "MXN";
        const auto kind = vatKinds.find(AnsiUpperCase(row.AsString(18)));
        const bool creditNote = creditNotes.count({Trim(serie), folio}) > 0;

        // Every column but 6 and 12 is the same on both lines of a document: written once.
        const std::string before = Value(rfc) + ',' + Value(row.AsString(15)) + ',' + Value(serie) + ',' +
                                   Value(IntToStr(folio)) + ',' + Value(row.AsString(3)) + ',';
        const std::string total = row.AsString(4);
        const std::string middle = ',' + Value(currency) + ',' + Value(row.AsString(17)) + ',' +
                                   Value(vatApplies ? (imp == "-1.00" ? "0.0" : imp) : "") + ',' +
                                   Value((kind == vatKinds.end() ? std::string() : kind->second) + "%") + ',';
        const std::string transfersText = FloatToStr(transfers.ToDouble());
        const std::string after = ',' + Value(FloatToStr(retentions.ToDouble())) + ',' +
                                  (row.AsInteger(13) == 1 ? "Si" : "No") + ',' +
                                  (row.AsInteger(14) == 1 ? "Si" : "No") + ',' +
                                  (creditNote ? "NOTA CREDITO" : "FACTURA") + "\r\n";
        const auto line = [&](const char* sign, const char* state) {
            text += before;
            text += Value(sign + total);
            text += middle;
            text += state;
            text += ',';
            text += Value(sign + transfersText);
            text += after;
        };
        if (!creditNote) {
            line("", "Expedida");
            if (!valid)
                line("-", "Cancelada");
        } else {
            line("-", "Expedida");
            if (!valid)
                line("", "Cancelada");
        }
    });
    text.resize(text.size() - 2); // no line end after the last line
    return Utf8ToAnsiCp1252(text, '?');
}

} // namespace MonthCsv
