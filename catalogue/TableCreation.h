#pragma once
// Creation of the catalogue's tables when a company is opened and when the company chooser starts.
// An existing table is never emptied, altered or re-created, with one exception: a users table
// of the older 7-field layout is replaced by the current one (its users are lost). A ledger table
// is created together with its seed rows, in one transaction, so that no month's ledger can be
// left without them. The database stays one that stock SQLite checks, repairs and writes: the
// openings drop the index that earlier versions made under the program's own collation (on the
// concept catalogue's description), and no table gets one; a user's own index stays.

#include "TableCatalogue.h"

#include <string>
#include <vector>

class TSession;

// Creates one table of the catalogue for the company and month when it is missing; true when it
// was created. Throws EDatabaseError when the database refuses.
bool CreateCatalogueTable(TSession& session, const CatalogueTable& table, const std::string& companyKey,
                          int month, int year);

// Creates the missing tables of the company opening, in catalogue order: the shared ones, the
// company's own (prefixed with the company key) and those of the month given (the month of the
// opening). Returns the names of the tables it created.
std::vector<std::string> CreateCompanyTables(TSession& session, const std::string& companyKey, int month,
                                             int year);

// Creates the company list dbempresas when it is missing; true when it was created.
bool CreateCompanyList(TSession& session);
