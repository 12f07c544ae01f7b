#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimDropsControlCharactersAndBlanks) {
    EXPECT_EQ(Trim(" \t\r\n abc \x01\x1f "), "abc");
    EXPECT_EQ(Trim("a b"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("ñ "), "ñ");
    EXPECT_EQ(Trim("\xc2\xa0x\xc2\xa0"), "\xc2\xa0x\xc2\xa0"); // a no-break space is no blank
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
}

TEST(Text, CaseMapping) {
    const struct {
        const char* lower;
        const char* upper;
    } pairs[] = {
        {"año", "AÑO"},
        {"camión", "CAMIÓN"},
        {"pingüino", "PINGÜINO"},
        {"áéíóú àèìòù âêîôû äëïöü ç ø å æ ý þ", "ÁÉÍÓÚ ÀÈÌÒÙ ÂÊÎÔÛ ÄËÏÖÜ Ç Ø Å Æ Ý Þ"},
        {"ÿ š œ ž", "Ÿ Š Œ Ž"},
        {"rfc xaxx010101000", "RFC XAXX010101000"},
        {"12 € ß µ ÷ ×", "12 € ß µ ÷ ×"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.lower);
        EXPECT_EQ(AnsiUpperCase(p.lower), p.upper);
        EXPECT_EQ(AnsiLowerCase(p.upper), p.lower);
    }
    EXPECT_EQ(UpperCase("año"), "AñO");
    EXPECT_EQ(LowerCase("AÑO"), "aÑo");
    // Bytes that are not UTF-8 pass unchanged.
    EXPECT_EQ(AnsiUpperCase("a\xf1o"), "A\xf1O");
}

TEST(Text, Comparisons) {
    EXPECT_TRUE(SameText("Folio", "FOLIO"));
    EXPECT_FALSE(SameText("año", "AÑO"));
    EXPECT_TRUE(AnsiSameText("año", "AÑO"));
    EXPECT_FALSE(AnsiSameText("ano", "año"));
    EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    EXPECT_GT(AnsiCompareText("b", "Á"), 0);
    EXPECT_LT(AnsiCompareText("á", "b"), 0);
    EXPECT_LT(AnsiCompareText("nube", "ñu"), 0);
    EXPECT_LT(AnsiCompareText("ñu", "oso"), 0);
    EXPECT_NE(AnsiCompareText("a", "á"), 0);
}

TEST(Text, ReplaceAndLength) {
    EXPECT_EQ(StringReplaceAll("a&b&c", "&", "&amp;"), "a&amp;b&amp;c");
    EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Utf8Length("Año €"), 5u);
    EXPECT_EQ(Utf8Length(""), 0u);
}

} // namespace
