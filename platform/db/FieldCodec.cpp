/*
 * Converts values between the DbValue a caller hands in, the StoredValue kept in SQLite and what a
 * field of a given TFieldType reads back. Encode checks a value against a field definition and
 * refuses it with an EDatabaseError naming table and field, while Bind converts with no field at
 * all. BindStored puts a stored value on a statement parameter, and the As functions read a stored
 * value back as one type. Dates are stored as yyyy-mm-dd or yyyy-mm-dd hh:nn:ss text, which
 * TryParseDateTime reads back along with the short date of FormatSettings.
 */
#include "FieldCodec.h"

#include "Utf8.h"

#include "EDatabaseError.h"
#include "Format.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Drops every control byte and blank at both ends, not just spaces.
std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Reads at most maxDigits digits from i and moves i past them; with none it returns false and
// leaves out and i untouched. E.g. maxDigits 2 on "123" gives 12 and stops before the 3.
bool ReadNumber(const std::string& s, size_t& i, int maxDigits, int& out) {
    const size_t start = i;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && int(i - start) < maxDigits)
        v = v * 10 + (s[i++] - '0');
    if (i == start)
        return false;
    out = v;
    return true;
}

// " of table <name>" in a message, or nothing when the field has no table.
std::string OfTable(const std::string& table) {
    return table.empty() ? std::string() : " de la tabla " + table;
}

// Both helpers throw and also pass the table and field to the error, apart from the message.
[[noreturn]] void Refuse(const std::string& text, const TFieldDef& def, const std::string& table) {
    throw EDatabaseError("'" + text + "' no es un valor válido para el campo '" + def.Name + "'" +
                             OfTable(table),
                         table, def.Name);
}

[[noreturn]] void Mismatch(const TFieldDef& def, const std::string& table) {
    throw EDatabaseError("El campo '" + def.Name + "'" + OfTable(table) + " no admite un valor de ese tipo",
                         table, def.Name);
}

// Reads a text value into `out` with `parse`: false for a blank text, which is stored as null; a text
// that does not parse is refused.
template <typename T>
bool ParseTextOrRefuse(const std::string& text, bool (*parse)(const std::string&, T&), T& out,
                       const TFieldDef& def, const std::string& table) {
    // A blank text never reaches parse, so it is never refused.
    if (TrimBlanks(text).empty())
        return false;
    if (!parse(text, out))
        Refuse(text, def, table);
    return true;
}

// The texts a boolean field reads as true and as false, the words without regard to case; `t` is
// already trimmed.
bool IsTrueText(const std::string& t) {
    // Words match in any case: "t", "TRUE" and "1" are true, while "yes" and "2" are neither.
    return SameText(t, "True") || SameText(t, "T") || t == "1";
}
bool IsFalseText(const std::string& t) {
    return SameText(t, "False") || SameText(t, "F") || t == "0";
}

double MoneyToDouble(int64_t raw) {
    return Currency::FromRaw(raw).ToDouble();
}

// Rounds to the ten-thousandths that Currency keeps; Encode catches an EOverflow from this call.
double RoundMoney(double value) {
    return MoneyToDouble(Currency::FromDouble(value).Raw());
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundHalfAway(double value) {
    return std::llround(value);
}

// shown is the value as given, put into the refusal message.
int64_t CheckInt32(int64_t v, const std::string& shown, const TFieldDef& def, const std::string& table) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Refuse(shown, def, table);
    return v;
}

// A negative day number counts its fraction away from zero, so the time is subtracted: day -1 at
// 06:00 is -1 - 0.25 = -1.25, and DateTimeText reads it back as day -1 with fraction 0.25.
TDateTime Compose(TDateTime date, TDateTime time) {
    return date < 0 ? date - time : date + time;
}

} // namespace

void FieldCodec::CheckLength(const std::string& text, const TFieldDef& def, const std::string& table) {
    // A text of at most Size bytes cannot hold more than Size characters.
    if (def.Size <= 0 || text.size() <= size_t(def.Size))
        return;
    const size_t count = CharacterCount(text);
    if (count > size_t(def.Size))
        throw EDatabaseError("El campo '" + def.Name + "'" + OfTable(table) + " admite como máximo " +
                                 std::to_string(def.Size) + " caracteres; el valor tiene " +
                                 std::to_string(count),
                             table, def.Name);
}

size_t FieldCodec::CharacterCount(const std::string& text) {
    return utf8::Length(text);
}

