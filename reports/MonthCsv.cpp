#include "MonthCsv.h"

#include "CodePage.h"
#include "Currency.h"
#include "Format.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace MonthCsv {

const char* const kHeader = "RECEPTOR,RAZÓN,SERIE,FOLIO,FECHA,TOTAL,MONEDA,T.CAMBIO,IVA,TASA%,ESTADO,"
                            "TOTAL TRASLADOS,TOTAL RETENCIONES,PAGADA,CREDITO,TIPO_COMPROBANTE";

namespace {

// A line with every field at its largest: the sixteen columns, the client's name of 200
// characters, the separators and the line end.
constexpr size_t kLargestLine = 512;

// The issuing roads store -1 for a tax that does not apply.
Currency Tax(Currency value) {
    return value == Currency::FromInt(-1) ? Currency() : value;
}

// A sum in general number format: the shortest text of up to 15 significant digits. Up to 10^11
// a currency value has at most 15 digits, so its exact digits are that text.
std::string Amount(Currency value) {
    constexpr int64_t kExact = 100000000000LL * Currency::Scale;
    if (value.Raw() < kExact && value.Raw() > -kExact)
        return CurrToStr(value);
    return FloatToStr(value.ToDouble());
}

bool Ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Appends a value to the file's bytes: a full stop followed by a blank becomes the blank ("S.A. DE
// C.V." -> "S.A DE C.V."), the value is quoted when a comma, a quote or a line break would break
// the line apart, and it is written in Windows-1252. Each value is converted on its own, so not
// even a broken character in the data can take the comma after it.
void AppendValue(std::string& out, std::string_view text) {
    bool plain = true;
    for (size_t i = 0; i < text.size() && plain; ++i) {
        const char c = text[i];
        plain = !(c == ',' || c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80 ||
                  (c == '.' && i + 1 < text.size() && text[i + 1] == ' '));
    }
    if (plain) {
        out.append(text);
        return;
    }
    std::string v = StringReplaceAll(std::string(text), ". ", " ");
    if (v.find_first_of(",\"\r\n") != std::string::npos)
        v = "\"" + StringReplaceAll(v, "\"", "\"\"") + "\"";
    out += Ascii(v) ? v : Utf8ToAnsiCp1252(v, '?');
}

// The key of a document's VAT kind: its idfact upper-cased (letters of plain ASCII directly).
void VatKey(std::string_view idfact, std::string& key) {
    if (!Ascii(idfact)) {
        key = AnsiUpperCase(std::string(idfact));
        return;
    }
    key = idfact;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

// The VAT kind of each document (by idfac, letter case ignored): the last row in table order.
std::unordered_map<std::string, std::string> VatKinds(const TMonthDocuments& documents) {
    TQuery q(documents.Session());
    q.SQL.Add("select idfac, tipoIVA from " + QuoteIdent(documents.CompanyTable("IVAComprobante")) +
              " order by rowid");
    std::unordered_map<std::string, std::string> kinds;
    q.ForEachRow([&](const TQueryRow& row) { kinds[AnsiUpperCase(row.AsString(0))] = row.AsString(1); });
    return kinds;
}

std::set<std::pair<std::string, int>> CreditNotes(const TMonthDocuments& documents) {
    TQuery q(documents.Session());
    q.SQL.Add("select serie, folio from " + QuoteIdent(documents.CompanyTable("dbnotac")));
    std::set<std::pair<std::string, int>> notes;
    q.ForEachRow([&](const TQueryRow& row) { notes.emplace(row.AsString(0), row.AsInteger(1)); });
    return notes;
}

// The names (razon) of the clients by RFC, as the join "dbclientes.rfc = rfc_fac" pairs them: the
// exact text, every row of an RFC in table order (a document whose RFC two clients share comes out
// once for each, as the join gives it). Each name is kept as the file writes it.
std::unordered_map<std::string, std::vector<std::string>> ClientNames(TSession& session) {
    TQuery q(session);
    q.SQL.Add("select rfc, razon from " + QuoteIdent("dbclientes") + " where rfc is not null order by rowid");
    std::unordered_map<std::string, std::vector<std::string>> names;
    std::string buffer;
    q.ForEachRow([&](const TQueryRow& row) {
        std::string written;
        AppendValue(written, row.AsStringView(1, buffer));
        names[row.AsString(0)].push_back(std::move(written));
    });
    return names;
}

} // namespace

std::string Build(const TMonthDocuments& documents, TMonth month) {
    const std::unordered_map<std::string, std::string> vatKinds = VatKinds(documents);
    const std::set<std::pair<std::string, int>> creditNotes = CreditNotes(documents);
    const auto clientNames = ClientNames(documents.Session());
    const std::vector<std::string> noClient{std::string()};

    TQuery q(documents.Session());
    q.SQL.Add(
        "select rfc_fac, serie, folio, fecha, total, imp, state, ivaex, ivaret, isrret, locret, loctra, "
        "pagada, credito, ltrana, lretna, idfact from " +
        QuoteIdent(documents.TableName(month)) + " order by serie, folio");
    enum Column {
        kRfc,
        kSerie,
        kFolio,
        kFecha,
        kTotal,
        kImp,
        kState,
        kIvaex,
        kIvaret,
        kIsrret,
        kLocret,
        kLoctra,
        kPagada,
        kCredito,
        kLtrana,
        kLretna,
        kIdfact
    };

    // One pass over the rows as SQLite gives them, each written as it comes, in the file's bytes.
    // Room for two lines of every document at the fields' largest is set aside first: the text is
    // never moved as it grows, and what stays unused is never touched.
    TQuery count(documents.Session());
    count.SQL.Add("select count(*) from " + QuoteIdent(documents.TableName(month)));
    size_t documentCount = 0;
    count.ForEachRow([&](const TQueryRow& row) { documentCount = size_t(row.AsInteger(0)); });
    std::string out;
    out.reserve(size_t(documentCount) * 2 * kLargestLine);
    out += Utf8ToAnsiCp1252(kHeader, '?');
    out += "\r\n";
    std::string afterName, middle, after, scratch, key;
    q.ForEachRow([&](const TQueryRow& row) {
        const std::string rfc = row.AsString(kRfc);
        const std::string serie = row.AsString(kSerie);
        const int folio = row.AsInteger(kFolio);
        const std::string imp = row.AsString(kImp);
        const bool valid = row.AsInteger(kState) == 1;
        const bool vatApplies = row.AsInteger(kIvaex) == 1;

        std::string amount = imp;
        if (amount.find_first_of("$,") != std::string::npos)
            amount = StringReplaceAll(StringReplaceAll(amount, "$", ""), ",", "");
        const Currency transfers = Tax(StrToCurr(amount)) + Tax(row.AsCurrency(kLoctra));
        const Currency retentions =
            Tax(row.AsCurrency(kIvaret)) + Tax(row.AsCurrency(kIsrret)) + Tax(row.AsCurrency(kLocret));
        std::string currency = row.AsString(kLtrana);
        if (currency.find('-') != std::string::npos)
            currency = StringReplaceAll(currency, "-", "");
        if (currency.empty())
            currency = "MXN";
        VatKey(row.AsStringView(kIdfact, scratch), key);
        const auto kind = vatKinds.find(key);
        const bool creditNote = creditNotes.count({Trim(serie), folio}) > 0;

        // Every column but 6 and 12 is the same on both lines of a document: built once.
        afterName.clear();
        afterName += ',';
        AppendValue(afterName, serie);
        afterName += ',';
        AppendValue(afterName, IntToStr(folio));
        afterName += ',';
        AppendValue(afterName, row.AsStringView(kFecha, scratch));
        afterName += ',';
        const std::string total = row.AsString(kTotal);
        middle.clear();
        middle += ',';
        AppendValue(middle, currency);
        middle += ',';
        AppendValue(middle, row.AsStringView(kLretna, scratch));
        middle += ',';
        AppendValue(middle, vatApplies ? (imp == "-1.00" ? "0.0" : imp) : "");
        middle += ',';
        scratch = kind == vatKinds.end() ? std::string() : kind->second;
        scratch += '%';
        AppendValue(middle, scratch);
        middle += ',';
        const std::string transfersText = Amount(transfers);
        after.clear();
        after += ',';
        AppendValue(after, Amount(retentions));
        after += row.AsInteger(kPagada) == 1 ? ",Si," : ",No,";
        after += row.AsInteger(kCredito) == 1 ? "Si," : "No,";
        after += creditNote ? "NOTA CREDITO\r\n" : "FACTURA\r\n";

        const auto found = clientNames.find(rfc);
        for (const std::string& name : found == clientNames.end() ? noClient : found->second) {
            const auto line = [&](const char* sign, const char* state) {
                AppendValue(out, rfc);
                out += ',';
                out += name;
                out += afterName;
                scratch = sign;
                scratch += total;
                AppendValue(out, scratch);
                out += middle;
                out += state;
                out += ',';
                scratch = sign;
                scratch += transfersText;
                AppendValue(out, scratch);
                out += after;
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
    });
    out.resize(out.size() - 2); // no line end after the last line
    return out;
}

} // namespace MonthCsv
