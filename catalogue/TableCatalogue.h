#pragma once
// The catalogue of the local tables: every table the program keeps in the session "ZLQ", with its
// fields in order (type, size of text fields, required flag). Other code reads fields by
// position and builds SQL on these names, so names and field order are fixed here and nowhere else.

#include "DbTypes.h"
#include "TFieldDefs.h"

#include <cstdint>
#include <span>
#include <string>

enum class TableScope : uint8_t {
    Shared,  // fixed name, one table for all companies
    Company, // company key + base name
    Monthly, // company key + base name + month (no leading zero) + four-digit year
};

struct CatalogueField {
    const char* Name;
    TFieldType Type;
    int Size; // characters of a text field, 0 otherwise
    bool Required;
};

struct CatalogueTable {
    const char* BaseName;
    TableScope Scope;
    const char* Component;      // table component of the data module
    const char* QueryComponent; // its query twin
    std::span<const CatalogueField> Fields;
};

// One row of the ledger seed; debe, haber and saldos start at 0.
struct LedgerSeedRow {
    const char* Cuentas;
    const char* Ctap; // empty for a top account
    const char* Descrip;
};

namespace Catalogue {

// The tables the company opening creates, in the order it creates them.
std::span<const CatalogueTable> CompanyTables();
// The company list dbempresas, created by the company chooser.
const CatalogueTable& CompanyList();
// A table of the catalogue by base name (letter case ignored); nullptr when there is none.
const CatalogueTable* FindTable(const std::string& baseName);

// The table's name for a company and month: "dbpass", "<key>dbseries", "<key>cfd32012".
// Throws Exception for a month outside 1..12 or a year outside 1..9999 on a monthly table.
std::string TableName(const CatalogueTable& table, const std::string& companyKey, int month, int year);

// Replaces the definitions with the table's fields, in order.
void FillFieldDefs(const CatalogueTable& table, TFieldDefs& defs);

// The rows a new month's ledger table starts with, in order.
std::span<const LedgerSeedRow> LedgerSeed();

// Base names of the tables with rules of their own at creation.
inline constexpr const char* kUsersTable = "dbpass";
inline constexpr const char* kLedgerTable = "LM";
// Field count of the users table's older layout, which the opening replaces.
inline constexpr int kOldUsersFieldCount = 7;

} // namespace Catalogue
