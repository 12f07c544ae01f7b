#pragma once
// Copies result rows into records, column by column, through a table that pairs each column with
// the record field it fills.

#include "SqliteStatement.h"
#include "StoreFile.h"
#include "StoreRecords.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

template <class T, class Field> struct ColumnField {
    const char* column;
    Field T::*field;
};

inline void SetFieldText(BSTR& field, const std::string& text) {
    SysFreeString(field);
    field = nullptr;
    if (!text.empty())
        field = bstr::Alloc(text);
}

inline void SetFieldText(std::string& field, const std::string& text) {
    field = text;
}

inline std::string FieldText(const BSTR& field) {
    return bstr::Text(field);
}

inline const std::string& FieldText(const std::string& field) {
    return field;
}

template <class T, class Field, std::size_t N> class RecordColumns {
public:
    explicit RecordColumns(const std::array<ColumnField<T, Field>, N>& fields) : m_fields(fields) {}

    // Binds each field of the record to the parameter named after its column.
    void Bind(SqliteStatement& statement, const T& record) const {
        for (const auto& f : m_fields)
            statement.BindText((std::string(":") + f.column).c_str(), FieldText(record.*f.field));
    }

    // Reads every remaining row into new records appended to the list.
    void ReadAll(SqliteStatement& statement, TStoreList<T>& list) const {
        std::array<int, N> index{};
        bool located = false;
        while (statement.Step()) {
            if (!located) {
                Locate(statement, index);
                located = true;
            }
            auto record = std::make_unique<T>();
            Copy(statement, index, *record);
            list.Add(record.get());
            record.release();
        }
    }

    // Reads the first row, if any, into the record.
    void ReadFirst(SqliteStatement& statement, T& record) const {
        if (!statement.Step())
            return;
        std::array<int, N> index{};
        Locate(statement, index);
        Copy(statement, index, record);
    }

    // Inserts the record into the file: 1 when written, 0 when the file is missing.
    int SaveTo(const StoreFile& file, const char* insertSql, const T& record) const {
        if (!file.Exists())
            return 0;
        SqliteConnection connection = file.Connect();
        SqliteStatement insert = connection.Prepare(insertSql);
        Bind(insert, record);
        insert.Execute();
        return 1;
    }

    // A new list of the rows the query returns, empty when the file is missing; `parameter`, when
    // given, is bound to `value`.
    TStoreList<T>* ListFrom(const StoreFile& file, const char* sql, const char* parameter = nullptr,
                            const std::string& value = {}) const {
        auto list = std::make_unique<TStoreList<T>>();
        if (!file.Exists())
            return list.release();
        SqliteConnection connection = file.Connect();
        SqliteStatement query = connection.Prepare(sql);
        if (parameter)
            query.BindText(parameter, value);
        ReadAll(query, *list);
        return list.release();
    }

    // A new record filled from the first row the query returns for `parameter` bound to `value`;
    // empty when there is none or the file is missing.
    T* FirstFrom(const StoreFile& file, const char* sql, const char* parameter,
                 const std::string& value) const {
        auto record = std::make_unique<T>();
        if (!file.Exists())
            return record.release();
        SqliteConnection connection = file.Connect();
        SqliteStatement query = connection.Prepare(sql);
        query.BindText(parameter, value);
        ReadFirst(query, *record);
        return record.release();
    }

private:
    void Locate(const SqliteStatement& statement, std::array<int, N>& index) const {
        for (std::size_t i = 0; i < N; ++i)
            index[i] = statement.ColumnIndex(m_fields[i].column);
    }

    void Copy(const SqliteStatement& statement, const std::array<int, N>& index, T& record) const {
        for (std::size_t i = 0; i < N; ++i)
            SetFieldText(record.*m_fields[i].field, statement.ColumnText(index[i]));
    }

    const std::array<ColumnField<T, Field>, N>& m_fields;
};
