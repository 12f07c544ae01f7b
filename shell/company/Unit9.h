#pragma once
// The data module: the one object through which every window reaches the open company. It holds
// the table and query components of the session "ZLQ", the company key and folder, the issuer's
// identity, the tax regime, the month of opening, the login state and rights, and the services
// many windows share (balloon tips, the physical-memory check, file versions).
//
// One company is open per run: "Entrar" of the company chooser creates the module and calls
// abreEmpresa once; the module lives until the application ends.

#include "ADODB.h"
#include "Classes.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ImgList.h"
#include "TMemoryData.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

#include "UserSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Month and year of the day the company was opened; they name the monthly tables.
struct TMesActual {
    uint16_t Month = 0;
    uint16_t Year = 0;
};

// The issuer's fiscal address, from the company's main office and its address row.
struct TDomicilioEmisor {
    std::string calle;
    std::string noInterior;
    std::string noExterior;
    std::string colonia;
    std::string cp;
    std::string localidad;
    std::string municipio;
    std::string estado;
    std::string pais;
};

// Physical memory as the operating system reports it, in bytes.
struct TEstadoMemoria {
    uint32_t cargaPorciento = 0; // memory in use, 0..100
    uint64_t totalBytes = 0;
    uint64_t libreBytes = 0;
};

namespace Unit9 {
// Reads the memory status; false when the system gives none. Tests put a machine of their own here.
extern std::function<bool(TEstadoMemoria&)> LeeEstadoMemoria;
// The memory status of this machine, from /proc/meminfo.
bool EstadoMemoriaDelSistema(TEstadoMemoria& estado);
// The memory status from the text of /proc/meminfo: the available memory is MemAvailable, which
// counts the cache the system gives back on demand, as the available figure of Windows does. False
// when the text lacks MemTotal or MemAvailable.
bool EstadoMemoriaDeMeminfo(const std::string& meminfo, TEstadoMemoria& estado);
} // namespace Unit9

// The login state (usuarioActual, sesionIniciada, tipoUsuario, the rights, validaClave,
// hayUsuarios, cierraSesion) is the part it inherits.
class TData : public TComponent, public TUserSession {
public:
    // `session` is the session "ZLQ" of the company chooser; it must outlive the module.
    TData(TComponent* Owner, TSession& session);
    ~TData() override;

    // Company state.
    std::string claveEmpresa;
    std::string carpetaEmpresa;
    TMesActual mesActual;
    std::string emisorRFC;
    std::string emisorNombre;
    TDomicilioEmisor emisorDomicilio;
    std::string regimenFiscal;
    std::string tasaIVA;
    std::string CadenaOriginalTimbre;
    int64_t memoriaTotalMB = 0;
    int64_t memoriaLibreMB = 0;
    std::string cargaMemoria;

    // The database of the session "ZLQ".
    TSession* QNTDB;

    // Tables and their query twins, in the order the company opening creates them.
    TTable* Productos;
    TQuery* QProductos;
    TTable* Conceptos;
    TQuery* Qconceptos;
    TTable* Clientes;
    TQuery* QClientes;
    TTable* DirSuc;
    TQuery* QDirSuc;
    TTable* Sucursales;
    TQuery* QSucursales;
    TTable* Series;
    TQuery* QSeries;
    TTable* NotaC;
    TQuery* QNotaC;
    TTable* Divisas;
    TQuery* QDivisas;
    TTable* CFD;
    TQuery* QCFD;
    TTable* Aduanas;
    TQuery* QAduanas;
    TTable* MovTos;
    TQuery* QMovTos;
    TTable* LM;
    TQuery* QLM;
    TTable* LD;
    TQuery* QLD;
    TTable* cxc;
    TQuery* Qcxc;
    TTable* ERPVentas;
    TQuery* QERPVentas;
    TTable* pass;
    TQuery* Qpass;
    TTable* ctrFolios;
    TQuery* QctrFolios;
    TTable* SAECTR_FAC;
    TQuery* QSAECTR_FAC;
    TTable* Mail;
    TQuery* QMail;
    TTable* IVAComprobante;
    TQuery* QIVAComprobante;

    // Pictures of the action managers, tool bars and grids of every window.
    TImageList* ImageList1;
    // The application's hint balloon; its header is the product name.
    TBalloonHint* JvBalloonHint1;

    // In-memory data sets of the sales charts: Mes text 20, Ventas currency (and IVA currency).
    TTable* ERPVenta_Anual;
    TTable* ERPVenta_CAnual1;
    TTable* ERPVenta_CAnual2;
    TTable* ERPVenta_CAnual3;
    TTable* ERPVentas_IVA2;

    // The SAE 3.0 bridge's sale header, line and tax queries: a caller sets their database name
    // to the SAE data folder, so that they read its dBase tables.
    TQuery* QSAEVenta;
    TQuery* QSAEDetelle;
    TQuery* QSAEImp;
    // The SAE 3.0 bridge's buffers: the sale's lines (ID, CANTIDAD, PRECIO, DESCRIP, IMPORTE, IVA,
    // TIVA, TIEPS variants, UNIDAD text 20) and its taxes (impuesto, tasa, monto variants). Closed
    // until the bridge opens them; closing drops their rows.
    TMemoryData* ODBC_DETALLE;
    TMemoryData* ODBC_IMP;

    // The connection to the outside sales data of the bridges and the data set that shows what it
    // gives; closed until a caller sets a connection string and opens it.
    TADOConnection* ADO_QNT;
    TADODataSet* ADOSET_QNT;

    void DataModuleCreate(TObject* Sender);
    void DataModuleDestroy(TObject* Sender);

    // Opens the company of the company-list row `rfc`: folders, every table, the issuer's
    // identity, the company folder and the store library's two tables. A database failure shows
    // the fatal box, ends the application and aborts silently; a store library failure reaches
    // the caller.
    void abreEmpresa(const std::string& rfc);
    void leeMemoria();
    // Attaches a balloon tip to the control: icon (icono modulo 4: 0 none, 1 information,
    // 2 warning, 3 error), title and text, in the two colours; it shows while the mouse rests on
    // the control and goes with it. Each call adds a further balloon.
    void muestraGlobo(TControl* control, int icono, const std::string& titulo, const std::string& texto,
                      TColor colorFondo, TColor colorTexto);
    // "major.minor.release.build" of an executable file; empty when it carries no version.
    std::string versionArchivo(const std::string& path);

private:
    void AbreTablas(const std::string& clave);
    void LeeEmisor(const std::string& rfc);

    // The component pair of each catalogue table, in catalogue order.
    struct ParTabla {
        TTable* tabla;
        TQuery* consulta;
    };
    std::vector<ParTabla> m_pares;
    std::vector<std::unique_ptr<TDataSet>> m_componentes;
    // The session that holds the in-memory chart data sets.
    std::unique_ptr<TSession> m_memoria;
    std::unique_ptr<TADOConnection> m_ado = std::make_unique<TADOConnection>();
    std::unique_ptr<TADODataSet> m_adoSet = std::make_unique<TADODataSet>();
};

extern TData* Data;
