/*
 * Creates the catalogue's tables through the session, one table component per name.
 * CreateCatalogueTable decides per table whether to create, replace or leave it, and seeds a new
 * ledger; CreateCompanyTables and CreateCompanyList both drop the collation indexes first and then
 * go through it. Each creation runs under a TransactionGuard, so a ledger and its seed rows are
 * committed together.
 */
#include "TableCreation.h"

#include "Format.h"
#include "OpenGuard.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"

namespace {

void SeedLedger(TTable& ledger) {
    // The guard keeps the new table open while every seed row is appended and posted.
    OpenGuard open(ledger);
    for (const LedgerSeedRow& row : Catalogue::LedgerSeed()) {
        ledger.Append();
        ledger.FieldByName("cuentas").SetAsString(row.Cuentas);
        // A top account has an empty Ctap, so its ctap field is left unset instead of written as
        // empty text.
        if (*row.Ctap)
            ledger.FieldByName("ctap").SetAsString(row.Ctap);
        ledger.FieldByName("descrip").SetAsString(row.Descrip);
        // The three amounts get a default Currency, the 0 every seed row starts with.
        ledger.FieldByName("debe").SetAsCurrency(Currency());
        ledger.FieldByName("haber").SetAsCurrency(Currency());
        ledger.FieldByName("saldos").SetAsCurrency(Currency());
        ledger.Post();
    }
}

bool IsTable(const CatalogueTable& table, const char* baseName) {
    return SameText(table.BaseName, baseName);
}

} // namespace

bool CreateCatalogueTable(TSession& session, const CatalogueTable& table, const std::string& companyKey,
                          int month, int year) {
    const std::string name = Catalogue::TableName(table, companyKey, month, year);
    TTable component(session, name);
    const bool users = IsTable(table, Catalogue::kUsersTable);
    bool replaceOldUsers = false;
    // An existing table is only ever replaced when it is the users table and has exactly
    // kOldUsersFieldCount fields; any other existing table returns false untouched.
    if (component.Exists()) {
        if (users) {
            // The guard's scope closes the table again before DeleteTable runs.
            OpenGuard open(component);
            replaceOldUsers = component.FieldCount() == Catalogue::kOldUsersFieldCount;
        }
        if (!replaceOldUsers)
            return false;
    }

    // Inside the caller's transaction this is a part of it.
    TransactionGuard transaction(session);
    if (replaceOldUsers)
        component.DeleteTable();
    // The same component object is reused: after a deletion it gets the current definitions and is
    // created again under the same name.
    Catalogue::FillFieldDefs(table, component.FieldDefs);
    component.CreateTable();
    if (IsTable(table, Catalogue::kLedgerTable))
        SeedLedger(component);
    transaction.Commit();
    return true;
}

std::vector<std::string> CreateCompanyTables(TSession& session, const std::string& companyKey, int month,
                                             int year) {
    // Every name is checked before the first table is made.
    const auto tables = Catalogue::CompanyTables();
    // TableName throws for a bad month or year on a monthly table; these calls make that happen
    // before any index is dropped or any table is made.
    for (const CatalogueTable& table : tables)
        Catalogue::TableName(table, companyKey, month, year);

    session.DropCollationIndexes();
    std::vector<std::string> created;
    for (const CatalogueTable& table : tables)
        if (CreateCatalogueTable(session, table, companyKey, month, year))
            created.push_back(Catalogue::TableName(table, companyKey, month, year));
    return created;
}

bool CreateCompanyList(TSession& session) {
    session.DropCollationIndexes();
    // The empty key and month and year 0 only matter for a monthly table.
    return CreateCatalogueTable(session, Catalogue::CompanyList(), std::string(), 0, 0);
}
