/*
 * Maps field types to the names the field definitions store, and maps names back to types, by a
 * linear search of one table.
 */
#include "DbTypes.h"

#include <cstring>

namespace {
struct TypeName {
    TFieldType type;
    const char* name;
};
constexpr TypeName kNames[] = {
    {ftString, "String"},     {ftInteger, "Integer"}, {ftFloat, "Float"},
    {ftCurrency, "Currency"}, {ftDate, "Date"},       {ftDateTime, "DateTime"},
    {ftBoolean, "Boolean"},   {ftAutoInc, "AutoInc"}, {ftVariant, "Variant"},
};
} // namespace

const char* FieldTypeName(TFieldType type) {
    for (const auto& n : kNames)
        if (n.type == type)
            return n.name;
    // ftUnknown has no entry in the table, so it, like any value missing from the table, is named
    // "Unknown". A null name, or any name not in the table (including "Unknown"), maps back to
    // ftUnknown.
    return "Unknown";
}

TFieldType FieldTypeFromName(const char* name) {
    if (name)
        for (const auto& n : kNames)
            if (std::strcmp(n.name, name) == 0)
                return n.type;
    return ftUnknown;
}
