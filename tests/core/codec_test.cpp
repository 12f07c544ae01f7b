/*
 * Checks the codec helpers against fixed tables of input and expected output: Base64 encoding and
 * decoding with its refusals, conversion between code page 1252 bytes and UTF-8 in both
 * directions, and decimal rounding to two, four or six places.
 */
#include "Base64.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "Rounding.h"

#include <gtest/gtest.h>

namespace {

// One Base64 pair, raw bytes and their text, checked in both directions.
struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
    // Inputs of one, two and three bytes cover both padding forms and none; the case with a zero
    // byte is built with an explicit length, since a plain literal would end at that byte.
    const Base64Case cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {"||3.2|2012-03-01T10:00:00|ingreso||", "fHwzLjJ8MjAxMi0wMy0wMVQxMDowMDowMHxpbmdyZXNvfHw="},
    };
    for (const auto& c : cases) {
        // The trace shows the expected text, which stays printable when the bytes are not.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        EXPECT_EQ(Base64Decode(c.text), c.bytes);
    }
}

TEST(Base64, LengthNotMultipleOfFourIsRefused) {
    for (const char* bad : {"TWE", "T", "TWFuT"}) {
        SCOPED_TRACE(bad);
        // Only this program's Exception with exactly this message passes; a decoder that returns
        // normally reaches FAIL.
        try {
            Base64Decode(bad);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Base64: Incorrect string format");
        }
    }
}

TEST(Base64, CharactersOutsideTheAlphabetCountAsSixtyThree) {
    // Blanks are not skipped: " " decodes like "/".
    EXPECT_EQ(Base64Decode("TW  "), Base64Decode("TW//"));
}

TEST(CodePage, AnsiToUtf8MapsEveryByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x80", "\xE2\x82\xAC"},
        {"\x81", "\xC2\x81"},
        {"\xD1", "\xC3\x91"},
        {"A\x9D", "A\xC2\x9D"},
        {"", ""},
    };
    for (const auto& [ansi, utf8] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(AnsiToUtf8Cp1252(ansi), utf8);
    }
}

// All 256 byte values in one text; any byte lost on the way would come back as the replacement '?'
// and break the equality.
TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(Utf8ToAnsiCp1252(AnsiToUtf8Cp1252(all), '?'), all);
}

TEST(CodePage, Utf8ToAnsiReplacesWhatHasNoByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xC2\x81", "\x81"},
        {"\xC2\x80", "?"}, // U+0080 is not in the code page
        {"\xF0\x9F\x98\x80"
         "A",
         "?A"},               // four-byte sequence skipped whole
        {"\xC3", "?"},        // cut short by the end of the text
        {"\xC3\x3F", "\xFF"}, // following byte taken without a test
        {"\x80"
         "B",
         "?B"}, // stray continuation byte
        {"\xFF"
         "C",
         "?C"},
        {"Peña \xE2\x82\xAC", "Pe\xF1"
                              "a \x80"},
        {"\xE4\xB8\xAD", "?"}, // outside the code page
    };
    for (const auto& [utf8, ansi] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(Utf8ToAnsiCp1252(utf8, '?'), ansi);
    }
}

// The expected values follow the double actually stored: 0.125 is exact in binary and goes up to
// 0.13, while 1.005 and 2.675 are stored slightly below their written halves and round down.
TEST(Rounding, HalvesGoAwayFromZeroOnTheDecimalExpansion) {
    struct Case {
        bool six;
        double in;
        double out;
    };
    const Case cases[] = {
        {false, 0.125, 0.13},    {false, -0.125, -0.13},
        {false, 1.005, 1.0},     {false, 2.675, 2.67},
        {false, 0.0, 0.0},       {true, 1.0000005, 1.000001},
        {false, 1160.0, 1160.0}, {true, 9999999999.999999, 9999999999.999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundTo2or6(c.six, c.in), c.out);
    }
    // The expected values imply the same rule for four places: written halves go down for -2.00005
    // but up for 0.00005.
    EXPECT_EQ(RoundTo4(-2.00005), -2.0);
    EXPECT_EQ(RoundTo4(13.123456), 13.1235);
    EXPECT_EQ(RoundTo4(0.00005), 0.0001);
}

} // namespace
