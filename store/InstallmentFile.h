#pragma once
// The file that holds parent documents and their installments, shared by both store classes.
//
// Both tables are CHAR columns without constraints, so a UUID is stored as given. The indexes beside
// them only speed the lookups by UUID; rows are always read back in the order they were saved.

#include "SqliteConnection.h"
#include "StoreRecords.h"

#include <initializer_list>

constexpr const char* InstallmentFileName = "parcialidades.db";

// Adds a table's lookup indexes; a file that cannot take them (read-only) still serves.
inline void AddLookupIndexes(const SqliteConnection& connection,
                             std::initializer_list<const char*> statements) {
    for (const char* sql : statements) {
        try {
            connection.Execute(sql);
        } catch (const EStoreError&) {
            // Without the index the lookups are only slower.
        }
    }
}
