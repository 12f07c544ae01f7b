/*
 * Checks the values an issuing road will write against the text sizes the table catalogue gives
 * its columns, before the folio is taken. RecordedColumns lists what the records will write, and
 * CheckColumns turns every value too long into one Spanish line naming the field, a shortened
 * value, the table and the limit. Those lines and the table.field names make up a TDocumentCheck.
 */
#include "ColumnCheck.h"

#include "Format.h"
#include "IssueFiling.h"
#include "IssueRun.h"
#include "TableCatalogue.h"

#include <cstring>
#include <map>

namespace IssueValidation {

namespace {

// The column's text size in the catalogue; 0 when the column holds no text of limited length.
int ColumnSize(const std::string& table, const std::string& field) {
    // The lookups give 0 when the table is not catalogued, the field is not found (names compared
    // with SameText) or the column is not text. CheckColumns treats 0 as no limit.
    const CatalogueTable* t = Catalogue::FindTable(table);
    if (!t)
        return 0;
    for (const CatalogueField& f : t->Fields)
        if (SameText(field, f.Name))
            return f.Type == ftString ? f.Size : 0;
    return 0;
}

std::string FieldWords(const std::string& field) {
    static const std::map<std::string, std::string> words = {
        {"total", "el total"},
        {"imp", "el IVA"},
        {"rfc_fac", "el RFC del receptor"},
        {"rfc", "el RFC del receptor"},
        {"moneda", "la moneda"},
        {"serie", "la serie"},
        {"folio", "el folio"},
        {"nombre", "las aduanas"},
        {"pedimento", "los pedimentos"},
        {"fechap", "las fechas de los pedimentos"},
        {"sucname", "la sucursal"},
        {"fecha", "la fecha"},
    };
    const auto it = words.find(field);
    // A field without Spanish words is shown by its own name.
    return it != words.end() ? it->second : "el dato " + field;
}

std::string TableWords(const std::string& table) {
    static const std::map<std::string, std::string> words = {
        {"cfd", "la tabla de comprobantes del mes"}, {"CFD_Reports", "la tabla de reportes"},
        {"cxc", "las cuentas por cobrar"},           {"dbdivisas", "la tabla de divisas"},
        {"ctr_folios", "el control de folios"},      {"Aduanas", "la tabla de aduanas"},
        {"dbnotac", "la tabla de notas de crédito"},
    };
    const auto it = words.find(table);
    return it != words.end() ? it->second : "la tabla " + table;
}

// A long value shown by its start.
std::string Shown(const std::string& value) {
    // Values of up to 40 characters are shown whole. A longer value is cut after 37 characters,
    // counted as UTF-8 code points, and gets "..." (40 shown in all). The inner loop steps over
    // continuation bytes so that no multibyte character is split.
    constexpr size_t kShown = 40;
    if (Utf8Length(value) <= kShown)
        return value;
    size_t at = 0;
    for (size_t n = 0; n < kShown - 3 && at < value.size(); ++n)
        do
            ++at;
        while (at < value.size() && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80);
    return value.substr(0, at) + "...";
}

} // namespace

TDocumentCheck CheckColumns(const std::vector<TColumnValue>& values) {
    TDocumentCheck check;
    for (const TColumnValue& v : values) {
        const int size = ColumnSize(v.table, v.field);
        // Length is counted in UTF-8 characters, not bytes, against the catalogue size.
        if (size <= 0 || Utf8Length(v.value) <= size_t(size))
            continue;
        const std::string words = FieldWords(v.field);
        // One line per field and value, whichever tables take it.
        const std::string lead = Capitalised(words) + " \"" + Shown(v.value) + "\"";
        // The same field words and the same value give one line however many tables take them, and
        // only the first table is named. The serie, written to six tables, is reported once, and
        // only that table.field enters the list.
        if (check.message.find(lead) != std::string::npos)
            continue;
        if (!check.message.empty())
            check.message += "\n";
        // Words beginning with "los " or "las " take the plural verb: "Los pedimentos ... no caben
        // en ...".
        const bool plural = words.rfind("los ", 0) == 0 || words.rfind("las ", 0) == 0;
        check.message += lead + (plural ? " no caben en " : " no cabe en ") + TableWords(v.table) +
                         ": admite " + std::to_string(size) + " caracteres.";
        check.fields.push_back(v.table + "." + v.field);
    }
    // Valid exactly when no value was reported.
    check.valid = check.fields.empty();
    return check;
}

std::string MonthAmount(double value) {
    return FormatFloat("########0.00", value);
}

std::vector<TColumnValue> RecordedColumns(const TIssueRun& run, const std::string& branch,
                                          const std::string& receptorRfc, double total, double iva) {
    const IssueFiling::TReportRow report = IssueFiling::ReportRowOf(run, branch, receptorRfc);
    const std::string folio = std::to_string(run.folio);
    // The month table stores total and IVA converted by the run's sale rate, so those are the
    // amounts checked. The folio is checked as its decimal text.
    std::vector<TColumnValue> values = {
        {"cfd", "total", MonthAmount(total * run.SaleRate())},
        {"cfd", "imp", MonthAmount(iva * run.SaleRate())},
        {"CFD_Reports", "moneda", report.currency},
        {"CFD_Reports", "folio", folio},
        {"ctr_folios", "serie", run.serie},
    };
    // Both cfd and CFD_Reports receive the receptor RFC, serie, branch and display date, so each
    // pair is checked against both tables' limits.
    for (const char* table : {"cfd", "CFD_Reports"}) {
        values.push_back({table, "rfc_fac", receptorRfc});
        values.push_back({table, "serie", run.serie});
        values.push_back({table, "sucname", branch});
        values.push_back({table, "fecha", run.displayDateText});
    }
    for (const char* table : {"cxc", "dbdivisas", "dbnotac"})
        values.push_back({table, "serie", run.serie});
    // cxc stores the receptor RFC under "rfc" rather than "rfc_fac". FieldWords gives both names
    // the same words, so a too-long RFC still makes only one line.
    values.push_back({"cxc", "rfc", receptorRfc});
    return values;
}

} // namespace IssueValidation
