#pragma once

// Amounts rounded by formatting them with "0.00" (or "0.000000" when `sixDecimals`) and reading
// the text back: half away from zero on the value's 18-digit decimal expansion.
double RoundTo2or6(bool sixDecimals, double x);
// The same with "0.0000".
double RoundTo4(double x);
