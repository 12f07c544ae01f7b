#include "Rounding.h"

#include "Format.h"

// Rounding goes through the text form on purpose: amounts are stored, printed and compared as the
// formatted text gives them, so the number read back is the one the user sees.
double RoundTo2or6(bool sixDecimals, double x) {
    return StrToFloat(FormatFloat(sixDecimals ? "0.000000" : "0.00", x));
}

double RoundTo4(double x) {
    return StrToFloat(FormatFloat("0.0000", x));
}
