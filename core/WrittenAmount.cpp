#include "WrittenAmount.h"

#include "DecimalDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Units = __int128;

Units Power(int n) {
    Units p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// `units` to a multiple of 10^`drop`, half away from zero.
Units RoundAway(Units units, int drop) {
    if (drop <= 0)
        return units;
    const Units step = Power(drop);
    const Units half = step / 2;
    const Units magnitude = units < 0 ? -units : units;
    const Units rounded = (magnitude + half) / step * step;
    return units < 0 ? -rounded : rounded;
}

constexpr Units kLargest = Units(~static_cast<unsigned __int128>(0) >> 1);

// `units` to the multiple of 10^`drop` at or above it; the largest units, which stand for more
// than any amount, stay as they are.
Units RoundUp(Units units, int drop) {
    if (drop <= 0)
        return units;
    const Units step = Power(drop);
    const Units below = units / step * step; // toward zero
    if (below >= units)
        return below;
    return below <= kLargest - step ? below + step : units;
}

// The largest units of the sign of a x b.
Units Saturated(Units a, Units b) {
    return (a < 0) != (b < 0) ? -kLargest : kLargest;
}

} // namespace

std::optional<TWrittenAmount> TWrittenAmount::Parse(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    Units whole = 0;
    Units fraction = 0;
    int decimals = 0;
    int digits = 0;
    bool point = false;
    int lastKept = 0; // the first digit past kMaxDecimals, for the rounding
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        ++digits;
        if (!point) {
            // Beyond 10^20 no amount of a document lies; the check names it as too large elsewhere.
            if (whole > Power(20))
                return std::nullopt;
            whole = whole * 10 + (c - '0');
        } else if (decimals < kMaxDecimals) {
            fraction = fraction * 10 + (c - '0');
            ++decimals;
        } else {
            if (decimals == kMaxDecimals && lastKept == 0)
                lastKept = c - '0' + 1;
            ++decimals;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const int kept = std::min(decimals, kMaxDecimals);
    Units units = whole * Power(kMaxDecimals) + fraction * Power(kMaxDecimals - kept);
    if (lastKept - 1 >= 5)
        ++units;
    return TWrittenAmount(negative ? -units : units, std::min(decimals, kMaxDecimals));
}

TWrittenAmount TWrittenAmount::Of(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // Rounded once, on the value's decimal expansion, as the program's formatting rounds it.
    DecimalDigits digits = DecimalDigits::FromDouble(value);
    digits.RoundToDecimals(decimals);
    const std::string& d = digits.Digits();
    const int integers = digits.Exponent();
    std::string text = digits.Negative() ? "-" : "";
    if (d.empty())
        text = "0";
    else if (integers <= 0)
        text += "0." + std::string(size_t(-integers), '0') + d;
    else if (size_t(integers) >= d.size())
        text += d + std::string(size_t(integers) - d.size(), '0');
    else
        text += d.substr(0, size_t(integers)) + "." + d.substr(size_t(integers));
    const std::optional<TWrittenAmount> parsed = Parse(text);
    return parsed ? parsed->Rounded(decimals) : TWrittenAmount();
}

TWrittenAmount TWrittenAmount::Rounded(int decimals) const {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    return TWrittenAmount(RoundAway(m_units, kMaxDecimals - decimals), decimals);
}

TWrittenAmount TWrittenAmount::RoundedUp(int decimals) const {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    return TWrittenAmount(RoundUp(m_units, kMaxDecimals - decimals), decimals);
}

TWrittenAmount TWrittenAmount::PercentRoundedUp(const TWrittenAmount& rate) const {
    // units x rate units / 10^(kMaxDecimals + 2): the amount is split at that power so that no
    // partial product of an amount and a rate a document holds needs more than 128 bits.
    const Units scale = Power(kMaxDecimals + 2);
    const Units high = m_units / scale;
    const Units low = m_units % scale;
    Units highProduct = 0;
    Units lowProduct = 0;
    Units units = 0;
    if (__builtin_mul_overflow(high, rate.m_units, &highProduct) ||
        __builtin_mul_overflow(low, rate.m_units, &lowProduct) ||
        __builtin_add_overflow(highProduct, lowProduct / scale, &units))
        return TWrittenAmount(Saturated(m_units, rate.m_units), kMaxDecimals);
    // The quotient went toward zero: up is one more for a positive remainder.
    if (lowProduct % scale > 0 && units < kLargest)
        ++units;
    return TWrittenAmount(units, kMaxDecimals);
}

TWrittenAmount TWrittenAmount::PercentBase(const TWrittenAmount& rate, bool up) const {
    // units x 10^(kMaxDecimals + 2) / rate units, one decimal digit at a time so that no step needs
    // more than 128 bits.
    if (rate.m_units <= 0)
        return TWrittenAmount(m_units == 0 ? 0 : (m_units < 0 ? -kLargest : kLargest), kMaxDecimals);
    const Units magnitude = m_units < 0 ? -m_units : m_units;
    Units quotient = magnitude / rate.m_units;
    Units remainder = magnitude % rate.m_units;
    for (int digit = 0; digit < kMaxDecimals + 2; ++digit) {
        remainder *= 10;
        if (__builtin_mul_overflow(quotient, Units(10), &quotient) ||
            __builtin_add_overflow(quotient, remainder / rate.m_units, &quotient))
            return TWrittenAmount(m_units < 0 ? -kLargest : kLargest, kMaxDecimals);
        remainder %= rate.m_units;
    }
    if (up && remainder > 0 && quotient < kLargest)
        ++quotient;
    return TWrittenAmount(m_units < 0 ? -quotient : quotient, kMaxDecimals);
}

TWrittenAmount TWrittenAmount::Times(int count) const {
    Units units = 0;
    if (__builtin_mul_overflow(m_units, Units(count), &units))
        units = Saturated(m_units, count);
    return TWrittenAmount(units, m_decimals);
}

TWrittenAmount TWrittenAmount::Unit(int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    return TWrittenAmount(Power(kMaxDecimals - decimals), decimals);
}

TWrittenAmount TWrittenAmount::HalfUnit(int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals - 1);
    return TWrittenAmount(Power(kMaxDecimals - decimals) / 2, decimals + 1);
}

