#pragma once
// The sales report of the company's issued documents (report table company key + "CFD_Reports"):
// the columns the user chose in his order, an interval, an optional filter on one RFC or one
// branch, and an optional grouping that turns the amounts into sums with a document count. The
// statement is built only from the fixed column list; filter values and dates are bound. The PDF
// holds 66 rows a page under the column band and the issuer, and a totals row.

#include "Currency.h"
#include "DateTime.h"
#include "MonthlySummary.h"

#include <string>
#include <vector>

class TBitmap;
class TComponent;
class TSession;

namespace SalesReport {

// The columns of the available list when it is reset, in order; "NFact" exists only while a
// grouping box is ticked.
const std::vector<std::string>& ColumnKeys();
inline constexpr const char* kCount = "NFact";
// The band title of a column key; empty for an unknown key.
std::string Title(const std::string& key);

enum class TInterval { Exact, Year, All };

struct TOptions {
    bool byRfc = false;
    bool byBranch = false;
    bool byMonth = false;
    bool byYear = false;
    TInterval interval = TInterval::All;
    TDateTime from = 0; // bound for Exact and Year
    TDateTime to = 0;
    bool filtered = false;   // false: "Seleccionar Todos"
    bool filterRfc = true;   // else the branch
    std::string filterValue; // the RFC or branch alias
    bool Grouping() const { return byRfc || byBranch || byMonth || byYear; }
};

// Drops from the chosen list (and, for the count, from both lists) the columns the grouping
// cannot show, and returns the select expressions of those left, in chosen order.
std::vector<std::string> Expressions(std::vector<std::string>& chosen, std::vector<std::string>& available,
                                     const TOptions& options);

// The statement over the expressions; parameters :Parametro1 and :Parametro2 (dates) and
// :Filtro (the filter value) as the options need them.
std::string Sql(const std::vector<std::string>& expressions, const TOptions& options,
                const std::string& companyKey);

struct TReport {
    std::vector<std::string> columns;            // the chosen keys
    std::vector<std::vector<std::string>> cells; // one text per column per record
    Currency total;                              // of the shown totals of records not cancelled
    Currency iva;
};

// Runs the statement and turns each record into its cell texts and the totals. Throws on a
// database error (the real cause) and when no column is left to show.
TReport Read(TSession& session, const std::vector<std::string>& columns,
             const std::vector<std::string>& expressions, const TOptions& options,
             const std::string& companyKey);

// "ReporteERP del: d/m/yyyy al: d/m/yyyy", "ReporteERP del año: YYYY" or "Reporte General ERP".
std::string TitleLine(TInterval interval, TDateTime from, TDateTime to, const std::string& year);
// The chosen name with ".pdf" appended unless its extension is exactly ".pdf".
std::string ReportPath(const std::string& chosen);
// Pages of a report of that many records: the totals go to a new page after every 66th record.
int PageCount(size_t records);

// The column band of the chosen columns: white titles on a rounded black bar, 755 x 50 pixels.
TBitmap ColumnBand(const std::vector<std::string>& columns);

// Writes the report; throws when the file cannot be written (an existing file is kept whole).
void WritePdf(const TReport& report, const MonthlySummary::TIssuer& issuer, const std::string& logoPath,
              const std::string& titleLine, const std::string& path, TComponent* owner = nullptr);

} // namespace SalesReport
