#pragma once
// A TDateTime split into whole days counted from 1 January of year 1 (that day is 1) and the
// milliseconds of the day, the form every date and time routine reads.

#include "DateTime.h"

#include <cstdint>

struct DateTimeStamp {
    int64_t Date = 0;
    int Time = 0;
    static DateTimeStamp From(TDateTime value);
};
