/*
 * Describes the program's database tables as constexpr field lists. Each field has a name, a field
 * type, a text size and whether posting needs a value, and is built through the small helpers
 * below. The company list stands alone, and twenty company tables each give a base name, a scope,
 * two further names and their fields. The Catalogue functions look a table up by base name and
 * derive its physical name from its scope. They also fill a data set's field definitions and give
 * the ledger's seed accounts.
 */
#include "TableCatalogue.h"

#include "Exceptions.h"
#include "Format.h"

#include <array>

namespace {

// R and O are the last argument of every helper below, so each row reads as name, size where there
// is one, and whether posting needs a value.
constexpr bool R = true;  // a value is required when the row is posted
constexpr bool O = false; // may stay empty

// Only text fields carry a size, the most characters the column holds. FillFieldDefs passes a size
// to Add only for ftString, so the other helpers set 0.
constexpr CatalogueField Text(const char* name, int size, bool required) {
    return {name, ftString, size, required};
}
constexpr CatalogueField Int(const char* name, bool required) {
    return {name, ftInteger, 0, required};
}
constexpr CatalogueField Money(const char* name, bool required) {
    return {name, ftCurrency, 0, required};
}
constexpr CatalogueField Day(const char* name, bool required) {
    return {name, ftDate, 0, required};
}
constexpr CatalogueField Flag(const char* name, bool required) {
    return {name, ftBoolean, 0, required};
}
// An ftAutoInc field, whose value comes from the database as each row is added.
constexpr CatalogueField Serial(const char* name, bool required) {
    return {name, ftAutoInc, 0, required};
}

// Both fields of a company row are required; the RFC holds up to 13 characters.
constexpr std::array kEmpresas{
    Text("rfc", 13, R),
    Text("nombre", 50, R),
};

// Every product field may stay empty; most amounts are ftCurrency.
constexpr std::array kProductos{
    Text("ncontrol", 25, O), Text("codebar", 25, O), Text("categoria", 50, O), Text("desc", 255, O),
    Text("descc", 14, O),    Money("precioc", O),    Money("util", O),         Money("preciov", O),
    Text("mdesc", 50, O),    Money("mtdesc", O),     Money("tdesc", O),        Money("precioai", O),
    Money("iva", O),         Money("tasa", O),       Money("oimp", O),         Money("otasa", O),
    Text("nimp", 10, O),     Text("impview", 50, O), Money("preciof", O),
};

// The price is kept as text; conceptos exceeds the 255 characters of a plain text field.
constexpr std::array kConceptos{
    Text("ncontrol", 25, O), Text("codebar", 25, O), Text("categoria", 50, O), Text("conceptos", 450, O),
    Text("precio", 13, O),   Money("mdesc", O),      Money("tdesc", O),        Money("iva", O),
    Money("tasa", O),        Money("oimp", O),       Money("otasa", O),        Text("nimp", 10, O),
};

// Of a customer, only razon, rfc and pais are required.
constexpr std::array kClientes{
    Text("razon", 200, R), Text("rfc", 13, R),      Text("direccion", 200, O), Text("noe", 50, O),
    Text("noi", 50, O),    Text("colonia", 200, O), Text("cp", 6, O),          Text("loc", 50, O),
    Text("mun", 50, O),    Text("edo", 50, O),      Text("pais", 50, R),       Text("tel", 50, O),
    Text("mail", 100, O),
};

constexpr std::array kDirSuc{
    Text("sucname", 150, R), Text("direccion", 200, R), Text("noe", 50, R),
    Text("noi", 50, O),      Text("colonia", 200, R),   Text("cp", 6, R),
};

constexpr std::array kSucursales{
    Text("sucname", 150, R), Text("sucalias", 150, R), Text("tipo", 1, R),   Text("local", 75, O),
    Text("muni", 75, R),     Text("edo", 75, R),       Text("pais", 75, R),  Text("cadu", 12, R),
    Text("seriecer", 20, R), Text("sello", 75, R),     Text("certi", 75, R), Text("pass", 75, R),
    Text("tel", 50, O),      Text("mail", 50, O),
};

// serie may stay empty, so a series row can stand for documents without a serie; every numeric
// field is required.
constexpr std::array kSeries{
    Text("sucname", 150, R), Text("serie", 10, O), Int("fini", R),  Int("fdin", R),
    Int("folio", R),         Int("cant", R),       Int("exped", R), Int("tipo", R),
};

constexpr std::array kNotaC{
    Text("sucname", 150, R),
    Text("serie", 10, O),
    Int("folio", R),
};

constexpr std::array kDivisas{
    Text("sucname", 150, R), Text("serie", 10, O), Int("folio", R),
    Money("tcambio", R),     Int("monedab", R),    Int("monedao", R),
};

// Here total and imp are text of 13 characters, while CFD_Reports holds them as ftCurrency, so the
// two tables do not share a type for these fields.
constexpr std::array kCfd{
    Text("sucname", 150, R), Text("idfact", 64, R),  Text("serie", 10, O),  Int("folio", R),
    Text("fecha", 20, R),    Text("rfc_fac", 13, R), Text("total", 13, R),  Text("imp", 13, R),
    Int("state", R),         Int("ivaex", R),        Money("ivaret", O),    Money("isrret", O),
    Text("lretna", 10, O),   Money("locret", O),     Text("ltrana", 10, O), Money("loctra", O),
    Int("tipo", R),          Int("dia", R),          Int("pagada", R),      Int("credito", R),
};

// Customs texts exceed the 255 characters of a plain text field.
constexpr std::array kAduanas{
    Text("idfact", 64, R),
    Text("nombre", 500, O),
    Text("pedimento", 500, R),
    Text("fechap", 500, R),
};

// nmov numbers each movement through ftAutoInc, and cancel is an integer, not a flag.
constexpr std::array kMovTos{
    Serial("nmov", R),      Text("sucname", 150, R), Day("fecha", R),  Text("tipo", 4, O),
    Text("concep", 120, R), Money("monto", R),       Int("cancel", R),
};

constexpr std::array kLM{
    Text("cuentas", 10, R), Text("ctap", 10, O), Text("descrip", 120, R),
    Money("debe", R),       Money("haber", R),   Money("saldos", R),
};

constexpr std::array kLD{
    Serial("nomovto", R),     Day("fecha", R),  Text("cuenta", 10, R),
    Text("concepto", 120, R), Money("debe", R), Money("haber", R),
};

constexpr std::array kCxc{
    Serial("nmov", R), Day("fecha", R),     Text("idfact", 64, R),   Text("serie", 10, O),
    Int("folio", R),   Text("rfc", 13, R),  Money("deuda", R),       Money("pagos", R),
    Money("saldo", R), Day("flpago", R),    Day("fpago", R),         Int("pagada", R),
    Int("cxnc", R),    Int("cancelada", R), Text("sucname", 150, R),
};

// Here folio is text of 25 characters, and dia, mes and ano are separate integers. serie, the
// three retentions, hora and uuid may stay empty.
constexpr std::array kCfdReports{
    Text("sucname", 150, R), Text("idfact", 64, R),  Text("serie", 10, O),  Text("folio", 25, R),
    Text("fecha", 20, R),    Text("rfc_fac", 13, R), Money("total", R),     Money("imp", R),
    Int("state", R),         Int("ivaex", R),        Text("ivaret", 13, O), Text("isrret", 13, O),
    Text("locret", 13, O),   Int("tipo", R),         Day("femision", R),    Flag("nc", R),
    Money("tcambio", R),     Text("moneda", 3, R),   Int("dia", R),         Int("mes", R),
    Int("ano", R),           Flag("cxc", R),         Flag("pagada", R),     Day("fpago", R),
    Int("hora", O),          Text("uuid", 36, O),
};

// pass holds a salted password hash, not the typed password, hence its width.
constexpr std::array kPass{
    Text("usuario", 30, O),   Int("tipo", O),      Text("pass", 128, O),  Flag("cancel", O),
    Flag("printers", O),      Flag("divisas", O),  Flag("folios", O),     Flag("Matriz", O),
    Flag("facturar", O),      Flag("recibo", O),   Flag("exportar", O),   Flag("importar", O),
    Flag("foliosagregar", O), Flag("visor", O),    Flag("buzon", O),      Flag("contabilidad", O),
    Flag("coi", O),           Flag("cxc", O),      Flag("clientes", O),   Flag("reportesat", O),
    Flag("reporteerp", O),    Flag("graficos", O), Flag("micolor", O),    Flag("usuarios", O),
    Flag("avanzadas", O),     Flag("bridge", O),   Flag("factbridge", O),
};

// Every field here may stay empty, the ftAutoInc id included.
constexpr std::array kCtrFolios{
    Serial("id", O),
    Text("serie", 15, O),
    Int("folio", O),
};

constexpr std::array kSaeCtr{
    Text("idfac", 32, O),    Text("tip_doc", 3, O), Text("clv_doc", 15, O),  Text("serie", 15, O),
    Int("folio", O),         Day("fecha", O),       Int("mes", O),           Int("ano", O),
    Int("noParc", O),        Text("uuid", 36, O),   Text("montoTot", 36, O), Text("fecOrig", 20, O),
    Text("uuidOrig", 36, O),
};

constexpr std::array kMail{
    Text("host", 100, O),
    Text("puerto", 25, O),
    Text("usuario", 100, O),
    Text("pass", 100, O),
};

constexpr std::array kIvaComprobante{
    Text("idfac", 32, R),
    Text("UUID", 255, R),
    Text("tipoIVA", 255, R),
};

// The company list is kept apart from the company tables. Being Shared, it gets one name for all
// companies, and FindTable tries it first.
constexpr CatalogueTable kCompanyList{"dbempresas", TableScope::Shared, "empresas", "qempresas", kEmpresas};

// In this order CompanyTables returns them. Shared tables keep one name for all companies, Company
// tables are prefixed with the company key, and Monthly tables also take a month and a year.
const std::array<CatalogueTable, 20> kCompanyTables{{
    {"dbProductos", TableScope::Company, "Productos", "QProductos", kProductos},
    {"dbconcept", TableScope::Shared, "Conceptos", "Qconceptos", kConceptos},
    {"dbclientes", TableScope::Shared, "Clientes", "QClientes", kClientes},
    {"dbdirsuc", TableScope::Company, "DirSuc", "QDirSuc", kDirSuc},
    {"dbsucursales", TableScope::Company, "Sucursales", "QSucursales", kSucursales},
    {"dbseries", TableScope::Company, "Series", "QSeries", kSeries},
    {"dbnotac", TableScope::Company, "NotaC", "QNotaC", kNotaC},
    {"dbdivisas", TableScope::Company, "Divisas", "QDivisas", kDivisas},
    {"cfd", TableScope::Monthly, "CFD", "QCFD", kCfd},
    {"Aduanas", TableScope::Company, "Aduanas", "QAduanas", kAduanas},
    {"movtos", TableScope::Monthly, "MovTos", "QMovTos", kMovTos},
    {"LM", TableScope::Monthly, "LM", "QLM", kLM},
    {"LD", TableScope::Company, "LD", "QLD", kLD},
    {"cxc", TableScope::Company, "cxc", "Qcxc", kCxc},
    {"CFD_Reports", TableScope::Company, "ERPVentas", "QERPVentas", kCfdReports},
    {"dbpass", TableScope::Shared, "pass", "Qpass", kPass},
    {"ctr_folios", TableScope::Company, "ctrFolios", "QctrFolios", kCtrFolios},
    {"sae_ctr", TableScope::Company, "SAECTR_FAC", "QSAECTR_FAC", kSaeCtr},
    {"dbMail", TableScope::Shared, "Mail", "QMail", kMail},
    {"IVAComprobante", TableScope::Company, "IVAComprobante", "QIVAComprobante", kIvaComprobante},
}};

// The postings and the accounting windows address accounts by these ten-digit codes.
constexpr std::array<LedgerSeedRow, 11> kLedgerSeed{{
    {"1000000000", "", "Flujo de Efectivo"},
    {"1000000001", "1000000000", "Caja/Banco"},
    {"2000000000", "", "Ventas"},
    {"2000000001", "2000000000", "Ventas Contado"},
    {"2000000002", "2000000000", "Ventas Credito"},
    {"3000000000", "", "Compras"},
    {"3000000001", "3000000000", "Compras Contado"},
    {"3000000002", "3000000000", "Compras Credito"},
    {"4000000000", "", "Cuentas Pendientes"},
    {"4000000001", "4000000000", "Cuentas por Cobrar"},
    {"4000000002", "4000000000", "Cuentas por Pagar"},
}};

} // namespace

