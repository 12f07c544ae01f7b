/*
 * Records an issued receipt in the company's books and writes its optional TXT exports. National
 * converts the totals at the run's sale rate. RecordIssuedDocument feeds those converted totals,
 * through the company's session, into a report row, a month row, a movement and the shared sale
 * posting. ExportTxt joins the snapshot's captions and texts with a separator and writes the lines
 * under the program folder's txtexped directory.
 */
#include "ReceiptFiling.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "Postings.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace ReceiptFiling {

namespace {

std::string Money(double v) {
    return FormatFloat("########0.00", v);
}

// Rounds to four decimals, e.g. 1.23456 gives 1.2346.
double FourDecimals(double v) {
    return std::round(v * 10000) / 10000;
}

// A label's amount as shown: without "$ " and ",".
double LabelValue(const std::string& caption) {
    // A caption such as "$ 1,234.50" becomes 1234.5.
    return StrToFloat(Trim(StringReplaceAll(StringReplaceAll(caption, "$ ", ""), ",", "")));
}

// The first `n` characters of a UTF-8 text at most.
std::string FirstCharacters(const std::string& text, size_t n) {
    // Each step passes one lead byte and then any continuation bytes (10xxxxxx), so a multi-byte
    // character counts once, e.g. "ñx" with n 1 keeps the two bytes of "ñ".
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < n; ++count)
        do
            ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return text.substr(0, at);
}

} // namespace

// Only the total, IVA, the retentions and the local taxes are multiplied; every other field, the
// subtotal included, is copied unchanged.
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

void RecordIssuedDocument(const TReceiptSnapshot& snap, const TIssueRun& run, const TIssueCompany& company) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string branch = Trim(snap.branchText);
    const TTotalesRecibo n = National(snap.totals, run);
    const bool credit = snap.credit;
    {
        IssueFiling::TReportRow row = IssueFiling::ReportRowOf(run, branch, snap.receptorRfc);
        row.ivaType = snap.ivaRate;
        // Formatting to two decimals before the currency conversion stores the amounts rounded to
        // cents.
        row.total = StrToCurr(Money(n.total));
        row.iva = StrToCurr(Money(n.iva));
        row.creditNote = false;
        // Dollars: pesos per dollar inverted; euros: the euro's rate; pesos: the purchase rate inverted.
        const double rate = run.currencyKind == CurrencyKind::USD   ? 1 / run.options.usdSale
                            : run.currencyKind == CurrencyKind::EUR ? run.options.eurSale
                                                                    : 1 / run.options.usdPurchase;
        // The rate is kept to four decimals, e.g. a dollar sale rate of 17.5 stores 0.0571.
        row.rate = Currency::FromDouble(FourDecimals(rate));
        row.cxc = credit;
        // A credit receipt is receivable and unpaid; any other receipt is recorded as paid.
        row.pagada = !credit;
        // ivaex is 0 for an exempt receipt and 1 otherwise.
        row.ivaex = snap.Exempt() ? 0 : 1;
        IssueFiling::RecordReportRows(session, key, row);
    }
    {
        IssueFiling::TMonthRow row;
        row.names = IssueFiling::DocumentNamesOf(run, branch, snap.receptorRfc);
        row.total = Money(FourDecimals(n.total));
        row.iva = Money(FourDecimals(n.iva));
        row.tipo = 2;
        row.ivaret = n.ivaRetained;
        row.isrret = n.isrRetained;
        // A local tax named "N/A" is stored as -1 rather than as an amount.
        row.locret = snap.localRetainedName != "N/A" ? n.localRetained : -1;
        row.loctra = snap.localTransferredName != "N/A" ? n.localTransferred : -1;
        row.ivaExempt = snap.Exempt();
        row.credit = credit;
        IssueFiling::RecordMonthRow(session, key, row);
    }
    // The movement is "VC" on credit and "V" otherwise, for the national total.
    Postings::TBooks(session, key, company.openingMonth, company.openingYear)
        .AppendMovement(branch, run.issueTime, credit ? "VC" : "V",
                        IssueFiling::ConceptText(run, snap.receptorRfc), Currency::FromDouble(n.total), 0);
    IssueFiling::PostSale({branch, snap.receptorRfc, credit, false, snap.dueDate}, run, company, n.total);
}

void ExportTxt(const TReceiptSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
               const IssueFiling::TTxtExport& txt) {
    // Returns without touching any file when both switches are off.
    if (!txt.summary && !txt.detail)
        return;
    // An empty separator becomes "|", and a longer one is cut to its first three characters.
    const std::string sep = txt.separator.empty() ? "|" : FirstCharacters(txt.separator, 3);
    const double iva = LabelValue(snap.ivaCaption);
    const double retainedIva = LabelValue(snap.retainedIvaCaption);
    const double retainedIsr = LabelValue(snap.retainedIsrCaption);
    const double localRetained = LabelValue(snap.localRetainedCaption);
    // The sum adds the IVA and the three retention captions as shown, not the recorded totals.
    const std::string sum = FloatToStr(iva + retainedIva + retainedIsr + localRetained);
    // Joins the fields with the separator only between them, and ends each line with CRLF.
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
    // The file name is the issuer RFC, serie and folio; the summary file gets the prefix "CFD" and
    // the detail file "DetalleCFD".
    const std::string name = company.issuerRfc + run.serie + std::to_string(run.folio) + ".txt";
    const auto write = [](const fs::path& path, const std::string& text) {
        IssueFiling::WriteTxtExportFile(path.string(), text);
    };
    if (txt.summary) {
        const TTotalesRecibo n = National(snap.totals, run);
        const std::string line1 = join({run.displayDateText, run.serie, std::to_string(run.folio), "Activa",
                                        "Nota de Credito", run.cadena, run.seal, company.companyKey});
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
