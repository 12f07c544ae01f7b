#pragma once
// Number, date and text routines with fixed results to the character (formats, rounding,
// messages), which stored files and printed documents depend on.

#include "Currency.h"
#include "DateTime.h"

#include <array>
#include <cstdint>
#include <string>

// Process-wide formats. The company chooser forces decimal ".", thousands ",", date separator "/"
// and short date "d/m/yyyy" (ForceProgramFormats); tests start from the same values.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "d/m/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    // Names of the Mexican Spanish locale the program runs in ("mmm", "mmmm", "ddd", "dddd").
    std::array<std::string, 12> ShortMonthNames{"ene", "feb", "mar", "abr", "may", "jun",
                                                "jul", "ago", "sep", "oct", "nov", "dic"};
    std::array<std::string, 12> LongMonthNames{"enero",      "febrero", "marzo",     "abril",
                                               "mayo",       "junio",   "julio",     "agosto",
                                               "septiembre", "octubre", "noviembre", "diciembre"};
    std::array<std::string, 7> ShortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    std::array<std::string, 7> LongDayNames{"domingo", "lunes",   "martes", "miércoles",
                                            "jueves",  "viernes", "sábado"};
    std::string TimeAMString = "a.m.";
    std::string TimePMString = "p.m.";
};
extern TFormatSettings FormatSettings;
void ForceProgramFormats();

// FormatFloat pictures: "0" a digit always shown, "#" a digit shown when significant, "." the
// decimal point, "," anywhere before it groups thousands, quoted text and other characters are
// literal, ";" separates positive;negative;zero sections. Rounds half away from zero on the value's
// decimal expansion to 18 significant digits (2.675 gives "2.67", 0.125 gives "0.13").
std::string FormatFloat(const std::string& picture, double value);
std::string FormatCurr(const std::string& picture, Currency value);

// FormatDateTime: yyyy, yy, m, mm, mmm, mmmm, d, dd, ddd, dddd, h, hh, n, nn, s, ss, z, zzz,
// am/pm, "/" (DateSeparator), ":" (TimeSeparator), 'quoted' and "quoted" literals; "c" gives the
// short date followed by the time when the time is not midnight.
std::string FormatDateTime(const std::string& pattern, TDateTime value);
std::string DateToStr(TDateTime value);     // short date
std::string DateTimeToStr(TDateTime value); // short date and long time

// The shortest text of up to 15 significant digits (16, 16.5, 0.1, 1E-5, 1.23456789012346E20).
std::string FloatToStr(double value);
std::string IntToStr(int64_t value);

// Conversions that throw EConvertError with these messages
// ("'x' is not a valid floating point value", "'x' is not a valid integer value",
// "'x' is not a valid date"). Leading and trailing blanks are allowed.
double StrToFloat(const std::string& s);
int StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
Currency StrToCurr(const std::string& s);
TDateTime StrToDate(const std::string& s); // short date "d/m/yyyy"
TDateTime
StrToDateTime(const std::string& s); // short date, time or both ("'x' is not a valid date and time")
bool TryStrToFloat(const std::string& s, double& out);
bool TryStrToInt(const std::string& s, int& out);
bool TryStrToCurr(const std::string& s, Currency& out);
bool TryStrToDate(const std::string& s, TDateTime& out);
bool TryStrToDateTime(const std::string& s, TDateTime& out);
double StrToFloatDef(const std::string& s, double def);
int StrToIntDef(const std::string& s, int def);

// Text routines on UTF-8 strings.
std::string Trim(const std::string& s); // drops leading and trailing characters up to blank
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s); // ASCII letters only
std::string LowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s); // also ñ/Ñ, accented letters, ü
std::string AnsiLowerCase(const std::string& s);
char32_t AnsiUpperCase(char32_t c);                              // one character, as AnsiUpperCase of a text
bool SameText(const std::string& a, const std::string& b);       // ASCII case-insensitive
bool AnsiSameText(const std::string& a, const std::string& b);   // also the Spanish letters
int AnsiCompareText(const std::string& a, const std::string& b); // <0, 0, >0
std::string StringReplaceAll(const std::string& s, const std::string& from, const std::string& to);
// Characters (not bytes) of a UTF-8 text.
size_t Utf8Length(const std::string& s);
