/*
 * Holds the process-wide formats and puts back the program's separators and short date.
 */
#include "Format.h"

TFormatSettings FormatSettings;

void ForceProgramFormats() {
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    FormatSettings.DateSeparator = '/';
    FormatSettings.ShortDateFormat = "d/m/yyyy";
}