namespace Catalogue {

// The span views a static array, so it stays valid for the whole run and always covers the twenty
// tables.
std::span<const CatalogueTable> CompanyTables() {
    return kCompanyTables;
}

const CatalogueTable& CompanyList() {
    return kCompanyList;
}

// SameText compares without regard to letter case. The company list is tried first and then the
// tables in order, so the first match wins; nullptr means no table has that base name.
const CatalogueTable* FindTable(const std::string& baseName) {
    if (SameText(baseName, kCompanyList.BaseName))
        return &kCompanyList;
    for (const CatalogueTable& table : kCompanyTables)
        if (SameText(baseName, table.BaseName))
            return &table;
    return nullptr;
}

// Company scope with key "E1" gives "E1" followed by the base name. Monthly scope with month 11
// and year 987 gives key, base, "11", "0987"; month 1 of the same year ends in "10987". The year
// always takes four digits, so those two names differ.
std::string TableName(const CatalogueTable& table, const std::string& companyKey, int month, int year) {
    switch (table.Scope) {
    case TableScope::Shared:
        return table.BaseName;
    case TableScope::Company:
        return companyKey + table.BaseName;
    case TableScope::Monthly:
        break;
    }
    // Only Monthly reaches here, since the other scopes return. A month outside 1 to 12 or a year
    // outside 1 to 9999 throws instead of forming a name.
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        throw Exception("No month table " + std::string(table.BaseName) + " for month " +
                        std::to_string(month) + " of year " + std::to_string(year));
    std::string yyyy = std::to_string(year);
    // The year is at most 9999, so it never has more than four digits and the padding count is
    // never negative; 987 becomes "0987".
    yyyy.insert(0, 4 - yyyy.size(), '0');
    return companyKey + table.BaseName + std::to_string(month) + yyyy;
}

// The definitions are cleared first, so filling a data set again replaces them rather than adding
// duplicates.
void FillFieldDefs(const CatalogueTable& table, TFieldDefs& defs) {
    defs.Clear();
    for (const CatalogueField& field : table.Fields)
        defs.Add(field.Name, field.Type, field.Type == ftString ? field.Size : 0, field.Required);
}

// Eleven seed accounts, each with a ten-digit code, a parent code (empty at the top level) and a
// description. Four top accounts hold two children each, and each child shares its parent's
// leading digit.
std::span<const LedgerSeedRow> LedgerSeed() {
    return kLedgerSeed;
}

} // namespace Catalogue
