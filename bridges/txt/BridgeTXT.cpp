/*
 * Holds the configuration window of the TXT bridge and the bridge's entry points. The window picks
 * the drop folder and the options, reads them from the company's advanced settings file under
 * "TXT", and on closing turns the poll timer on or off and saves them. Each poll calls
 * iniciaCiclo, which gets the work from Trabajo and runs a TCicloTXT with callbacks back into the
 * window. Trabajo builds that work once per work root and rebuilds it when the folder changes. The
 * free functions let journal recovery finish stamped issues and close the claims that archived
 * work folders still hold.
 */
#include "BridgeTXT.h"

#include "AdvancedSettings.h"
#include "BridgeJournalKinds.h"
#include "ClaimsRecovery.h"
#include "DatabaseCause.h"
#include "DialogService.h"
#include "ErrorCause.h"
#include "ExceptionLog.h"
#include "Facturaa.h"
#include "IniFiles.h"
#include "InputHold.h"
#include "IssueJournal.h"
#include "IssueJournalKinds.h"
#include "ProgramFolder.h"
#include "Unit1.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;

// The single window. The destructor clears this pointer only while it still points at the window
// being destroyed, and SaveSettings does nothing while it is null.
TBridgeTXTForma* BridgeTXTForma = nullptr;

namespace {

constexpr const char* kSeccion = "TXT";

// Without an open company, the file is looked up with an empty company key.
std::string ArchivoAvanzado() {
    return AdvancedSettings::FilePath(ProgramFolder(), Data ? Data->claveEmpresa : std::string());
}

void CreaCarpeta(const std::string& name) {
    // Errors are ignored, and an existing folder is not an error.
    std::error_code ec;
    fs::create_directories(fs::path(ProgramFolder()) / name, ec);
}

// Turns the main window's poll timer on or off, and does nothing before that window exists.
void Poll(bool on) {
    if (Form1)
        Form1->Timer5->SetEnabled(on);
}

// Every check box takes the same left edge and width: one row of 20 pixels at the given top.
TCheckBox* Casilla(TWinControl* parent, const char* caption, int top) {
    auto* box = new TCheckBox(parent);
    box->SetCaption(caption);
    box->SetBounds(10, top, 318, 20);
    return box;
}

} // namespace

TBridgeTXTForma::TBridgeTXTForma(TComponent* Owner) : TForm(Owner) {
    SetName("BridgeTXTForma");
    SetCaption("Configuración Bridge TXT");
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetClientWidth(354);
    SetClientHeight(354);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Origen de facturas en formato TXT");
    GroupBox1->SetBounds(8, 6, 338, 74);
    Label1 = new TLabel(GroupBox1);
    Label1->SetCaption("Carpeta Origen");
    Label1->SetBounds(10, 22, 200, 16);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(10, 40, 284, 22);
    // The box is read-only, so the folder is set only through the folder dialog of SpeedButton1.
    Edit1->SetReadOnly(true);
    SpeedButton1 = new TSpeedButton(GroupBox1);
    SpeedButton1->SetCaption("...");
    SpeedButton1->SetBounds(300, 40, 28, 22);
    SpeedButton1->OnClick = Handler(this, &TBridgeTXTForma::SpeedButton1Click);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Configuración");
    GroupBox2->SetBounds(8, 88, 338, 108);
    CheckBox1 = Casilla(GroupBox2, "Activar facturación automática", 24);
    CheckBox2 = Casilla(GroupBox2, "Activar alerta de generación de factura nueva", 50);
    CheckBox3 = Casilla(GroupBox2, "Activar alerta de impresión de factura nueva", 76);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetCaption("Exportación");
    GroupBox3->SetBounds(8, 204, 338, 140);
    CheckBox4 = Casilla(GroupBox3, "Activar exportación automática de información a archivo TXT", 24);
    CheckBox4->OnClick = Handler(this, &TBridgeTXTForma::CheckBox4Click);
    Label2 = new TLabel(GroupBox3);
    Label2->SetCaption("Delimitador");
    Label2->SetBounds(10, 60, 100, 16);
    Edit2 = new TEdit(GroupBox3);
    Edit2->SetBounds(110, 56, 30, 22);
    // The delimiter is one character and is enabled only while export is checked, as
    // CheckBox4Click keeps it.
    Edit2->SetMaxLength(1);
    Edit2->SetEnabled(false);
    m_vigia.Anota = BridgeTXT::LogException;
    CheckBox5 = Casilla(GroupBox3, "Activar detalle de información", 96);
    CheckBox5->OnClick = Handler(this, &TBridgeTXTForma::CheckBox5Click);

    // Memo1 holds the queue of files that iniciaCiclo hands to the cycle; Memo2 holds the cycle's
    // buffer.
    Memo1 = new TMemo(this);
    Memo1->SetBounds(400, 8, 185, 89);
    Memo2 = new TMemo(this);
    Memo2->SetBounds(400, 104, 185, 89);

    OnShow = Handler(this, &TBridgeTXTForma::FormShow);
    OnClose = Handler(this, &TBridgeTXTForma::FormClose);
    // Called last, once every control it touches exists.
    FormCreate(this);
}

