/*
 * Builds and fills the outside sales database that the ODBC bridge tests read. The constructor
 * creates ten tables on the given connection. The Add methods insert rows with bound values.
 * Queries gives the SELECT texts that read those tables back under the bridge's column names.
 * AddLine, AddTax and AddExtra share one counter that numbers their rows, and the queries' ORDER
 * BY clauses follow it.
 */
#include "SaleSource.h"

#include "BridgeConnection.h"

SaleSource::SaleSource(TADOConnection& c) : m_connection(c) {
    // Statements run in list order. Every column is text except linea and orden, which hold the
    // counter values used for ordering.
    for (const char* sql : {
             "CREATE TABLE venta (id VARCHAR(40), tipo VARCHAR(20), forma VARCHAR(60), condiciones "
             "VARCHAR(60),"
             " subtotal VARCHAR(20), descuento VARCHAR(20), motivo VARCHAR(60), cambio VARCHAR(20), moneda"
             " VARCHAR(10), total VARCHAR(20), metodo VARCHAR(60), cuenta VARCHAR(20), cliente VARCHAR(20), "
             "padre"
             " VARCHAR(20), retenidos VARCHAR(20), trasladados VARCHAR(20), retloc VARCHAR(20), traloc "
             "VARCHAR(20))",
             "CREATE TABLE detalle (venta VARCHAR(40), linea INTEGER, articulo VARCHAR(20), cantidad "
             "VARCHAR(20),"
             " unidad VARCHAR(20), clave VARCHAR(20), descripcion VARCHAR(200), precio VARCHAR(20), importe"
             " VARCHAR(20))",
             "CREATE TABLE impuesto (venta VARCHAR(40), linea INTEGER, tipo VARCHAR(2), impuesto "
             "VARCHAR(20), tasa"
             " VARCHAR(20), importe VARCHAR(20))",
             "CREATE TABLE cliente (id VARCHAR(20), rfc VARCHAR(13), nombre VARCHAR(100))",
             "CREATE TABLE direccion (cliente VARCHAR(20), calle VARCHAR(60), noext VARCHAR(20), noint "
             "VARCHAR(20),"
             " colonia VARCHAR(60), localidad VARCHAR(60), referencia VARCHAR(60), municipio VARCHAR(60), "
             "estado"
             " VARCHAR(60), pais VARCHAR(60), cp VARCHAR(10))",
             "CREATE TABLE adicional (venta VARCHAR(40), clase VARCHAR(10), orden INTEGER, id VARCHAR(20), "
             "titulo"
             " VARCHAR(60), valor VARCHAR(200), cargo VARCHAR(60), area VARCHAR(60))",
             "CREATE TABLE aduana (articulo VARCHAR(20), numero VARCHAR(30), fecha VARCHAR(10), aduana "
             "VARCHAR(60))",
             "CREATE TABLE predial (articulo VARCHAR(20), numero VARCHAR(30))",
             "CREATE TABLE parcialidad (id VARCHAR(20), uuid VARCHAR(36), serie VARCHAR(10), fecha "
             "VARCHAR(10),"
             " monto VARCHAR(20))",
             "CREATE TABLE extra (venta VARCHAR(40), letra VARCHAR(200), titulo VARCHAR(60))",
         })
        m_connection.Execute(sql);
}

