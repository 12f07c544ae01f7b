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
    const std::string v = StringReplaceAll(text, ". ", " ");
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
    OpenGuard open(q);

    std::string text = kHeader;
    text += "\r\n";
    for (; !q.Eof(); q.Next()) {
        const std::string rfc = q.Fields[0].AsString();
        const std::string serie = q.Fields[1].AsString();
        const int folio = q.Fields[2].AsInteger();
        const std::string imp = q.Fields[5].AsString();
        const bool valid = q.Fields[6].AsInteger() == 1;
        const bool vatApplies = q.Fields[7].AsInteger() == 1;

        const Currency transfers = Tax(StrToCurr(StringReplaceAll(StringReplaceAll(imp, "$", ""), ",", ""))) +
                                   Tax(q.Fields[12].AsCurrency());
        const Currency retentions =
            Tax(q.Fields[9].AsCurrency()) + Tax(q.Fields[10].AsCurrency()) + Tax(q.Fields[11].AsCurrency());
        std::string currency = StringReplaceAll(q.Fields[16].AsString(), "-", "");
        if (currency.empty())
            currency = "MXN";
        const auto kind = vatKinds.find(AnsiUpperCase(q.Fields[18].AsString()));
        const bool creditNote = creditNotes.count({Trim(serie), folio}) > 0;

        // Columns 6 and 12 carry the line's sign; every other column is the same on both lines.
        const auto line = [&](const char* sign, const char* state) {
            const std::string cells[16] = {
                rfc,
                q.Fields[15].AsString(),
                serie,
                IntToStr(folio),
                q.Fields[3].AsString(),
                sign + q.Fields[4].AsString(),
                currency,
                q.Fields[17].AsString(),
                vatApplies ? (imp == "-1.00" ? "0.0" : imp) : "",
                (kind == vatKinds.end() ? std::string() : kind->second) + "%",
                state,
                sign + FloatToStr(transfers.ToDouble()),
                FloatToStr(retentions.ToDouble()),
                q.Fields[13].AsInteger() == 1 ? "Si" : "No",
                q.Fields[14].AsInteger() == 1 ? "Si" : "No",
                creditNote ? "NOTA CREDITO" : "FACTURA",
            };
            for (int c = 0; c < 16; ++c) {
                if (c > 0)
                    text += ',';
                text += Value(cells[c]);
            }
            text += "\r\n";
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
    }
    text.resize(text.size() - 2); // no line end after the last line
    return Utf8ToAnsiCp1252(text, '?');
}

} // namespace MonthCsv
