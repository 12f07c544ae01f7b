/*
 * Today's year and the year texts the report windows list.
 */
#include "ReportCalendar.h"

#include "DateTime.h"
#include "Format.h"

#include <algorithm>

namespace ReportCalendar {

int CurrentYear() {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}

std::vector<std::string> YearTexts() {
    std::vector<std::string> years;
    // The max keeps kFirstYear in the list even when today's year is earlier.
    for (int year = kFirstYear; year <= std::max(CurrentYear(), kFirstYear); ++year)
        years.push_back(IntToStr(year));
    return years;
}

} // namespace ReportCalendar