TBridgeTXTForma::~TBridgeTXTForma() {
    if (BridgeTXTForma == this)
        BridgeTXTForma = nullptr;
}

void TBridgeTXTForma::HabilitaConfiguracion(bool on) {
    CheckBox1->SetEnabled(on);
    CheckBox2->SetEnabled(on);
    CheckBox3->SetEnabled(on);
}

void TBridgeTXTForma::FormCreate(TObject*) {
    CreaCarpeta("netdir");
    CreaCarpeta("privatedir");
    Inicializa();
}

// Checks the folder shown in Edit1. An empty or absent folder disables the options, unchecks
// automatic invoicing and its generation alert, clears the box and stops automatic invoicing.
void TBridgeTXTForma::Inicializa() {
    SourceFolder = Edit1->Text();
    std::error_code ec;
    if (SourceFolder.empty() || !fs::is_directory(SourceFolder, ec)) {
        HabilitaConfiguracion(false);
        CheckBox1->SetChecked(false);
        CheckBox2->SetChecked(false);
        Edit1->SetText("");
        AutoInvoicing = false;
    }
}

void TBridgeTXTForma::FormShow(TObject*) {
    // This check runs before the file is read, so it tests the folder shown from before.
    Inicializa();
    for (const char* carpeta : {"procesados", "repetidos", "ignorados", "excepciones", "txtexped"})
        CreaCarpeta(carpeta);
    // The company session stays open: closing it would take the tables from the open windows.
    const std::string archivo = ArchivoAvanzado();
    std::error_code ec;
    // When the file is missing, the controls keep what they already show.
    if (fs::exists(archivo, ec)) {
        const TIniFile ini(archivo);
        Edit1->SetText(ini.ReadString(kSeccion, "rutaOrigen", ""));
        CheckBox2->SetChecked(ini.ReadBool(kSeccion, "activarAlertaDeGeneracion", false));
        CheckBox3->SetChecked(ini.ReadBool(kSeccion, "activarAlertaDeImpresion", false));
        CheckBox4->SetChecked(ini.ReadBool(kSeccion, "activarExportacion", false));
        Edit2->SetText(ini.ReadString(kSeccion, "Delimitador", ""));
        CheckBox5->SetChecked(ini.ReadBool(kSeccion, "activarDetalleDeInformacion", false));
    }
    // A folder read from the file enables the options without being checked here; FormClose checks
    // it.
    if (!Edit1->Text().empty())
        HabilitaConfiguracion(true);
    // Centres the window: on a 768-pixel screen, a 380-pixel window gets top 194.
    SetTop(Screen->Height() / 2 - Height() / 2);
    SetLeft(Screen->Width() / 2 - Width() / 2);
}

void TBridgeTXTForma::SpeedButton1Click(TObject*) {
    std::string carpeta = SourceFolder;
    // A cancelled dialog or an empty choice keeps the folder and options as they were.
    if (!Dialogs().SelectFolder("Carpeta Origen", carpeta) || carpeta.empty())
        return;
    SourceFolder = carpeta;
    Edit1->SetText(carpeta);
    HabilitaConfiguracion(true);
}

void TBridgeTXTForma::CheckBox4Click(TObject*) {
    if (CheckBox4->Checked()) {
        Edit2->SetEnabled(true);
    } else {
        // Detail is exported only alongside the export, so turning the export off clears it too.
        CheckBox5->SetChecked(false);
        Edit2->SetEnabled(false);
    }
}

void TBridgeTXTForma::CheckBox5Click(TObject*) {
    // Undoes a check of detail made while export is off.
    if (!CheckBox4->Checked())
        CheckBox5->SetChecked(false);
}

