#pragma once
// A value handed to the table layer as a parameter, a filter value or a Locate key. It keeps the
// kind it was made with, so that a date is bound as yyyy-mm-dd and an amount as four decimals.

#include "Currency.h"
#include "DateTime.h"

#include <cstdint>
#include <string>

class DbValue {
public:
    enum class Kind : uint8_t { Null, Integer, Float, Money, Text, Boolean, Date, DateTime };

    DbValue() = default;
    DbValue(int value) : m_kind(Kind::Integer), m_int(value) {}
    DbValue(int64_t value) : m_kind(Kind::Integer), m_int(value) {}
    DbValue(double value) : m_kind(Kind::Float), m_float(value) {}
    DbValue(bool value) : m_kind(Kind::Boolean), m_int(value ? 1 : 0) {}
    DbValue(Currency value) : m_kind(Kind::Money), m_int(value.Raw()) {}
    DbValue(const char* value) : m_kind(Kind::Text), m_text(value) {}
    DbValue(std::string value) : m_kind(Kind::Text), m_text(std::move(value)) {}

    static DbValue Null() { return {}; }
    static DbValue Date(TDateTime value);
    static DbValue DateTime(TDateTime value);

    Kind GetKind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }
    int64_t IntValue() const { return m_int; }    // Integer, Boolean; Money as ten-thousandths
    double FloatValue() const { return m_float; } // Float, Date, DateTime
    const std::string& TextValue() const { return m_text; }

private:
    Kind m_kind = Kind::Null;
    int64_t m_int = 0;
    double m_float = 0;
    std::string m_text;
};
