#pragma once
// TDateTime: days since 30 December 1899, the fraction being the time of day.
// Now() and Date() read the clock, which a test can fix with SetClockForTesting.

#include <cstdint>
#include <functional>

using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day); // throws EConvertError on a bad date
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int msec); // throws EConvertError
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value); // 1 = Sunday ... 7 = Saturday
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);

TDateTime Now();
TDateTime Date(); // today at midnight
TDateTime Time(); // the time of day

// Replaces the clock for tests; an empty function restores the system clock.
void SetClockForTesting(std::function<TDateTime()> clock);
