#pragma once
// A data set whose rows live in memory only, defined by its field definitions: a caller opens it,
// empties it, appends and posts rows, reads them in order and closes it. Closing drops the rows.
// Fields of type ftVariant hold each value as it was given (text, integer or real); a field the
// data set lacks raises EDatabaseError, as with every data set.

#include "TDataSet.h"
#include "TFieldDefs.h"

#include <map>
#include <string>

class TMemoryData : public TDataSet {
public:
    explicit TMemoryData(std::string name = "MemoryData") : m_name(std::move(name)) {}

    // The fields; changed only while closed.
    TFieldDefs FieldDefs;

    // Removes every row; the data set stays open (or closed) as it was.
    void EmptyTable();

protected:
    void ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) override;
    const std::string& DisplayName() const override { return m_name; }
    bool CanModify() const override { return true; }
    int64_t InsertRow(const std::vector<StoredValue>& values) override;
    void UpdateRow(int64_t rowId, const std::vector<StoredValue>& values) override;
    void DeleteRow(int64_t rowId) override;
    bool FetchRow(int64_t rowId, std::vector<StoredValue>& values) override;

private:
    std::string m_name;
    std::map<int64_t, std::vector<StoredValue>> m_rows; // by id, in the order they were added
    int64_t m_nextId = 1;
};
