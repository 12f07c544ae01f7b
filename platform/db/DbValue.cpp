/*
 * Builds date and date-time values, both holding the TDateTime day number as their float.
 */
#include "DbValue.h"

DbValue DbValue::Date(TDateTime value) {
    DbValue v;
    v.m_kind = Kind::Date;
    v.m_float = value;
    return v;
}

DbValue DbValue::DateTime(TDateTime value) {
    DbValue v;
    v.m_kind = Kind::DateTime;
    v.m_float = value;
    return v;
}
