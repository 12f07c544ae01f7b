/*
 * Builds the monthly tax report from the month's document table joined to the company's customs
 * table. The series of type 2 are read first, and they send income documents of those series to
 * the egress group. Each joined row then becomes one line in the group of its type. The groups are
 * joined income, egress, transfer, so the query's date order holds only inside each group.
 */
#include "MonthlyTaxReport.h"

#include "CodePage.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace MonthlyTaxReport {

namespace {

// Pads only below 10: month 3 gives "03", month 11 gives "11".
std::string TwoDigits(int month) {
    return (month < 10 ? "0" : "") + IntToStr(month);
}

// A type-1 document whose serie is listed here is reported in the egress group.
std::set<std::string> EgressSeries(const TMonthDocuments& documents) {
    TQuery q(documents.Session());
    q.SQL.Add("SELECT serie");
    q.SQL.Add("FROM " + QuoteIdent(documents.CompanyTable("dbseries")));
    q.SQL.Add("WHERE tipo=2");
    OpenGuard open(q);
    std::set<std::string> series;
    for (; !q.Eof(); q.Next())
        series.insert(q.Fields[0].AsString());
    return series;
}

// Month tables made elsewhere may carry the approval number of the document (naprob).
bool HasApprovalNumber(TSession& session, const std::string& table) {
    // Also false when the session has no information on the table, so an empty literal is selected
    // in place of naprob.
    const auto info = session.FindTableInfo(table);
    return info && std::any_of(info->Fields.begin(), info->Fields.end(),
                               [](const TFieldDef& f) { return SameText(f.Name, "naprob"); });
}

} // namespace

std::string FileName(const std::string& issuerRfc, TMonth month) {
    return "01" + issuerRfc + TwoDigits(month.month) + IntToStr(month.year) + ".txt";
}

bool BranchFileMatches(const std::string& path, const std::string& issuerRfc, TMonth month) {
    const std::string name = std::filesystem::path(path).filename().string();
    // The key may stand anywhere in the name: RFC R, month 3 and the year match any name holding
    // R, then "03", then the year in a row.
    return name.find(issuerRfc + TwoDigits(month.month) + IntToStr(month.year)) != std::string::npos;
}

std::string Build(const TMonthDocuments& documents, TMonth month) {
    const std::set<std::string> egress = EgressSeries(documents);
    const std::string t = QuoteIdent(documents.TableName(month));
    const std::string a = QuoteIdent(documents.CompanyTable("Aduanas"));
    const bool approval = HasApprovalNumber(documents.Session(), documents.TableName(month));

    TQuery q(documents.Session());
    // Field 3 is naprob or the empty literal, so positions stay fixed. Fields 0 to 7 are copied in
    // order, field 8 (tipo) becomes the letter, and fields 9 to 11 come from the customs row.
    q.SQL.Add("SELECT " + t + ".rfc_fac, " + t + ".serie, " + t + ".folio, " +
              (approval ? t + ".naprob" : std::string("''")) + ", " + t + ".fecha, " + t + ".total, " + t +
              ".imp, " + t + ".state, " + t + ".tipo, " + a + ".pedimento, " + a + ".fechap, " + a +
              ".nombre");
    q.SQL.Add("FROM " + t);
    // A document with several customs rows yields one line per customs row.
    q.SQL.Add("LEFT JOIN " + a);
    q.SQL.Add("ON " + t + ".idfact=" + a + ".idfact");
    q.SQL.Add("ORDER BY " + t + ".fecha, " + t + ".rowid, " + a + ".rowid");
    OpenGuard open(q);

    std::string groups[3]; // I, E, T
    for (; !q.Eof(); q.Next()) {
        const int tipo = q.Fields[8].AsInteger();
        if (tipo < 1 || tipo > 3)
            continue; // no letter the authority knows
        const std::string serie = q.Fields[1].AsString();
        // tipo 1, 2 and 3 give groups I, E and T; a tipo-1 document of an egress serie moves to E.
        int group = tipo - 1;
        if (group == 0 && egress.count(serie))
            group = 1;
        const char letter = "IET"[group];
        std::string line = "|";
        for (int f = 0; f < 8; ++f)
            line += q.Fields[f].AsString() + "|";
        line += letter;
        line += "|";
        for (int f = 9; f < 12; ++f)
            line += q.Fields[f].AsString() + "|";
        groups[group] += Utf8ToAnsiCp1252(line, '?') + "\r\n";
    }
    return groups[0] + groups[1] + groups[2];
}

} // namespace MonthlyTaxReport
