#pragma once
// Local SQL on the session's database: SQL holds SQLite SQL text whose values are parameters
// (":name" or "?"), set through ParamByName or Params before Open (statements yielding rows) or
// ExecSQL (the others). Table names written into the text must be quoted with QuoteIdent. The
// rows of an open query are read-only.
//
// With a folder as its database name, the query reads the dBase tables of that folder instead
// (see DbfFolder): the tables the text names are the .dbf files of the folder.

#include "StatementCache.h"
#include "StringList.h"
#include "TDataSet.h"

#include <functional>
#include <memory>
#include <string_view>

class DbfFolder;

class TParam {
public:
    explicit TParam(std::string name) : m_name(std::move(name)) {}
    // ":name" as written in the SQL text without the ":"; "?" parameters have no name.
    const std::string& Name() const { return m_name; }
    bool Bound() const { return m_bound; }
    const DbValue& Value() const { return m_value; }

    void SetValue(const DbValue& value) {
        m_value = value;
        m_bound = true;
    }
    void SetAsString(const std::string& value) { SetValue(DbValue(value)); }
    void SetAsInteger(int value) { SetValue(DbValue(value)); }
    void SetAsLargeInt(int64_t value) { SetValue(DbValue(value)); }
    void SetAsFloat(double value) { SetValue(DbValue(value)); }
    void SetAsCurrency(Currency value) { SetValue(DbValue(value)); }
    void SetAsDate(TDateTime value) { SetValue(DbValue::Date(value)); }
    void SetAsDateTime(TDateTime value) { SetValue(DbValue::DateTime(value)); }
    void SetAsBoolean(bool value) { SetValue(DbValue(value)); }
    // A null value (bound as SQL NULL).
    void Clear() { SetValue(DbValue::Null()); }

private:
    std::string m_name;
    DbValue m_value;
    bool m_bound = false;
};

class TParams {
public:
    int Count() const { return int(m_items.size()); }
    TParam& operator[](int index);
    TParam* FindParam(const std::string& name);

private:
    friend class TQuery;
    std::vector<TParam> m_items;
};

// The row a query hands over while it is read row by row (TQuery::ForEachRow); its columns read
// as the query's fields would read them, straight from the statement: a column costs only when it
// is read.
class TQueryRow {
public:
    std::string AsString(int column) const;
    // AsString without a copy when the column holds the text of a text field (the view lasts until
    // the next row); any other value's text is put into `buffer` and viewed there.
    std::string_view AsStringView(int column, std::string& buffer) const;
    int AsInteger(int column) const;
    int64_t AsLargeInt(int column) const;
    Currency AsCurrency(int column) const;

private:
    friend class TQuery;
    TQueryRow(const std::vector<TFieldDef>& defs, sqlite3_stmt* statement)
        : m_defs(defs), m_statement(statement) {}
    const TFieldDef& Def(int column) const;
    StoredValue Value(int column) const;
    const std::vector<TFieldDef>& m_defs;
    sqlite3_stmt* m_statement;
};

class TQuery : public TDataSet {
public:
    explicit TQuery(TSession& session) : TDataSet(session) {}

    TStringList SQL;

    // Empty, or the session's name, for the session's database; otherwise the folder of the
    // dBase tables the query reads. Only while closed, as the engine required.
    const std::string& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const std::string& name);

    // The parameters of the current SQL text, in the order of their first appearance. Values set
    // for a name survive a change of the text that keeps the name.
    TParams& Params();
    // Throws EDatabaseError when the text has no parameter of that name.
    TParam& ParamByName(const std::string& name);

    // Runs the query and hands each row to `each` as SQLite steps to it, keeping none: a result read
    // once, front to back, costs one pass over its rows (Open keeps them all, for going back,
    // Locate and RecordCount). The query itself is neither opened nor closed by it.
    void ForEachRow(const std::function<void(const TQueryRow&)>& each);

    // Runs a statement that changes the database (or makes tables); every parameter needs a value.
    void ExecSQL();
    // Rows written, changed or deleted by the last ExecSQL.
    int RowsAffected() const { return m_rowsAffected; }

protected:
    void ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) override;
    const std::string& DisplayName() const override {
        static const std::string name = "Query";
        return name;
    }

private:
    // The folder's tables when the database name is a folder, nullptr for the session's database.
    DbfFolder* Folder();
    // The prepared statement of the text with its parameters bound, and the definitions of its
    // columns.
    StatementCache::Lease Prepare(std::vector<TFieldDef>& defs);
    void SyncParams();
    void BindParams(struct sqlite3_stmt* stmt);

    std::string m_databaseName;
    std::string m_parsedText;
    TParams m_params;
    int m_rowsAffected = 0;
};
