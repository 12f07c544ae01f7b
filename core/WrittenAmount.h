#pragma once
// An amount as a document writes it, held exactly: a sum of written amounts is the sum of their
// digits, not of their nearest binary fractions, so a sum compared at a written precision never
// turns on a half cent that the binary form pushed to either side.
//
//   auto a = TWrittenAmount::Parse("169.753073"); // 169.753073, 6 decimals
//   (*a + *TWrittenAmount::Parse("0.01")).Rounded(2).Text(2) == "169.76"

#include <optional>
#include <string>

class TWrittenAmount {
public:
    // Digits beyond this many decimals are rounded away (the schema allows six).
    static constexpr int kMaxDecimals = 12;

    TWrittenAmount() = default;
    // An optional sign, digits, an optional point and digits, nothing else; nothing for any other
    // text (an empty one, blanks, a thousands separator, an exponent).
    static std::optional<TWrittenAmount> Parse(const std::string& text);
    // The amount of a binary value to `decimals` places, half away from zero.
    static TWrittenAmount Of(double value, int decimals);

    // The decimals it was written with (of a sum: the most of its parts).
    int Decimals() const { return m_decimals; }
    bool Negative() const { return m_units < 0; }
    // Rounded to `decimals` places, half away from zero.
    TWrittenAmount Rounded(int decimals) const;
    // Rounded up, to the next amount of `decimals` places at or above it.
    TWrittenAmount RoundedUp(int decimals) const;
    // `rate` per cent of the amount, rounded up at the last decimal an amount holds: exact, so a
    // bound rounded up from it to fewer decimals is the one the digits give. A product beyond what
    // an amount can hold is held as the largest amount of its sign.
    TWrittenAmount PercentRoundedUp(const TWrittenAmount& rate) const;
    // The amount of which this one is `rate` per cent (a rate above 0), at the last decimal an
    // amount holds: rounded toward zero, or away from it with `up`. Beyond what an amount can hold,
    // the largest of its sign.
    TWrittenAmount PercentBase(const TWrittenAmount& rate, bool up = false) const;
    // The amount `count` times; beyond what an amount can hold, the largest of its sign.
    TWrittenAmount Times(int count) const;
    // One unit of the last of `decimals` places (0.01 for 2), and half of it (0.005).
    static TWrittenAmount Unit(int decimals);
    static TWrittenAmount HalfUnit(int decimals);
    // With exactly `decimals` places (rounded when it has more).
    std::string Text(int decimals) const;
    // With the decimals it has, at least two.
    std::string Text() const;
    long double Value() const;

    TWrittenAmount operator+(const TWrittenAmount& other) const;
    TWrittenAmount operator-(const TWrittenAmount& other) const;
    TWrittenAmount& operator+=(const TWrittenAmount& other) { return *this = *this + other; }
    TWrittenAmount& operator-=(const TWrittenAmount& other) { return *this = *this - other; }
    // The same amount, whatever the decimals it was written with.
    bool operator==(const TWrittenAmount& other) const { return m_units == other.m_units; }
    bool operator<(const TWrittenAmount& other) const { return m_units < other.m_units; }

    // Whether `written` is this amount at the precision it is written with, never finer than the
    // cent: a total of 2 decimals agrees with a sum of parts of 4 that rounds to it.
    bool AgreesWith(const TWrittenAmount& written) const;

private:
    using Units = __int128; // in 10^-kMaxDecimals
    TWrittenAmount(Units units, int decimals) : m_units(units), m_decimals(decimals) {}
    Units m_units = 0;
    int m_decimals = 0;
};
