#pragma once
// Field definitions: what CreateTable makes, and what a table reports about itself when it is
// read back from the session (type, size of text fields, required flag).

#include "DbTypes.h"

#include <string>
#include <vector>

struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters of a text field; 0 for other types and for text without a limit
    bool Required = false;
};

class TFieldDefs {
public:
    int Count() const { return int(m_items.size()); }
    const TFieldDef& Items(int index) const; // throws EDatabaseError when out of range
    const TFieldDef& operator[](int index) const { return Items(index); }
    // Adds a field at the end; a name already present or an empty name throws EDatabaseError.
    void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_items.clear(); }
    // Position of the field of that name (letter case ignored), -1 when absent.
    int IndexOf(const std::string& name) const;
    const std::vector<TFieldDef>& List() const { return m_items; }
    void Assign(std::vector<TFieldDef> items) { m_items = std::move(items); }

private:
    std::vector<TFieldDef> m_items;
};
