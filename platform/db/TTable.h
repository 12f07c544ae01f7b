#pragma once
// A table of the session by name. The name may change while the component is closed, so one
// component serves the tables of several months or companies. A filter is SQL condition text
// whose values are "?" parameters given beside it, never written into the text.

#include "StatementCache.h"
#include "TDataSet.h"
#include "TableInfo.h"

#include <memory>

class TTable : public TDataSet {
public:
    explicit TTable(TSession& session, std::string tableName = {});

    const std::string& TableName() const { return m_tableName; }
    // Only while closed, as the engine required.
    void SetTableName(const std::string& name);

    // Field definitions for CreateTable; after Open, those of the open table.
    TFieldDefs FieldDefs;

    bool Exists() const;
    // Makes the table from FieldDefs; throws EDatabaseError when it exists or the definitions
    // are empty.
    void CreateTable();
    // Drops the table (closed component only).
    void DeleteTable();

    // Filter: a condition on the fields such as "(sucname = ?) AND (serie = ?)" with one value per
    // "?", bound as parameters. Applied while Filtered is set; changing either re-reads the rows
    // of an open table and goes to the first one. With foCaseInsensitive every comparison of text
    // fields ignores letter case; LIKE always does.
    void SetFilter(const std::string& condition, std::vector<DbValue> params = {});
    const std::string& Filter() const { return m_filter; }
    const std::vector<DbValue>& FilterParams() const { return m_filterParams; }
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);

protected:
    void ReadRows(std::vector<TFieldDef>& defs, RowSet& rows) override;
    const std::string& DisplayName() const override {
        static const std::string unnamed = "Table";
        return m_tableName.empty() ? unnamed : m_tableName;
    }
    bool CanModify() const override { return true; }
    int64_t InsertRow(const std::vector<StoredValue>& values) override;
    void UpdateRow(int64_t rowId, const std::vector<StoredValue>& values) override;
    void DeleteRow(int64_t rowId) override;
    bool FetchRow(int64_t rowId, std::vector<StoredValue>& values) override;
    void AfterOpen() override;

private:
    std::shared_ptr<const TableInfo> Info() const;
    void FilterChanged();

    std::string m_tableName;
    std::string m_filter;
    std::vector<DbValue> m_filterParams;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    std::shared_ptr<const TableInfo> m_info; // of the open table
    StatementCache::Slot m_insertSlot, m_updateSlot, m_fetchSlot;
};
