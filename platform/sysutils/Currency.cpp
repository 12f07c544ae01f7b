#include "Currency.h"

#include "Exceptions.h"
#include "Format.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void ThrowOverflow() {
    throw EOverflow("Desbordamiento de punto flotante");
}

int64_t Checked(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
        ThrowOverflow();
    return int64_t(value);
}

// Quotient of n / d rounded to nearest, ties to even; d is never zero.
__int128 DivideRoundEven(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        r = -r;
    }
    __int128 twice = r * 2;
    if (twice > d || (twice == d && (q % 2) != 0))
        q += (n < 0) ? -1 : 1;
    return q;
}

} // namespace

Currency Currency::FromInt(int64_t units) {
    return FromRaw(Checked(__int128(units) * Scale));
}

Currency Currency::FromDouble(double value) {
    if (!std::isfinite(value))
        ThrowOverflow();
    // The product is taken at extended precision and rounded to nearest, ties to even, as the
    // floating-point unit stored a currency value (on x86-64 long double is that format). rint
    // rounds as nearbyint does, without saving and restoring the floating-point environment.
    long double scaled = std::rint(static_cast<long double>(value) * (long double)Scale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (scaled >= 9223372036854775808.0L || scaled < -9223372036854775808.0L)
        ThrowOverflow();
    return FromRaw(int64_t(scaled));
}

Currency Currency::operator+(Currency o) const {
    return FromRaw(Checked(__int128(m_raw) + o.m_raw));
}

Currency Currency::operator-(Currency o) const {
    return FromRaw(Checked(__int128(m_raw) - o.m_raw));
}

Currency Currency::operator-() const {
    return FromRaw(Checked(-__int128(m_raw)));
}

Currency Currency::operator*(Currency o) const {
    return FromRaw(Checked(DivideRoundEven(__int128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const {
    if (o.m_raw == 0)
        throw EZeroDivide("División de punto flotante entre cero");
    return FromRaw(Checked(DivideRoundEven(__int128(m_raw) * Scale, o.m_raw)));
}

std::string CurrToStr(Currency value) {
    // Every currency value has at most 19 digits, so the exact digits are written.
    int64_t raw = value.Raw();
    bool negative = raw < 0;
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
    std::string text = std::to_string(magnitude / Currency::Scale);
    unsigned fraction = unsigned(magnitude % Currency::Scale);
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, Currency::Decimals - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += FormatSettings.DecimalSeparator;
        text += digits;
    }
    return negative ? "-" + text : text;
}
