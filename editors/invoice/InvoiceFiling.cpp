/*
 * Files an issued invoice into the company's books. RecordIssuedDocument writes the report row,
 * the month row, a customs row when customs lists exist, the currency row, a movement and the sale
 * accounting, all inside one transaction that is committed last. Amounts are converted to national
 * currency with the run's sale rate before they are written. RecordedColumns lists the values
 * those records are expected to hold, customs included. ExportTxt writes the optional summary and
 * detail text files into the txtexped folder under the program folder.
 */
#include "InvoiceFiling.h"

#include "CodePage.h"
#include "CompanyTables.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "Postings.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TransactionGuard.h"

#include <filesystem>

namespace fs = std::filesystem;

using namespace IssueFiling;

namespace InvoiceFiling {

namespace {

// Table names are built per company key and quoted, so each statement targets the tables of
// company.companyKey.
std::string Table(const char* base, const std::string& key) {
    return QuoteIdent(CompanyTableName(base, key));
}

// The amounts the records and postings take: in national currency.
struct TNationalAmounts {
    double total, iva, retainedIva, isn, issh;
};

// Every amount is multiplied by the same sale rate; a total of 100 at rate 20 becomes 2000.
TNationalAmounts National(const TIssueTotals& t, const TIssueRun& run) {
    const double r = run.SaleRate();
    return {t.total * r, t.iva * r, t.retainedIva * r, t.isn * r, t.issh * r};
}

std::string Money(double v) {
    // Two decimals and no thousands separator; StrToCurr reads the text back, so report amounts
    // are rounded to cents.
    return FormatFloat("########0.00", v);
}

} // namespace

void RecordIssuedDocument(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
                          const TCustomsLists& customs) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string branch = Trim(snap.branchText);
    const TNationalAmounts n = National(snap.totals, run);
    const bool credit = snap.credit;

    // Every write below runs inside this transaction, and Commit is the last step.
    TransactionGuard transaction(session);
    {
        TReportRow row = ReportRowOf(run, branch, snap.receptorRfc);
        row.ivaType = snap.initialIvaText;
        row.total = StrToCurr(Money(n.total));
        row.iva = StrToCurr(Money(n.iva));
        row.creditNote = snap.creditNote;
        row.rate = Currency::FromDouble(run.SaleRate());
        // Type 2 marks a credit note; 1 marks any other invoice.
        row.tipo = snap.creditNote ? 2 : 1;
        row.cxc = credit;
        row.pagada = !credit;
        // Stored inverted: 0 when the invoice is VAT exempt, 1 otherwise.
        row.ivaex = snap.ivaExempt ? 0 : 1;
        RecordReportRows(session, key, row);
    }
    {
        const double locret = snap.totals.localRetainedTotal;
        const double loctra = snap.totals.localTransferredTotal;
        TMonthRow row;
        row.names = DocumentNamesOf(run, branch, snap.receptorRfc);
        row.total = Money(n.total);
        row.iva = Money(n.iva);
        row.tipo = snap.creditNote ? 2 : 1;
        // -1 stands for no retained VAT, and a zero local total is also stored as -1.
        row.ivaret = snap.retainIva ? n.retainedIva : -1;
        row.locret = locret != 0 ? locret : -1;
        row.loctra = loctra != 0 ? loctra : -1;
        row.ivaExempt = snap.ivaExempt;
        row.credit = credit;
        RecordMonthRow(session, key, row);
    }
    // Only the first list's count decides whether a customs row is written.
    if (customs[0].Count() > 0) {
        const TCustomsRow row = CustomsRowOf(customs);
        TQuery q(session);
        q.SQL.Add("insert into " + Table("Aduanas", key) +
                  " (idfact, nombre, pedimento, fechap) values (:idfact, :nombre, :pedimento, :fechap)");
        q.ParamByName("idfact").SetAsString(run.idfact);
        q.ParamByName("nombre").SetAsString(row.nombre);
        q.ParamByName("pedimento").SetAsString(row.pedimento);
        q.ParamByName("fechap").SetAsString(row.fechap);
        q.ExecSQL();
    }
    RecordCurrencyRow(session, key, CurrencyRowOf(run, branch, run.SaleRate()));
    Postings::TBooks(session, key, company.openingMonth, company.openingYear)
        .AppendMovement(branch, run.issueTime,
                        std::string(snap.creditNote ? "NC" : "V") + (credit ? "C" : ""),
                        ConceptText(run, snap.receptorRfc), Currency::FromDouble(n.total), 0);
    PostSaleAccounting(snap, run, company, n.total);
    transaction.Commit();
}

