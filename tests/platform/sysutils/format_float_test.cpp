/*
 * Checks FormatFloat pictures, FormatCurr and FloatToStr against the exact text expected. In a
 * picture, 0 marks a required digit and # an optional one, a comma groups thousands, and quoted or
 * plain text is copied. Semicolons split up to three sections: positive, negative and zero.
 * FormatFloat rounds the double's decimal expansion, while FormatCurr rounds exact
 * ten-thousandths.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct PictureCase {
    const char* picture;
    double value;
    const char* expected;
};

TEST(FormatFloat, PicturesOfTheProgram) {
    const PictureCase cases[] = {
        // Rounding is half away from zero on the decimal expansion of the double.
        {"0.00", 2.675, "2.67"},
        {"0.00", 1.005, "1.00"},
        {"0.00", 0.125, "0.13"},
        {"0.00", -0.125, "-0.13"},
        {"0.00", 0.0, "0.00"},
        {"0.00", 1.015, "1.01"},
        {"0.00", 7.0, "7.00"},
        {"0.00", 0.995, "0.99"},
        {"0.00", 9.995, "9.99"},
        {"0.00", 99.996, "100.00"},
        {"0.0000", 0.00005, "0.0001"},
        {"0.0000", 1.23456789, "1.2346"},
        {"0.000000", 1.0000005, "1.000001"},
        {"0.000000", 9999999999.999999, "9999999999.999998"},
        {"0.000000", 0.1, "0.100000"},
        {"########0.00", 0.5, "0.50"},
        {"########0.00", 1e15, "1000000000000000.00"},
        {"########0.00", 123456789.125, "123456789.13"},
        {"########0.00", 12345678901.5, "12345678901.50"},
        {"########0.00", -3.5, "-3.50"},
        {"###,###,##0.00", 1234.5, "1,234.50"},
        {"###,###,##0.00", 0.0, "0.00"},
        {"###,###,##0.00", 999.999, "1,000.00"},
        {"###,###,##0.00", 1234567.891, "1,234,567.89"},
        {"###,###,##0.00", -1234567.891, "-1,234,567.89"},
        {"###,###,##0.00", 1234567890123.0, "1,234,567,890,123.00"},
        {"#,##0", 1234567.0, "1,234,567"},
        {"########0.00####", 1.5, "1.50"},
        {"########0.00####", 1.123456, "1.123456"},
        {"########0.00####", 1.1234567, "1.123457"},
        {"########0.00####", 2.1, "2.10"},
        {"########0.00##", 16.125, "16.125"},
        // 16.12345 is stored as 16.1234499999...: the 18-digit expansion rounds down.
        {"########0.00##", 16.12345, "16.1234"},
        {"#####.00#####", 0.5, ".50"},
        {"#####.00#####", 12.3456789, "12.3456789"},
        {"#.00", 0.5, ".50"},
        {"#.##", 5.0, "5"},
        {"0.##", 5.1, "5.1"},
        {"#", 0.0, ""},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"00000", 42.0, "00042"},
        {".00", 12.5, "12.50"},
    };
    // Trailing # places add decimals only as needed. With "0.00####", 1.5 gives 1.50 and 1.1234567
    // is cut to six places, rounding up to 1.123457.
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(c.picture, c.value), c.expected);
    }
}

// A negative value that rounds to zero prints with no minus sign, and so does -0.0.
TEST(FormatFloat, NegativeThatRoundsToZeroHasNoSign) {
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0.00");
    EXPECT_EQ(FormatFloat("0.00", -0.0), "0.00");
    EXPECT_EQ(FormatFloat("###,###,##0.00", -0.004), "0.00");
}

// A negative section prints the value without a minus of its own, as in (2.50). An empty negative
// section falls back to the first section with a minus, which comes before any literal, as in -$
// 5.00. A picture with no digit places prints exactly as written.
TEST(FormatFloat, LiteralsAndSections) {
    const PictureCase cases[] = {
        {"$  ###,###,##0.00", 1234.5, "$  1,234.50"},
        {"$  ###,###,##0.00", -5.0, "-$  5.00"},
        {"'Total: '0.00", 3.0, "Total: 3.00"},
        {"\"#\"0", 3.0, "#3"},
        {"0.00 kg", 2.0, "2.00 kg"},
        {"0.00;(0.00)", -2.5, "(2.50)"},
        {"0.00;(0.00)", 2.5, "2.50"},
        {"0.00;(0.00);'cero'", 0.0, "cero"},
        {"0.00;;'cero'", -1.0, "-1.00"},
        {"N/A", 12.0, "N/A"},
        {"'sin número'", 12.0, "sin número"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(FormatFloat(c.picture, c.value), c.expected);
    }
}

// An empty picture, or a value too large for the picture such as 1e20, gives the FloatToStr form.
TEST(FormatFloat, ValuesThePictureCannotHoldUseTheGeneralForm) {
    EXPECT_EQ(FormatFloat("", 16.5), "16.5");
    EXPECT_EQ(FormatFloat("0.00", 1e20), "1E20");
}

TEST(FormatCurr, UsesTheExactTenThousandths) {
    // FromRaw counts ten-thousandths. 26750 is exactly 2.6750, so the half rounds up to 2.68,
    // whereas the double 2.675 gave 2.67.
    EXPECT_EQ(FormatCurr("########0.00", Currency::FromRaw(26750)), "2.68"); // 2.675 exactly
    EXPECT_EQ(FormatCurr("########0.00", Currency::FromRaw(-1250)), "-0.13");
    // A raw INT64_MAX is 922337203685477.5807, rounded here to two places.
    EXPECT_EQ(FormatCurr("########0.00", Currency::FromRaw(INT64_MAX)), "922337203685477.58");
    EXPECT_EQ(FormatCurr("###,###,##0.00", Currency::FromInt(1234567)), "1,234,567.00");
    // A raw -49 is -0.0049, which rounds to zero and so loses its sign.
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(-49)), "0.00");
}

// FloatToStr keeps at most fifteen significant digits and drops trailing zeros. Because the sum's
// tail beyond fifteen digits is rounded off, 0.1 + 0.2 shows as 0.3. 1e15 needs sixteen digits and
// 1e-5 is too small, so both take the E form, while 0.0001 stays plain.
TEST(FloatToStr, ShortestFormOfFifteenDigits) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {16, "16"},
        {16.5, "16.5"},
        {0.1, "0.1"},
        {-0.1, "-0.1"},
        {0, "0"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {1.5e-7, "1.5E-7"},
        {1e20, "1E20"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.1 + 0.2, "0.3"},
        {2.675, "2.675"},
        {-1234.5678, "-1234.5678"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), c.expected);
    }
}

} // namespace
