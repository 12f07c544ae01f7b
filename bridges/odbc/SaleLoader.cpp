/*
 * Loads one sale from the external sales database into a TComprobante document, plus the lists the
 * screen shows beside it, using SQL queries the settings file supplies. ReadSettings fills Queries
 * and the connection settings. LoadSale saves the shown sale with TakeSale, runs LoadWholeSale,
 * and puts the saved sale back with PutSale if an EADOError escapes. Each reader calls EnsureOpen,
 * then RunSaleQuery, which binds the reader's single placeholder, reconnects at most once per load
 * and merges every row into one TSaleValues keyed by upper-cased column name. Most readers record
 * success in a Done flag, always let ELoadInterrupted through, and turn any other failure into a
 * warning box.
 */
#include "SaleLoader.h"

#include "CompanyTables.h"
#include "ControlCharacters.h"
#include "DialogService.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QueryPlaceholders.h"
#include "QuoteIdent.h"
#include "SaleCheck.h"
#include "TQuery.h"

#include <cctype>

namespace BridgeODBC {

// The voucher type the selected series requires. LoadSaleHeader compares the header's trimmed
// tipoDeComprobante with it exactly, case included, and a mismatch stops the load before anything
// but the header is read.
std::string ExpectedVoucherType;

namespace {

// The warning each reader shows when its query fails. kDetailMessage is shared by the installment,
// address, lines, customs, property-account and tax readers.
constexpr const char* kHeaderMessage =
    "Error en consulta - Verifique que exista la venta y que la información sea correcta.";
constexpr const char* kCustomerMessage =
    "Error en consulta - Verifique que exista el cliente y que la información sea correcta.";
constexpr const char* kDetailMessage =
    "Error en consulta - Verifique que exista la  direccion del cliente y que la información sea correcta";
constexpr const char* kAdditionalMessage = "Error en consulta - Verifique que la información sea correcta.";

// Upper-cases byte by byte, passing each byte through unsigned char so bytes above 127 never reach
// toupper as negative values. TSaleValues keys through this, so "Id_Rfc" and "id_Rfc", or
// "Id_articulo" and "id_articulo", read the same column.
std::string Capitals(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Pairs each name a query is kept under in Queries, and that RunSaleQuery and QueryText look up,
// with the settings-file entry ReadSettings reads it from.
const std::vector<TSaleQueryKey> kSaleQueryKeys = {
    {"Query_Venta", BridgeQuery::VentaGeneral},
    {"Query_Parcialidad", BridgeQuery::VentaParcialidad},
    {"Query_GlobalDetalle", BridgeQuery::VentaGlobalDetalle},
    {"Query_GlobalAduana", BridgeQuery::VentaGlobalAduana},
    {"Query_GlobalPredial", BridgeQuery::VentaGlobalCuentaPredial},
    {"Query_GlobalImpuestos", BridgeQuery::VentaGlobalImpuestos},
    {"Query_Cliente", BridgeQuery::ReceptorGeneral},
    {"Query_DFiscal", BridgeQuery::ReceptorDireccionFiscal},
    {"Query_Adicional", BridgeQuery::AdicionalInfo},
    {"Query_Adicional_Leyenda", BridgeQuery::AdicionalLeyenda},
    {"Query_Adicional_Etiqueta", BridgeQuery::AdicionalEtiqueta},
    {"Query_Adicional_Firma", BridgeQuery::AdicionalFirma},
    {"Query_Adicional_Imagen", BridgeQuery::AdicionalImagen},
    {"Query_Adicional_Desglose", BridgeQuery::AdicionalDesglose},
    {"Query_Adicional_Extra", BridgeQuery::AdicionalExtra},
    {"Query_Registra", BridgeQuery::FacturacionRegistra},
    {"Query_Actualiza", BridgeQuery::FacturacionActualiza},
};

// One box per failed reader, so a single load can show several warnings in a row.
void WarnReader(const std::string& text) {
    Dialogs().MessageBox("", text, MsgIcon::Warning, MsgButtons::Ok);
}

namespace {

// A reader's message and, on its next line, why its query was not read (the sentence RunSaleQuery
// gave, with what the engine named).
void WarnQuery(const char* message, const std::exception& failure) {
    // Only an EADOError carries the engine's sentence. Any other exception shows the reader's
    // message alone.
    const auto* query = dynamic_cast<const EADOError*>(&failure);
    WarnReader(query ? std::string(message) + "\n" + query->Message() : std::string(message));
}

} // namespace

// Every column of every row passes through here. A value that trims to empty erases the key rather
// than storing a blank, so a later row's blank column removes an earlier row's value: descripcion
// "A" followed by "" reads back as empty.
void TSaleValues::Set(const std::string& name, const std::string& text) {
    // Blanks around a value are the source's padding (" 116 ", " BBB010101BB1 "): the value is
    // checked and written without them.
    const std::string value = Trim(text);
    if (value.empty())
        m_values.erase(Capitals(name));
    else
        m_values[Capitals(name)] = value;
}

// Returns an empty string for a missing column as well as for a blank one; callers cannot tell the
// two apart.
std::string TSaleValues::Value(const std::string& name) const {
    const auto it = m_values.find(Capitals(name));
    return it == m_values.end() ? std::string() : it->second;
}

TSaleLoader::TSaleLoader() = default;
TSaleLoader::~TSaleLoader() = default;

// Clears everything first, so when the company's settings file is absent every query reads as
// empty and the connection string as empty, instead of keeping the previous company's.
void TSaleLoader::ReadSettings(const std::string& programFolder, const std::string& companyKey) {
    Queries.clear();
    ConnectionString.clear();
    ConnectionPassword.clear();
    const BridgeSettingsFile file(programFolder, companyKey);
    if (file.Exists()) {
        ConnectionString = file.Connection();
        ConnectionPassword = file.ConnectionPassword();
        for (const TSaleQueryKey& q : kSaleQueryKeys)
            Queries[q.listName] = file.Query(q.query);
    }
    // Only configures the connection; EnsureOpen opens it when a reader first needs it.
    m_connection.SetConnectionString(ConnectionString);
    m_connection.SetPassword(ConnectionPassword);
}

// Nulls the raw aliases together with the document they point into. Receptor, CustomerAddress, the
// additional lists and the keys are left to the callers, which reset them separately.
void TSaleLoader::ClearSale() {
    Comprobante.reset();
    ExpedidoEn = nullptr;
    Conceptos = nullptr;
    Impuestos = nullptr;
    ImpLocal = nullptr;
    Complemento = nullptr;
    Done = {};
    InstallmentVisible = false;
    LineDescriptions.clear();
    TaxLines.clear();
    BreakdownShown = false;
    AddressRows.clear();
}

void TSaleLoader::ClearAdditionalLists() {
    for (auto* list : {&AdditionalFields, &Legends, &Labels, &Signatures, &Images, &Breakdown})
        list->clear();
}

// An empty result means the query is not configured. LoadAdditionalList and LoadExtraFields then
// skip the reader, while RunSaleQuery refuses an empty query.
std::string TSaleLoader::QueryText(const std::string& listName) const {
    const auto it = Queries.find(listName);
    return it == Queries.end() ? std::string() : it->second;
}

// Keeps the open connection unless it is dead or ConnectionString changed since it was opened, for
// example after ReadSettings for another company. Reopening sets the string and password again.
void TSaleLoader::EnsureOpen() {
    if (m_connection.Alive() && m_connection.ConnectionString() == ConnectionString)
        return;
    m_connection.Close();
    m_connection.SetConnectionString(ConnectionString);
    m_connection.SetPassword(ConnectionPassword);
    m_connection.Open();
}

// Returns the merged values of all rows, with every Value empty when there are no rows, and calls
// eachRow after each row is merged. It throws EADOError when binding fails, when the query is
// empty, when the engine refuses the query or when a value holds a control character, and throws
// ELoadInterrupted when the link is lost a second time in one load.
TSaleValues TSaleLoader::RunSaleQuery(const std::string& listName, const Placeholder& placeholder,
                                      const std::function<void(const TSaleValues&)>& eachRow) {
    // The values are bound, never pasted into the SQL: a key from outside cannot change the query.
    const auto bound =
        BindPlaceholders(QueryText(listName), {{placeholder.name, placeholder.value, placeholder.anyCase}});
    // The binder gives nothing when the value cannot go where the query puts the marker.
    if (!bound)
        throw EADOError("La consulta " + listName + " no se ejecutó: el valor de " + placeholder.name +
                        " no puede ir donde la consulta pone ese marcador.");
    // A query of only blanks counts as empty.
    if (Trim(bound->Sql).empty())
        throw EADOError("La consulta " + listName + " está vacía.");
    // A query that fails for itself is named with what the engine said of it.
    const auto refused = [&listName](const EADOError& e) {
        return EADOError("La consulta " + listName + " no se pudo ejecutar: " + EngineCause(e) + ".",
                         e.State(), e.EngineText());
    };
    ADORecordset rows;
    try {
        rows = m_connection.Execute(bound->Sql, bound->Values);
    } catch (const EADOError& e) {
        // Only a connection that is gone is opened again, and once a load.
        if (!e.LinkLost() && m_connection.Alive())
            throw refused(e);
        // m_reopened is reset only by LoadSale, so a second loss anywhere in the same load ends
        // the whole load rather than giving one warning per reader.
        if (m_reopened)
            throw ELoadInterrupted("Se perdió la conexión con el sistema de ventas: " + e.Message(),
                                   e.State());
        m_reopened = true;
        m_connection.Close();
        try {
            m_connection.Open();
            // The same SQL and bound values are run again on the reopened connection.
            rows = m_connection.Execute(bound->Sql, bound->Values);
        } catch (const EADOError& again) {
            if (!again.LinkLost() && m_connection.Alive())
                throw refused(again);
            throw ELoadInterrupted(
                "Se perdió la conexión con el sistema de ventas y no se pudo restablecer: " + again.Message(),
                again.State());
        }
    }
    // Rows are merged into a single values object, so eachRow sees the current row's columns over
    // whatever earlier rows left behind.
    TADODataSet set;
    set.SetRecordset(std::move(rows));
    TSaleValues values;
    for (set.First(); !set.Eof(); set.Next()) {
        for (int i = 0; i < set.FieldCount(); ++i) {
            const std::string value = set.Value(i);
            // A control character belongs in no document: the part of the sale is not read.
            if (const size_t at = ControlCharacters::Find(value); at != std::string::npos) {
                throw EADOError("El dato " + set.FieldName(i) + " de la consulta " + listName +
                                " contiene un " + ControlCharacters::Describe(value, at) + ".");
            }
            values.Set(set.FieldName(i), value);
        }
        if (eachRow)
            eachRow(values);
    }
    return values;
}

// Everything a load replaces, held aside so a failed load can give the previous sale back. The raw
// pointers alias objects inside comprobante and travel with it.
struct TSaleLoader::TSaleState {
    std::unique_ptr<TComprobante> comprobante;
    TDomicilio* expedidoEn = nullptr;
    std::unique_ptr<TReceptor> receptor;
    std::unique_ptr<TDomicilio> customerAddress;
    TKeyedList<TConcepto>* conceptos = nullptr;
    TImpuestos* impuestos = nullptr;
    TImpLocal* impLocal = nullptr;
    TComplemento* complemento = nullptr;
    std::vector<TInformacionAdicional> additionalFields, legends, labels, signatures, images, breakdown;
    std::string cantidadLetra, tituloComprobante;
    TReadersDone done;
    bool installmentVisible = false;
    std::vector<std::string> lineDescriptions, taxLines;
    bool breakdownShown = false;
    std::vector<std::pair<std::string, std::string>> addressRows;
};

// Moves the shown sale out and leaves the loader empty: the document, aliases, lists, customer and
// address are all cleared.
TSaleLoader::TSaleState TSaleLoader::TakeSale() {
    TSaleState s;
    s.comprobante = std::move(Comprobante);
    s.expedidoEn = ExpedidoEn;
    s.receptor = std::move(Receptor);
    s.customerAddress = std::move(CustomerAddress);
    s.conceptos = Conceptos;
    s.impuestos = Impuestos;
    s.impLocal = ImpLocal;
    s.complemento = Complemento;
    s.additionalFields = std::move(AdditionalFields);
    s.legends = std::move(Legends);
    s.labels = std::move(Labels);
    s.signatures = std::move(Signatures);
    s.images = std::move(Images);
    s.breakdown = std::move(Breakdown);
    s.cantidadLetra = cantidadLetra;
    s.tituloComprobante = tituloComprobante;
    s.done = Done;
    s.installmentVisible = InstallmentVisible;
    s.lineDescriptions = std::move(LineDescriptions);
    s.taxLines = std::move(TaxLines);
    s.breakdownShown = BreakdownShown;
    s.addressRows = std::move(AddressRows);
    ClearSale();
    ClearAdditionalLists();
    Receptor.reset();
    CustomerAddress.reset();
    return s;
}

// Puts back every field TakeSale took, overwriting whatever the failed load left in them.
void TSaleLoader::PutSale(TSaleState&& s) {
    Comprobante = std::move(s.comprobante);
    ExpedidoEn = s.expedidoEn;
    Receptor = std::move(s.receptor);
    CustomerAddress = std::move(s.customerAddress);
    Conceptos = s.conceptos;
    Impuestos = s.impuestos;
    ImpLocal = s.impLocal;
    Complemento = s.complemento;
    AdditionalFields = std::move(s.additionalFields);
    Legends = std::move(s.legends);
    Labels = std::move(s.labels);
    Signatures = std::move(s.signatures);
    Images = std::move(s.images);
    Breakdown = std::move(s.breakdown);
    cantidadLetra = s.cantidadLetra;
    tituloComprobante = s.tituloComprobante;
    Done = s.done;
    InstallmentVisible = s.installmentVisible;
    LineDescriptions = std::move(s.lineDescriptions);
    TaxLines = std::move(s.taxLines);
    BreakdownShown = s.breakdownShown;
    AddressRows = std::move(s.addressRows);
}

// Each load starts with its one reconnect allowance. An empty key needs no saved state, since
// LoadWholeSale only clears the loader and returns NoKey.
TSaleLoader::LoadResult TSaleLoader::LoadSale(const std::string& saleKey, const TBridgeCompany& company,
                                              const std::string& branch) {
    m_reopened = false;
    if (saleKey.empty())
        return LoadWholeSale(saleKey, company, branch);
    // Taken before loading so the failed load cannot mix with it.
    TSaleState before = TakeSale();
    try {
        return LoadWholeSale(saleKey, company, branch);
    } catch (const EADOError&) {
        // Nothing half read stays: the sale shown before is the loader's again.
        PutSale(std::move(before));
        throw;
    }
}

// The order matters. The header comes first because it can refuse the sale and it supplies the
// customer key. The taxes follow the header because they copy its totals, and the breakdown
// follows the taxes because it replaces their display lines.
TSaleLoader::LoadResult TSaleLoader::LoadWholeSale(const std::string& saleKey, const TBridgeCompany& company,
                                                   const std::string& branch) {
    ClearSale();
    SaleKey = saleKey;
    CustomerKey.clear();
    Comprobante = std::make_unique<TComprobante>();
    // Nothing of an earlier sale may be issued with this one.
    Receptor.reset();
    CustomerAddress.reset();
    if (saleKey.empty())
        return LoadResult::NoKey;

    // When the header query fails this key is empty, and the customer and address readers still
    // run with it.
    const std::string customerKey = LoadSaleHeader(saleKey);
    // The header returns kInvalidVoucherType in place of a customer key. typeRefused lets a later
    // check tell that the lines are missing because the load stopped, not because they failed.
    if (customerKey == kInvalidVoucherType) {
        Done.typeRefused = true;
        // The message names the sale key, the type the header held and the type the series
        // expects.
        WarnReader(TypeMismatchMessage(saleKey, Comprobante->GetTipoDeComprobante(), ExpectedVoucherType));
        return LoadResult::TypeMismatch;
    }
    CustomerKey = customerKey;
    LoadIssuer(company, branch);
    LoadCustomer(customerKey);
    LoadSaleLines(saleKey);
    LoadSaleTaxes(saleKey);
    // Set directly from the reader, which gives nullptr on failure.
    CustomerAddress = LoadFiscalAddress(customerKey);
    LoadAdditionalFields(saleKey);
    LoadLegends(saleKey);
    LoadLabels(saleKey);
    LoadSignatures(saleKey);
    LoadImages(saleKey);
    LoadBreakdown(saleKey);
    LoadExtraFields(saleKey);
    // When the breakdown query gives rows, its "Titulo = Valor" lines replace the tax lines
    // LoadSaleTaxes built: Titulo "IVA 16%" with Valor "16.00" shows as "IVA 16% = 16.00".
    if (!Breakdown.empty()) {
        TaxLines.clear();
        BreakdownShown = true;
        for (const TInformacionAdicional& item : Breakdown)
            TaxLines.push_back(item.GetTitulo() + " = " + item.GetValor());
    }
    return LoadResult::Loaded;
}

std::string TSaleLoader::LoadSaleHeader(const std::string& saleKey) {
    // EnsureOpen is outside the try, so anything thrown while opening the connection is not caught
    // here and leaves the load.
    EnsureOpen();
    try {
        const TSaleValues v = RunSaleQuery("Query_Venta", {"$IDVENTA$", saleKey});
        TComprobante& c = *Comprobante;
        // A header without the column reads as empty and is compared like any other value.
        if (v.Value("tipoDeComprobante") != ExpectedVoucherType) {
            // Kept for the message that names it.
            c.SetTipoDeComprobante(v.Value("tipoDeComprobante"));
            return kInvalidVoucherType;
        }
        // The version is set to "3.2" whatever the sale holds.
        c.SetVersion("3.2");
        c.SetFormaDePago(v.Value("formaDePago"));
        c.SetCondicionesDePago(v.Value("condicionesDePago"));
        c.SetSubTotal(v.Value("subTotal"));
        c.SetDescuento(v.Value("descuento"));
        c.SetMotivoDescuento(v.Value("motivoDescuento"));
        c.SetTipoCambio(v.Value("tipoCambio"));
        c.SetMoneda(v.Value("moneda"));
        c.SetTotal(v.Value("total"));
        c.SetTipoDeComprobante(v.Value("tipoDeComprobante"));
        c.SetMetodoDePago(v.Value("metodoDePago"));
        c.SetNumCtaPago(v.Value("numeroCuentaPago"));
        c.SetTotalImpuestosRetenidos(v.Value("TotalImpuestosRetenidos"));
        c.SetTotalImpuestosTrasladados(v.Value("TotalImpuestosTrasladados"));
        c.SetTotalRetencionesLocales(v.Value("TotalRetencionesLocales"));
        c.SetTotalTrasladosLocales(v.Value("TotalTrasladosLocales"));
        // Set before the installment origin is read, so a failure there leaves the header counted
        // as read.
        Done.header = true;
        const std::string parent = v.Value("id_parcialidadPadre");
        if (!parent.empty())
            LoadInstallmentOrigin(parent);
        // The header's id_Rfc column is the key the customer and fiscal-address queries are run
        // with.
        return v.Value("id_Rfc");
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        // Returning no key lets the load go on, so the other readers can still warn about their
        // own failures.
        Done.header = false;
        WarnQuery(kHeaderMessage, e);
        return {};
    }
}

// InstallmentVisible turns on only when the original folio, date and amount are all non-empty; the
// original series is not required.
void TSaleLoader::LoadInstallmentOrigin(const std::string& voucherKey) {
    EnsureOpen();
    try {
        const TSaleValues v = RunSaleQuery("Query_Parcialidad", {"$IDCOMPROBANTEPARCIALIDAD$", voucherKey});
        TComprobante& c = *Comprobante;
        c.SetFolioFiscalOrig(v.Value("FolioFiscalOriginal"));
        c.SetSerieFolioFiscalOrig(v.Value("SerieFolioFiscalOriginal"));
        c.SetFechaFolioFiscalOrig(v.Value("FechaFolioFiscalOriginal"));
        c.SetMontoFolioFiscalOrig(v.Value("MontoFolioFiscalOriginal"));
        InstallmentVisible = !c.GetFolioFiscalOrig().empty() && !c.GetFechaFolioFiscalOrig().empty() &&
                             !c.GetMontoFolioFiscalOrig().empty();
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
    }
}

// Reads from the company's own session rather than through RunSaleQuery, and catches nothing, so
// an error from these queries leaves the load.
void TSaleLoader::LoadIssuer(const TBridgeCompany& company, const std::string& branch) {
    auto* expedido = new TDomicilio;
    auto* fiscal = new TDomicilio;
    auto* emisor = new TEmisor;
    // The issuer and its addresses belong to the document from the start.
    Comprobante->SetEmisor(emisor);
    emisor->SetExpedidoEn(expedido);
    emisor->SetDomicilioFiscal(fiscal);
    ExpedidoEn = expedido;
    TSession& session = *company.session;
    {
        TQuery q(session);
        // Takes the first row by rowid whose sucname matches the branch under ES_CI collation.
        // With no row the address fields stay unset. The branch is bound as a parameter and the
        // per-company table name is quoted.
        q.SQL.Add("select local, muni, edo, pais from " +
                  QuoteIdent(CompanyTableName("dbsucursales", company.companyKey)) +
                  " where sucname = :sucname collate ES_CI order by rowid limit 1");
        q.ParamByName("sucname").SetAsString(Trim(branch));
        OpenGuard open(q);
        if (!q.Eof()) {
            expedido->SetLocalidad(q.FieldByName("local").AsString());
            expedido->SetMunicipio(q.FieldByName("muni").AsString());
            expedido->SetEstado(q.FieldByName("edo").AsString());
            expedido->SetPais(q.FieldByName("pais").AsString());
        }
    }
    {
        TQuery q(session);
        q.SQL.Add("select direccion, noe, noi, colonia, cp from " +
                  QuoteIdent(CompanyTableName("dbdirsuc", company.companyKey)) +
                  " where sucname = :sucname collate ES_CI order by rowid limit 1");
        q.ParamByName("sucname").SetAsString(branch);
        OpenGuard open(q);
        if (!q.Eof()) {
            expedido->SetCalle(q.FieldByName("direccion").AsString());
            expedido->SetNoExterior(q.FieldByName("noe").AsString());
            expedido->SetNoInterior(q.FieldByName("noi").AsString());
            expedido->SetColonia(q.FieldByName("colonia").AsString());
            expedido->SetCodigoPostal(q.FieldByName("cp").AsString());
        }
    }
    // The fiscal address comes from the company record, not from a query.
    const TDomicilioEmisor& a = company.address;
    fiscal->SetCalle(a.calle);
    fiscal->SetNoExterior(a.noExterior);
    fiscal->SetNoInterior(a.noInterior);
    fiscal->SetColonia(a.colonia);
    fiscal->SetCodigoPostal(a.cp);
    fiscal->SetLocalidad(a.localidad);
    fiscal->SetMunicipio(a.municipio);
    fiscal->SetEstado(a.estado);
    fiscal->SetPais(a.pais);
    auto* regime = new TRegimenFiscal;
    emisor->SetRegimenFiscal(regime);
    regime->SetRegimen(company.regime);
    emisor->SetRfc(company.issuerRfc);
    emisor->SetNombre(company.issuerName);
}

// Receptor is assigned only after both fields are read, so a failed query leaves it null, as
// LoadWholeSale reset it, and leaves Done.customer false.
void TSaleLoader::LoadCustomer(const std::string& customerKey) {
    EnsureOpen();
    try {
        const TSaleValues v = RunSaleQuery("Query_Cliente", {"$IDCLIENTE$", customerKey});
        auto receptor = std::make_unique<TReceptor>();
        receptor->SetRfc(v.Value("Id_Rfc"));
        receptor->SetNombre(v.Value("nombre"));
        Receptor = std::move(receptor);
        Done.customer = true;
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kCustomerMessage, e);
    }
}

// AddressRows is cleared before the query, so a failure leaves no address rows as well as a null
// address.
std::unique_ptr<TDomicilio> TSaleLoader::LoadFiscalAddress(const std::string& customerKey) {
    EnsureOpen();
    AddressRows.clear();
    try {
        const TSaleValues v = RunSaleQuery("Query_DFiscal", {"$IDCLIENTE$", customerKey});
        auto d = std::make_unique<TDomicilio>();
        d->SetCalle(v.Value("calle"));
        d->SetNoExterior(v.Value("noExterior"));
        d->SetNoInterior(v.Value("noInterior"));
        d->SetColonia(v.Value("colonia"));
        d->SetLocalidad(v.Value("localidad"));
        d->SetReferencia(v.Value("referencia"));
        d->SetMunicipio(v.Value("municipio"));
        d->SetEstado(v.Value("estado"));
        d->SetPais(v.Value("pais"));
        d->SetCodigoPostal(v.Value("codigoPostal"));
        // Display rows in a fixed order. Only non-empty parts are kept, so calle "Juárez" with an
        // empty noExterior gives a Calle row and no "No. Ext." row.
        const std::pair<const char*, std::string> rows[] = {
            {"Calle", d->GetCalle()},
            {"No. Ext.", d->GetNoExterior()},
            {"No. Int.", d->GetNoInterior()},
            {"Colonia", d->GetColonia()},
            {"Código Postal", d->GetCodigoPostal()},
            {"Referencia", d->GetReferencia()},
            {"Localidad", d->GetLocalidad()},
            {"Municipio", d->GetMunicipio()},
            {"Estado", d->GetEstado()},
            {"País", d->GetPais()},
        };
        for (const auto& [key, value] : rows)
            if (!value.empty())
                AddressRows.emplace_back(key, value);
        Done.address = true;
        return d;
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
        return nullptr;
    }
}

void TSaleLoader::LoadSaleLines(const std::string& saleKey) {
    EnsureOpen();
    auto* list = new TKeyedList<TConcepto>;
    // Attached to the document before the query, so a failed query leaves an empty or partly
    // filled list in the document.
    Comprobante->SetConceptos(list);
    Conceptos = list;
    try {
        RunSaleQuery("Query_GlobalDetalle", {"$IDVENTA$", saleKey}, [list](const TSaleValues& v) {
            auto* line = new TConcepto;
            list->AddObject(v.Value("Id_articulo"), line);
            line->SetCantidad(v.Value("cantidad"));
            line->SetUnidad(v.Value("unidad"));
            line->SetNoIdentificacion(v.Value("noIdentificacion"));
            line->SetDescripcion(v.Value("descripcion"));
            line->SetValorUnitario(v.Value("valorUnitario"));
            line->SetImporte(v.Value("importe"));
            line->SetIdArticulo(v.Value("id_articulo"));
        });
        LineDescriptions.clear();
        // Two more queries run per line, customs and property account, both keyed by the line's
        // article with the placeholder matched in any case. Ten lines mean twenty more queries. A
        // failure warns for that line only and leaves its fields empty.
        for (int i = 0; i < list->Count(); ++i) {
            TConcepto& line = *list->Objects(i);
            const TInformacionAduanera customs = LoadCustomsInfo(line.GetIdArticulo());
            line.SetAduanaNumero(customs.GetNumero());
            line.SetAduanaFecha(customs.GetFecha());
            line.SetAduana(customs.GetAduana());
            line.SetCuentaPredial(LoadPropertyAccount(line.GetIdArticulo()).GetNumero());
            LineDescriptions.push_back(line.GetDescripcion());
        }
        Done.lines = true;
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
    }
}

// On a failed query the customs object comes back empty after the warning, and the line loop
// carries on.
TInformacionAduanera TSaleLoader::LoadCustomsInfo(const std::string& articleKey) {
    EnsureOpen();
    TInformacionAduanera customs;
    try {
        const TSaleValues v = RunSaleQuery("Query_GlobalAduana", {"$IDARTICULO$", articleKey, true});
        customs.SetNumero(v.Value("numero"));
        customs.SetFecha(v.Value("fecha"));
        customs.SetAduana(v.Value("aduana"));
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
    }
    return customs;
}

TCuentaPredial TSaleLoader::LoadPropertyAccount(const std::string& articleKey) {
    EnsureOpen();
    TCuentaPredial account;
    try {
        account.SetNumero(
            RunSaleQuery("Query_GlobalPredial", {"$IDARTICULO$", articleKey, true}).Value("numero"));
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
    }
    return account;
}

void TSaleLoader::LoadSaleTaxes(const std::string& saleKey) {
    EnsureOpen();
    TComprobante& c = *Comprobante;
    // The containers are attached before the query, and the header totals are copied into them, so
    // they exist and carry those totals even when no tax rows come back.
    auto* impuestos = new TImpuestos;
    auto* impLocal = new TImpLocal;
    auto* complemento = new TComplemento;
    c.SetImpuestos(impuestos);
    c.SetComplemento(complemento);
    complemento->SetImpuestosLocales(impLocal);
    Impuestos = impuestos;
    ImpLocal = impLocal;
    Complemento = complemento;
    impuestos->SetTotalImpuestosRetenidos(c.GetTotalImpuestosRetenidos());
    impuestos->SetTotalImpuestosTrasladados(c.GetTotalImpuestosTrasladados());
    impLocal->SetTotalRetencionesLocales(c.GetTotalRetencionesLocales());
    impLocal->SetTotalTrasladosLocales(c.GetTotalTrasladosLocales());
    try {
        int n = 0;
        // The counter gives each row a distinct key across all four lists. With rows (1, IVA), (0,
        // ISR), (1, ISH) the transfer gets "0", the withholding "1" and the local transfer "2". A
        // row whose tipo is neither "1" nor "0" is dropped but still uses up a key.
        RunSaleQuery("Query_GlobalImpuestos", {"$IDVENTA$", saleKey}, [&](const TSaleValues& v) {
            const std::string tipo = v.Value("tipo");
            const std::string impuesto = v.Value("impuesto");
            const std::string key = std::to_string(n++);
            if (tipo == "1" && (impuesto == "IVA" || impuesto == "IEPS")) {
                auto* t = new TTraslado;
                impuestos->GetTraslados()->AddObject(key, t);
                t->SetTasa(v.Value("tasa"));
                t->SetImpuesto(impuesto);
                t->SetImporte(v.Value("importe"));
            } else if (tipo == "1") {
                auto* t = new TTrasladosLocales;
                impLocal->GetTrasladosLocales()->AddObject(key, t);
                t->SetImpLocTrasladado(impuesto);
                t->SetTasadeTraslado(v.Value("tasa"));
                t->SetImporte(v.Value("importe"));
            } else if (tipo == "0" && (impuesto == "IVA" || impuesto == "ISR")) {
                auto* r = new TRetencion;
                impuestos->GetRetenciones()->AddObject(key, r);
                r->SetImpuesto(impuesto);
                r->SetImporte(v.Value("importe"));
            } else if (tipo == "0") {
                auto* r = new TRetencionesLocales;
                impLocal->GetRetencionesLocales()->AddObject(key, r);
                r->SetImpLocRetenido(impuesto);
                r->SetTasadeRetencion(v.Value("tasa"));
                r->SetImporte(v.Value("importe"));
            }
        });
        // Display lines go in a fixed order: federal transfers such as "IVA (16) = 16.00", then
        // federal withholdings, then local transfers and then local withholdings.
        TaxLines.clear();
        auto* traslados = impuestos->GetTraslados();
        for (int i = 0; i < traslados->Count(); ++i) {
            const TTraslado& t = *traslados->Objects(i);
            TaxLines.push_back(t.GetImpuesto() + " (" + t.GetTasa() + ") = " + t.GetImporte());
        }
        auto* retenciones = impuestos->GetRetenciones();
        for (int i = 0; i < retenciones->Count(); ++i) {
            const TRetencion& r = *retenciones->Objects(i);
            TaxLines.push_back(r.GetImpuesto() + " Retenido = " + r.GetImporte());
        }
        auto* locales = impLocal->GetTrasladosLocales();
        for (int i = 0; i < locales->Count(); ++i) {
            const TTrasladosLocales& t = *locales->Objects(i);
            TaxLines.push_back(t.GetImpLocTrasladado() + " " + t.GetTasadeTraslado() + " = " +
                               t.GetImporte());
        }
        auto* retLocales = impLocal->GetRetencionesLocales();
        for (int i = 0; i < retLocales->Count(); ++i) {
            const TRetencionesLocales& r = *retLocales->Objects(i);
            TaxLines.push_back(r.GetImpLocRetenido() + " " + r.GetTasadeRetencion() + " = " + r.GetImporte());
        }
        Done.taxes = true;
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kDetailMessage, e);
    }
}

// always is true only for the additional-fields query, which therefore runs even when not
// configured and warns that the query is empty. The other lists are skipped, left cleared, when
// their query is missing.
void TSaleLoader::LoadAdditionalList(std::vector<TInformacionAdicional>& list, const std::string& listName,
                                     const std::string& saleKey, bool always, const ItemReader& read) {
    list.clear();
    if (!always && QueryText(listName).empty())
        return;
    EnsureOpen();
    try {
        // Items are appended in row order. A failure partway through keeps the items read before
        // it.
        RunSaleQuery(listName, {"$IDVENTA$", saleKey},
                     [&](const TSaleValues& v) { list.push_back(read(v)); });
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        // The signatures' errors go unreported; the list keeps what was read.
        if (&list != &Signatures)
            WarnQuery(kAdditionalMessage, e);
    }
}

void TSaleLoader::LoadAdditionalFields(const std::string& saleKey) {
    LoadAdditionalList(AdditionalFields, "Query_Adicional", saleKey, true, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Id_CampoAdicional"));
        item.SetTitulo(v.Value("Titulo"));
        item.SetValor(v.Value("Valor"));
        return item;
    });
}

