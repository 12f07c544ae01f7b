#pragma once
// The one error of the table layer: its message names the table and the field concerned, as the
// engine's messages did, and both are kept apart for callers that want them.

#include "Exceptions.h"

#include <string>

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string table = {}, std::string field = {})
        : Exception(message), m_table(std::move(table)), m_field(std::move(field)) {}

    const std::string& Table() const { return m_table; }
    const std::string& Field() const { return m_field; }

private:
    std::string m_table;
    std::string m_field;
};

// A database file that SQLite finds damaged at opening (often a copy restored without the "-wal"
// log it had, beside a log of another copy). Nothing was written into it; the message names it.
class EDamagedDatabase : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
