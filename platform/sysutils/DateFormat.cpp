/*
 * Turns TDateTime values into text by pattern and reads dates and times back from text, both
 * following the shared FormatSettings separators, names and formats. Formatting walks the pattern
 * once, turns each run of one repeated character into a field of the decoded date and time, and
 * recurses into the settings' own patterns for the compound tokens. Parsing moves a DateScanner
 * cursor over the input: ScanDate and ScanTime each take what they recognise, and the public Try
 * functions accept the text only when the cursor then reaches the end, writing the output only on
 * success.
 */
#include "DateTimeStamp.h"
#include "Exceptions.h"
#include "Format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Zero-pads to at least width digits, and a wider value is written in full: Number(7, 2) is "07",
// Number(2024, 2) is "2024".
std::string Number(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// Only the text is lowered, so word must be given in lower case; running off the end of s counts
// as a mismatch.
bool StartsWithNoCase(const std::string& s, size_t pos, const char* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= s.size() || std::tolower(static_cast<unsigned char>(s[pos + i])) != word[i])
            return false;
    }
    return true;
}

// The hour is written on a 12-hour clock when the pattern holds an am/pm marker outside quotes.
bool HasAmPm(const std::string& pattern) {
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // An unclosed quote hides the rest of the pattern from the search.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p") ||
                   StartsWithNoCase(pattern, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// The date and time are decoded once up front. The compound tokens (ddddd, dddddd, t, tt, c)
// recurse into a FormatSettings pattern with depth + 1. Example with DateSeparator '/':
// "dd/mm/yyyy" for 5 March 2024 gives "05/03/2024".
void AppendFormat(std::string& out, const std::string& pattern, TDateTime value, int depth) {
    // Nested formats ("c", "ddddd", "t") cannot loop forever on a self-referring setting.
    if (depth > 2)
        return;
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // This is decided for the whole pattern before any output, so an "hh" written before the
    // marker still uses the 12-hour clock.
    const bool twelveHour = HasAmPm(pattern);
    // Only alphabetic tokens update lastToken, so in "h:mm" the colon leaves 'H' in place and "mm"
    // becomes minutes.
    char lastToken = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        char starter = pattern[i];
        if (starter == '"' || starter == '\'') {
            // A quoted run is copied without its quotes. With no closing quote it runs to the end,
            // and i then passes the end, which stops the loop.
            size_t close = pattern.find(starter, i + 1);
            if (close == std::string::npos)
                close = pattern.size();
            out.append(pattern, i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        char token = char(std::toupper(static_cast<unsigned char>(starter)));
        // Only exact repeats of the starting character are counted, so "Dd" is two one-letter day
        // tokens, not one two-letter token.
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == starter)
            ++count;
        if (std::isalpha(static_cast<unsigned char>(starter))) {
            // "m" right after an hour means minutes.
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y':
            // One or two letters give the last two digits of the year; three or more give four
            // digits.
            out += count <= 2 ? Number(year % 100, 2) : Number(year, 4);
            break;
        case 'M':
            // "m" pads to one digit and "mm" to two; "mmm" and "mmmm" index the abbreviated and
            // full month names from January at 0.
            if (count <= 2)
                out += Number(month, int(count));
            else if (count == 3)
                out += FormatSettings.ShortMonthNames[size_t(month - 1)];
            else
                out += FormatSettings.LongMonthNames[size_t(month - 1)];
            break;
        case 'D':
            // "d" and "dd" give the day number, "ddd" and "dddd" index the weekday names from
            // Sunday at 0, "ddddd" writes the short date pattern, and six or more write the long
            // one.
            if (count <= 2)
                out += Number(day, int(count));
            else if (count == 3)
                out += FormatSettings.ShortDayNames[size_t(DayOfWeek(value) - 1)];
            else if (count == 4)
                out += FormatSettings.LongDayNames[size_t(DayOfWeek(value) - 1)];
            else if (count == 5)
                AppendFormat(out, FormatSettings.ShortDateFormat, value, depth + 1);
            else
                AppendFormat(out, FormatSettings.LongDateFormat, value, depth + 1);
            break;
        case 'H': {
            int h = hour;
            // On the 12-hour clock 0 and 12 both read as 12, and 13 to 23 become 1 to 11.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            // A run longer than two is clamped, and what is left of it is read as a new token on
            // the next pass. The same holds for n, s and z below.
            count = std::min<size_t>(count, 2);
            out += Number(h, int(count));
            break;
        }
        case 'N':
            count = std::min<size_t>(count, 2);
            out += Number(minute, int(count));
            break;
        case 'S':
            count = std::min<size_t>(count, 2);
            out += Number(second, int(count));
            break;
        case 'Z':
            count = std::min<size_t>(count, 3);
            // A single z is written unpadded; zz and zzz both give three digits.
            out += count == 1 ? std::to_string(msec) : Number(msec, 3);
            break;
        case 'T':
            AppendFormat(out, count == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat,
                         value, depth + 1);
            break;
        case 'C':
            AppendFormat(out, FormatSettings.ShortDateFormat, value, depth + 1);
            // At exactly midnight the time part is left off, so c then gives just the short date.
            if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
                out += ' ';
                AppendFormat(out, FormatSettings.LongTimeFormat, value, depth + 1);
            }
            // Each c is handled on its own, so "cc" writes the whole value twice.
            count = 1;
            break;
        case 'A': {
            // count is reset because the marker's length decides how far to advance, not the run
            // of 'a's. "am/pm" and "a/p" write fixed English text whose case follows the first
            // letter. "ampm" writes the settings strings. Any other 'a' is copied as it stands.
            count = 0;
            const bool pm = hour >= 12;
            if (StartsWithNoCase(pattern, i, "am/pm")) {
                bool upper = pattern[i] == 'A';
                out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
                count = 5;
            } else if (StartsWithNoCase(pattern, i, "a/p")) {
                bool upper = pattern[i] == 'A';
                out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
                count = 3;
            } else if (StartsWithNoCase(pattern, i, "ampm")) {
                out += pm ? FormatSettings.TimePMString : FormatSettings.TimeAMString;
                count = 4;
            } else {
                out += starter;
                count = 1;
            }
            break;
        }
        case '/':
            // Each / or : in the pattern becomes the configured separator, one for each character.
            out.append(count, FormatSettings.DateSeparator);
            break;
        case ':':
            out.append(count, FormatSettings.TimeSeparator);
            break;
        default:
            // Any other character, digits and punctuation included, is copied unchanged along with
            // its whole run.
            out.append(count, starter);
            break;
        }
        i += count;
    }
}

// A forward-only cursor over a string held by reference, so the string must outlive the scanner.
// Each read skips blanks first and advances only on a match.
class DateScanner {
public:
    explicit DateScanner(const std::string& s) : m_s(s) {}

    // Only the space character counts as a blank; a tab stops the skip.
    void Blanks() {
        while (m_pos < m_s.size() && m_s[m_pos] == ' ')
            ++m_pos;
    }

    bool Number(int& value, int& length) {
        Blanks();
        size_t start = m_pos;
        int n = 0;
        // Digits stop being taken once the value reaches 1000, so at most four significant digits
        // are read and any further digit stays for the next read. Leading zeros do not count
        // toward this limit.
        while (m_pos < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_pos])) && n < 1000) {
            n = n * 10 + (m_s[m_pos] - '0');
            ++m_pos;
        }
        if (m_pos == start)
            return false;
        value = n;
        // length counts the characters read, leading zeros included. ScanDate uses it to tell a
        // two-digit year from a longer one.
        length = int(m_pos - start);
        return true;
    }

    bool Char(char c) {
        Blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Matches case-insensitively. An empty word never matches, so an empty AM or PM setting is
    // passed over.
    bool Word(const std::string& word) {
        Blanks();
        if (word.empty() || m_s.size() - m_pos < word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(m_s[m_pos + i])) !=
                std::tolower(static_cast<unsigned char>(word[i])))
                return false;
        }
        m_pos += word.size();
        return true;
    }

    bool AtEnd() {
        Blanks();
        return m_pos == m_s.size();
    }

    size_t Pos() const { return m_pos; }
    void Reset(size_t pos) { m_pos = pos; }

