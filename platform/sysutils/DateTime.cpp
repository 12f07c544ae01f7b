/*
 * Converts between TDateTime and calendar fields, and reads the current time. Dates go through a
 * count of days from 1 January of year 1, with the Gregorian leap rule applied all the way back to
 * that year. Every decoder first splits the value with DateTimeStamp::From. Now reads either the
 * system clock or a replacement installed by SetClockForTesting, which a mutex guards.
 */
#include "DateTime.h"

#include "DateTimeStamp.h"
#include "Exceptions.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace {

// Days from 1 January of year 1 (day 1) to 30 December 1899, the zero of TDateTime.
constexpr int64_t kDateDelta = 693594;
constexpr int64_t kMSecsPerDay = 86400000;

// The number of days before each month, with index 12 holding the year's length; row 1 is for leap
// years.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

std::mutex g_clockMutex;
std::function<TDateTime()> g_clock;

TDateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second reads as the last second of the minute.
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return date + EncodeTime(local.tm_hour, local.tm_min, second, int(ts.tv_nsec / 1000000));
}

} // namespace

DateTimeStamp DateTimeStamp::From(TDateTime value) {
    // The whole value in milliseconds, rounded (ties to even); the time of day of a date before the
    // zero is the absolute value of its fraction (-1.75 is 29 December 1899 at 18:00).
    double ms = std::nearbyint(value * double(kMSecsPerDay));
    int64_t total = int64_t(ms);
    DateTimeStamp stamp;
    stamp.Date = kDateDelta + total / kMSecsPerDay;
    stamp.Time = int(std::llabs(total) % kMSecsPerDay);
    return stamp;
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12)
        return 0;
    int leap = IsLeapYear(year) ? 1 : 0;
    return kDaysBeforeMonth[leap][month] - kDaysBeforeMonth[leap][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    int64_t y = year - 1;
    // Example: 30 December 1899 gives y = 1898 and 692770 + 474 - 18 + 4 + 334 + 30 = 693594 days,
    // and subtracting kDateDelta leaves 0.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 +
                   kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + day - kDateDelta;
    out = double(days);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Argumento no válido para codificar una fecha");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw EConvertError("Argumento no válido para codificar una hora");
    // Example: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return double((int64_t(hour) * 3600 + minute * 60 + second) * 1000 + msec) / double(kMSecsPerDay);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int64_t t = DateTimeStamp::From(value).Date;
    // Values that fall on or before day 0 give 0 for year, month and day.
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    // Peels 400-, 100-, 4- and 1-year cycles off the zero-based day count. A quotient of 4 can
    // only be the last day of a longer cycle, so it is folded back into the block before. Example:
    // value 0 gives t = 693593, then years 1601, 1801, 1897 and 1899 with day 363, which is 30
    // December.
    --t;
    int64_t y = 1;
    y += (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = int(y);
    int leap = IsLeapYear(year) ? 1 : 0;
    int m = 1;
    while (d >= kDaysBeforeMonth[leap][m])
        ++m;
    month = m;
    day = int(d - kDaysBeforeMonth[leap][m - 1]) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    int t = DateTimeStamp::From(value).Time;
    hour = t / 3600000;
    minute = t / 60000 % 60;
    second = t / 1000 % 60;
    msec = t % 1000;
}

int DayOfWeek(TDateTime value) {
    int64_t d = DateTimeStamp::From(value).Date;
    // The remainder is shifted into 0 to 6 before adding 1. For the zero day, 693594 % 7 is 6,
    // which gives 7 (Saturday).
    return int(((d % 7) + 7) % 7) + 1;
}

TDateTime Now() {
    // The function is copied under the lock and called after the lock is released, so a
    // replacement clock runs without holding g_clockMutex.
    std::function<TDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : SystemNow();
}

TDateTime Date() {
    // trunc rounds toward zero, the same way DateTimeStamp::From splits off the day, so dates
    // before the zero keep their day.
    return std::trunc(Now());
}

TDateTime Time() {
    TDateTime now = Now();
    return now - std::trunc(now);
}

void SetClockForTesting(std::function<TDateTime()> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}