void TSaleLoader::LoadLegends(const std::string& saleKey) {
    LoadAdditionalList(Legends, "Query_Adicional_Leyenda", saleKey, false, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Id_Leyenda"));
        item.SetValor(v.Value("Valor"));
        return item;
    });
}

void TSaleLoader::LoadLabels(const std::string& saleKey) {
    LoadAdditionalList(Labels, "Query_Adicional_Etiqueta", saleKey, false, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Id_Etiqueta"));
        item.SetValor(v.Value("Valor"));
        return item;
    });
}

void TSaleLoader::LoadSignatures(const std::string& saleKey) {
    LoadAdditionalList(Signatures, "Query_Adicional_Firma", saleKey, false, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Id_Firma"));
        item.SetTitulo(v.Value("titulo"));
        item.SetValor(v.Value("nombre"));
        item.SetCargo(v.Value("cargo"));
        item.SetArea(v.Value("area"));
        return item;
    });
}

void TSaleLoader::LoadImages(const std::string& saleKey) {
    LoadAdditionalList(Images, "Query_Adicional_Imagen", saleKey, false, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Id_imagen"));
        item.SetValor(v.Value("path"));
        return item;
    });
}

void TSaleLoader::LoadBreakdown(const std::string& saleKey) {
    // The items keep the order the query returns; Orden becomes only the item's id.
    LoadAdditionalList(Breakdown, "Query_Adicional_Desglose", saleKey, false, [](const TSaleValues& v) {
        TInformacionAdicional item;
        item.SetId(v.Value("Orden"));
        item.SetValor(v.Value("Valor"));
        item.SetTitulo(v.Value("Titulo"));
        return item;
    });
}

// Both fields are cleared first, so a missing query or a failed one leaves them empty rather than
// holding the previous sale's values.
void TSaleLoader::LoadExtraFields(const std::string& saleKey) {
    cantidadLetra.clear();
    tituloComprobante.clear();
    if (QueryText("Query_Adicional_Extra").empty())
        return;
    EnsureOpen();
    try {
        const TSaleValues v = RunSaleQuery("Query_Adicional_Extra", {"$IDVENTA$", saleKey});
        cantidadLetra = v.Value("cantidadLetra");
        tituloComprobante = v.Value("tituloComprobante");
    } catch (const ELoadInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        WarnQuery(kAdditionalMessage, e);
    }
}

} // namespace BridgeODBC
