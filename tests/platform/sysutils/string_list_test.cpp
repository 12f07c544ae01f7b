/*
 * Checks how the string list parses and writes delimited text, its name=value lines, its index
 * errors and its sorted order. A Parse helper sets Delimiter and StrictDelimiter before each
 * parse.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Parse(const std::string& text, char delimiter = ',', bool strict = false) {
    TStringList list;
    list.Delimiter = delimiter;
    list.StrictDelimiter = strict;
    // Delimiter and StrictDelimiter must be set before this call, because the splitting reads
    // them.
    list.SetDelimitedText(text);
    return list.Items();
}

TEST(TStringList, DelimitedTextParsing) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        char delimiter;
        bool strict;
        V items;
    } cases[] = {
        {"a,b,c", ',', false, {"a", "b", "c"}},  {"a b,c", ',', false, {"a", "b", "c"}},
        {"\"a b\",c", ',', false, {"a b", "c"}}, {"\"say \"\"hi\"\"\",x", ',', false, {"say \"hi\"", "x"}},
        {"a,,b", ',', false, {"a", "", "b"}},    {"a,", ',', false, {"a", ""}},
        {"  a , b  ", ',', false, {"a", "b"}},   {"", ',', false, {}},
        {"a b|c d", '|', true, {"a b", "c d"}},  {"a||b|", '|', true, {"a", "", "b", ""}},
        {"\"x|y\"|z", '|', true, {"x|y", "z"}},  {"\"unterminated", ',', false, {"unterminated"}},
        {"año,ñu", ',', false, {"año", "ñu"}},
    };
    // Without StrictDelimiter, a blank splits items just as the delimiter does, and blanks around
    // items are dropped. With StrictDelimiter set, only the delimiter splits. A trailing delimiter
    // adds an empty item, empty text gives no items, and an unclosed quote takes the rest of the
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text, c.delimiter, c.strict), c.items);
    }
}

TEST(TStringList, DelimitedTextQuotesWhatNeedsIt) {
    TStringList list;
    for (const char* s : {"plain", "with blank", "say \"hi\"", "a,b", "", "año"})
        list.Add(s);
    // An item holding a blank, a quote or the delimiter is quoted, with its quotes doubled. An
    // empty item among others is written as nothing.
    EXPECT_EQ(list.DelimitedText(), "plain,\"with blank\",\"say \"\"hi\"\"\",\"a,b\",,año");
    TStringList back;
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(back.Items(), list.Items());

    list.StrictDelimiter = true;
    list.Delimiter = '|';
    // In strict form with '|', blanks and commas need no quotes. CommaText keeps the comma,
    // non-strict form whatever Delimiter is.
    EXPECT_EQ(list.DelimitedText(), "plain|with blank|\"say \"\"hi\"\"\"|a,b||año");
    EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"say \"\"hi\"\"\",\"a,b\",,año");

    TStringList single;
    single.Add("");
    // A lone empty item is written as "" so that it reads back as one item and not as the empty
    // list.
    EXPECT_EQ(single.DelimitedText(), "\"\"");
}

TEST(TStringList, NamesAndValues) {
    TStringList list;
    // Lines may end in \r\n, \n or a lone \r.
    list.SetText("Folio=12\r\nSerie=A\nEmpty=\nnoequals\rUrl=http://x?a=b\n");
    ASSERT_EQ(list.Count(), 5);
    // Names match without regard to case, and the value is everything after the first '='.
    EXPECT_EQ(list.Values("folio"), "12");
    EXPECT_EQ(list.Values("SERIE"), "A");
    EXPECT_EQ(list.Values("url"), "http://x?a=b");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.Names(3), "");
    EXPECT_EQ(list.ValueFromIndex(4), "http://x?a=b");
    EXPECT_EQ(list.IndexOfName("empty"), 2);
    EXPECT_EQ(list.IndexOf("NOEQUALS"), 3);
    // SetValue rewrites the whole line with the name as given, appends a line when the name is
    // missing, and deletes the line when the value is empty.
    list.SetValue("serie", "B");
    EXPECT_EQ(list[1], "serie=B");
    list.SetValue("Nuevo", "1");
    EXPECT_EQ(list[5], "Nuevo=1");
    list.SetValue("folio", "");
    EXPECT_EQ(list.IndexOfName("Folio"), -1);
    EXPECT_EQ(list.Text(), "serie=B\nEmpty=\nnoequals\nUrl=http://x?a=b\nNuevo=1\n");
}

TEST(TStringList, IndexErrorsAndSortedLists) {
    TStringList list;
    EXPECT_THROW(list.Strings(0), Exception);
    EXPECT_THROW(list.Delete(-1), Exception);
    list.Sorted = true;
    // A sorted list keeps one entry per spelling without regard to case, so OSO is dropped. It
    // orders accented letters beside their base letters.
    for (const char* s : {"oso", "Ñu", "nube", "ábaco", "beta", "OSO"})
        list.Add(s);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"ábaco", "beta", "nube", "Ñu", "oso"}));
    // Adding a duplicate returns 1, where beta stands.
    EXPECT_EQ(list.Add("BETA"), 1);
    // Inserting at a chosen place is refused while Sorted is set.
    EXPECT_THROW(list.Insert(0, "x"), Exception);
    list.Sorted = false;
    list.Insert(0, "z");
    list.Sort();
    EXPECT_EQ(list[4], "oso");
    EXPECT_EQ(list[5], "z");
}

} // namespace
