#pragma once
// A number as its significant decimal digits: value = 0.Digits x 10^Exponent, so Exponent is the
// count of integer digits. Every number routine rounds and lays out digits in this form, which
// keeps the rounding on the decimal expansion rather than on the binary value.

#include <cstdint>
#include <string>

class DecimalDigits {
public:
    // The value's decimal expansion to 18 significant digits (correctly rounded).
    static DecimalDigits FromDouble(double value);
    // The exact digits of a count of ten-thousandths.
    static DecimalDigits FromRaw4(int64_t tenThousandths);

    bool Negative() const { return m_negative; }
    bool IsZero() const { return m_digits.empty(); }
    int Exponent() const { return m_exponent; }
    const std::string& Digits() const { return m_digits; }

    // Half away from zero at the given count of decimals.
    void RoundToDecimals(int decimals);
    // Half away from zero at the given count of significant digits.
    void RoundToSignificant(int digits);

private:
    void RoundAt(int keep);
    void Normalise();

    bool m_negative = false;
    std::string m_digits; // no leading or trailing zeros; empty for zero
    int m_exponent = 0;
};
