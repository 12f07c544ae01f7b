#pragma once
// The data-set components of the layer: a cursor over the rows of a table or a query, with the
// fields of the current row, navigation, editing, and Locate. Rows are read when the data set
// opens; writes go to the database at Post, through statements prepared once per table, and a
// posted row is read back from the database only when the cursor returns to it.

#include "DbTypes.h"
#include "DbValue.h"
#include "RowSet.h"
#include "TFieldDefs.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;
class TDataSet;
class TSession;

class TField {
public:
    TField(TDataSet* owner, TFieldDef def, int index)
        : m_owner(owner), m_def(std::move(def)), m_index(index) {}

    const std::string& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    bool Required() const { return m_def.Required; }
    int Index() const { return m_index; }
    const TFieldDef& Definition() const { return m_def; }

    bool IsNull() const;
    // Readings of the current value; a null reads as "", 0, false. A value that does not read as
    // the type asked for throws EDatabaseError naming the field.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Assignments, in edit or insert state only. The value is checked against the field's type
    // and size at once; a refused value leaves the field as it was.
    void SetAsString(const std::string& value);
    void SetAsInteger(int value) { SetValue(DbValue(value)); }
    void SetAsLargeInt(int64_t value) { SetValue(DbValue(value)); }
    void SetAsFloat(double value) { SetValue(DbValue(value)); }
    void SetAsCurrency(Currency value) { SetValue(DbValue(value)); }
    void SetAsDateTime(TDateTime value) { SetValue(DbValue::DateTime(value)); }
    void SetAsBoolean(bool value) { SetValue(DbValue(value)); }
    void Clear() { SetValue(DbValue::Null()); }
    void SetValue(const DbValue& value);

private:
    const StoredValue& Current() const;

    TDataSet* m_owner;
    TFieldDef m_def;
    int m_index;
};

// The fields of a data set by position: Fields[i], Fields.Count().
class TFields {
public:
    int Count() const { return int(m_items.size()); }
    TField& operator[](int index) const {
        if (index < 0 || index >= Count())
            OutOfRange(index);
        return *m_items[size_t(index)];
    }
    TField* FindField(const std::string& name) const;

private:
    friend class TDataSet;
    [[noreturn]] static void OutOfRange(int index);
    std::vector<std::unique_ptr<TField>> m_items;
};

class TDataSet {
public:
    explicit TDataSet(TSession& session);
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Throws EDatabaseError once the session has been destroyed.
    TSession& Session() const;

    void Open();
    // Closes the data set; an insert or edit not yet posted is dropped.
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return m_state; }

    TFields Fields;
    int FieldCount() const { return Fields.Count(); }
    // Throws EDatabaseError when the data set has no field of that name (letter case ignored).
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const { return Fields.FindField(name); }

    // Navigation; a pending insert or edit is posted first.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const;
    int RecNo() const; // 1-based position of the current row, 0 when there is none
    bool IsEmpty() const { return RecordCount() == 0; }

    // Editing. Append and Insert start a new row (at the end / before the current row); Edit
    // starts changing the current row, or a new one when there is none; Post writes it (required
    // fields checked); Cancel drops it; Delete removes the current row.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Reads the rows again, staying on the same row where it still exists.
    void Refresh();

    // Moves to the first row whose fields (names separated by ";") hold the values; false and no
    // move when none does. Letter case ignored with loCaseInsensitive; with loPartialKey a text
    // key matches the start of the field's text.
    bool Locate(const std::string& keyFields, const std::vector<DbValue>& keyValues,
                TLocateOptions options = {});
    bool Locate(const std::string& keyField, const DbValue& keyValue, TLocateOptions options = {}) {
        return Locate(keyField, std::vector<DbValue>{keyValue}, options);
    }

    // After the session rolled back: the rows are read again.
    void ReloadAfterRollback();
    // The session is going away: the data set is closed and belongs to none.
    void DetachSession();

protected:
    // A data set that holds its rows itself and belongs to no session.
    TDataSet() : m_session(nullptr) {}
    // Reads the field definitions and every row; called by Open and Refresh.
    virtual void ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) = 0;
    // The name shown in messages: the table name, or "Query".
    virtual const std::string& DisplayName() const = 0;
    virtual bool CanModify() const { return false; }
    // Writes of a modifiable data set; InsertRow returns the new row's id.
    virtual int64_t InsertRow(const std::vector<StoredValue>& values);
    virtual void UpdateRow(int64_t rowId, const std::vector<StoredValue>& values);
    virtual void DeleteRow(int64_t rowId);
    // Reads the values of one row by id; false when it no longer exists.
    virtual bool FetchRow(int64_t rowId, std::vector<StoredValue>& values);
    virtual void AfterOpen() {}

    void CheckActive() const;
    void CheckInactive() const;
    // Posts a pending insert or edit before the cursor moves.
    void CheckBrowseMode();
    // Reads the rows again and stays on the row with the id, or at the same position.
    void Reload(int64_t keepRowId, int keepIndex);
    int AutoIncIndex() const { return m_autoIncIndex; }

    // Steps a prepared statement and appends its rows: the row id from column 0 when
    // firstValueColumn is 1, then the row set's width of values.
    static void ReadStatement(sqlite3_stmt* stmt, int firstValueColumn, RowSet& rows);
    // The `count` values of the statement's current row from column `firstColumn` on.
    static void ReadValues(sqlite3_stmt* stmt, int firstColumn, StoredValue* values, size_t count);

private:
    friend class TField;
    const StoredValue& CurrentValue(int index) const;
    // The values of the current row, loaded or not.
    const StoredValue* CurrentRow() const;
    void SetFieldValue(int index, const DbValue& value);
    void SetFieldText(int index, const std::string& text);
    void CheckEditing(int index) const;
    void BuildFields(const std::vector<TFieldDef>& defs);
    void SetEmptyFlags();
    void StartNewRow(bool append);

    TSession* m_session;
    TDataSetState m_state = dsInactive;
    RowSet m_rows;
    int m_cursor = 0;
    bool m_bof = true;
    bool m_eof = true;
    std::vector<StoredValue> m_buffer; // the row being inserted or edited
    // Values of the current row when it is not loaded (a row posted by this data set).
    mutable std::vector<StoredValue> m_cache;
    mutable int64_t m_cacheId = 0;
    std::vector<std::string> m_spareTexts; // texts of earlier rows, reused for their capacity
    bool m_modified = false;
    bool m_appending = false; // an insert started by Append: the row goes last
    int m_autoIncIndex = -1;
    std::vector<int> m_requiredIndexes; // checked at Post
};