bool FieldCodec::TryParseInteger(const std::string& text, int64_t& out) {
    // Surrounding blanks are allowed and a leading + is skipped. "+" alone fails on b != e, "1.0"
    // and "12x" fail because from_chars must reach the end, and values outside int64 fail with a
    // range error.
    const std::string t = TrimBlanks(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+')
        ++b;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

bool FieldCodec::TryParseFloat(const std::string& text, double& out) {
    const std::string t = TrimBlanks(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+')
        ++b;
    // from_chars reads the C form whatever the process locale is: "." is the decimal point.
    const auto r = std::from_chars(b, e, out, std::chars_format::general);
    // A non-finite result is refused, so "inf" and "nan" fail; "1e3" gives 1000 and "1,5" fails at
    // the comma.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

std::string FieldCodec::DateText(TDateTime value) {
    int y, m, d;
    // The time is dropped, and truncation goes toward zero, so -1.25 is day -1.
    DecodeDate(std::trunc(value), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string FieldCodec::DateTimeText(TDateTime value) {
    double days = std::trunc(value);
    // Uses the absolute fraction, as Compose does. Rounding to milliseconds and then seconds can
    // reach a full day: 23:59:59.6 gives 86400 seconds, which becomes 00:00:00 with the day number
    // moved one further from zero.
    int64_t ms = std::llround(std::fabs(value - days) * 86400000.0);
    int64_t secs = (ms + 500) / 1000;
    if (secs >= 86400) {
        secs -= 86400;
        days += value < 0 ? -1 : 1;
    }
    int y, m, d;
    DecodeDate(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(secs / 3600),
                  int(secs / 60 % 60), int(secs % 60));
    return buf;
}

bool FieldCodec::TryParseDateTime(const std::string& text, TDateTime& out) {
    const std::string s = TrimBlanks(text);
    size_t i = 0;
    int y = 0, m = 0, d = 0;
    const size_t dash = s.find('-');
    // A dash at index 4 means yyyy-mm-dd, the stored form. Anything else is read as day, month,
    // year with the short date's separator, such as dd/mm/yyyy when that separator is /.
    if (dash == 4) {
        // The year must be exactly the 4 digits before the dash; month and day take 1 or 2 digits
        // each.
        if (!ReadNumber(s, i, 4, y) || i != 4 || s[i++] != '-' || !ReadNumber(s, i, 2, m) || i >= s.size() ||
            s[i++] != '-' || !ReadNumber(s, i, 2, d))
            return false;
    } else {
        const char sep = FormatSettings.DateSeparator;
        if (!ReadNumber(s, i, 2, d) || i >= s.size() || s[i++] != sep || !ReadNumber(s, i, 2, m) ||
            i >= s.size() || s[i++] != sep || !ReadNumber(s, i, 4, y))
            return false;
        // A fifth year digit is refused rather than read as part of what follows.
        if (i < s.size() && s[i] >= '0' && s[i] <= '9')
            return false;
    }
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date))
        return false;
    int hh = 0, nn = 0, ss = 0;
    // An optional time follows after blanks or a T, as hh:nn, hh:nn:ss or hh:nn:ss.fff; anything
    // left over refuses the text.
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T')
            return false;
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
            ++i;
        if (!ReadNumber(s, i, 2, hh) || i >= s.size() || s[i++] != ':' || !ReadNumber(s, i, 2, nn))
            return false;
        if (i < s.size()) {
            if (s[i++] != ':' || !ReadNumber(s, i, 2, ss))
                return false;
            // A fraction of a second is read and dropped.
            if (i < s.size() && s[i] == '.') {
                ++i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                    ++i;
            }
        }
        // Out-of-range parts are refused, not carried over: 24:00 fails.
        if (i != s.size() || hh > 23 || nn > 59 || ss > 59)
            return false;
    }
    // Seconds of the day over 86400 give the fraction: 06:00:00 is 21600 / 86400 = 0.25.
    out = Compose(date, (hh * 3600 + nn * 60 + ss) / 86400.0);
    return true;
}

// Converts with no field to check against: money becomes its double value and dates become the
// stored texts.
StoredValue FieldCodec::Bind(const DbValue& value) {
    switch (value.GetKind()) {
    case DbValue::Kind::Null:
        return {};
    case DbValue::Kind::Integer:
    case DbValue::Kind::Boolean:
        return value.IntValue();
    case DbValue::Kind::Float:
        return value.FloatValue();
    case DbValue::Kind::Money:
        return MoneyToDouble(value.IntValue());
    case DbValue::Kind::Text:
        return value.TextValue();
    case DbValue::Kind::Date:
        return DateText(value.FloatValue());
    case DbValue::Kind::DateTime:
        return DateTimeText(value.FloatValue());
    }
    return {};
}

// With copyText false the string is bound with SQLITE_STATIC, so value must stay alive and
// unchanged until the statement has run. With true, SQLite copies it.
void FieldCodec::BindStored(sqlite3_stmt* stmt, int index, const StoredValue& value, bool copyText) {
    if (const auto* i = std::get_if<int64_t>(&value))
        sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        sqlite3_bind_text(stmt, index, s->data(), int(s->size()),
                          copyText ? SQLITE_TRANSIENT : SQLITE_STATIC);
    else
        sqlite3_bind_null(stmt, index);
}

// Null stays null for every field. A variant field keeps even an empty text, and every other field
// stores an empty text as null.
StoredValue FieldCodec::Encode(const DbValue& value, const TFieldDef& def, const std::string& table) {
    using K = DbValue::Kind;
    const K kind = value.GetKind();
    if (kind == K::Null)
        return {};
    // A variant holds what it is given, an empty text too.
    if (def.DataType == ftVariant)
        return kind == K::Text ? StoredValue(value.TextValue()) : Bind(value);
    if (kind == K::Text && value.TextValue().empty())
        return {};
    switch (def.DataType) {
    // Any kind is formatted as text and then checked against the field's character limit.
    case ftString: {
        std::string text;
        switch (kind) {
        case K::Text:
            text = value.TextValue();
            break;
        case K::Integer:
            text = std::to_string(value.IntValue());
            break;
        case K::Float:
            text = FloatToStr(value.FloatValue());
            break;
        case K::Money:
            text = CurrToStr(Currency::FromRaw(value.IntValue()));
            break;
        case K::Boolean:
            text = value.IntValue() ? "True" : "False";
            break;
        case K::Date:
            text = DateToStr(value.FloatValue());
            break;
        case K::DateTime:
            text = DateTimeToStr(value.FloatValue());
            break;
        case K::Null:
            break;
        }
        CheckLength(text, def, table);
        return text;
    }
    case ftInteger:
    case ftAutoInc:
        switch (kind) {
        case K::Text: {
            int64_t v = 0;
            if (!ParseTextOrRefuse(value.TextValue(), &FieldCodec::TryParseInteger, v, def, table))
                return {};
            return CheckInt32(v, value.TextValue(), def, table);
        }
        case K::Integer:
        case K::Boolean:
            return CheckInt32(value.IntValue(), std::to_string(value.IntValue()), def, table);
        case K::Float:
            // Values beyond 3e9 are refused before rounding, and the rest must round into 32 bits:
            // 2147483647.4 passes, while 2147483647.5 rounds to 2147483648 and is refused.
            if (!std::isfinite(value.FloatValue()) || std::fabs(value.FloatValue()) > 3e9)
                Refuse(FloatToStr(value.FloatValue()), def, table);
            return CheckInt32(RoundHalfAway(value.FloatValue()), FloatToStr(value.FloatValue()), def, table);
        case K::Money:
            // Money rounds half away: raw 25000 is 2.5 and stores 3.
            return CheckInt32(RoundHalfAway(MoneyToDouble(value.IntValue())),
                              CurrToStr(Currency::FromRaw(value.IntValue())), def, table);
        default:
            Mismatch(def, table);
        }
    case ftFloat:
    case ftCurrency: {
        double d = 0;
        switch (kind) {
        case K::Text:
            if (!ParseTextOrRefuse(value.TextValue(), &FieldCodec::TryParseFloat, d, def, table))
                return {};
            break;
        case K::Integer:
        case K::Boolean:
            d = double(value.IntValue());
            break;
        case K::Float:
            d = value.FloatValue();
            if (!std::isfinite(d))
                Refuse(FloatToStr(d), def, table);
            break;
        case K::Money:
            // Money keeps its own precision for float and currency fields alike, without going
            // through RoundMoney.
            return MoneyToDouble(value.IntValue());
        default:
            Mismatch(def, table);
        }
        // Float fields keep the double. Currency fields round it to ten-thousandths, and a value
        // too large for Currency is refused with the text as given.
        if (def.DataType == ftFloat)
            return d;
        try {
            return RoundMoney(d);
        } catch (const EOverflow&) {
            Refuse(kind == K::Text ? value.TextValue() : FloatToStr(d), def, table);
        }
    }
    case ftDate:
    case ftDateTime: {
        TDateTime t = 0;
        switch (kind) {
        case K::Text:
            if (!ParseTextOrRefuse(value.TextValue(), &FieldCodec::TryParseDateTime, t, def, table))
                return {};
            break;
        case K::Date:
        case K::DateTime:
        case K::Float:
            // Numbers are taken as day numbers, so Integer 0 is day 0.
            t = value.FloatValue();
            break;
        case K::Integer:
            t = double(value.IntValue());
            break;
        default:
            Mismatch(def, table);
        }
        int y, m, d;
        DecodeDate(std::trunc(t), y, m, d);
        // Only years 1 to 9999 fit the four-digit stored form.
        if (y < 1 || y > 9999)
            Refuse(kind == K::Text ? value.TextValue() : FloatToStr(t), def, table);
        // Date fields drop the time; date-time fields keep it, rounded to the second.
        return def.DataType == ftDate ? DateText(t) : DateTimeText(t);
    }
    case ftBoolean:
        switch (kind) {
        case K::Text: {
            // Blank is null, and texts are matched after trimming, but a refusal shows them as
            // given.
            const std::string t = TrimBlanks(value.TextValue());
            if (t.empty())
                return {};
            if (IsTrueText(t))
                return int64_t(1);
            if (IsFalseText(t))
                return int64_t(0);
            Refuse(value.TextValue(), def, table);
        }
        case K::Integer:
        case K::Boolean:
            // Any nonzero number is true and is stored as 1.
            return int64_t(value.IntValue() != 0 ? 1 : 0);
        case K::Float:
            return int64_t(value.FloatValue() != 0 ? 1 : 0);
        default:
            Mismatch(def, table);
        }
    case ftUnknown:
    case ftVariant:
        // A field of unknown type takes the plain conversion.
        return Bind(value);
    }
    return {};
}

std::string FieldCodec::AsString(const StoredValue& v, TFieldType type) {
    // Date texts are shown in the short date format when they parse and as stored otherwise.
    // Integers of boolean fields read True or False.
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (type == ftDate || type == ftDateTime) {
            TDateTime t;
            if (TryParseDateTime(*s, t))
                return type == ftDate ? DateToStr(t) : DateTimeToStr(t);
        }
        return *s;
    }
    if (const auto* i = std::get_if<int64_t>(&v)) {
        if (type == ftBoolean)
            return *i ? "True" : "False";
        if (type == ftCurrency)
            return CurrToStr(Currency::FromInt(*i));
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (type == ftCurrency)
            return CurrToStr(Currency::FromDouble(*d));
        if (type == ftDate)
            return DateToStr(*d);
        if (type == ftDateTime)
            return DateTimeToStr(*d);
        return FloatToStr(*d);
    }
    return {};
}

int64_t FieldCodec::AsLargeInt(const StoredValue& v, TFieldType type, const std::string& field) {
    // Doubles round half away. A blank text of a string field reads 0, any other text must be a
    // whole integer or the read throws, and null reads 0.
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v))
        return RoundHalfAway(*d);
    if (const auto* s = std::get_if<std::string>(&v)) {
        int64_t out;
        if (type == ftString && TrimBlanks(*s).empty())
            return 0;
        if (TryParseInteger(*s, out))
            return out;
        throw EDatabaseError("'" + *s + "' no es un valor entero válido del campo '" + field + "'", {},
                             field);
    }
    return 0;
}

