/*
 * Records an issued receipt in the company's books and can export it as text files.
 * RecordIssuedDocument first converts the receipt's amounts to national currency through National.
 * It then writes, in order, the IVA row, the CFD_Reports row, the monthly row, an accounting
 * movement and the sale posting, all on the company's session. ExportTxt writes nothing unless a
 * summary or a detail export is requested. Otherwise it writes one or two files under the program
 * folder's "txtexped", taking its amounts from the snapshot's captions.
 */
#include "ReceiptFiling.h"

#include "CodePage.h"
#include "CompanyTables.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "Postings.h"
#include "QuoteIdent.h"
#include "TQuery.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace ReceiptFiling {

namespace {

// The company-specific name of a base table, quoted as an identifier so it can be spliced into SQL
// text.
std::string Table(const char* base, const std::string& key) {
    return QuoteIdent(CompanyTableName(base, key));
}

// Formats the date with a single-part pattern such as "d", "m" or "yyyy" and parses the text back
// as an integer.
int Part(const char* pattern, TDateTime t) {
    return StrToInt(FormatDateTime(pattern, t));
}

// Fixed two decimals with no thousands separator, so StrToCurr and the text columns get a plain
// number: 1234.5 gives "1234.50".
std::string Money(double v) {
    return FormatFloat("########0.00", v);
}

// Rounds half away from zero at the fourth decimal: 0.052631 becomes 0.0526.
double FourDecimals(double v) {
    return std::round(v * 10000) / 10000;
}

// A label's amount as shown: without "$ " and ",".
double LabelValue(const std::string& caption) {
    // For example, "$ 1,234.56" becomes "1234.56" and then 1234.56.
    return StrToFloat(Trim(StringReplaceAll(StringReplaceAll(caption, "$ ", ""), ",", "")));
}

// The first `n` characters of a UTF-8 text at most.
std::string FirstCharacters(const std::string& text, size_t n) {
    // Counts characters, not bytes. Each step moves past one lead byte and then past every
    // continuation byte (10xxxxxx). With "€|" and n = 1, `at` stops at 3, after the euro's three
    // bytes, so no character is ever cut in half.
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < n; ++count)
        do
            ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return text.substr(0, at);
}

} // namespace

// Only the six tax and total amounts are multiplied by the sale rate; every other field is copied
// unchanged. With total 100 and rate 20, n.total is 2000.
TTotalesRecibo National(const TTotalesRecibo& t, const TIssueRun& run) {
    const double r = run.SaleRate();
    TTotalesRecibo n = t;
    n.total = t.total * r;
    n.iva = t.iva * r;
    n.ivaRetained = t.ivaRetained * r;
    n.isrRetained = t.isrRetained * r;
    n.localTransferred = t.localTransferred * r;
    n.localRetained = t.localRetained * r;
    return n;
}

// Each query lives in its own block, so it is destroyed before the next one is built. dia, mes and
// ano come from the issue time, while femision and fpago take the moment of recording.
void RecordIssuedDocument(const TReceiptSnapshot& snap, const TIssueRun& run, const TIssueCompany& company) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string branch = Trim(snap.branchText);
    const TTotalesRecibo n = National(snap.totals, run);
    const TDateTime now = Now();
    const int day = Part("d", run.issueTime);
    const int month = Part("m", run.issueTime);
    const int year = Part("yyyy", run.issueTime);
    const bool credit = snap.credit;
    {
        TQuery q(session);
        q.SQL.Add("insert into " + Table("IVAComprobante", key) +
                  " (idfac, UUID, tipoIVA) values (:id, :uuid, :tipo)");
        q.ParamByName("id").SetAsString(run.idfact);
        q.ParamByName("uuid").SetAsString(run.uuid);
        q.ParamByName("tipo").SetAsString(snap.ivaRate);
        q.ExecSQL();
    }
    {
        TQuery q(session);
        q.SQL.Add(
            "insert into " + Table("CFD_Reports", key) +
            " (sucname, idfact, dia, serie, folio, fecha, rfc_fac, total, imp, state, femision, uuid, nc,"
            " tcambio, moneda, mes, ano, fpago, tipo, cxc, pagada, ivaex) values (:sucname, :idfact, :dia,"
            " :serie, :folio, :fecha, :rfc, :total, :imp, 1, :femision, :uuid, 0, :tcambio, :moneda, :mes,"
            " :ano, :fpago, 1, :cxc, :pagada, :ivaex)");
        q.ParamByName("sucname").SetAsString(branch);
        q.ParamByName("idfact").SetAsString(run.idfact);
        q.ParamByName("dia").SetAsInteger(day);
        q.ParamByName("serie").SetAsString(run.serie);
        q.ParamByName("folio").SetAsString(std::to_string(run.folio));
        q.ParamByName("fecha").SetAsString(run.displayDateText);
        q.ParamByName("rfc").SetAsString(snap.receptorRfc);
        q.ParamByName("total").SetAsCurrency(StrToCurr(Money(n.total)));
        q.ParamByName("imp").SetAsCurrency(StrToCurr(Money(n.iva)));
        q.ParamByName("femision").SetAsDate(now);
        q.ParamByName("uuid").SetAsString(run.uuid);
        // Dollars: pesos per dollar inverted; euros: the euro's rate; pesos: the purchase rate inverted.
        const double rate = run.currencyKind == CurrencyKind::USD   ? 1 / run.options.usdSale
                            : run.currencyKind == CurrencyKind::EUR ? run.options.eurSale
                                                                    : 1 / run.options.usdPurchase;
        // For example, usdSale 20 gives 1/20 = 0.05, stored as 0.0500.
        q.ParamByName("tcambio").SetAsCurrency(Currency::FromDouble(FourDecimals(rate)));
        q.ParamByName("moneda").SetAsString(run.currencyKind == CurrencyKind::USD   ? "USD"
                                            : run.currencyKind == CurrencyKind::EUR ? "EUR"
                                                                                    : "MXN");
        q.ParamByName("mes").SetAsInteger(month);
        q.ParamByName("ano").SetAsInteger(year);
        q.ParamByName("fpago").SetAsDate(now);
        // cxc and pagada are always opposites: a credit sale is receivable and unpaid, a cash sale
        // is paid.
        q.ParamByName("cxc").SetAsBoolean(credit);
        q.ParamByName("pagada").SetAsBoolean(!credit);
        // ivaex is 0 when the receipt is IVA-exempt and 1 otherwise.
        q.ParamByName("ivaex").SetAsInteger(snap.Exempt() ? 0 : 1);
        q.ExecSQL();
    }
    {
        IssueFiling::TMonthRow row;
        row.branch = branch;
        row.idfact = run.idfact;
        row.serie = run.serie;
        row.folio = run.folio;
        row.issueTime = run.issueTime;
        row.dateText = run.displayDateText;
        row.receptorRfc = snap.receptorRfc;
        // The monthly row keeps amounts as text, rounded to four decimals and then shown with two.
        row.total = Money(FourDecimals(n.total));
        row.iva = Money(FourDecimals(n.iva));
        row.tipo = 2;
        row.ivaret = n.ivaRetained;
        row.isrret = n.isrRetained;
        // A local tax whose name is "N/A" is stored as -1 rather than as an amount.
        row.locret = snap.localRetainedName != "N/A" ? n.localRetained : -1;
        row.loctra = snap.localTransferredName != "N/A" ? n.localTransferred : -1;
        row.ivaExempt = snap.Exempt();
        row.credit = credit;
        IssueFiling::RecordMonthRow(session, key, row);
    }
    // The movement is "VC" for credit and "V" otherwise, and it carries the national total.
    Postings::TBooks(session, key, company.openingMonth, company.openingYear)
        .AppendMovement(branch, run.issueTime, credit ? "VC" : "V",
                        IssueFiling::ConceptText(run, snap.receptorRfc), Currency::FromDouble(n.total), 0);
    IssueFiling::PostSale({branch, snap.receptorRfc, credit, false, snap.dueDate}, run, company, n.total);
}

