/*
 * Sets up each ODBC bridge test with a new data source over an SQLite file, its sales tables, the
 * queries saved in the company's bridge settings, and the issuer data. TearDown closes the source
 * and clears the expected voucher type before the base teardown.
 */
#include "BridgeFixture.h"

#include "BridgeConnection.h"
#include "RoadSupport.h"

void BridgeFixture::SetUp() {
    CompanyFixture::SetUp();
    // The counter lasts across tests, so each test registers a new name (ventas1, ventas2, ...)
    // instead of one already added.
    static int sources = 0;
    dsn = "ventas" + std::to_string(++sources);
    odbc.AddSource(dsn, "SQLite3", {{"Database", home.File("ventas.sqlite")}});
    source.SetConnectionString(AccessConnectionString(dsn));
    sales = std::make_unique<SaleSource>(source);
    // A customer with default-built fields is always present in cliente and direccion.
    sales->AddCustomer({});
    SaveQueries(SaleSource::Queries());
    roadtest::PrepareCompany(session, kClave);
    Data->emisorRFC = kClave;
    Data->emisorNombre = "EMPRESA DE PRUEBA SA DE CV";
    Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
    Data->emisorDomicilio = {"AV. REFORMA",      "",      "100", "JUAREZ", "06600", "", "CUAUHTEMOC",
                             "DISTRITO FEDERAL", "MEXICO"};
    Data->mesActual.Month = 1;
    Data->mesActual.Year = 2026;
    BridgeODBC::ExpectedVoucherType = "ingreso";
}

void BridgeFixture::TearDown() {
    source.Close();
    BridgeODBC::ExpectedVoucherType.clear();
    CompanyFixture::TearDown();
}

void BridgeFixture::SaveQueries(const WizardQueries& queries) {
    OdbcSettings settings;
    settings.Connection = AccessConnectionString(dsn);
    settings.Queries = queries;
    settings.DataSourceName = dsn;
    ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveOdbc(settings));
}

BridgeODBC::TBridgeCompany BridgeFixture::Company() const {
    BridgeODBC::TBridgeCompany c;
    c.session = const_cast<TSession*>(&session);
    c.programFolder = home.Path();
    c.companyKey = kClave;
    c.issuerRfc = Data->emisorRFC;
    c.issuerName = Data->emisorNombre;
    c.regime = Data->regimenFiscal;
    c.address = Data->emisorDomicilio;
    // The same month and year that SetUp puts in mesActual.
    c.openingMonth = 1;
    c.openingYear = 2026;
    return c;
}
