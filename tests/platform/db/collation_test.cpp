/*
 * Checks SpanishCollation's comparison, case mapping, prefix test and LIKE matching against tables
 * of expected results. Compare must treat ASCII letters, Ñ, Ü and accented vowels the same in
 * either case, yet still order a plain letter before its accented or tilde form. Each pair is
 * compared both ways.
 */
#include "SpanishCollation.h"

#include <gtest/gtest.h>

TEST(SpanishCollation, FoldsAsciiAndSpanishLettersButKeepsAccents) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"peña", "PEÑA", 0}, {"Árbol", "áRBOL", 0}, {"PINGÜINO", "pingüino", 0},
        {"ÉÍÓÚ", "éíóú", 0}, {"Ça", "ça", 0},       {"a", "á", -1},
        {"n", "ñ", -1},      {"", "", 0},           {"ab", "abc", -1},
        {"B", "a", 1},       {"\xff", "\xff", 0}, // a stray byte compares as itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int r = SpanishCollation::Compare(c.a, c.b);
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1, so only the sign counts: r = -7
        // gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        // Swapping the arguments must negate the sign; equal pairs give 0 both ways.
        const int back = SpanishCollation::Compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    EXPECT_EQ(SpanishCollation::Upper("señor müller ñandú"), "SEÑOR MÜLLER ÑANDÚ");
    EXPECT_EQ(SpanishCollation::Lower("SEÑOR MÜLLER"), "señor müller");
    EXPECT_TRUE(SpanishCollation::StartsWith("ÑANDÚ", "ñan"));
    EXPECT_FALSE(SpanishCollation::StartsWith("ÑA", "ñan"));
}

TEST(SpanishCollation, LikeMatchesWildcardsCaseFolded) {
    const struct {
        const char* text;
        const char* pattern;
        // Cases with 0 here have no escape in their pattern.
        char32_t escape;
        bool match;
    } cases[] = {
        {"PEÑASCO", "peñ%", 0, true},
        {"PEÑASCO", "%asc_", 0, true},
        {"PEÑASCO", "pen%", 0, false},
        {"100%", "100\\%", U'\\', true},
        {"1000", "100\\%", U'\\', false},
        {"a_b", "a\\_b", U'\\', true},
        {"axb", "a\\_b", U'\\', false},
        {"", "%", 0, true},
        {"abc", "a%c%", 0, true},
        {"abcabd", "%abd", 0, true},
        {"ñ", "_", 0, true},
        {"ñn", "_", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(SpanishCollation::Like(c.text, c.pattern, c.escape), c.match);
    }
}
