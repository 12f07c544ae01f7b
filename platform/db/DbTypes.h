#pragma once
// The types of the table layer with their VCL names.

#include <cstdint>

// Field types. Storage in SQLite: text n -> TEXT of at most n characters; integer -> INTEGER;
// float -> REAL; currency -> REAL rounded to four decimals; date -> TEXT yyyy-mm-dd; date-time ->
// TEXT yyyy-mm-dd hh:nn:ss; boolean -> INTEGER 0/1; autoincrement -> INTEGER PRIMARY KEY AUTOINCREMENT;
// variant (memory data sets only) -> the value as assigned: text, integer or real.
enum class TFieldType : uint8_t {
    ftUnknown,
    ftString,
    ftInteger,
    ftFloat,
    ftCurrency,
    ftDate,
    ftDateTime,
    ftBoolean,
    ftAutoInc,
    ftVariant,
};
inline constexpr TFieldType ftUnknown = TFieldType::ftUnknown;
inline constexpr TFieldType ftString = TFieldType::ftString;
inline constexpr TFieldType ftInteger = TFieldType::ftInteger;
inline constexpr TFieldType ftFloat = TFieldType::ftFloat;
inline constexpr TFieldType ftCurrency = TFieldType::ftCurrency;
inline constexpr TFieldType ftDate = TFieldType::ftDate;
inline constexpr TFieldType ftDateTime = TFieldType::ftDateTime;
inline constexpr TFieldType ftBoolean = TFieldType::ftBoolean;
inline constexpr TFieldType ftAutoInc = TFieldType::ftAutoInc;
inline constexpr TFieldType ftVariant = TFieldType::ftVariant;

// The name of a type as the field definitions store it ("String", "Integer", ...).
const char* FieldTypeName(TFieldType type);
// The type of a stored name; ftUnknown for a name that is none of them.
TFieldType FieldTypeFromName(const char* name);

enum class TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };
inline constexpr TDataSetState dsInactive = TDataSetState::dsInactive;
inline constexpr TDataSetState dsBrowse = TDataSetState::dsBrowse;
inline constexpr TDataSetState dsEdit = TDataSetState::dsEdit;
inline constexpr TDataSetState dsInsert = TDataSetState::dsInsert;

// Locate options: letter case ignored (ASCII and the Spanish letters), or the key a prefix of the
// field's text. Combine with "|".
struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;
    constexpr TLocateOptions operator|(TLocateOptions o) const {
        return {CaseInsensitive || o.CaseInsensitive, PartialKey || o.PartialKey};
    }
};
inline constexpr TLocateOptions loCaseInsensitive{true, false};
inline constexpr TLocateOptions loPartialKey{false, true};

// Filter options: letter case ignored in the comparisons of a filter.
struct TFilterOptions {
    bool CaseInsensitive = false;
};
inline constexpr TFilterOptions foCaseInsensitive{true};
