/*
 * Builds DecimalDigits from a double or from a count of ten-thousandths, and rounds them on the
 * digit string. Each builder and each rounding ends in Normalise. Normalise keeps the digits free
 * of leading and trailing zeros and shifts the exponent so the value stays the same.
 */
#include "DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

DecimalDigits DecimalDigits::FromDouble(double value) {
    DecimalDigits d;
    d.m_negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0)
        return d;
    // to_chars is locale-independent and correctly rounded: "d.ddddddddddddddddde+XX".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17);
    std::string text(buffer, result.ptr);
    size_t e = text.find('e');
    d.m_digits = text.substr(0, 1) + text.substr(2, e - 2);
    // Scientific d.ddd x 10^e equals 0.dddd x 10^(e+1). For example, 1234.5 gives
    // "1.23450000000000000e+03", exponent 4, and digits normalised to "12345".
    d.m_exponent = std::atoi(text.c_str() + e + 1) + 1;
    d.Normalise();
    return d;
}

DecimalDigits DecimalDigits::FromRaw4(int64_t tenThousandths) {
    DecimalDigits d;
    d.m_negative = tenThousandths < 0;
    unsigned long long magnitude = d.m_negative ? 0ULL - static_cast<unsigned long long>(tenThousandths)
                                                : static_cast<unsigned long long>(tenThousandths);
    if (magnitude == 0)
        return d;
    d.m_digits = std::to_string(magnitude);
    // Four of the digits are decimals: 12345 gives exponent 1 (1.2345), and 5 gives exponent -3
    // (0.0005).
    d.m_exponent = int(d.m_digits.size()) - 4;
    d.Normalise();
    return d;
}

void DecimalDigits::RoundToDecimals(int decimals) {
    RoundAt(m_exponent + decimals);
}

void DecimalDigits::RoundToSignificant(int digits) {
    RoundAt(digits);
}

void DecimalDigits::RoundAt(int keep) {
    if (m_digits.empty() || keep >= int(m_digits.size()))
        return;
    if (keep < 0) {
        m_digits.clear();
        return;
    }
    // The sign is kept apart, so rounding the magnitude up rounds half away from zero. A carry
    // past every digit adds a leading 1: 0.96 at one decimal becomes 1, and 0.6 at no decimals
    // (keep 0) also becomes 1.
    bool up = m_digits[size_t(keep)] >= '5';
    m_digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && m_digits[size_t(i)] == '9') {
            m_digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            m_digits.insert(m_digits.begin(), '1');
            ++m_exponent;
        } else {
            ++m_digits[size_t(i)];
        }
    }
    Normalise();
}

void DecimalDigits::Normalise() {
    size_t first = m_digits.find_first_not_of('0');
    if (first == std::string::npos) {
        m_digits.clear();
        m_exponent = 0;
        return;
    }
    m_digits.erase(0, first);
    m_exponent -= int(first);
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
}
