/*
 * Checks TDateTime, a double whose whole part counts days from 30 December 1899 and whose fraction
 * is the time of day, through encoding and decoding, calendar helpers, a replaceable clock,
 * formatting patterns and parsing of day/month/year text. Bad dates and times raise EConvertError,
 * while the Try forms return false and leave their output untouched. ClockFixture puts the system
 * clock back after each test that replaces it, and the test that edits the global FormatSettings
 * restores them, so neither change reaches later tests. Day and month names come out in Spanish.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ClockFixture : public ::testing::Test {
protected:
    // An empty function puts Now back on the system clock, so a fixed clock cannot reach the next
    // test.
    void TearDown() override { SetClockForTesting({}); }
};

TEST(DateTime, EncodeAndDecodeDates) {
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},    {1900, 1, 1, 2},      {1899, 12, 29, -1},
        {2012, 3, 1, 40969},     {2012, 2, 29, 40968}, {2000, 2, 29, 36585}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1900, 3, 1, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y, m, d;
        // Before the epoch the fraction counts away from zero, so the time goes the other way.
        DecodeDate(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTime, BadDatesAndTimesAreRefused) {
    // Refused: 29 February in a non-leap year, 1900 included by the century rule, months 13 and 0,
    // year 0, 31 April and year 10000.
    const int bad[][3] = {{2013, 2, 29}, {1900, 2, 29}, {2012, 13, 1}, {2012, 0, 1},
                          {0, 1, 1},     {2012, 4, 31}, {10000, 1, 1}};
    for (const auto& b : bad) {
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out));
        // A failed TryEncodeDate leaves out unchanged.
        EXPECT_EQ(out, 123);
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
    }
    // Hours go up to 23, minutes up to 59 and milliseconds up to 999.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, TimeOfDay) {
    TDateTime t = EncodeTime(13, 45, 30, 250);
    int h, n, s, ms;
    DecodeTime(EncodeDate(2012, 3, 1) + t, h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    // A value a hair below midnight belongs to the next day, not to 24:00.
    TDateTime nearMidnight = EncodeDate(2012, 3, 1) + 0.9999999999;
    DecodeTime(nearMidnight, h, n, s, ms);
    EXPECT_EQ(h, 0);
    int y, m, d;
    DecodeDate(nearMidnight, y, m, d);
    EXPECT_EQ(d, 2);
}

TEST(DateTime, NegativeDatesReadTheFractionAsAbsoluteTime) {
    // -1.75 is 29 December 1899 at 18:00.
    int y, m, d, h, n, s, ms;
    // Here the whole part -1 gives the day and the fraction .75 gives 18:00, read as a time-of-day
    // value, not subtracted from the day.
    DecodeDate(-1.75, y, m, d);
    DecodeTime(-1.75, h, n, s, ms);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.75), "1899-12-29 18:00");
    EXPECT_EQ(StrToDateTime("29/12/1899 18:00"), -1.75);
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
    // Days run from 1 for Sunday to 7 for Saturday: the epoch day is a Saturday and 1 March 2012 a
    // Thursday.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(2012, 3, 1)), 5);
    EXPECT_EQ(DayOfWeek(EncodeDate(2012, 3, 4)), 1);
    EXPECT_EQ(DaysInMonth(2012, 2), 29);
    // 2100 is a century year not divisible by 400, so February has 28 days.
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
}

TEST_F(ClockFixture, NowFollowsTheTestClock) {
    const TDateTime fixed = EncodeDate(2012, 3, 1) + EncodeTime(10, 30, 0, 0);
    SetClockForTesting([fixed] { return fixed; });
    // Now returns the fixed clock value, Date its whole day and Time its fraction; Time uses
    // EXPECT_DOUBLE_EQ because subtracting the day from the sum can lose low bits.
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2012, 3, 1));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
    SetClockForTesting({});
    // Back on the system clock, Now must be a real, current date.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST_F(ClockFixture, SystemClockIsLocalTime) {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    int y, m, d;
    DecodeDate(Now(), y, m, d);
    // Tolerates the date turning between the two readings.
    TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_LE(std::fabs(EncodeDate(y, m, d) - expected), 1);
    EXPECT_EQ(Date(), std::trunc(Now()));
}

TEST(FormatDateTime, Patterns) {
    // 2012-03-01 at 09:05:07.045, a Thursday, with one-digit day, month, hour, minute and second
    // so padding shows.
    const TDateTime value = EncodeDate(2012, 3, 1) + EncodeTime(9, 5, 7, 45);
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd", "2012-03-01"},
        {"d/m/yyyy", "1/3/2012"},
        {"dd/mm/yyyy", "01/03/2012"},
        {"dd-mm-yy", "01-03-12"},
        {"yyyymmddhhnnss", "20120301090507"},
        {"hh:nn:ss", "09:05:07"},
        {"h:n:s", "9:5:7"},
        {"hh:mm", "09:05"}, // "mm" after an hour is minutes
        {"h mm", "9 05"},
        {"mm hh", "03 09"},
        {"hh:nn:ss.zzz", "09:05:07.045"},
        {"yyyy-mm-dd'T'hh:nn:ss", "2012-03-01T09:05:07"},
        {"\"Fecha:\" d", "Fecha: 1"},
        {"dd 'de' mmmm 'de' yyyy", "01 de marzo de 2012"},
        {"dd de mm", "01 1e 03"}, // an unquoted "d" is the day even inside a word
        {"ddd dddd mmm", "jue jueves mar"},
        {"h:nn am/pm", "9:05 am"},
        {"h:nn AM/PM", "9:05 AM"},
        {"c", "1/3/2012 09:05:07"},
        {"ddddd", "1/3/2012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDateTime(c.pattern, value), c.expected);
    }
    // With no time of day, "c" writes only the date.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2012, 3, 1)), "1/3/2012");
    // The 12-hour clock shows noon as 12 pm and midnight as 12 am, and the am/pm marker keeps the
    // case written in the pattern.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2012, 3, 1) + EncodeTime(12, 0, 0, 0)), "12 pm");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2012, 3, 1)), "12 am");
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings) {
    // The settings are global, so they are saved and restored; EXPECT failures do not stop the
    // test, so the restore always runs.
    TFormatSettings saved = FormatSettings;
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    // The "/" in ShortDateFormat is written as the DateSeparator setting, turning "dd/mm/yyyy"
    // into "01-03-2012".
    EXPECT_EQ(DateToStr(EncodeDate(2012, 3, 1)), "01-03-2012");
    ForceProgramFormats();
    EXPECT_EQ(DateToStr(EncodeDate(2012, 3, 1)), "1/3/2012");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2012, 3, 1) + EncodeTime(23, 59, 59, 0)), "1/3/2012 23:59:59");
    FormatSettings = saved;
}

TEST_F(ClockFixture, StrToDateReadsTheShortDate) {
    // The fixed clock year decides two-digit and missing years: "12" and "75" give 2012 and 2075,
    // "80" gives 1980, and "5/7" takes 2026.
    SetClockForTesting([] { return EncodeDate(2026, 6, 15); });
    const struct {
        const char* text;
        int y, m, d;
    } cases[] = {
        {"1/3/2012", 2012, 3, 1},   {"01/03/2012", 2012, 3, 1}, {" 1 / 3 / 2012 ", 2012, 3, 1},
        {"29/2/2012", 2012, 2, 29}, {"1/3/12", 2012, 3, 1},     {"1/3/80", 1980, 3, 1},
        {"1/3/75", 2075, 3, 1},     {"5/7", 2026, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDate(c.text), EncodeDate(c.y, c.m, c.d));
    }
    for (const char* bad :
         {"", "1/13/2012", "29/2/2013", "2012-03-01", "1/3/2012x", "abc", "1//2012", "32/1/2012"}) {
        SCOPED_TRACE(bad);
        TDateTime out = 0;
        EXPECT_FALSE(TryStrToDate(bad, out));
        try {
            StrToDate(bad);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' no es una fecha válida");
        }
    }
}

TEST(StrToDateTime, DateTimeAndBoth) {
    const TDateTime day = EncodeDate(2012, 3, 1);
    EXPECT_EQ(StrToDateTime("1/3/2012 13:45:10"), day + EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(StrToDateTime("1/3/2012"), day);
    // Text with only a time gives day 0 plus the time, and a PM suffix moves 1:05 to 13:05.
    EXPECT_EQ(StrToDateTime("13:45"), EncodeTime(13, 45, 0, 0));
    EXPECT_EQ(StrToDateTime("1/3/2012 1:05 PM"), day + EncodeTime(13, 5, 0, 0));
    // DateTimeToStr must write text that StrToDateTime reads back to the same value.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(day + EncodeTime(8, 0, 1, 0))), day + EncodeTime(8, 0, 1, 0));
    try {
        // Hour 25 makes the whole text invalid, and the message names it as a date and time.
        StrToDateTime("1/3/2012 25:00");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1/3/2012 25:00' no es una fecha y hora válida");
    }
}

} // namespace
