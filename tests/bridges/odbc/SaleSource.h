#pragma once
// An outside sales database for the ODBC bridge's tests and benchmark, in any data source the
// driver manager reaches (an SQLite file through the "SQLite3" driver, PostgreSQL): its tables, the
// bridge's fifteen queries over them, and sales put in with a few calls.
//
//   SaleSource sales(connection);   // makes the tables
//   sales.AddSale({"V-1"});          // a cash invoice of 100.00 + IVA 16.00 for customer C-1
//   sales.AddLine("V-1", {...});
//   settings.Queries = SaleSource::Queries();

#include "ADODB.h"
#include "BridgeSettings.h"

#include <string>
#include <vector>

struct SaleHeader {
    std::string id;
    std::string tipo = "ingreso";
    std::string forma = "PAGO EN UNA SOLA EXHIBICION";
    std::string condiciones;
    std::string subtotal = "100.00";
    std::string descuento = "0.00";
    std::string motivo;
    std::string cambio;
    std::string moneda = "MXN";
    std::string total = "116.00";
    std::string metodo = "Efectivo";
    std::string cuenta;
    std::string cliente = "C-1";
    std::string padre;
    std::string retenidos;
    std::string trasladados = "16.00";
    std::string retloc;
    std::string traloc;
};

struct SaleLine {
    std::string articulo = "ART-1";
    std::string cantidad = "2";
    std::string unidad = "PZA";
    std::string clave = "T-100";
    std::string descripcion = "TORNILLO";
    std::string precio = "50.00";
    std::string importe = "100.00";
};

struct SaleTax {
    std::string tipo = "1";
    std::string impuesto = "IVA";
    std::string tasa = "16.00";
    std::string importe = "16.00";
};

struct SaleCustomer {
    std::string id = "C-1";
    std::string rfc = "BBB010101BB1";
    std::string nombre = "CLIENTE DE PRUEBA SA DE CV";
    std::string calle = "AV. JUAREZ";
    std::string noext = "10";
    std::string noint = "B";
    std::string colonia = "CENTRO";
    std::string localidad = "PUEBLA";
    std::string referencia = "FRENTE AL PARQUE";
    std::string municipio = "PUEBLA";
    std::string estado = "PUEBLA";
    std::string pais = "MEXICO";
    std::string cp = "72000";
};

// One item of the additional data: clase "campo", "leyenda", "etiqueta", "firma", "imagen" or
// "desglose".
struct SaleExtra {
    std::string clase;
    std::string id;
    std::string titulo;
    std::string valor;
    std::string cargo;
    std::string area;
};

class SaleSource {
public:
    explicit SaleSource(TADOConnection& connection);

    // The bridge's queries over these tables, in the order of the settings' save.
    static WizardQueries Queries();
    // The company's bridge settings: the data source `dsn` (reached without a password) and these
    // queries. False when the file cannot be written.
    static bool SaveSettings(const std::string& programFolder, const std::string& companyKey,
                             const std::string& dsn);

    void AddSale(const SaleHeader& sale);
    void AddLine(const std::string& sale, const SaleLine& line);
    void AddTax(const std::string& sale, const SaleTax& tax);
    void AddCustomer(const SaleCustomer& customer);
    void AddExtra(const std::string& sale, const SaleExtra& extra);
    void AddCustoms(const std::string& article, const std::string& numero, const std::string& fecha,
                    const std::string& aduana);
    void AddPropertyAccount(const std::string& article, const std::string& numero);
    void AddInstallmentOrigin(const std::string& id, const std::string& uuid, const std::string& serie,
                              const std::string& fecha, const std::string& monto);
    void AddWords(const std::string& sale, const std::string& letra, const std::string& titulo);
    void Exec(const std::string& sql);

    // A plain sale with its customer, one line and its IVA.
    void AddPlainSale(const std::string& id);

private:
    TADOConnection& m_connection;
    int m_order = 0;
};