// Each text is stored at its BridgeQuery's index. Aliases rename source columns to the bridge's
// field names (forma AS formaDePago), and tokens such as $IDVENTA$ stay in the text, inside
// quotes.
WizardQueries SaleSource::Queries() {
    WizardQueries q;
    auto set = [&q](BridgeQuery which, const char* text) { q[size_t(which)] = text; };
    set(BridgeQuery::VentaGeneral,
        "SELECT tipo AS tipoDeComprobante, forma AS formaDePago, condiciones AS condicionesDePago, subtotal "
        "AS"
        " subTotal, descuento, motivo AS motivoDescuento, cambio AS tipoCambio, moneda, total, metodo AS"
        " metodoDePago, cuenta AS numeroCuentaPago, cliente AS id_Rfc, padre AS id_parcialidadPadre, "
        "retenidos AS"
        " TotalImpuestosRetenidos, trasladados AS TotalImpuestosTrasladados, retloc AS "
        "TotalRetencionesLocales,"
        " traloc AS TotalTrasladosLocales FROM venta WHERE id = '$IDVENTA$'");
    set(BridgeQuery::VentaParcialidad,
        "SELECT uuid AS FolioFiscalOriginal, serie AS SerieFolioFiscalOriginal, fecha AS "
        "FechaFolioFiscalOriginal,"
        " monto AS MontoFolioFiscalOriginal FROM parcialidad WHERE id = '$IDCOMPROBANTEPARCIALIDAD$'");
    set(BridgeQuery::VentaGlobalDetalle,
        "SELECT articulo AS Id_articulo, cantidad, unidad, clave AS noIdentificacion, descripcion, precio AS"
        " valorUnitario, importe FROM detalle WHERE venta = '$IDVENTA$' ORDER BY linea");
    set(BridgeQuery::VentaGlobalAduana,
        "SELECT numero, fecha, aduana FROM aduana WHERE articulo = '$IDARTICULO$'");
    set(BridgeQuery::VentaGlobalCuentaPredial, "SELECT numero FROM predial WHERE articulo = '$idArticulo$'");
    set(BridgeQuery::VentaGlobalImpuestos,
        "SELECT tipo, impuesto, tasa, importe FROM impuesto WHERE venta = '$IDVENTA$' ORDER BY linea");
    set(BridgeQuery::ReceptorGeneral, "SELECT rfc AS Id_Rfc, nombre FROM cliente WHERE id = '$IDCLIENTE$'");
    set(BridgeQuery::ReceptorDireccionFiscal,
        "SELECT calle, noext AS noExterior, noint AS noInterior, colonia, localidad, referencia, municipio, "
        "estado,"
        " pais, cp AS codigoPostal FROM direccion WHERE cliente = '$IDCLIENTE$'");
    set(BridgeQuery::AdicionalInfo,
        "SELECT id AS Id_CampoAdicional, titulo AS Titulo, valor AS Valor FROM adicional"
        " WHERE venta = '$IDVENTA$' AND clase = 'campo' ORDER BY orden");
    set(BridgeQuery::AdicionalLeyenda, "SELECT id AS Id_Leyenda, valor AS Valor FROM adicional WHERE venta ="
                                       " '$IDVENTA$' AND clase = 'leyenda' ORDER BY orden");
    set(BridgeQuery::AdicionalEtiqueta,
        "SELECT id AS Id_Etiqueta, valor AS Valor FROM adicional WHERE venta ="
        " '$IDVENTA$' AND clase = 'etiqueta' ORDER BY orden");
    set(BridgeQuery::AdicionalFirma,
        "SELECT id AS Id_Firma, titulo, valor AS nombre, cargo, area FROM adicional"
        " WHERE venta = '$IDVENTA$' AND clase = 'firma' ORDER BY orden");
    set(BridgeQuery::AdicionalImagen, "SELECT id AS Id_imagen, valor AS path FROM adicional WHERE venta ="
                                      " '$IDVENTA$' AND clase = 'imagen' ORDER BY orden");
    set(BridgeQuery::AdicionalExtra,
        "SELECT letra AS cantidadLetra, titulo AS tituloComprobante FROM extra WHERE venta = '$IDVENTA$'");
    set(BridgeQuery::AdicionalDesglose,
        "SELECT orden AS Orden, valor AS Valor, titulo AS Titulo FROM adicional"
        " WHERE venta = '$IDVENTA$' AND clase = 'desglose' ORDER BY orden");
    return q;
}

// Runs a statement as given, with nothing bound, for cases the Add methods don't cover.
void SaleSource::Exec(const std::string& sql) {
    m_connection.Execute(sql);
}

// Eighteen placeholders, one per column of venta in creation order; padre is read back as
// id_parcialidadPadre.
void SaleSource::AddSale(const SaleHeader& s) {
    m_connection.Execute("INSERT INTO venta VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {s.id, s.tipo, s.forma, s.condiciones, s.subtotal, s.descuento, s.motivo, s.cambio,
                          s.moneda, s.total, s.metodo, s.cuenta, s.cliente, s.padre, s.retenidos,
                          s.trasladados, s.retloc, s.traloc});
}

