#pragma once
// ADO connections to outside databases over unixODBC: a connection string, a command text with
// bound values, and the rows it gives as text.
//
// The connection string keeps the ADO form the settings store ("Provider=MSDASQL.1;Persist Security
// Info=False;Data Source=ventas;User Id=sa;Password=;Initial Catalog=tienda"); it becomes the ODBC
// form only when the connection opens (Data Source -> DSN, User Id -> UID, Password -> PWD, Initial
// Catalog -> DATABASE; Provider and Persist Security Info dropped). A string already in the ODBC
// form is used as it stands. The password is set apart and joins the ODBC string only then, so no
// string that a caller can read, save or show ever holds it.
//
// Values as text: null is empty; numbers with "."; exact decimals as the driver writes them; dates
// "yyyy-mm-dd"; time stamps "yyyy-mm-ddThh:nn:ss"; booleans "True" and "False"; text as UTF-8.

#include "Exceptions.h"

#include <memory>
#include <string>
#include <vector>

// A failure of the driver or the driver manager; the message carries the driver's diagnostic.
class EADOError : public Exception {
public:
    using Exception::Exception;
    EADOError(const std::string& message, std::string state, std::string engineText = {})
        : Exception(message), m_state(std::move(state)), m_engineText(std::move(engineText)) {}
    // The SQLSTATE of the driver's first diagnostic record; empty when there was none.
    const std::string& State() const { return m_state; }
    // The text of that record as the engine wrote it, without the bracketed names of the driver
    // and its manager ("no such column: totl (1)"); empty when there was none.
    const std::string& EngineText() const { return m_engineText; }
    // The driver reports the link to the server gone (SQLSTATE class 08).
    bool LinkLost() const { return m_state.compare(0, 2, "08") == 0; }

private:
    std::string m_state;
    std::string m_engineText;
};

// Why the engine refused a command, in a Spanish sentence that keeps what the engine named: a
// missing column or table, or the words a syntax error stopped at (no existe la columna
// "totl"). Other refusals keep the engine's own words and their SQLSTATE. An error that did
// not come from the driver gives its own message.
std::string EngineCause(const EADOError& e);

// The rows of one command: field names, and each record's values as text.
struct ADORecordset {
    std::vector<std::string> Fields;
    std::vector<std::vector<std::string>> Records;
};

// The ODBC form of a connection string, with `password` (when not empty) as PWD, in braces when it
// holds ";", "{" or "}".
std::string OdbcConnectionString(const std::string& connectionString, const std::string& password);

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    const std::string& ConnectionString() const { return m_connectionString; }
    // Closes an open connection first.
    void SetConnectionString(const std::string& connectionString);
    // The password joined to the string at Open; kept apart from ConnectionString.
    void SetPassword(const std::string& password);
    // Seconds a login may take before it fails; 15 unless set.
    void SetLoginTimeout(int seconds) { m_loginTimeout = seconds; }

    // Throws EADOError (an empty string fails with the driver manager's message).
    void Open();
    void Close();
    bool Connected() const;
    // Connected, and not reported dead by the driver (a server that went away, a dropped link).
    bool Alive() const;

    // Runs a command text whose "?" markers take `values` as text, in order; opens the connection
    // when closed. A statement without rows gives an empty record set.
    ADORecordset Execute(const std::string& commandText, const std::vector<std::string>& values = {});

private:
    struct Handles;
    std::unique_ptr<Handles> m_h;
    std::string m_connectionString;
    std::string m_password;
    int m_loginTimeout = 15;
};

// The rows handed to it, read record by record.
class TADODataSet {
public:
    void SetRecordset(ADORecordset recordset);
    void Close() { SetRecordset({}); }

    int FieldCount() const { return int(m_rs.Fields.size()); }
    const std::string& FieldName(int index) const { return m_rs.Fields.at(size_t(index)); }
    int RecordCount() const { return int(m_rs.Records.size()); }

    void First() { m_record = 0; }
    void Next() {
        if (m_record < RecordCount())
            ++m_record;
    }
    bool Eof() const { return m_record >= RecordCount(); }
    // The current record's value; throws EADOError past the end or for an unknown name.
    const std::string& Value(int index) const;
    const std::string& FieldByName(const std::string& name) const;

private:
    ADORecordset m_rs;
    int m_record = 0;
};
