/*
 * Builds and runs the data module of an opened company: one table and one query per catalogue
 * table on the chooser's session, in-memory chart tables, row buffers, and the memory figures read
 * when it is created. abreEmpresa is the entry point: it fixes the number formats, makes the
 * company's folders, opens the database, names and creates every catalogue table for the company
 * key through AbreTablas, and then reads the issuer through LeeEmisor, which needs those table
 * names set. The destructor closes every component and the shared session, and frees components
 * before the in-memory session they belong to.
 */
#include "Unit9.h"

#include "BalloonTip.h"
#include "CompanyInstallmentFile.h"
#include "DialogService.h"
#include "EDatabaseError.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "ExeVersion.h"
#include "Format.h"
#include "Forms.h"
#include "OpenGuard.h"
#include "Program.h"
#include "ProgramPictures.h"
#include "QuoteIdent.h"
#include "TableCatalogue.h"
#include "TableCreation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

// The module of the company being entered; its destructor clears this pointer only when it points
// at itself.
TData* Data = nullptr;

namespace Unit9 {

// Fills `estado` from text in the /proc/meminfo layout, and returns false without touching
// `estado` when MemTotal or MemAvailable is absent.
bool EstadoMemoriaDeMeminfo(const std::string& meminfo, TEstadoMemoria& estado) {
    std::optional<uint64_t> totalKB, disponibleKB;
    std::istringstream lineas(meminfo);
    std::string nombre;
    uint64_t kb = 0;
    // Each line is read as a name and a number, and the rest of the line (the " kB") is skipped; a
    // line whose second field is not a number stops the reading.
    while (lineas >> nombre >> kb) {
        if (nombre == "MemTotal:")
            totalKB = kb;
        else if (nombre == "MemAvailable:")
            disponibleKB = kb;
        lineas.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    // Both fields must have been seen: total alone gives no load, and available alone gives no
    // limit.
    if (!totalKB || !disponibleKB)
        return false;
    estado.totalBytes = *totalKB * 1024;
    // Available memory is capped at the total, so the load below never underflows.
    estado.libreBytes = std::min(*disponibleKB * 1024, estado.totalBytes);
    // Integer percent of memory in use. Example: 8000000 kB total and 2000000 kB available gives
    // 2000000*100/8000000 = 25, so the load is 75; a zero total gives 0.
    estado.cargaPorciento =
        estado.totalBytes ? uint32_t(100 - (estado.libreBytes * 100) / estado.totalBytes) : 0;
    return true;
}

// Returns false when /proc/meminfo cannot be opened. Otherwise the whole file is read into one
// string before it is parsed.
bool EstadoMemoriaDelSistema(TEstadoMemoria& estado) {
    std::ifstream archivo("/proc/meminfo");
    if (!archivo)
        return false;
    std::ostringstream texto;
    texto << archivo.rdbuf();
    return EstadoMemoriaDeMeminfo(texto.str(), estado);
}

// The reader leeMemoria calls; it can be replaced, and an empty one counts as a failed read.
std::function<bool(TEstadoMemoria&)> LeeEstadoMemoria = EstadoMemoriaDelSistema;

} // namespace Unit9

namespace {

namespace fs = std::filesystem;

// Folders the program keeps are made when missing; one that exists or cannot be made is passed over.
void CreaCarpeta(const fs::path& carpeta) {
    // The error code keeps a failure from throwing; it is then dropped on purpose.
    std::error_code ec;
    fs::create_directories(carpeta, ec);
}

// The first value of the first row of a query over one table, or "" when there is no row.
std::string PrimerValor(TQuery& consulta, const std::string& sql, const std::vector<std::string>& valores,
                        const std::string& campo) {
    // Closed before its text changes, so the same query can be reused for another statement.
    consulta.Close();
    consulta.SQL.SetText(sql);
    // Values are bound by position, all as strings, to the statement's parameters in order.
    for (int i = 0; i < int(valores.size()); ++i)
        consulta.Params()[i].SetAsString(valores[size_t(i)]);
    OpenGuard abierta(consulta);
    return consulta.Eof() ? std::string() : consulta.FieldByName(campo).AsString();
}

} // namespace

TData::TData(TComponent* Owner, TSession& session)
    : TComponent(Owner), TUserSession(session), QNTDB(&session) {
    SetName("Data");

    // One table and one query per catalogue table, in the catalogue's order.
    for (size_t i = 0; i < Catalogue::CompanyTables().size(); ++i) {
        auto t = std::make_unique<TTable>(session);
        auto q = std::make_unique<TQuery>(session);
        m_pares.push_back({t.get(), q.get()});
        m_componentes.push_back(std::move(t));
        m_componentes.push_back(std::move(q));
    }
    // Finds a pair by the catalogue's component name, compared with SameText; a name the catalogue
    // lacks throws, so the constructor fails instead of leaving a member null.
    auto par = [this](const char* componente) -> ParTabla& {
        const auto tablas = Catalogue::CompanyTables();
        for (size_t i = 0; i < tablas.size(); ++i)
            if (SameText(tablas[i].Component, componente))
                return m_pares[i];
        throw Exception(std::string("No table component ") + componente);
    };
    auto asigna = [&](const char* componente, TTable*& tabla, TQuery*& consulta) {
        ParTabla& p = par(componente);
        tabla = p.tabla;
        consulta = p.consulta;
    };
    asigna("Productos", Productos, QProductos);
    asigna("Conceptos", Conceptos, Qconceptos);
    asigna("Clientes", Clientes, QClientes);
    asigna("DirSuc", DirSuc, QDirSuc);
    asigna("Sucursales", Sucursales, QSucursales);
    asigna("Series", Series, QSeries);
    asigna("NotaC", NotaC, QNotaC);
    asigna("Divisas", Divisas, QDivisas);
    asigna("CFD", CFD, QCFD);
    asigna("Aduanas", Aduanas, QAduanas);
    asigna("MovTos", MovTos, QMovTos);
    asigna("LM", LM, QLM);
    asigna("LD", LD, QLD);
    asigna("cxc", cxc, Qcxc);
    asigna("ERPVentas", ERPVentas, QERPVentas);
    asigna("pass", pass, Qpass);
    asigna("ctrFolios", ctrFolios, QctrFolios);
    asigna("SAECTR_FAC", SAECTR_FAC, QSAECTR_FAC);
    asigna("Mail", Mail, QMail);
    asigna("IVAComprobante", IVAComprobante, QIVAComprobante);

    ImageList1 = new TImageList(this);
    ImageList1->SetName("ImageList1");
    FillProgramPictures(*ImageList1);
    JvBalloonHint1 = new TBalloonHint(this);
    JvBalloonHint1->SetName("JvBalloonHint1");

    // The chart data sets live in memory only: they are filled anew for every chart.
    m_memoria = std::make_unique<TSession>("Memoria");
    m_memoria->Open(":memory:");
    auto memoria = [this](const char* nombre, bool conIva) {
        auto t = std::make_unique<TTable>(*m_memoria, nombre);
        t->FieldDefs.Add("Mes", ftString, 20);
        t->FieldDefs.Add("Ventas", ftCurrency);
        if (conIva)
            t->FieldDefs.Add("IVA", ftCurrency);
        t->CreateTable();
        TTable* tabla = t.get();
        m_componentes.push_back(std::move(t));
        return tabla;
    };
    ERPVenta_Anual = memoria("ERPVenta_Anual", false);
    ERPVenta_CAnual1 = memoria("ERPVenta_CAnual1", false);
    ERPVenta_CAnual2 = memoria("ERPVenta_CAnual2", false);
    ERPVenta_CAnual3 = memoria("ERPVenta_CAnual3", false);
    ERPVentas_IVA2 = memoria("ERPVentas_IVA2", true);

    auto consulta = [this, &session] {
        auto q = std::make_unique<TQuery>(session);
        TQuery* query = q.get();
        m_componentes.push_back(std::move(q));
        return query;
    };
    QSAEVenta = consulta();
    QSAEDetelle = consulta();
    QSAEImp = consulta();
    // Buffers whose fields are all variants, plus an optional 20-character text field when
    // `texto20` is not null.
    auto buffer = [this](const char* nombre, std::vector<const char*> variantes, const char* texto20) {
        auto m = std::make_unique<TMemoryData>(nombre);
        for (const char* campo : variantes)
            m->FieldDefs.Add(campo, ftVariant);
        if (texto20)
            m->FieldDefs.Add(texto20, ftString, 20);
        TMemoryData* datos = m.get();
        m_componentes.push_back(std::move(m));
        return datos;
    };
    ODBC_DETALLE = buffer(
        "ODBC_DETALLE", {"ID", "CANTIDAD", "PRECIO", "DESCRIP", "IMPORTE", "IVA", "TIVA", "TIEPS"}, "UNIDAD");
    ODBC_IMP = buffer("ODBC_IMP", {"impuesto", "tasa", "monto"}, nullptr);

    ADO_QNT = m_ado.get();
    ADOSET_QNT = m_adoSet.get();

    // Runs last, once every component it could touch exists.
    DataModuleCreate(this);
}

TData::~TData() {
    // Closes everything, the shared session included, while the components still exist.
    DataModuleDestroy(this);
    // Components go before the sessions they belong to.
    m_componentes.clear();
    // Freed only after m_componentes, because the chart tables were made on this session.
    m_memoria.reset();
    if (Data == this)
        Data = nullptr;
}

void TData::DataModuleCreate(TObject*) {
    ForceProgramFormats();
    JvBalloonHint1->Title = ProductName;
    leeMemoria();
    if (memoriaTotalMB > 0 && memoriaTotalMB < 256)
        Dialogs().MessageBox(
            std::string(ProductName) + " Memoria RAM Inapropiada",
            "Su equipo posee menos de 256 MB de memoria, puede presentar dificultades al firmar",
            MsgIcon::Warning, MsgButtons::Ok);
}

void TData::DataModuleDestroy(TObject*) {
    for (auto& componente : m_componentes)
        componente->Close();
    // The run is over: the database goes with the module (the chooser's components are closed).
    try {
        // A failure here is logged and swallowed, so the destructor never throws.
        QNTDB->Close();
    } catch (const std::exception&) {
        WriteCause("Data.DataModuleDestroy");
    }
}

void TData::leeMemoria() {
    TEstadoMemoria estado;
    // A missing or failing reader leaves all figures at zero: load "0%" and 0 MB. The low-memory
    // warning then stays silent, since it requires a total above zero.
    if (!Unit9::LeeEstadoMemoria || !Unit9::LeeEstadoMemoria(estado))
        estado = TEstadoMemoria{};
    cargaMemoria = std::to_string(estado.cargaPorciento) + "%";
    memoriaTotalMB = int64_t(estado.totalBytes / 1024 / 1024);
    memoriaLibreMB = int64_t(estado.libreBytes / 1024 / 1024);
}

// `rfc` comes from the company list as written, for example "ABC-010101-XYZ"; the key used for
// tables and the db folder turns it into "ABC_010101_XYZ".
void TData::abreEmpresa(const std::string& rfc) {
    // Decimal point and comma thousands are set for the company's work, whatever the system's
    // locale says.
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';

    const fs::path programa = ProgramFolder();
    for (const char* carpeta : {"db", "certikey", "pdfexped", "xmlexped"})
        CreaCarpeta(programa / carpeta);

    claveEmpresa = StringReplaceAll(rfc, "-", "_");
    // The issued documents are filed under the RFC as written in the company list.
    CreaCarpeta(programa / "xmlexped" / rfc);
    CreaCarpeta(programa / "pdfexped" / rfc);

    // Any failure while opening the database or its tables ends the run with exit code 1. EAbort
    // is thrown so that the caller's next steps do not run on a half-open company.
    try {
        if (!QNTDB->Active())
            QNTDB->Open();
        AbreTablas(claveEmpresa);
    } catch (const std::exception&) {
        WriteCause("Data.abreEmpresa");
        Dialogs().MessageBox(std::string(ProductName) + " Error grave",
                             "Problemas con las base de datos, reinicie su computador", MsgIcon::Warning,
                             MsgButtons::Ok);
        if (Application) {
            Application->SetExitCode(1);
            Application->Terminate();
        }
        throw EAbort();
    }

    // Must come after AbreTablas, which names the Sucursales and DirSuc tables this reads.
    LeeEmisor(rfc);

    carpetaEmpresa = (programa / "db" / claveEmpresa).string();
    // The store library leaves tables that exist alone, so this runs at every opening.
    CompanyInstallmentFile::Make(claveEmpresa, carpetaEmpresa);
}

// Drops the session's collation indexes first. It then renames and creates every catalogue table
// for `clave`, closing each pair before its table name changes.
void TData::AbreTablas(const std::string& clave) {
    QNTDB->DropCollationIndexes();
    const auto tablas = Catalogue::CompanyTables();
    for (size_t i = 0; i < tablas.size(); ++i) {
        const CatalogueTable& tabla = tablas[i];
        // The month is that of the day of opening and does not follow the calendar during the run.
        if (tabla.Scope == TableScope::Monthly && mesActual.Month == 0) {
            int anio = 0, mes = 0, dia = 0;
            DecodeDate(Date(), anio, mes, dia);
            mesActual = {uint16_t(mes), uint16_t(anio)};
        }
        ParTabla& par = m_pares[i];
        par.tabla->Close();
        par.consulta->Close();
        par.tabla->SetTableName(Catalogue::TableName(tabla, clave, mesActual.Month, mesActual.Year));
        CreateCatalogueTable(*QNTDB, tabla, clave, mesActual.Month, mesActual.Year);
    }
}

// Every field of the issuer is reset first, so nothing is left over from an earlier company. With
// no head-office branch (tipo '1') the address stays empty, and the name is still read.
void TData::LeeEmisor(const std::string& rfc) {
    emisorRFC = rfc;
    emisorNombre.clear();
    TQuery empresas(*QNTDB);
    // The company list is the chooser's; without it there is no company row to name the issuer.
    if (QNTDB->TableExists("dbempresas"))
        emisorNombre = PrimerValor(
            empresas, "select nombre from " + QuoteIdent("dbempresas") + " where rfc = ?", {rfc}, "nombre");
    emisorDomicilio = TDomicilioEmisor{};

    // The head office is the first branch with tipo '1' in rowid order; its sucname selects the
    // street details in DirSuc.
    std::string matriz;
    {
        TQuery& q = *QSucursales;
        q.Close();
        q.SQL.SetText("select sucname, local, muni, edo, pais from " + QuoteIdent(Sucursales->TableName()) +
                      " where tipo = '1' order by rowid");
        OpenGuard abierta(q);
        if (q.Eof())
            return;
        matriz = q.FieldByName("sucname").AsString();
        emisorDomicilio.localidad = q.FieldByName("local").AsString();
        emisorDomicilio.municipio = q.FieldByName("muni").AsString();
        emisorDomicilio.estado = q.FieldByName("edo").AsString();
        emisorDomicilio.pais = q.FieldByName("pais").AsString();
    }

    TQuery& d = *QDirSuc;
    d.Close();
    d.SQL.SetText("select direccion, noi, noe, colonia, cp from " + QuoteIdent(DirSuc->TableName()) +
                  " where sucname = ? order by rowid");
    d.Params()[0].SetAsString(matriz);
    OpenGuard abierta(d);
    // The first DirSuc row of that branch is used; with none, the street fields stay empty while
    // locality and state are kept.
    if (!d.Eof()) {
        emisorDomicilio.calle = d.FieldByName("direccion").AsString();
        emisorDomicilio.noInterior = d.FieldByName("noi").AsString();
        emisorDomicilio.noExterior = d.FieldByName("noe").AsString();
        emisorDomicilio.colonia = d.FieldByName("colonia").AsString();
        emisorDomicilio.cp = d.FieldByName("cp").AsString();
    }
}

// A null control is ignored. The balloon is added to the control's current hint only while hints
// are shown; otherwise it replaces the hint, and hints are then switched on.
void TData::muestraGlobo(TControl* control, int icono, const std::string& titulo, const std::string& texto,
                         TColor colorFondo, TColor colorTexto) {
    if (!control)
        return;
    const TGlobo globo{IconoDeGlobo(icono), titulo, texto, colorFondo, colorTexto};
    control->SetHint(AgregaGlobo(control->ShowHint() ? control->Hint() : std::string(), globo));
    control->SetShowHint(true);
}

// Returns whatever VersionDeArchivo gives for `path`.
std::string TData::versionArchivo(const std::string& path) {
    return VersionDeArchivo(path);
}
