#pragma once
// Table and field names go into SQL text only as quoted identifiers: a company key may hold "&"
// or "Ñ", and no name can end the identifier early.

#include <string>

inline std::string QuoteIdent(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (const char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}
