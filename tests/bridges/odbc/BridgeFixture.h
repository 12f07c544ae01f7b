#pragma once
// The ODBC bridge on an open company of its own: the company tables with the main office and its
// series (the issuing road's test company), the data module's issuer, and an outside sales
// database in an SQLite file reached through the "SQLite3" ODBC driver, named in the company's
// bridge settings with the queries of SaleSource.

#include "CompanyFixture.h"

#include "BridgeSettings.h"
#include "OdbcFolder.h"
#include "SaleLoader.h"
#include "SaleSource.h"

#include <memory>
#include <string>

class BridgeFixture : public CompanyFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file with these queries (the connection to this test's source).
    void SaveQueries(const WizardQueries& queries);
    BridgeODBC::TBridgeCompany Company() const;

    OdbcFolder odbc;
    std::string dsn;
    TADOConnection source; // the test's own connection to the sales database
    std::unique_ptr<SaleSource> sales;
};