private:
    const std::string& m_s;
    size_t m_pos = 0;
};

enum class DateOrder : std::uint8_t { DMY, MDY, YMD };

// The first D, M or Y in the short date pattern, in either case, sets the order. A pattern with
// none of them falls back to day-month-year.
DateOrder GetDateOrder() {
    for (char c : FormatSettings.ShortDateFormat) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'D':
            return DateOrder::DMY;
        case 'M':
            return DateOrder::MDY;
        case 'Y':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::DMY;
}

int CurrentYear() {
    int y, m, d;
    DecodeDate(Now(), y, m, d);
    return y;
}

// Two-digit years fall within fifty years of the current one.
int ExpandYear(int year) {
    constexpr int kCenturyWindow = 50;
    // With a current year of 2024 the base is 1974. Then 24 becomes 1924, which is below the base,
    // so it becomes 2024, while 80 becomes 1980. Results run from the base to 99 years after it.
    int base = CurrentYear() - kCenturyWindow;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

// At least two numbers are required. With only two, the year is the current one, and a year-first
// order reads them as month then day.
bool ScanDate(DateScanner& scan, TDateTime& out) {
    int n1, n2, n3, l1, l2, l3;
    if (!(scan.Number(n1, l1) && scan.Char(FormatSettings.DateSeparator) && scan.Number(n2, l2)))
        return false;
    int y, m, d;
    DateOrder order = GetDateOrder();
    if (scan.Char(FormatSettings.DateSeparator)) {
        if (!scan.Number(n3, l3))
            return false;
        int yearLength;
        switch (order) {
        case DateOrder::MDY:
            y = n3, m = n1, d = n2, yearLength = l3;
            break;
        case DateOrder::YMD:
            y = n1, m = n2, d = n3, yearLength = l1;
            break;
        default:
            y = n3, m = n2, d = n1, yearLength = l3;
            break;
        }
        // Expansion depends on the number of characters typed, so "24" becomes a nearby year while
        // "0024" stays year 24.
        if (yearLength <= 2)
            y = ExpandYear(y);
    } else {
        y = CurrentYear();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // An optional trailing full stop is accepted. TryEncodeDate does the range checks and rejects,
    // for example, 31/02.
    scan.Char('.');
    return TryEncodeDate(y, m, d, out);
}

// Reads hour[:minute[:second[.msec]]] with an optional AM or PM marker. A bare hour is accepted
// only with a marker ("3 pm"). The millisecond digits are read as written, so ".5" gives 5 ms.
bool ScanTime(DateScanner& scan, TDateTime& out) {
    int hour, minute = 0, second = 0, msec = 0, length;
    if (!scan.Number(hour, length))
        return false;
    bool hasMinutes = false;
    if (scan.Char(FormatSettings.TimeSeparator)) {
        if (!scan.Number(minute, length))
            return false;
        hasMinutes = true;
        if (scan.Char(FormatSettings.TimeSeparator)) {
            if (!scan.Number(second, length))
                return false;
            if (scan.Char(FormatSettings.DecimalSeparator) && !scan.Number(msec, length))
                return false;
        }
    }
    int baseHour = -1;
    // The configured strings are tried before the English ones, and Word ignores case, so "am" and
    // "Pm" also match.
    if (scan.Word(FormatSettings.TimeAMString) || scan.Word("AM"))
        baseHour = 0;
    else if (scan.Word(FormatSettings.TimePMString) || scan.Word("PM"))
        baseHour = 12;
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12: 12 am becomes 0, 12 pm stays 12, and 3 pm
        // becomes 15.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    } else if (!hasMinutes) {
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    out = EncodeTime(hour, minute, second, msec);
    return true;
}

} // namespace

std::string FormatDateTime(const std::string& pattern, TDateTime value) {
    std::string out;
    // An empty pattern means "c": the short date, plus the long time when the value is not at
    // midnight.
    AppendFormat(out, pattern.empty() ? "c" : pattern, value, 0);
    return out;
}

std::string DateToStr(TDateTime value) {
    return FormatDateTime(FormatSettings.ShortDateFormat, value);
}

std::string DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

bool TryStrToDate(const std::string& s, TDateTime& out) {
    DateScanner scan(s);
    TDateTime date = 0;
    // Trailing text other than blanks makes the whole string invalid, and out is left untouched.
    if (!ScanDate(scan, date) || !scan.AtEnd())
        return false;
    out = date;
    return true;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime result = 0;
    if (!TryStrToDate(s, result))
        throw EConvertError("'" + s + "' no es una fecha válida");
    return result;
}

bool TryStrToDateTime(const std::string& s, TDateTime& out) {
    DateScanner scan(s);
    TDateTime date = 0;
    TDateTime time = 0;
    // A date may be followed by a time. When no date is found, the scan restarts at the beginning
    // and the string must be a time alone, which gives a zero date part.
    if (ScanDate(scan, date)) {
        if (!scan.AtEnd() && !(ScanTime(scan, time) && scan.AtEnd()))
            return false;
    } else {
        scan.Reset(0);
        if (!ScanTime(scan, time) || !scan.AtEnd())
            return false;
    }
    // Before the zero day the time counts away from zero, as the platform stores it.
    out = date < 0 ? date - time : date + time;
    return true;
}

TDateTime StrToDateTime(const std::string& s) {
    TDateTime result = 0;
    if (!TryStrToDateTime(s, result))
        throw EConvertError("'" + s + "' no es una fecha y hora válida");
    return result;
}
