/*
 * Converts strings to numbers, each in a Try form, a throwing form and a form with a default.
 * Floats and currency both go through ParseNumber, which splits space-trimmed text into sign,
 * integer digits, fraction digits and exponent, using the decimal separator from FormatSettings.
 * TryStrToFloat rebuilds a canonical string for from_chars, while TryStrToCurr rounds exactly to
 * four decimal places. Integers go through ParseInteger, which also reads hexadecimal. The
 * throwing forms raise EConvertError.
 */
#include "Exceptions.h"
#include "Format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TrimBlanks(const std::string& s) {
    // Only spaces are trimmed; a tab or line break around the number makes it invalid.
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// A decimal number in the program's form: optional sign, digits with an optional decimal point
// (at least one digit), optional exponent. No group separators.
struct NumberText {
    bool Negative = false;
    std::string Integer;
    std::string Fraction;
    long Exponent = 0;
};

bool ParseNumber(const std::string& s, NumberText& number) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        number.Negative = s[i] == '-';
        ++i;
    }
    while (i < s.size() && IsDigit(s[i]))
        number.Integer += s[i++];
    // The separator comes from FormatSettings, so with ',' set, "1,5" parses and "1.5" fails.
    if (i < s.size() && s[i] == FormatSettings.DecimalSeparator) {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            number.Fraction += s[i++];
    }
    // ".5" and "5." are accepted; a bare sign or a bare separator is not.
    if (number.Integer.empty() && number.Fraction.empty())
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            ++i;
        }
        if (i == s.size() || !IsDigit(s[i]))
            return false;
        long exponent = 0;
        while (i < s.size() && IsDigit(s[i])) {
            // Digits beyond 100000 are still consumed but no longer grow the exponent, so it
            // cannot overflow; such values then underflow or overflow during conversion.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        number.Exponent = negative ? -exponent : exponent;
    }
    // Any character left over fails the parse.
    return i == s.size();
}

// Parses a 32- or 64-bit integer as the platform's Val does: decimal with an optional sign, or
// hexadecimal after "$", "0x" or "x" (up to the full width of the type, read as two's complement).
template <typename Int> bool ParseInteger(const std::string& text, Int& out) {
    using Unsigned = std::make_unsigned_t<Int>;
    std::string s = TrimBlanks(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    // "$FF", "0xFF" and "xFF" all read as 255, each after an optional sign.
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    }
    if (i == s.size())
        return false;
    Unsigned magnitude = 0;
    // from_chars accepts no sign of its own, so "--1" fails, and it must consume the rest of the
    // text.
    auto result = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;
    if (base == 16) {
        // Hex wraps within the type's width: for int, "$FFFFFFFF" gives -1 and "-$1" also gives
        // -1.
        Unsigned value = negative ? Unsigned(0) - magnitude : magnitude;
        out = static_cast<Int>(value);
        return true;
    }
    // Decimal is range-checked: for int the limit is 2147483647, or 2147483648 after a minus, so
    // "-2147483648" parses and "2147483648" fails.
    const Unsigned limit = Unsigned(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    out = negative ? static_cast<Int>(Unsigned(0) - magnitude) : static_cast<Int>(magnitude);
    return true;
}

[[noreturn]] void ThrowInvalidFloat(const std::string& s) {
    throw EConvertError("'" + s + "' no es un valor de punto flotante válido");
}

[[noreturn]] void ThrowInvalidInteger(const std::string& s) {
    throw EConvertError("'" + s + "' no es un valor entero válido");
}

} // namespace

