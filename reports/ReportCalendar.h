#pragma once
// What the reports windows share about the calendar: the first year of their tabs and lists, the
// current year (the last one shown) and the names of the months.

#include <string>
#include <vector>

namespace ReportCalendar {

inline constexpr int kFirstYear = 2009;
inline constexpr const char* kMonths[12] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                            "Mayo",       "Junio",   "Julio",     "Agosto",
                                            "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// The year of today's date.
int CurrentYear();
// "2009" up to the current year (at least "2009"); year = index + 2009.
std::vector<std::string> YearTexts();

} // namespace ReportCalendar
