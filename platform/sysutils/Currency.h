#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths, as the program's currency fields hold it.
// Conversions from double round to the nearest ten-thousandth with ties to even (the processor's
// default rounding); every operation that leaves the 64-bit range throws EOverflow.

#include <cstdint>
#include <string>

class Currency {
public:
    // Raw units per whole unit: four decimals.
    static constexpr int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Currency() = default;
    // Whole units (12 gives 12.0000).
    static Currency FromInt(int64_t units);
    static constexpr Currency FromRaw(int64_t tenThousandths) {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static Currency FromDouble(double value);

    constexpr int64_t Raw() const { return m_raw; }
    double ToDouble() const { return double(m_raw) / double(Scale); }

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    // Product and quotient are rounded to ten-thousandths, ties to even.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

// The value with the fewest digits that reads back the same ("16", "16.5", "0.0001").
std::string CurrToStr(Currency value);
