/*
 * Checks Currency, a fixed-point value whose Raw is a signed 64-bit count of ten-thousandths,
 * built from doubles, ints or raw counts. Conversions, products and quotients round half to even
 * to the nearest unit, and any result outside the 64-bit range raises EOverflow rather than
 * wrapping, while division by zero raises EZeroDivide. CurrToStr is checked at the ends of the
 * range.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Currency, FromDoubleRoundsTiesToEven) {
    // The product by 10000 is taken at extended precision: 0.00015 is a little below its decimal
    // text and stays below the tie, 0.00005 and 0.00025 a little above.
    const struct {
        double value;
        int64_t raw;
    } cases[] = {
        {1.5, 15000},       {0.03125, 312}, {0.09375, 938}, {-0.03125, -312}, {0.00015, 1},
        {-0.00015, -1},     {0.00005, 1},   {0.00025, 3},   {2.675, 26750},   {1.23456, 12346},
        {-1.23456, -12346}, {0.000049, 0},  {0, 0},         {12.25, 122500},  {1e14, 1000000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw);
    }
}

TEST(Currency, OverflowThrows) {
    const Currency max = Currency::FromRaw(std::numeric_limits<int64_t>::max());
    const Currency min = Currency::FromRaw(std::numeric_limits<int64_t>::min());
    const Currency one = Currency::FromInt(1);
    // 1e15 times 10000 is 1e19, beyond the int64 maximum of about 9.22e18; FromInt of 1e15 fails
    // the same way.
    EXPECT_THROW(Currency::FromDouble(1e15), EOverflow);
    EXPECT_THROW(Currency::FromDouble(-1e15), EOverflow);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EOverflow);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EOverflow);
    EXPECT_THROW(Currency::FromInt(1000000000000000), EOverflow);
    EXPECT_THROW(max + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(min - Currency::FromRaw(1), EOverflow);
    // The negation of the minimum has no positive int64 counterpart.
    EXPECT_THROW(-min, EOverflow);
    EXPECT_THROW(max * Currency::FromInt(2), EOverflow);
    // Dividing by 0.5 doubles the maximum.
    EXPECT_THROW(max / Currency::FromRaw(5000), EOverflow);
    EXPECT_THROW(one / Currency(), EZeroDivide);
    // Subtracting first keeps every step in range, so only a true overflow throws.
    EXPECT_EQ((max - one + one).Raw(), max.Raw());
    try {
        (void)(max + one);
        ADD_FAILURE() << "an overflowing sum raised nothing";
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.Message(), "Desbordamiento de punto flotante");
    }
}

TEST(Currency, ArithmeticRoundsProductsAndQuotientsToTenThousandths) {
    const Currency a = Currency::FromRaw(12345);                           // 1.2345
    const Currency b = Currency::FromRaw(5);                               // 0.0005
    EXPECT_EQ((a * b).Raw(), 6);                                           // 0.00061725
    EXPECT_EQ((Currency::FromRaw(5000) * Currency::FromRaw(1)).Raw(), 0);  // 0.00005 ties to 0
    EXPECT_EQ((Currency::FromRaw(15000) * Currency::FromRaw(1)).Raw(), 2); // 0.00015 ties to 0.0002
    EXPECT_EQ((Currency::FromRaw(-15000) * Currency::FromRaw(1)).Raw(), -2);
    // 10/3 is 3.33333... and rounds to 33333; -20/3 is -6.66666... and goes to -66667, so rounding
    // is to nearest, not toward zero.
    EXPECT_EQ((Currency::FromInt(10) / Currency::FromInt(3)).Raw(), 33333);
    EXPECT_EQ((Currency::FromInt(-20) / Currency::FromInt(3)).Raw(), -66667);
    EXPECT_EQ((Currency::FromInt(1) / Currency::FromInt(-8)).Raw(), -1250);
    // 0.0001/2 is half a unit and ties to the even 0; 0.0003/2 is 1.5 units and ties to 2.
    EXPECT_EQ((Currency::FromRaw(1) / Currency::FromInt(2)).Raw(), 0);
    EXPECT_EQ((Currency::FromRaw(3) / Currency::FromInt(2)).Raw(), 2);
    EXPECT_EQ((a + b - a).Raw(), b.Raw());
    EXPECT_LT(b, a);
    // A default Currency is zero, as the zero divisor above also relies on.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency::FromInt(1));
}

// CurrToStr drops trailing zeros and a bare decimal point, and writes up to four decimals.
TEST(Currency, CurrToStr) {
    const struct {
        int64_t raw;
        const char* expected;
    } cases[] = {
        {160000, "16"},
        {165000, "16.5"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {0, "0"},
        {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw)), c.expected);
    }
}

} // namespace