double FieldCodec::AsFloat(const StoredValue& v, TFieldType type, const std::string& field) {
    if (const auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Date texts read as their day number, the same value AsDateTime gives.
        if (type == ftDate || type == ftDateTime)
            return AsDateTime(v, type, field);
        double out;
        if (TryParseFloat(*s, out))
            return out;
        throw EDatabaseError("'" + *s + "' no es un valor de punto flotante válido del campo '" + field + "'",
                             {}, field);
    }
    return 0;
}

Currency FieldCodec::AsCurrency(const StoredValue& v, TFieldType type, const std::string& field) {
    // Integers go through FromInt and all else through AsFloat, so a date text gives its day
    // number.
    if (const auto* i = std::get_if<int64_t>(&v))
        return Currency::FromInt(*i);
    return Currency::FromDouble(AsFloat(v, type, field));
}

TDateTime FieldCodec::AsDateTime(const StoredValue& v, TFieldType, const std::string& field) {
    // Text may be the stored yyyy-mm-dd form or the short date. Numbers are day numbers, and null
    // reads 0.
    if (const auto* s = std::get_if<std::string>(&v)) {
        TDateTime t;
        if (TryParseDateTime(*s, t))
            return t;
        throw EDatabaseError("'" + *s + "' no es una fecha válida del campo '" + field + "'", {}, field);
    }
    if (const auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    return 0;
}

bool FieldCodec::AsBoolean(const StoredValue& v, TFieldType, const std::string& field) {
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d != 0;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Blank text reads false; any text other than the true and false words throws.
        const std::string t = TrimBlanks(*s);
        if (IsTrueText(t))
            return true;
        if (t.empty() || IsFalseText(t))
            return false;
        throw EDatabaseError("'" + *s + "' no es un valor lógico válido del campo '" + field + "'", {},
                             field);
    }
    return false;
}