std::string TWrittenAmount::Text(int decimals) const {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const Units units = RoundAway(m_units, kMaxDecimals - decimals);
    Units magnitude = units < 0 ? -units : units;
    const Units scale = Power(kMaxDecimals);
    Units whole = magnitude / scale;
    Units fraction = magnitude % scale / Power(kMaxDecimals - decimals);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    std::string out = (units < 0 ? "-" : "") + digits;
    if (decimals > 0) {
        std::string tail(size_t(decimals), '0');
        for (int k = decimals - 1; k >= 0; --k) {
            tail[size_t(k)] = char('0' + int(fraction % 10));
            fraction /= 10;
        }
        out += "." + tail;
    }
    return out;
}

std::string TWrittenAmount::Text() const {
    return Text(std::max(m_decimals, 2));
}

long double TWrittenAmount::Value() const {
    return static_cast<long double>(m_units) / static_cast<long double>(Power(kMaxDecimals));
}

TWrittenAmount TWrittenAmount::operator+(const TWrittenAmount& other) const {
    return TWrittenAmount(m_units + other.m_units, std::max(m_decimals, other.m_decimals));
}

TWrittenAmount TWrittenAmount::operator-(const TWrittenAmount& other) const {
    return TWrittenAmount(m_units - other.m_units, std::max(m_decimals, other.m_decimals));
}

bool TWrittenAmount::AgreesWith(const TWrittenAmount& written) const {
    return Rounded(std::max(written.Decimals(), 2)) == written;
}
