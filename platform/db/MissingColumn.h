#pragma once
// A column that tables written by an earlier version lack, added where it is missing. Two programs
// may open such a table at once: the one whose ALTER fails because the other added the column
// meanwhile goes on.

#include <string>

class TSession;

// Adds `column` of `type` to `table` (its whole name) unless the table has it. Throws
// EDatabaseError when the column could not be added and is still missing.
void AddMissingColumn(TSession& session, const std::string& table, const std::string& column,
                      const std::string& type);
