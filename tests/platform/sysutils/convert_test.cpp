/*
 * Checks that the text-to-number conversions accept signed, decimal and exponent forms with
 * surrounding blanks, and reject malformed or out-of-range text with an EConvertError whose
 * message quotes the text. The same bad inputs also make the Try variants return false and the Def
 * variants return their default. StrToCurr is checked against exact ten-thousandth counts, and
 * round trips check that the number-to-text functions write text that reads back to the same
 * value.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs f and fails if it returns normally; an EConvertError must carry exactly the given message,
// and any other exception type escapes the catch, where gtest records it as a failure of the test.
template <typename F> void ExpectConvertError(F f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(StrToFloat, ValidTexts) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"16", 16},         {"16.5", 16.5},  {"-0.125", -0.125}, {"+3", 3},
        {".5", 0.5},        {"5.", 5},       {" 2.675 ", 2.675}, {"1e3", 1000},
        {"1.5E-3", 0.0015}, {"-2e+2", -200}, {"0", 0},           {"9999999999.999999", 9999999999.999999},
        {"1e-400", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloat(c.text), c.value);
    }
}

TEST(StrToFloat, InvalidTextsNameTheText) {
    for (const char* bad :
         {"", " ", "abc", "1,5", "1,000.00", "1.2.3", "1e", "--1", "1 2", "e5", "1e400", "$5", "0x10"}) {
        SCOPED_TRACE(bad);
        ExpectConvertError([&] { StrToFloat(bad); },
                           "'" + std::string(bad) + "' no es un valor de punto flotante válido");
        // out starts at 7 only to give it a value; the check is on the returned false.
        double out = 7;
        EXPECT_FALSE(TryStrToFloat(bad, out));
        EXPECT_EQ(StrToFloatDef(bad, -1), -1);
    }
}

TEST(StrToInt, DecimalAndHexadecimal) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {" 12 ", 12},
        {"$1F", 31},
        {"0x1f", 31},
        {"x10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$FFFFFFFF", -1},
        {"007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(StrToInt64("-5000000000"), -5000000000LL);
}

TEST(StrToInt, InvalidAndOutOfRange) {
    for (const char* bad :
         {"", "abc", "1.5", "2147483648", "-2147483649", "$100000000", "12a", "1 2", "$", "0x", "--1"}) {
        SCOPED_TRACE(bad);
        ExpectConvertError([&] { StrToInt(bad); }, "'" + std::string(bad) + "' no es un valor entero válido");
        EXPECT_EQ(StrToIntDef(bad, -9), -9);
    }
    // One more than the int64 maximum.
    ExpectConvertError([] { StrToInt64("9223372036854775808"); },
                       "'9223372036854775808' no es un valor entero válido");
}

TEST(StrToCurr, ExactTenThousandths) {
    const struct {
        const char* text;
        int64_t raw;
    } cases[] = {
        {"12.34", 123400},
        {"2.675", 26750},
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.000051", 1},
        {"-0.00015", -2},
        {"1e2", 1000000},
        {"0.00001", 0},
        {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
        {"0", 0},
        {"1.99995", 20000},
        {"  3  ", 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToCurr(c.text).Raw(), c.raw);
    }
    // "922337203685477.5808" is one unit above the largest raw value; refused currency text
    // reports the floating-point message.
    for (const char* bad : {"", "x", "922337203685477.5808", "1e20", "1,5"}) {
        SCOPED_TRACE(bad);
        ExpectConvertError([&] { StrToCurr(bad); },
                           "'" + std::string(bad) + "' no es un valor de punto flotante válido");
    }
}

TEST(Conversions, RoundTripThroughText) {
    // FloatToStr must write enough digits for StrToFloat to recover exactly the same double.
    for (double v : {0.1, 16.5, -1234.5678, 1e-5, 123456789012345.0, 2.675}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(StrToFloat(FloatToStr(v)), v);
    }
    for (int64_t raw : {int64_t(1), int64_t(-12345678), std::numeric_limits<int64_t>::max()}) {
        EXPECT_EQ(StrToCurr(CurrToStr(Currency::FromRaw(raw))).Raw(), raw);
    }
    EXPECT_EQ(IntToStr(-42), "-42");
}

} // namespace
