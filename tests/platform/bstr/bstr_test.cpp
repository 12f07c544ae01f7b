/*
 * Tests the BSTR allocation functions and the bstr helpers built on them. Allocated strings carry
 * a byte count before their characters and a zero after them, and a null BSTR behaves as the empty
 * string. Conversions to and from UTF-8 keep embedded zeros and characters outside the BMP, and
 * turn malformed input into U+FFFD. The Owned wrapper's out slot, the UTF-8 encoder and the
 * CP-1252 decoder are checked on their own.
 */
#include "Cp1252.h"
#include "bstr.h"

#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Bstr, LayoutHoldsByteCountAndTerminator) {
    BSTR s = SysAllocString(u"Añ€");
    ASSERT_NE(s, nullptr);
    uint32_t bytes;
    // The 32-bit byte count sits in the four bytes just before the returned pointer. "Añ€" is
    // three UTF-16 units, so the count is 6 while SysStringLen counts units and gives 3.
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
}

// SysFreeString must accept null without effect, and SysAllocString of null gives null rather than
// an empty allocation.
TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(bstr::Text(nullptr), "");
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, EmbeddedZeroKeepsItsLength) {
    const char16_t chars[] = {u'a', 0, u'b'};
    // The length comes from the count, not from a terminator, so the zero at index 1 stays and
    // Text yields all three bytes.
    BSTR s = SysAllocStringLen(chars, 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(bstr::Text(s), std::string("a\0b", 3));
    SysFreeString(s);
}

TEST(Bstr, Utf8RoundTrips) {
    // The emoji lies outside the BMP, so it round-trips only if surrogate pairs are encoded and
    // decoded together.
    const char* cases[] = {"", "RFC&Ñ", "Peña Ávila ü", "€ 😀", "tab\tand\nline"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        bstr::Owned s(c);
        EXPECT_EQ(s.Text(), c);
    }
}

TEST(Bstr, MalformedUtf8BecomesReplacementCharacter) {
    // A truncated lead byte, a stray continuation byte and a lone high surrogate each become
    // exactly one U+FFFD, and the characters around them are kept.
    EXPECT_EQ(bstr::FromUtf8("\xC3"), u"\uFFFD");
    EXPECT_EQ(bstr::FromUtf8("a\x80"
                             "b"),
              u"a\uFFFDb");
    EXPECT_EQ(bstr::ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Bstr, OwnedOutSlotReceivesCalleeResult) {
    bstr::Owned result("old");
    // Out hands the wrapper's slot to a callee, and after the callee writes a new BSTR there, Text
    // reads the new string.
    BSTR* slot = result.Out();
    *slot = bstr::Alloc("nuevo");
    EXPECT_EQ(result.Text(), "nuevo");
}

// Each pair is the lowest or highest code point of the 1-, 2-, 3- and 4-byte forms. Appending
// after "x" checks that Append adds to the string rather than replacing it.
TEST(Bstr, Utf8EncoderWritesEachLengthAtItsLimits) {
    const struct {
        char32_t codePoint;
        std::string utf8;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.codePoint));
        std::string out = "x";
        utf8::Append(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.utf8);
    }
}

TEST(Bstr, Cp1252BytesBecomeTheirCharacters) {
    const struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"A\xD1O", "A\xC3\x91O"},                                             // Latin-1 half
        {"\x80", "\xE2\x82\xAC"},                                             // euro sign
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // unassigned keep their value
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},
        {"", ""},
    };
    // Each byte decodes to exactly one character, and the empty string stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(bstr::Cp1252ToUtf8(c.bytes), c.utf8);
    }
}