void TBridgeTXTForma::FormClose(TObject*, TCloseAction&) {
    // A folder that has gone missing unchecks CheckBox1 here, so the window closes with automatic
    // invoicing off.
    Inicializa();
    if (CheckBox1->Checked()) {
        AutoInvoicing = true;
        Poll(true);
        CreaCarpeta("db");
        // With a company open, Facturaa is brought up to date here, as Trabajo also does when a
        // bridge starts.
        if (Data)
            BridgeTXT::TFacturaa(*Data->QNTDB).CreaSiFalta();
    } else {
        AutoInvoicing = false;
        Poll(false);
    }
    GenerationAlert = CheckBox2->Checked();
    PrintAlert = CheckBox3->Checked();
    // Writes the folder and the two alerts to the advanced settings file.
    BridgeTXT::SaveSettings();
}

void TBridgeTXTForma::MuestraCola(const std::vector<std::string>& cola) {
    // The memo's lines are replaced, not appended to.
    Memo1->Lines().Clear();
    for (const std::string& name : cola)
        Memo1->Lines().Add(name);
}

void TBridgeTXTForma::ListPendingTxtFiles() {
    // The folder gets a trailing "/" before the watcher lists it.
    if (SourceFolder.empty() || SourceFolder.back() != '/')
        SourceFolder += '/';
    // Files are appended to PendingFiles, which keeps what earlier calls gathered, and the memo
    // shows the whole list.
    for (std::string& name : m_vigia.Listos(SourceFolder))
        PendingFiles.push_back(std::move(name));
    MuestraCola(PendingFiles);
}

// Returns the work for the folder in Edit1, reusing the current one while its root is the same. It
// returns null when no folder is set or the work cannot be prepared.
BridgeTXT::TTrabajoTXT* TBridgeTXTForma::Trabajo() {
    const std::string carpeta = Edit1->Text();
    if (carpeta.empty())
        return nullptr;
    const std::string raiz = BridgeTXT::TTrabajoTXT::Raiz(carpeta, ProgramFolder());
    if (m_trabajo && raiz == m_raizTrabajo)
        return m_trabajo.get();
    // The program runs on, so the bridge's claims would pass for a running bridge's: they go to
    // whichever bridge takes their files over, and so does its folder. Claims that keep its name
    // keep its folder locked until the program ends.
    if (m_trabajo && Data) {
        try {
            // A failure to release the claims is recorded, and the old work is dropped all the
            // same.
            BridgeTXT::TFacturaa(*Data->QNTDB).Libera(m_trabajo->Duenio());
            m_trabajo->TomasLiberadas();
        } catch (const std::exception& e) {
            WriteCause("TXT bridge", e.what());
        }
    }
    m_trabajo.reset();
    try {
        // The bridge starts: an older Facturaa gets its unique key and the table of open claims.
        if (Data)
            BridgeTXT::TFacturaa(*Data->QNTDB).CreaSiFalta();
        m_trabajo = std::make_unique<BridgeTXT::TTrabajoTXT>(carpeta, ProgramFolder());
        m_raizTrabajo = raiz;
        // Success ends any database-busy state, so its message is written again if the state comes
        // back.
        m_baseOcupada.clear();
    } catch (const std::exception& e) {
        if (Data && DatabaseBusy(e)) {
            // No fault of the work folder: the next poll starts the bridge once the database is free.
            // Said once for as long as it lasts.
            const std::string causa = CompanyDatabaseFailure(
                "No se pudo preparar la tabla de ventas del puente TXT", *Data->QNTDB, e);
            if (causa != m_baseOcupada)
                WriteCause("TXT bridge", causa + "; se intentará de nuevo en el siguiente ciclo");
            m_baseOcupada = causa;
        } else {
            // Any other failure clears the busy state, so iniciaCiclo stops automatic invoicing
            // and warns instead of polling on.
            m_baseOcupada.clear();
            WriteCause("TXT bridge", e.what());
        }
    }
    // The result is null after any failure, since the old work was reset before the attempt.
    return m_trabajo.get();
}

bool TBridgeTXTForma::WorkLeft() {
    BridgeTXT::TTrabajoTXT* trabajo = Trabajo();
    // The work is built when needed, so this check can start the bridge as a side effect.
    return trabajo && (trabajo->HayPendientes() || trabajo->PorTerminar());
}

