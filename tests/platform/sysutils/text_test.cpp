/*
 * Checks the text helpers on UTF-8 text: trimming, case mapping, comparison, replacement and
 * length. It also checks ControlCharacters, which finds the first character that may not enter
 * text and describes it with its place.
 */
#include "ControlCharacters.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimDropsControlCharactersAndBlanks) {
    // Tabs, line breaks and bytes such as \x01 and \x1f are trimmed like blanks, while multibyte
    // characters stay.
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
        // The Ansi mappings turn accented Latin letters in UTF-8 both ways. Characters with no
        // case partner, such as ß, µ and €, are left as they are.
        EXPECT_EQ(AnsiUpperCase(p.lower), p.upper);
        EXPECT_EQ(AnsiLowerCase(p.upper), p.lower);
    }
    // UpperCase and LowerCase map ASCII letters only.
    EXPECT_EQ(UpperCase("año"), "AñO");
    EXPECT_EQ(LowerCase("AÑO"), "aÑo");
    // Bytes that are not UTF-8 pass unchanged.
    EXPECT_EQ(AnsiUpperCase("a\xf1o"), "A\xf1O");
}

TEST(Text, Comparisons) {
    EXPECT_TRUE(SameText("Folio", "FOLIO"));
    // SameText folds ASCII letters only. AnsiSameText also folds ñ, yet it still tells ano from
    // año.
    EXPECT_FALSE(SameText("año", "AÑO"));
    EXPECT_TRUE(AnsiSameText("año", "AÑO"));
    EXPECT_FALSE(AnsiSameText("ano", "año"));
    EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    // Accented letters sort beside their base letter, so á comes after a and before b, and ñ falls
    // between n and o. An accented letter is never equal to its base letter.
    EXPECT_GT(AnsiCompareText("b", "Á"), 0);
    EXPECT_LT(AnsiCompareText("á", "b"), 0);
    EXPECT_LT(AnsiCompareText("nube", "ñu"), 0);
    EXPECT_LT(AnsiCompareText("ñu", "oso"), 0);
    EXPECT_NE(AnsiCompareText("a", "á"), 0);
}

TEST(Text, ReplaceAndLength) {
    EXPECT_EQ(StringReplaceAll("a&b&c", "&", "&amp;"), "a&amp;b&amp;c");
    // Matches are taken left to right without overlap, so "aaa" gives one match and a leftover a.
    // An empty pattern leaves the text unchanged.
    EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
    // Utf8Length counts characters, not bytes: the € alone takes three bytes.
    EXPECT_EQ(Utf8Length("Año €"), 5u);
    EXPECT_EQ(Utf8Length(""), 0u);
}

} // namespace

TEST(ControlCharactersTest, FoundWhereTextEntersAndNamedWithTheirPlace) {
    struct Case {
        std::string text;
        bool lineBreaks;
        size_t at; // npos: none
        std::string described;
    };
    const size_t none = std::string::npos;
    const Case cases[] = {
        {"TORNILLO\tCAJA", false, none, ""}, // a tab is text
        {"CAFÉ ÑOÑO €", false, none, ""},    // letters of any script
        {"A\x01"
         "B",
         false, 1, "carácter de control 0x01 en la posición 2"},
        {std::string("ÑA\0B", 5), false, 3, "carácter de control NUL en la posición 3"},
        {"ÉÉ\x7F", false, 4, "carácter de control DEL en la posición 3"},
        {"UNO\r\nDOS", false, 3, "carácter de control 0x0D en la posición 4"},
        {"UNO\r\nDOS", true, none, ""}, // a memo's lines
        {"UNO\nDOS\x1B", true, 7, "carácter de control 0x1B en la posición 8"},
        // The two characters XML 1.0 refuses although UTF-8 holds them; their neighbours pass.
        {"CAJA \uFFFE", false, 5, "carácter no válido U+FFFE en la posición 6"},
        {"Ñ\uFFFF", true, 2, "carácter no válido U+FFFF en la posición 2"},
        {"\uFFFD \uFFEF \U00010000", false, none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Find returns a byte offset, while Describe gives a place in characters counted from 1.
        // In "ÉÉ\x7F" the DEL is at byte offset 4 but is the third character, because each É takes
        // two bytes. With lineBreaks set, \r and \n pass, but other control characters are still
        // found.
        const size_t at = ControlCharacters::Find(c.text, c.lineBreaks);
        EXPECT_EQ(at, c.at);
        if (at != none) {
            EXPECT_EQ(ControlCharacters::Describe(c.text, at), c.described);
        }
    }
    // FirstInLines numbers lines from zero and names only the first line at fault, so the later
    // \x03 is not reported.
    EXPECT_EQ(ControlCharacters::FirstInLines({"UNO", "DOS", "TR\x02S", "\x03"}),
              "renglón 2: carácter de control 0x02 en la posición 3");
    // When no line is at fault, FirstInLines returns an empty string.
    EXPECT_EQ(ControlCharacters::FirstInLines({"UNO", "DOS"}), "");
    EXPECT_EQ(ControlCharacters::FirstInLines({"UNO", "D\uFFFFS"}),
              "renglón 1: carácter no válido U+FFFF en la posición 2");
}
