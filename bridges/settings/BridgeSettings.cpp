/*
 * Reads and writes one company's bridge settings file: the connection string, its sealed password,
 * the bridge queries and the data source name. An ODBC setup keeps the string and a password
 * sealed with the installation key, under a context tied to the data source. An SAE 3.0 setup
 * keeps a data folder in the same key and sets the "SAE3.0" flag, which tells Connection and
 * ConnectionPassword to leave the string alone. Reading the connection of an older file moves any
 * password it holds into the sealed key.
 */
#include "BridgeSettings.h"

#include "BridgeConnection.h"
#include "IniFiles.h"
#include "QueryPlaceholders.h"
#include "SaeQueries.h"
#include "SecretStore.h"

#include <filesystem>
#include <iostream>

namespace {

// KeyOf indexes this table by the integer value of a BridgeQuery, so each section and key pair
// must stand at the position of its query.
constexpr BridgeKey kKeys[] = {
    {"Venta", "General"},          {"Venta", "Parcialidad"},         {"Venta", "GlobalDetalle"},
    {"Venta", "GlobalAduana"},     {"Venta", "GlobalCuentaPredial"}, {"Venta", "GlobalImpuestos"},
    {"Receptor", "General"},       {"Receptor", "DireccionFiscal"},  {"Adicional", "Info"},
    {"Adicional", "Etiqueta"},     {"Adicional", "Leyenda"},         {"Adicional", "Firma"},
    {"Adicional", "Imagen"},       {"Adicional", "Extra"},           {"Adicional", "Desglose"},
    {"Facturacion", "Registra"},   {"Facturacion", "Actualiza"},     {"salesquery", "venta"},
    {"salesquery", "imp"},         {"salesquery", "detalle"},        {"salesquery", "cliente"},
    {"salesquery", "dfiscal"},     {"salesquery", "regis"},          {"salesquery", "update"},
    {"salesglobalquery", "venta"}, {"salesglobalquery", "imp"},      {"salesglobalquery", "detalle"},
    {"salesglobalquery", "regis"}, {"salesglobalquery", "update"},
};

constexpr const char* kConnSection = "OBDC";
constexpr const char* kConnKey = "conn";
constexpr const char* kPasswordKey = "password";

void WriteQuery(TIniFile& ini, BridgeQuery query, const std::string& text) {
    const BridgeKey key = KeyOf(query);
    ini.WriteString(key.Section, key.Key, text);
}

} // namespace

BridgeKey KeyOf(BridgeQuery query) {
    return kKeys[static_cast<int>(query)];
}

// The settings file and the key file both live in the program's "db" folder. The key file's path
// does not depend on the company, so every company's settings use the same key.
BridgeSettingsFile::BridgeSettingsFile(const std::string& programFolder, std::string claveEmpresa)
    : BridgeSettingsFile(PathFor(programFolder, claveEmpresa), claveEmpresa,
                         programFolder + "/db/installation.key") {}

BridgeSettingsFile::BridgeSettingsFile(std::string fileName, std::string claveEmpresa, std::string keyFile)
    : m_fileName(std::move(fileName)), m_claveEmpresa(std::move(claveEmpresa)),
      m_keyFile(std::move(keyFile)) {}

// Example: folder "C:/Prog" and company "01" give "C:/Prog/db/01ODBC.ini".
std::string BridgeSettingsFile::PathFor(const std::string& programFolder, const std::string& claveEmpresa) {
    return programFolder + "/db/" + claveEmpresa + "ODBC.ini";
}

bool BridgeSettingsFile::Exists() const {
    // With the error code, a missing or unreadable path reads as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(m_fileName, ec);
}

bool BridgeSettingsFile::Sae30Mode() const {
    return TIniFile(m_fileName).ReadBool("SAE3.0", "conn", false);
}

// A sealed password opens only under the same context, so one sealed for another company file or
// data source does not open. Changing the data source in the string without saving the password
// again makes it unreadable. Example: "01ODBC.ini/OBDC/password/Ventas".
std::string BridgeSettingsFile::SealContext(const std::string& dataSource) const {
    return m_claveEmpresa + "ODBC.ini/" + kConnSection + "/" + kPasswordKey + "/" + dataSource;
}

std::string BridgeSettingsFile::Connection() const {
    TIniFile ini(m_fileName);
    const std::string conn = ini.ReadString(kConnSection, kConnKey, "");
    std::string safe, password;
    // In SAE 3.0 mode the key holds a data folder, which is returned as stored. A string without a
    // password is already in its stored form.
    if (Sae30Mode() || !SplitStoredPassword(conn, safe, password))
        return conn;
    // The sealed password is written before the string loses it, so that no failure in between
    // loses the password.
    try {
        const SecretStore store(m_keyFile);
        ini.WriteString(kConnSection, kPasswordKey,
                        store.Seal(password, SealContext(ConnectionValue(safe, "Data Source"))));
        ini.WriteString(kConnSection, kConnKey, safe);
    } catch (const Exception& e) {
        std::cerr << "Bridge settings: the stored password could not be moved to its sealed key ("
                  << m_fileName << "): " << e.Detail() << "\n";
    }
    // The string without the password is returned even when sealing or writing failed, so callers
    // never see the password in it. The file then still holds the password, and the move is tried
    // again on the next read.
    return safe;
}

