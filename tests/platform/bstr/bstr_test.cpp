#include "bstr.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Bstr, LayoutHoldsByteCountAndTerminator) {
    BSTR s = SysAllocString(u"Añ€");
    ASSERT_NE(s, nullptr);
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(bstr::Text(nullptr), "");
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, EmbeddedZeroKeepsItsLength) {
    const char16_t chars[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(chars, 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(bstr::Text(s), std::string("a\0b", 3));
    SysFreeString(s);
}

TEST(Bstr, Utf8RoundTrips) {
    const char* cases[] = {"", "RFC&Ñ", "Peña Ávila ü", "€ 😀", "tab\tand\nline"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        bstr::Owned s(c);
        EXPECT_EQ(s.Text(), c);
    }
}

TEST(Bstr, MalformedUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(bstr::FromUtf8("\xC3"), u"\uFFFD");
    EXPECT_EQ(bstr::FromUtf8("a\x80" "b"), u"a\uFFFDb");
    EXPECT_EQ(bstr::ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Bstr, OwnedOutSlotReceivesCalleeResult) {
    bstr::Owned result("old");
    BSTR* slot = result.Out();
    *slot = bstr::Alloc("nuevo");
    EXPECT_EQ(result.Text(), "nuevo");
}