void ExportTxt(const TReceiptSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
               const IssueFiling::TTxtExport& txt) {
    // Neither export requested: no folder is created and no file is touched.
    if (!txt.summary && !txt.detail)
        return;
    // An empty separator means "|"; a longer one is cut to its first three characters, counted as
    // UTF-8 characters.
    const std::string sep = txt.separator.empty() ? "|" : FirstCharacters(txt.separator, 3);
    const double iva = LabelValue(snap.ivaCaption);
    const double retainedIva = LabelValue(snap.retainedIvaCaption);
    const double retainedIsr = LabelValue(snap.retainedIsrCaption);
    const double localRetained = LabelValue(snap.localRetainedCaption);
    // The summary and detail lines share this sum of the four shown tax captions.
    const std::string sum = FloatToStr(iva + retainedIva + retainedIsr + localRetained);
    // Joins the fields with the separator and ends the line with CRLF; with sep "|", {"a","b"}
    // gives "a|b\r\n".
    const auto join = [&sep](std::initializer_list<std::string> fields) {
        std::string line;
        bool first = true;
        for (const std::string& f : fields) {
            line += (first ? "" : sep) + f;
            first = false;
        }
        return line + "\r\n";
    };
    const fs::path folder = fs::path(company.programFolder) / "txtexped";
    // Issuer RFC, series and folio are concatenated: RFC "ABC", serie "A" and folio 12 give
    // "ABCA12.txt". The summary file prefixes it with "CFD" and the detail file with "DetalleCFD".
    const std::string name = company.issuerRfc + run.serie + std::to_string(run.folio) + ".txt";
    const auto write = [](const fs::path& path, const std::string& text) {
        // The text is converted from UTF-8 to code page 1252, with '?' for characters that page
        // lacks. A failed write throws with the path in the message.
        if (!ReplaceFileContents(path.string(), Utf8ToAnsiCp1252(text, '?')))
            throw Exception("No se pudo escribir " + path.string());
    };
    // Created before either write, and harmless if the folder is already there.
    fs::create_directories(folder);
    if (txt.summary) {
        const TTotalesRecibo n = National(snap.totals, run);
        const std::string line1 = join({run.displayDateText, run.serie, std::to_string(run.folio), "Activa",
                                        "Nota de Credito", run.cadena, run.seal, company.companyKey});
        // Unlike the shown captions, the retained IVA after "IVARET=" is the national-currency
        // amount from National.
        const std::string line2 =
            join({snap.subtotalCaption, sum, "Tasa IVA = " + snap.ivaRate, FloatToStr(iva),
                  "IVARET=" + FloatToStr(n.ivaRetained), FloatToStr(retainedIva), "ISR=" + snap.isrRate,
                  FloatToStr(retainedIsr), "Impuesto Local Transladado=" + snap.localRetainedRate,
                  FloatToStr(localRetained)});
        write(folder / ("CFD" + name), line1 + line2);
    }
    if (txt.detail)
        write(folder / ("DetalleCFD" + name),
              join({snap.conceptText, sum, "Tasa IVA = " + snap.ivaRate, FloatToStr(iva), snap.amountText}));
}

} // namespace ReceiptFiling
