#pragma once
// TStringList: an ordered list of strings with "name=value" look-ups and delimited text,
// comparing names case-insensitively.

#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return int(m_items.size()); }
    const std::string& Strings(int index) const; // throws Exception when out of range
    void SetStrings(int index, const std::string& s);
    std::string operator[](int index) const { return Strings(index); }

    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    int IndexOf(const std::string& s) const;        // case-insensitive; -1 when absent
    int IndexOfName(const std::string& name) const; // case-insensitive; -1 when absent

    std::string Names(int index) const;                               // text before the first "="
    std::string ValueFromIndex(int index) const;                      // text after the first "="
    std::string Values(const std::string& name) const;                // "" when absent
    void SetValue(const std::string& name, const std::string& value); // "" removes the line

    // Lines joined with "\n" (each line ended by it); setting splits on "\n", "\r\n" or "\r".
    std::string Text() const;
    void SetText(const std::string& text);

    // Delimited text: items separated by Delimiter, quoted with QuoteChar when they hold the
    // delimiter, the quote, or (without StrictDelimiter) a blank. Setting parses the same form;
    // without StrictDelimiter blanks separate too.
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    std::string CommaText() const;
    void SetCommaText(const std::string& text);

    bool Sorted = false; // when set, Add keeps the list in case-insensitive order
    void Sort();

    const std::vector<std::string>& Items() const { return m_items; }

private:
    std::vector<std::string> m_items;
};
