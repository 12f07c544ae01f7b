#pragma once
// The company's sales per month as the charts show them: for a year, each month's sales (total
// less VAT) and VAT over every row of the report table (cancelled documents and credit notes
// included, with their amounts as stored), and the years the charts offer. The chart data sets
// of the data module are filled from these points; no window here.

#include "Currency.h"

#include <array>
#include <string>
#include <vector>

class TSession;
class TTable;

namespace SalesCharts {

inline constexpr const char* kChooseOne = "Seleccione uno...";
inline constexpr const char* kSkipYear = "Omitir año...";

struct TPoint {
    std::string mes; // "ENE" .. "DIC"
    Currency ventas;
    Currency iva;
};

// "ENE", "FEB", ... "DIC" for 1..12; "" for any other number.
std::string MonthName(int month);

// The distinct years of the report table, in the order the query returns them.
std::vector<std::string> Years(TSession& session, const std::string& companyKey);

// One point per month with rows in the year, in month order.
std::vector<TPoint> MonthSales(TSession& session, const std::string& companyKey, const std::string& year);

// A year chosen twice in the comparison lists is dropped from the later list: the pairs (first,
// second), (first, third), (second, third) in this order. Entries are the lists' texts.
void DropRepeatedYears(std::array<std::string, 3>& selected);
// How many comparison lists choose a year.
int YearsChosen(const std::array<std::string, 3>& selected);

// Empties the data set (fields Mes, Ventas and, when it has one, IVA) and appends the points.
void Fill(TTable& dataSet, const std::vector<TPoint>& points);
// The points a data set holds, in record order.
std::vector<TPoint> Points(TTable& dataSet);

} // namespace SalesCharts
