#pragma once
// A value as SQLite holds it: null, integer, real or text. Record buffers keep their values in
// this form, so that reading a table copies values once and writing binds them as they are.

#include <cstdint>
#include <string>
#include <variant>

using StoredValue = std::variant<std::monostate, int64_t, double, std::string>;

inline bool IsStoredNull(const StoredValue& v) {
    return std::holds_alternative<std::monostate>(v);
}