bool TryStrToFloat(const std::string& s, double& out) {
    NumberText number;
    if (!ParseNumber(TrimBlanks(s), number))
        return false;
    // Rebuilt with '.' so that from_chars, which ignores the locale, can read it: "1,5" becomes
    // "1.5e0" and ".5" becomes "0.5e0".
    std::string text = (number.Integer.empty() ? "0" : number.Integer) + "." +
                       (number.Fraction.empty() ? "0" : number.Fraction) + "e" +
                       std::to_string(number.Exponent);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small a value reads as zero; too large a one is no number.
        size_t firstDigit = number.Integer.find_first_not_of('0');
        // Counts the digits before the point, or minus the leading zeros after it, to tell
        // underflow from overflow: "0.001e-400" gives -2 - 400 and reads as zero, while "5e400"
        // gives 1 + 400 and is refused.
        long magnitude = firstDigit != std::string::npos ? long(number.Integer.size() - firstDigit)
                                                         : -long(number.Fraction.find_first_not_of('0'));
        if (magnitude + number.Exponent > 0)
            return false;
        value = 0;
    } else if (result.ec != std::errc()) {
        return false;
    }
    // The sign is applied last, so "-0" yields negative zero.
    out = number.Negative ? -value : value;
    return true;
}

double StrToFloat(const std::string& s) {
    double value = 0;
    if (!TryStrToFloat(s, value))
        ThrowInvalidFloat(s);
    return value;
}

double StrToFloatDef(const std::string& s, double def) {
    double value = 0;
    return TryStrToFloat(s, value) ? value : def;
}

bool TryStrToInt(const std::string& s, int& out) {
    return ParseInteger<int>(s, out);
}

int StrToInt(const std::string& s) {
    int value = 0;
    if (!TryStrToInt(s, value))
        ThrowInvalidInteger(s);
    return value;
}

int64_t StrToInt64(const std::string& s) {
    int64_t value = 0;
    if (!ParseInteger<int64_t>(s, value))
        ThrowInvalidInteger(s);
    return value;
}

int StrToIntDef(const std::string& s, int def) {
    int value = 0;
    return TryStrToInt(s, value) ? value : def;
}

bool TryStrToCurr(const std::string& s, Currency& out) {
    NumberText number;
    if (!ParseNumber(TrimBlanks(s), number))
        return false;
    // Exact decimal arithmetic: the digits shifted to ten-thousandths, the rest rounded to the
    // nearest with ties to even, as the floating-point unit stored a currency value.
    std::string digits = number.Integer + number.Fraction;
    // point is the cut after the fourth decimal place: "12.34567" gives digits "1234567" and point
    // 2 + 0 + 4 = 6, so raw reads 123456 and the next digit, 7, rounds it to 123457.
    long point = long(number.Integer.size()) + number.Exponent + 4;
    size_t first = digits.find_first_not_of('0');
    // All zeros, in any form, give zero with no further checks.
    if (first == std::string::npos) {
        out = Currency();
        return true;
    }
    // More than 19 digits to the left of the cut exceed int64 and fail early; 19 or fewer fit the
    // 128-bit accumulator and are checked exactly below.
    if (point - long(first) > 19)
        return false;
    unsigned __int128 raw = 0; // at most 20 digits
    // Positions past the given digits count as zeros, as when "5e2" is scaled by 10^4; when the
    // cut lies left of the first significant digit, raw stays 0.
    for (long i = long(first); i < point; ++i)
        raw = raw * 10 + unsigned(i < long(digits.size()) ? digits[size_t(i)] - '0' : 0);
    // Ties go to even: in "0.00015", raw is 1 and the next digit is 5 with nothing after it, so
    // raw becomes 2 (0.0002), while "0.00025" stays at 2.
    if (point >= 0 && point < long(digits.size())) {
        char next = digits[size_t(point)];
        bool restNonZero = digits.find_first_not_of('0', size_t(point) + 1) != std::string::npos;
        if (next > '5' || (next == '5' && (restNonZero || raw % 2 == 1)))
            ++raw;
    }
    using Wide = unsigned __int128;
    // The negative limit is one larger so that the smallest int64 raw value can be reached.
    const Wide limit = Wide(std::numeric_limits<int64_t>::max()) + (number.Negative ? 1 : 0);
    if (raw > limit)
        return false;
    // Negating in 128 bits avoids overflow for 2^63 before the value is narrowed to int64.
    int64_t value = number.Negative ? int64_t(-static_cast<__int128>(raw)) : int64_t(raw);
    out = Currency::FromRaw(value);
    return true;
}

Currency StrToCurr(const std::string& s) {
    Currency value;
    if (!TryStrToCurr(s, value))
        ThrowInvalidFloat(s);
    return value;
}