TCustomsRow CustomsRowOf(const TCustomsLists& customs) {
    // Quotes are removed from the names list only; pedimento and fechap keep DelimitedText as it
    // is.
    return {StringReplaceAll(customs[0].DelimitedText(), "\"", ""), customs[1].DelimitedText(),
            customs[2].DelimitedText()};
}

std::vector<IssueValidation::TColumnValue> RecordedColumns(const TIssueSnapshot& snap, const TIssueRun& run,
                                                           const TCustomsLists& customs) {
    std::vector<IssueValidation::TColumnValue> values = IssueValidation::RecordedColumns(
        run, Trim(snap.branchText), snap.receptorRfc, snap.totals.total, snap.totals.iva);
    // Uses the same test and row as RecordIssuedDocument, so the expected columns match what it
    // inserts.
    if (customs[0].Count() > 0) {
        const TCustomsRow row = CustomsRowOf(customs);
        values.push_back({"Aduanas", "nombre", row.nombre});
        values.push_back({"Aduanas", "pedimento", row.pedimento});
        values.push_back({"Aduanas", "fechap", row.fechap});
    }
    return values;
}

void PostSaleAccounting(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
                        double nationalTotal) {
    PostSale({Trim(snap.branchText), snap.receptorRfc, snap.credit, snap.creditNote, snap.dueDate}, run,
             company, nationalTotal);
}

void ExportTxt(const TIssueSnapshot& snap, const TIssueRun& run, const TIssueCompany& company,
               const IssueFiling::TTxtExport& txt) {
    // The IEPS amount is the caption's text after its first blank, or the whole caption if it has
    // none. "IEPS $1,234.50" gives "$1,234.50", which parses below as 1234.5.
    const size_t blank = snap.iepsCaption.find(' ');
    const std::string ieps =
        blank == std::string::npos ? snap.iepsCaption : snap.iepsCaption.substr(blank + 1);
    // An empty separator falls back to "|".
    const std::string sep = txt.separator.empty() ? "|" : txt.separator;
    const TNationalAmounts n = National(snap.totals, run);
    double iepsNumber = 0;
    // A caption that does not parse leaves iepsNumber at 0, and the sum still adds the national
    // IVA, ISN and retained IVA.
    TryStrToFloat(Trim(StringReplaceAll(StringReplaceAll(ieps, "$", ""), ",", "")), iepsNumber);
    const std::string sum = FloatToStr(iepsNumber + n.iva + n.isn + n.retainedIva);
    const auto join = [&sep](std::initializer_list<std::string> fields) {
        std::string line;
        bool first = true;
        for (const std::string& f : fields) {
            // No separator before the first field, and one between each pair.
            line += (first ? "" : sep) + f;
            first = false;
        }
        return line;
    };
    const fs::path folder = fs::path(company.programFolder) / "txtexped";
    // The name is the issuer RFC, the serie and the folio; serie A with folio 15 ends in A15.txt.
    const std::string name = company.issuerRfc + run.serie + std::to_string(run.folio) + ".txt";
    const auto write = [](const fs::path& path, const std::string& text) {
        IssueFiling::WriteTxtExportFile(path.string(), text);
    };
    if (txt.summary) {
        const std::string line1 = join({run.displayDateText, run.serie, std::to_string(run.folio), "Activa",
                                        "Factura", run.cadena, run.seal, company.companyKey});
        const std::string line2 =
            join({snap.subtotalCaption, sum, "Tasa IVA = " + snap.ivaRate, snap.ivaCaption,
                  "IVARET=" + FloatToStr(n.retainedIva), "IEPS=" + ieps, "ISN=" + FloatToStr(n.isn)});
        write(folder / ("CFD" + name), line1 + "\r\n" + line2 + "\r\n");
    }
    if (txt.detail) {
        std::string lines;
        for (const TIssueConcept& c : snap.concepts) {
            lines += join({c.grid[0] + " " + c.grid[1], sum, "Tasa IVA = " + snap.ivaRate, snap.ivaCaption,
                           c.grid[3]}) +
                     "\r\n";
            // Each concept rewrites the detail file with all lines so far, so the last write holds
            // every line; with no concepts no detail file is written.
            write(folder / ("DetalleCFD" + name), lines);
        }
    }
}

} // namespace InvoiceFiling
