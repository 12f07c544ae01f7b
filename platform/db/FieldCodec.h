#pragma once
// Conversions between what callers assign or read (texts, numbers, dates, amounts) and the value
// a field stores. Malformed input is refused with an EDatabaseError that names table and field;
// nothing is silently truncated or made up.

#include "DbValue.h"
#include "StoredValue.h"
#include "TFieldDefs.h"

#include <string>

struct sqlite3_stmt;

class FieldCodec {
public:
    // The stored value for a value assigned to a field of the definition's type (text length and
    // number ranges checked). An empty text is no value.
    static StoredValue Encode(const DbValue& value, const TFieldDef& def, const std::string& table);
    // A parameter or filter value as bound to SQL, without a field type to follow.
    static StoredValue Bind(const DbValue& value);
    // Binds a stored value to the statement's parameter `index` (from 1). With `copyText` the
    // statement keeps its own copy of a text, for a value that is gone before the statement runs.
    static void BindStored(sqlite3_stmt* stmt, int index, const StoredValue& value, bool copyText);

    // Readings of a stored value as the field's type presents it.
    static std::string AsString(const StoredValue& v, TFieldType type);
    static int64_t AsLargeInt(const StoredValue& v, TFieldType type, const std::string& field);
    static double AsFloat(const StoredValue& v, TFieldType type, const std::string& field);
    static Currency AsCurrency(const StoredValue& v, TFieldType type, const std::string& field);
    static TDateTime AsDateTime(const StoredValue& v, TFieldType type, const std::string& field);
    static bool AsBoolean(const StoredValue& v, TFieldType type, const std::string& field);

    // yyyy-mm-dd and yyyy-mm-dd hh:nn:ss, the stored forms of dates and date-times.
    static std::string DateText(TDateTime value);
    static std::string DateTimeText(TDateTime value);
    // Reads yyyy-mm-dd[ hh:nn[:ss]] or the short date d/m/yyyy[ h:nn[:ss]]; false when malformed.
    static bool TryParseDateTime(const std::string& text, TDateTime& out);
    static bool TryParseInteger(const std::string& text, int64_t& out);
    static bool TryParseFloat(const std::string& text, double& out);
    // Throws EDatabaseError when the text has more characters than the text field takes.
    static void CheckLength(const std::string& text, const TFieldDef& def, const std::string& table);
    // Characters, not bytes, of UTF-8 text.
    static size_t CharacterCount(const std::string& text);
};