void TBridgeTXTForma::iniciaCiclo() {
    if (!Data)
        return;
    BridgeTXT::TTrabajoTXT* trabajo = Trabajo();
    // A busy database keeps the poll going without a warning.
    if (!trabajo && !m_baseOcupada.empty()) {
        // The files wait in the drop folder for the next poll.
        Poll(true);
        return;
    }
    if (!trabajo) {
        // Without a work folder no file can be taken safely.
        CheckBox1->SetChecked(false);
        AutoInvoicing = false;
        Poll(false);
        Dialogs().MessageBox(" Importar Facturas",
                             "¡No se pudo preparar la carpeta de trabajo del puente TXT!\r\n¡Facturacion "
                             "automatica detenida!",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // The cycle lives only for this call. ColaCambia captures it by reference and must not outlast
    // it.
    BridgeTXT::TCicloTXT ciclo(*m_editor, *Data->QNTDB, *trabajo);
    ciclo.carpeta = Edit1->Text();
    ciclo.empresa = Data->claveEmpresa;
    // Data was checked to be non-null at the top, and it is read again each time the cycle asks
    // for a document.
    ciclo.Documento = [](const std::string& serie, int folio, const std::string& sello) {
        return BridgeTXT::DocumentoDe(*Data->QNTDB, ProgramFolder(), Data->claveEmpresa, Data->emisorRFC,
                                      serie, folio, sello);
    };
    // The queue is taken from the memo as shown, so it holds what MuestraCola last wrote.
    for (int i = 0; i < Memo1->Lines().Count(); ++i)
        ciclo.cola.push_back(Memo1->Lines()[i]);
    // The recovery may wait for the stamping service, and for its ledger: under the program's hold,
    // as every wait for the service, so that the windows keep answering meanwhile.
    ciclo.Recupera = [] {
        const TInputHold hold(Form1);
        return BridgeTXT::RecuperaDiario();
    };
    // The check box is read each time the cycle asks, so the cycle sees changes made while it
    // runs.
    ciclo.Activa = [this] { return CheckBox1->Checked(); };
    // Stops automatic invoicing in the window and in the program flag; the timer is not touched
    // here.
    ciclo.Detiene = [this] {
        CheckBox1->SetChecked(false);
        AutoInvoicing = false;
    };
    ciclo.Poll = Poll;
    ciclo.ColaCambia = [this, &ciclo] {
        MuestraCola(ciclo.cola);
        Memo2->SetText(ciclo.Buffer());
    };
    ciclo.iniciaCiclo();
}

namespace BridgeTXT {

TRecuperacion RecuperaDiario() {
    // The bridge may run before any window registered the kinds it issues.
    IssueJournal::RegisterBuiltInKinds();
    IssueJournal::RegisterBridgeKinds();
    const TIssueCompany company = OpenIssueCompany();
    IssueJournal::TRecovery recovery = IssueJournal::Recover(company);
    TRecuperacion hecho;
    // pendientes is true when at least one of the bridge's own stamped issues was finished.
    hecho.pendientes = IssueJournal::FinishOwnStamped(company, recovery) > 0;
    // Its log is read afterwards: nobody types a sale here.
    hecho.log = IssueJournal::RecoveryLog(recovery);
    return hecho;
}

void SaveSettings() {
    if (!BridgeTXTForma)
        return;
    TIniFile ini(ArchivoAvanzado());
    ini.WriteString(kSeccion, "rutaOrigen", BridgeTXTForma->Edit1->Text());
    ini.WriteBool(kSeccion, "activarAlertaDeGeneracion", BridgeTXTForma->CheckBox2->Checked());
    ini.WriteBool(kSeccion, "activarAlertaDeImpresion", BridgeTXTForma->CheckBox3->Checked());
}

void CierraTomasArchivadas(const TIssueCompany& company, IssueJournal::TRecovery&) {
    // The default work root under the program folder is always included. The root of the
    // configured origin folder joins it when the company's advanced settings file names one.
    std::vector<std::string> raices{(fs::path(company.programFolder) / "trabajotxt").string()};
    const std::string archivo = AdvancedSettings::FilePath(company.programFolder, company.companyKey);
    std::error_code ec;
    if (fs::exists(archivo, ec)) {
        const std::string origen = TIniFile(archivo).ReadString(kSeccion, "rutaOrigen", "");
        if (!origen.empty())
            raices.push_back(TTrabajoTXT::Raiz(origen, company.programFolder));
    }
    TSession& session = *company.session;
    // The callbacks let the shared routine find a claim's document and tell whether the bridge
    // that owns it still runs.
    CierraTomasArchivadas(
        session, company.companyKey, raices,
        [&](const TTomaVenta& toma) {
            return DocumentoDe(session, company.programFolder, company.companyKey, company.issuerRfc,
                               toma.serie, toma.folio, toma.sello);
        },
        [&](const std::string& propietario) {
            return TTrabajoTXT::DuenioVivo(company.programFolder, propietario);
        });
}

void DesenlaceDeToma(TSession& session, const std::string& serie, int folio, const std::string& sello,
                     bool registrada) {
    // Delegates to the sale table of the given session.
    TFacturaa(session).Desenlace(serie, folio, sello, registrada);
}

} // namespace BridgeTXT
