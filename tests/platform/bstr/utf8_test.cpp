/*
 * Checks the UTF-8 reader against bytes at the edges of each encoded length and against each kind
 * of ill-formed input. Decode checks a character fully, and on an ill-formed one returns its first
 * byte with the count of bytes that could still have begun a well-formed character.
 * DecodeUnchecked trusts the lead byte. IsValid, Length and CodePoints read whole texts, and each
 * ill-formed part becomes one U+FFFD. Append encodes a code point that Decode must read back
 * unchanged.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

// One row type serves both decoding tables; in the unchecked one `length` is what the lead byte
// announces, so it can exceed the bytes given, as "\xE2\x82" taken as 3.
struct DecodeCase {
    const char* name;
    std::string bytes;
    char32_t codePoint; // of the first character; for an ill-formed one, its first byte
    size_t length;      // bytes the first character takes
    bool valid;
};

} // namespace

TEST(Utf8, DecodesTheFirstCharacterOfEachForm) {
    // An ill-formed start stops at length 1 when its second byte is outside the range its lead
    // allows: after E0 the next byte must be at least A0, so E0 80 AF gives 1, and after ED at
    // most 9F, which keeps surrogates out; only fitting continuations add, so E2 82 cut gives 2.
    const DecodeCase cases[] = {
        // Well-formed, at the limits of each length.
        {"ascii nul", std::string(1, '\0'), 0, 1, true},
        {"ascii last", "\x7F", 0x7F, 1, true},
        {"two bytes first", "\xC2\x80", 0x80, 2, true},
        {"two bytes n tilde", "\xC3\xB1x", U'ñ', 2, true},
        {"two bytes last", "\xDF\xBF", 0x7FF, 2, true},
        {"three bytes first", "\xE0\xA0\x80", 0x800, 3, true},
        {"three bytes euro", "\xE2\x82\xAC", 0x20AC, 3, true},
        {"before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
        {"after the surrogates", "\xEE\x80\x80", 0xE000, 3, true},
        {"three bytes last", "\xEF\xBF\xBF", 0xFFFF, 3, true},
        {"four bytes first", "\xF0\x90\x80\x80", 0x10000, 4, true},
        {"four bytes emoji", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"four bytes last", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        // Overlong forms.
        {"overlong slash C0", "\xC0\xAF", 0xC0, 1, false},
        {"overlong C1", "\xC1\xBF", 0xC1, 1, false},
        {"overlong three bytes", "\xE0\x80\xAF", 0xE0, 1, false},
        {"overlong three bytes top", "\xE0\x9F\xBF", 0xE0, 1, false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0xF0, 1, false},
        // Surrogates.
        {"high surrogate", "\xED\xA0\x80", 0xED, 1, false},
        {"low surrogate", "\xED\xBF\xBF", 0xED, 1, false},
        // Beyond U+10FFFF and bytes that never start a character.
        {"above the last code point", "\xF4\x90\x80\x80", 0xF4, 1, false},
        {"lead F5", "\xF5\x80\x80\x80", 0xF5, 1, false},
        {"byte FF", "\xFF", 0xFF, 1, false},
        {"stray continuation", "\x80", 0x80, 1, false},
        // Truncated: by the end of the text or by a byte that does not continue.
        {"two bytes cut", "\xC3", 0xC3, 1, false},
        {"three bytes cut after two", "\xE2\x82", 0xE2, 2, false},
        {"four bytes cut after three", "\xF0\x9F\x98", 0xF0, 3, false},
        {"interrupted by ascii", "\xE2\x82x", 0xE2, 2, false},
        {"interrupted by a new lead", "\xC3\xC3\xB1", 0xC3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::Char got = utf8::Decode(c.bytes, 0);
        EXPECT_EQ(got.codePoint, c.codePoint);
        EXPECT_EQ(got.length, c.length);
        EXPECT_EQ(got.valid, c.valid);
        // Each case's bytes after the first character are well-formed, so the whole text's
        // validity equals the first character's.
        EXPECT_EQ(utf8::IsValid(c.bytes), c.valid);
    }
}

TEST(Utf8, UncheckedReadingTakesWhatTheFirstByteAnnounces) {
    // Payload bits are masked without testing continuation marks: C3 3F gives (0x03 << 6) | 0x3F =
    // 0xFF, C1 81 gives 0x41; only complete two- and three-byte forms decode, while a four-byte
    // form, a cut one or a lead of seven leading ones keeps its lead byte, invalid, with the
    // announced length.
    const DecodeCase cases[] = {
        {"ascii", "A", U'A', 1, true},
        {"two bytes", "\xC3\xB1", U'ñ', 2, true},
        {"following byte not tested", "\xC3\x3F", 0xFF, 2, true},
        {"overlong taken as it reads", "\xC1\x81", 0x41, 2, true},
        {"surrogate taken as it reads", "\xED\xA0\x80", 0xD800, 3, true},
        {"three bytes cut", "\xE2\x82", 0xE2, 3, false},
        {"two bytes cut", "\xC3", 0xC3, 2, false},
        {"four bytes", "\xF0\x9F\x98\x80", 0xF0, 4, false},
        {"seven leading ones", "\xFEx", 0xFE, 7, false},
        {"byte FF", "\xFF", 0xFF, 1, false},
        {"stray continuation", "\x80", 0x80, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::Char got = utf8::DecodeUnchecked(c.bytes, 0);
        EXPECT_EQ(got.codePoint, c.codePoint);
        EXPECT_EQ(got.length, c.length);
        EXPECT_EQ(got.valid, c.valid);
    }
}

TEST(Utf8, WholeTextsAreReadCharacterByCharacter) {
    // Length adds, for an ill-formed part, each of its bytes: "a\xE2\x82z" is a, the part E2 82
    // and z, so 4 against three code points; ED A0 80 is three one-byte parts.
    const struct {
        std::string bytes;
        bool valid;
        size_t length;
        std::u32string codePoints;
    } cases[] = {
        {"", true, 0, U""},
        {"Peña Ávila €😀", true, 13, U"Peña Ávila €😀"},
        // Each ill-formed part becomes one replacement; for the length each of its bytes counts.
        {"a\xE2\x82z", false, 4, U"a\uFFFDz"},
        {"\xED\xA0\x80", false, 3, U"\uFFFD\uFFFD\uFFFD"},
        {"\xC3\xB1\xFF\xC3", false, 3, U"ñ\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8::IsValid(c.bytes), c.valid);
        EXPECT_EQ(utf8::Length(c.bytes), c.length);
        EXPECT_EQ(utf8::CodePoints(c.bytes), c.codePoints);
    }
}

TEST(Utf8, EncodedCodePointsDecodeBack) {
    // The values sit at the ends of each encoded length and on each side of the surrogate range,
    // which Decode refuses.
    for (const char32_t cp :
         {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        SCOPED_TRACE(uint32_t(cp));
        std::string bytes;
        utf8::Append(bytes, cp);
        const utf8::Char back = utf8::Decode(bytes, 0);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.codePoint, cp);
        EXPECT_EQ(back.length, bytes.size());
    }
}