std::string BridgeSettingsFile::ConnectionPassword() const {
    const TIniFile ini(m_fileName);
    const std::string conn = ini.ReadString(kConnSection, kConnKey, "");
    std::string safe, password;
    // A file still in the old form gives its password straight from the string, and the call to
    // Connection seals it for the following reads.
    if (!Sae30Mode() && SplitStoredPassword(conn, safe, password)) {
        Connection(); // moves it into its sealed key
        return password;
    }
    const std::string sealed = ini.ReadString(kConnSection, kPasswordKey, "");
    // No sealed key, as for a connection without a password or one saved by SaveSae, gives an
    // empty password without touching the key file.
    if (sealed.empty())
        return {};
    try {
        const SecretStore store(m_keyFile);
        // The context is built from the string as stored now, so it must name the same data source
        // as when the password was sealed.
        return store.Open(sealed, SealContext(ConnectionValue(conn, "Data Source")));
    } catch (const Exception&) {
        std::cerr << "Bridge settings: the sealed password of " << m_fileName
                  << " does not open with this installation's key for its data source\n";
        return {};
    }
}

std::string BridgeSettingsFile::DataSourceName() const {
    return TIniFile(m_fileName).ReadString("OODBC", "origendatos", "");
}

// An absent key gives an empty query.
std::string BridgeSettingsFile::Query(BridgeQuery query) const {
    const BridgeKey key = KeyOf(query);
    return TIniFile(m_fileName).ReadString(key.Section, key.Key, "");
}

bool BridgeSettingsFile::SaveOdbc(const OdbcSettings& settings) const {
    WizardQueries queries;
    // Every query is checked before the file is opened, so a refusal writes nothing.
    for (int i = 0; i < kWizardQueryCount; ++i) {
        if (HasLineComment(settings.Queries[i]))
            return false;
        queries[i] = JoinQueryLines(settings.Queries[i]);
    }
    // safe keeps the given string when it holds no password, since SplitStoredPassword sets its
    // outputs only on success.
    std::string safe = settings.Connection, ignored;
    SplitStoredPassword(settings.Connection, safe, ignored); // never a password in the file
    try {
        TIniFile ini(m_fileName);
        ini.WriteString(kConnSection, kConnKey, safe);
        // An empty password removes the key, so no sealed value of an earlier password stays
        // behind.
        if (settings.Password.empty()) {
            ini.DeleteKey(kConnSection, kPasswordKey);
        } else {
            const SecretStore store(m_keyFile);
            ini.WriteString(kConnSection, kPasswordKey,
                            store.Seal(settings.Password, SealContext(ConnectionValue(safe, "Data Source"))));
        }
        for (int i = 0; i < kWizardQueryCount; ++i)
            WriteQuery(ini, WizardQuery(i), queries[i]);
        ini.WriteString("OODBC", "origendatos", settings.DataSourceName);
        // Clearing the flag makes Connection and ConnectionPassword treat the key as an ODBC
        // string again.
        ini.WriteBool("SAE3.0", "conn", false);
        return true;
    } catch (const Exception& e) {
        std::cerr << "Bridge settings: ODBC save of " << m_fileName << " failed: " << e.Message() << "\n";
        return false;
    }
}

bool BridgeSettingsFile::SaveSae(const std::string& dataFolder, int company,
                                 const std::string& dataSourceName) const {
    // GenerateSaeQueries takes company numbers 1 to 40; any other number saves nothing and returns
    // false.
    if (company < 1 || company > 40)
        return false;
    const SaeQueries q = GenerateSaeQueries(company);
    try {
        TIniFile ini(m_fileName);
        // In this mode the key holds the data folder with a trailing "/" rather than a connection
        // string, and there is no password.
        ini.WriteString(kConnSection, kConnKey, dataFolder + "/");
        ini.DeleteKey(kConnSection, kPasswordKey);
        WriteQuery(ini, BridgeQuery::SalesVenta, q.Venta);
        WriteQuery(ini, BridgeQuery::SalesImp, q.Imp);
        WriteQuery(ini, BridgeQuery::SalesDetalle, q.Detalle);
        WriteQuery(ini, BridgeQuery::SalesCliente, q.Cliente);
        WriteQuery(ini, BridgeQuery::SalesDFiscal, q.DFiscal);
        // These queries are written empty so that no query saved earlier for ODBC stays in the
        // file in this mode.
        for (BridgeQuery empty :
             {BridgeQuery::SalesRegis, BridgeQuery::SalesUpdate, BridgeQuery::SalesGlobalVenta,
              BridgeQuery::SalesGlobalImp, BridgeQuery::SalesGlobalDetalle, BridgeQuery::SalesGlobalRegis,
              BridgeQuery::SalesGlobalUpdate})
            WriteQuery(ini, empty, "");
        ini.WriteString("OODBC", "origendatos", dataSourceName);
        // The flag makes Connection return the folder unchanged instead of looking for a password
        // in it.
        ini.WriteBool("SAE3.0", "conn", true);
        return true;
    } catch (const Exception& e) {
        std::cerr << "Bridge settings: SAE 3.0 save of " << m_fileName << " failed: " << e.Message() << "\n";
        return false;
    }
}
