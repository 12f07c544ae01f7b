/*
 * Keeps the list in one vector, checks every index, and splits name=value lines at the first "=".
 * Every comparison goes through AnsiCompareText, so Add, IndexOf, IndexOfName and Sort weigh case
 * and accents alike. The text and delimited setters clear the list and refill it through Add, so a
 * sorted list orders the parsed items and merges duplicates.
 */
#include "StringList.h"

#include "Exceptions.h"
#include "Format.h"

#include <algorithm>

namespace {

// Bytes 1 to 32 count as blank; a NUL byte does not.
bool IsBlank(char c) {
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

[[noreturn]] void ThrowIndex(int index) {
    throw Exception("Índice de lista fuera de los límites (" + std::to_string(index) + ")");
}

[[noreturn]] void ThrowSorted() {
    throw Exception("Operación no permitida en una lista ordenada");
}

} // namespace

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        ThrowIndex(index);
    return m_items[size_t(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
    // Writing in place could break the order of a sorted list, so it is refused.
    if (Sorted)
        ThrowSorted();
    if (index < 0 || index >= Count())
        ThrowIndex(index);
    m_items[size_t(index)] = s;
}

int TStringList::Add(const std::string& s) {
    if (!Sorted) {
        m_items.push_back(s);
        return Count() - 1;
    }
    // A sorted list ignores a duplicate and answers the index of the one it holds.
    auto it =
        std::lower_bound(m_items.begin(), m_items.end(), s, [](const std::string& a, const std::string& b) {
            return AnsiCompareText(a, b) < 0;
        });
    if (it != m_items.end() && AnsiCompareText(*it, s) == 0)
        return int(it - m_items.begin());
    it = m_items.insert(it, s);
    return int(it - m_items.begin());
}

void TStringList::Insert(int index, const std::string& s) {
    if (Sorted)
        ThrowSorted();
    // Index Count is allowed and appends.
    if (index < 0 || index > Count())
        ThrowIndex(index);
    m_items.insert(m_items.begin() + index, s);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        ThrowIndex(index);
    m_items.erase(m_items.begin() + index);
}

int TStringList::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i) {
        if (AnsiCompareText(m_items[size_t(i)], s) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        // Only the first "=" splits, and a line without one never matches any name.
        size_t eq = m_items[size_t(i)].find('=');
        if (eq != std::string::npos && AnsiCompareText(m_items[size_t(i)].substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Names(int index) const {
    const std::string& s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStringList::Values(const std::string& name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    int index = IndexOfName(name);
    // An empty value removes the line: setting "x" to "" deletes "x=..." when present.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    if (index < 0) {
        Add(name + "=" + value);
    } else if (Sorted) {
        Delete(index);
        Add(name + "=" + value);
    } else {
        m_items[size_t(index)] = name + "=" + value;
    }
}

std::string TStringList::Text() const {
    std::string out;
    for (const std::string& s : m_items) {
        out += s;
        out += '\n';
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t pos = 0;
    // A final line break adds no empty item, since the loop stops at the end of the text;
    // "a\r\nb\rc\n" gives a, b and c.
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            Add(text.substr(pos));
            break;
        }
        Add(text.substr(pos, end - pos));
        pos = end + 1;
        // A "\r" directly followed by "\n" is one break, so "\r\n" yields no empty line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

std::string TStringList::DelimitedText() const {
    // One empty item is written as two quote characters, since an empty text parses to no items at
    // all.
    if (Count() == 1 && m_items[0].empty())
        return std::string(2, QuoteChar);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = m_items[size_t(i)];
        // An item is quoted when it holds the quote, the delimiter or, without StrictDelimiter,
        // any byte up to blank; a b and x"y give "a b","x""y".
        bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
            return c == QuoteChar || c == Delimiter ||
                   (!StrictDelimiter && static_cast<unsigned char>(c) <= ' ');
        });
        if (i > 0)
            out += Delimiter;
        if (!quote) {
            out += s;
            continue;
        }
        out += QuoteChar;
        for (char c : s) {
            out += c;
            if (c == QuoteChar)
                out += c;
        }
        out += QuoteChar;
    }
    return out;
}

void TStringList::SetDelimitedText(const std::string& text) {
    Clear();
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && IsBlank(*p))
        ++p;
    while (p < end) {
        std::string item;
        if (*p == QuoteChar) {
            // A quoted item: a doubled quote is one quote; the item ends at the lone quote.
            ++p;
            while (p < end) {
                if (*p == QuoteChar) {
                    if (p + 1 < end && p[1] == QuoteChar) {
                        item += QuoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += *p++;
            }
        } else {
            const char* start = p;
            // Without StrictDelimiter a blank ends an unquoted item too, so "a b" parses to a and
            // b.
            while (p < end && *p != Delimiter && (StrictDelimiter || static_cast<unsigned char>(*p) > ' '))
                ++p;
            item.assign(start, p);
        }
        Add(item);
        if (!StrictDelimiter) {
            while (p < end && IsBlank(*p))
                ++p;
        }
        if (p < end && *p == Delimiter) {
            // A delimiter ending the text adds one empty item: "a," gives a and an empty string,
            // as DelimitedText writes that list.
            if (p + 1 == end)
                Add(std::string());
            // Two delimiters in a row leave the next pass to read an empty item: "a,,b" gives a,
            // an empty string and b.
            do {
                ++p;
            } while (p < end && !StrictDelimiter && IsBlank(*p));
        }
    }
}

std::string TStringList::CommaText() const {
    // A copy takes the comma settings, so this list's Delimiter, QuoteChar and StrictDelimiter
    // stay as they were.
    TStringList copy = *this;
    copy.Delimiter = ',';
    copy.QuoteChar = '"';
    copy.StrictDelimiter = false;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(const std::string& text) {
    char delimiter = Delimiter, quote = QuoteChar;
    bool strict = StrictDelimiter;
    Delimiter = ',';
    QuoteChar = '"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = delimiter;
    QuoteChar = quote;
    StrictDelimiter = strict;
}

void TStringList::Sort() {
    // Stable, so items that compare equal keep their order; Sort does not set Sorted.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
}
