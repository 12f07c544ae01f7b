#pragma once
// The connection strings the bridge settings keep for an ODBC data source ("Provider=MSDASQL.1;...").
// The password of a SQL Server connection is never part of the stored string: the string keeps an
// empty "Password=" and the password travels beside it, to join the driver's string only when the
// connection opens.

#include <string>

inline constexpr const char* kOdbcProvider = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=";

// "MS ACCESS" (any data source reached without credentials).
std::string AccessConnectionString(const std::string& dataSource);
// "SQL SERVER 7 - 2008", with "Password=" left empty.
std::string SqlServerConnectionString(const std::string& dataSource, const std::string& user,
                                      const std::string& database);
// A data source, user or database name that can stand in a connection string (no ";").
bool ConnectionNameAcceptable(const std::string& name);

// The value of one "name=value" item of a connection string (names in any letter case, trimmed);
// empty when absent.
std::string ConnectionValue(const std::string& connection, const std::string& name);

// A string written before passwords were kept apart: the password it holds (up to the
// ";Initial Catalog=" that follows it, so that a password holding ";" comes out whole) and the
// string with "Password=" emptied. False when the string holds no password.
bool SplitStoredPassword(const std::string& connection, std::string& withoutPassword, std::string& password);