// ++m_order gives the line the next counter value, written into the statement as a number; the
// other values are bound. Example: calls AddLine, AddTax, AddLine take counter values k+1, k+2 and
// k+3. The two detalle rows get k+1 and k+3, so ORDER BY linea still returns them in the order
// added.
void SaleSource::AddLine(const std::string& sale, const SaleLine& l) {
    m_connection.Execute(
        "INSERT INTO detalle VALUES (?, " + std::to_string(++m_order) + ", ?, ?, ?, ?, ?, ?, ?)",
        {sale, l.articulo, l.cantidad, l.unidad, l.clave, l.descripcion, l.precio, l.importe});
}

void SaleSource::AddTax(const std::string& sale, const SaleTax& t) {
    m_connection.Execute("INSERT INTO impuesto VALUES (?, " + std::to_string(++m_order) + ", ?, ?, ?, ?)",
                         {sale, t.tipo, t.impuesto, t.tasa, t.importe});
}

// Writes cliente and direccion under the same id, so ReceptorGeneral and ReceptorDireccionFiscal,
// both filtered on $IDCLIENTE$, find a matching pair.
void SaleSource::AddCustomer(const SaleCustomer& c) {
    m_connection.Execute("INSERT INTO cliente VALUES (?, ?, ?)", {c.id, c.rfc, c.nombre});
    m_connection.Execute("INSERT INTO direccion VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {c.id, c.calle, c.noext, c.noint, c.colonia, c.localidad, c.referencia, c.municipio,
                          c.estado, c.pais, c.cp});
}

// clase chooses which Adicional query sees the row (campo, leyenda, etiqueta, firma, imagen or
// desglose), and the counter supplies orden for its ORDER BY.
void SaleSource::AddExtra(const std::string& sale, const SaleExtra& e) {
    m_connection.Execute("INSERT INTO adicional VALUES (?, ?, " + std::to_string(++m_order) +
                             ", ?, ?, ?, ?, ?)",
                         {sale, e.clase, e.id, e.titulo, e.valor, e.cargo, e.area});
}

// Rows are keyed by article, not by sale; VentaGlobalAduana filters on $IDARTICULO$.
void SaleSource::AddCustoms(const std::string& article, const std::string& numero, const std::string& fecha,
                            const std::string& aduana) {
    m_connection.Execute("INSERT INTO aduana VALUES (?, ?, ?, ?)", {article, numero, fecha, aduana});
}

// Read by VentaGlobalCuentaPredial through the article key.
void SaleSource::AddPropertyAccount(const std::string& article, const std::string& numero) {
    m_connection.Execute("INSERT INTO predial VALUES (?, ?)", {article, numero});
}

// id is the key VentaParcialidad filters on through $IDCOMPROBANTEPARCIALIDAD$. The other values
// come back as the original document's UUID, series, date and amount.
void SaleSource::AddInstallmentOrigin(const std::string& id, const std::string& uuid,
                                      const std::string& serie, const std::string& fecha,
                                      const std::string& monto) {
    m_connection.Execute("INSERT INTO parcialidad VALUES (?, ?, ?, ?, ?)", {id, uuid, serie, fecha, monto});
}

// Read back by AdicionalExtra as cantidadLetra and tituloComprobante.
void SaleSource::AddWords(const std::string& sale, const std::string& letra, const std::string& titulo) {
    m_connection.Execute("INSERT INTO extra VALUES (?, ?, ?)", {sale, letra, titulo});
}

// Does what BridgeFixture::SaveQueries does, but always with these queries, and returns the save's
// result instead of asserting.
bool SaleSource::SaveSettings(const std::string& programFolder, const std::string& companyKey,
                              const std::string& dsn) {
    OdbcSettings settings;
    settings.Connection = AccessConnectionString(dsn);
    settings.Queries = Queries();
    settings.DataSourceName = dsn;
    return BridgeSettingsFile(programFolder, companyKey).SaveOdbc(settings);
}

// The least a sale needs for the detail and tax queries to return a row each: a header with only
// its id, one default line and one default tax.
void SaleSource::AddPlainSale(const std::string& id) {
    SaleHeader header;
    header.id = id;
    AddSale(header);
    AddLine(id, {});
    AddTax(id, {});
}
