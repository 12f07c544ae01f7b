/*
 * Turns the company's report table into per-month chart points and moves them into and out of
 * chart data sets. MonthSales groups one year's rows by month. Fill replaces a data set's records
 * with points, and Points reads them back. DropRepeatedYears and YearsChosen tidy the three lists
 * of the year comparison.
 */
#include "SalesCharts.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TTable.h"

namespace SalesCharts {

std::string MonthName(int month) {
    static constexpr const char* kNames[12] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                               "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
    // Any number outside 1..12 gives the empty text.
    return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

std::vector<std::string> Years(TSession& session, const std::string& key) {
    TQuery q(session);
    q.SQL.Add("select distinct ano from " + QuoteIdent(CompanyTableName("CFD_Reports", key)));
    return FirstColumnTexts(q);
}

std::vector<TPoint> MonthSales(TSession& session, const std::string& key, const std::string& year) {
    TQuery q(session);
    q.SQL.Add("select mes,SUM(total-imp),sum(imp) from " + QuoteIdent(CompanyTableName("CFD_Reports", key)) +
              " where ano=:Ano group by mes order by mes");
    q.ParamByName("Ano").SetAsInteger(StrToInt(year));
    OpenGuard open(q);
    std::vector<TPoint> points;
    for (; !q.Eof(); q.Next())
        points.push_back({MonthName(q.Fields[0].AsInteger()), Currency::FromDouble(q.Fields[1].AsFloat()),
                          Currency::FromDouble(q.Fields[2].AsFloat())});
    return points;
}

void DropRepeatedYears(std::array<std::string, 3>& selected) {
    // Compares the current texts, so a list already set to skip is left as it is: {A, B, A}
    // becomes {A, B, skip}. Two lists both still at kChooseOne also make the later one skip.
    for (const auto& [first, later] : {std::pair<int, int>{0, 1}, {0, 2}, {1, 2}})
        if (selected[first] == selected[later] && selected[later] != kSkipYear)
            selected[later] = kSkipYear;
}

int YearsChosen(const std::array<std::string, 3>& selected) {
    int n = 0;
    for (const std::string& s : selected)
        n += s != kSkipYear;
    return n;
}

void Fill(TTable& dataSet, const std::vector<TPoint>& points) {
    if (!dataSet.Active())
        dataSet.Open();
    dataSet.First();
    // Deletes from the first record until Eof, leaving the set empty before the append loop.
    while (!dataSet.Eof())
        dataSet.Delete();
    // Data sets without an IVA field receive only month and sales; Points reads zero VAT from
    // them.
    const bool withVat = dataSet.FindField("IVA") != nullptr;
    for (const TPoint& p : points) {
        dataSet.Append();
        dataSet.FieldByName("Mes").SetAsString(p.mes);
        dataSet.FieldByName("Ventas").SetAsCurrency(p.ventas);
        if (withVat)
            dataSet.FieldByName("IVA").SetAsCurrency(p.iva);
        dataSet.Post();
    }
}

std::vector<TPoint> Points(TTable& dataSet) {
    if (!dataSet.Active())
        dataSet.Open();
    const bool withVat = dataSet.FindField("IVA") != nullptr;
    std::vector<TPoint> points;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        points.push_back({dataSet.FieldByName("Mes").AsString(), dataSet.FieldByName("Ventas").AsCurrency(),
                          withVat ? dataSet.FieldByName("IVA").AsCurrency() : Currency()});
    return points;
}

} // namespace SalesCharts
