#include "Unit18.h"

#include "AdvancedSettings.h"
#include "CryptoError.h"
#include "DialogService.h"
#include "EDatabaseError.h"
#include "ErrorCause.h"
#include "Format.h"
#include "IniFiles.h"
#include "InputHold.h"
#include "IssueJournal.h"
#include "IssueStamping.h"
#include "OpenGuard.h"
#include "Program.h"
#include "QuoteIdent.h"
#include "RegimenFiscal.h"
#include "TableCreation.h"
#include "Unit9.h"
#include "splash_screen.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

TForm18* Form18 = nullptr;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSeleccione = "Seleccione una empresa...";
constexpr const char* kConectando = "Conectando al servidor - Espere un memento por favor";
using Instante = std::chrono::steady_clock::time_point;

// The recovery sends no new request after the first, and the series' balance is not waited for
// after the second; a request already sent is waited for until the service answers (the stand-in
// waits for a ledger another program keeps writing up to a minute for a stamp, up to 8 s for a
// balance, and then says it is busy).
constexpr auto kPreguntaRecuperacion = std::chrono::seconds(25);
constexpr auto kLimiteApertura = std::chrono::seconds(40);

// The series named as the notice and the messages name them.
std::string NombraSeries(const std::vector<std::string>& series) {
    std::string nombres;
    for (const std::string& serie : series)
        nombres += (nombres.empty() ? "" : ", ") + (serie.empty() ? std::string("sin serie") : serie);
    return (series.size() == 1 ? "la serie " : "las series ") + nombres;
}

// The stamping client's calls of the recovery, for the time it runs: past `hasta` a new request is
// not sent and counts as unanswered, which the recovery leaves for the next opening.
class PreguntasHasta {
public:
    PreguntasHasta(Instante hasta, Reloj ahora) : m_antes(IssueStamping::Call) {
        IssueStamping::Call = [antes = m_antes, hasta, ahora = std::move(ahora)](
                                  bool test, const std::string& id, const std::string& word,
                                  const std::string& rfc, const std::string& serie,
                                  const std::u16string& request) {
            return ahora() >= hasta ? std::u16string() : antes(test, id, word, rfc, serie, request);
        };
    }
    ~PreguntasHasta() { IssueStamping::Call = m_antes; }
    PreguntasHasta(const PreguntasHasta&) = delete;
    PreguntasHasta& operator=(const PreguntasHasta&) = delete;

private:
    IssueStamping::StampCall m_antes;
};

// The status line's room in the design.
constexpr int kAnchoEstado = 314;

// How many pixels the status line lacks, in the window's bold font, to show "Conectando al
// servidor..." whole; the window widens by that much.
int FaltaAlEstado(const TFont& fuente) {
    TCanvas medida;
    medida.Font().Assign(fuente);
    return std::max(0, medida.TextWidth(kConectando) - kAnchoEstado);
}

// The bytes of the UTF-8 character that starts at `at`.
size_t LargoCaracter(const std::string& texto, size_t at) {
    size_t n = 1;
    while (at + n < texto.size() && (static_cast<unsigned char>(texto[at + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

std::string SinBlancosAlFinal(const std::string& texto) {
    const size_t fin = texto.find_last_not_of(' ');
    return fin == std::string::npos ? std::string() : texto.substr(0, fin + 1);
}

// `texto` in lines no wider than `ancho` in the canvas's font: broken at blanks, and a word wider
// than a line (a long folder name in a path) after its last "/" that fits, else where the line is
// full, so that every character shows.
std::string EnLineas(const TCanvas& medida, const std::string& texto, int ancho) {
    std::string salida;
    std::string linea;
    const auto cierra = [&] {
        salida += SinBlancosAlFinal(linea) + "\n";
        linea.clear();
    };
    for (size_t i = 0; i < texto.size();) {
        if (texto[i] == '\n') {
            cierra();
            ++i;
            continue;
        }
        // A word with the blanks after it.
        size_t fin = texto.find_first_of(" \n", i);
        fin = fin == std::string::npos ? texto.size() : texto.find_first_not_of(' ', fin);
        fin = fin == std::string::npos ? texto.size() : fin;
        std::string palabra = texto.substr(i, fin - i);
        i = fin;
        if (medida.TextWidth(linea + SinBlancosAlFinal(palabra)) <= ancho) {
            linea += palabra;
            continue;
        }
        if (!linea.empty())
            cierra();
        while (medida.TextWidth(SinBlancosAlFinal(palabra)) > ancho) {
            size_t corte = LargoCaracter(palabra, 0);
            for (size_t j = corte; j < palabra.size();) {
                j += LargoCaracter(palabra, j);
                if (medida.TextWidth(palabra.substr(0, j)) > ancho)
                    break;
                corte = j;
            }
            if (const size_t barra = palabra.rfind('/', corte - 1); barra != std::string::npos && barra > 0)
                corte = barra + 1;
            linea = palabra.substr(0, corte);
            cierra();
            palabra.erase(0, corte);
        }
        linea = palabra;
    }
    return salida + SinBlancosAlFinal(linea);
}

} // namespace

TForm18::TForm18(TComponent* Owner)
    : TForm(Owner), QNTSession("ZLQ"), empresas(QNTSession, "dbempresas"), qempresas(QNTSession) {
    SetName("Form18");
    SetCaption("Empresas");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({});
    SetPosition(TPosition::poDesktopCenter);
    Font().SetStyle({TFontStyle::fsBold});
    // The window widens by what the status line lacks; the buttons keep their place at the right.
    const int mas = FaltaAlEstado(Font());
    SetClientWidth(350 + mas);
    SetClientHeight(162);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(0, 0, 353 + mas, 49);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetBounds(8, 54, 334 + mas, 66);

    Label1 = new TLabel(GroupBox1);
    Label1->SetName("Label1");
    Label1->SetBounds(10, 16, kAnchoEstado + mas, 16);
    Label1->SetCaption("Empresa");
    m_anchoEstado = kAnchoEstado + mas;
    m_altoEstado = std::max(16, Label1->Height());

    ComboBox1 = new TComboBox(GroupBox1);
    ComboBox1->SetName("ComboBox1");
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(10, 34, 314 + mas, 24);

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetCaption("Entrar");
    BitBtn1->SetBounds(172 + mas, 128, 82, 28);
    BitBtn1->OnClick = Handler(this, &TForm18::BitBtn1Click);

    BitBtn5 = new TBitBtn(this);
    BitBtn5->SetName("BitBtn5");
    BitBtn5->SetCaption("Salir");
    BitBtn5->SetBounds(260 + mas, 128, 82, 28);
    BitBtn5->OnClick = Handler(this, &TForm18::BitBtn5Click);
    // Pressed while the opening waits for the stamping service, it ends the run afterwards.
    vcl::ClosesWindow(BitBtn5, this);

    // Never seen: it lies beyond the client area.
    ListBox1 = new TListBox(this);
    ListBox1->SetName("ListBox1");
    ListBox1->SetBounds(400 + mas, 0, 120, 97);

    DrawHeader();

    // The splash hands over to this window when it goes.
    splash_screen::ShowCompanyChooser = [] {
        if (Form18)
            Form18->Show();
    };

    OnCreate = Handler(this, &TForm18::FormCreate);
    OnClose = Handler(this, &TForm18::FormClose);
    DoCreate();
}

TForm18::~TForm18() {
    // The data module works on this window's session, so it never outlives it, whatever order
    // the windows are freed in.
    if (Data && Data->QNTDB == &QNTSession)
        Data->Free();
    if (Form18 == this)
        Form18 = nullptr;
}

void TForm18::MuestraEstado(const std::string& texto) {
    // One line while the text fits the status line's room; a longer message (a settings file that
    // names its path and line) takes more lines there, a path wider than the room broken within, and
    // the lines past the first push the company box, the group and the buttons down, and the window
    // grows by as much.
    TCanvas medida;
    medida.Font().Assign(Font());
    Label1->SetWordWrap(false);
    Label1->SetBounds(10, 16, m_anchoEstado, m_altoEstado);
    Label1->SetCaption(EnLineas(medida, texto, m_anchoEstado));
    const int mas = std::max(0, Label1->Height() - m_altoEstado);
    ComboBox1->SetTop(34 + mas);
    GroupBox1->SetHeight(66 + mas);
    BitBtn1->SetTop(128 + mas);
    BitBtn5->SetTop(128 + mas);
    SetClientHeight(162 + mas);
}

void TForm18::DrawHeader() {
    TBitmap& picture = Image1->Picture().Bitmap();
    picture.SetSize(Image1->Width(), 49);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = RGB(16, 52, 112);
    canvas.FillRect({0, 0, Image1->Width(), 49});
    canvas.Brush().Style = TBrushStyle::bsClear;
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetSize(16);
    canvas.Font().SetStyle({TFontStyle::fsBold});
    canvas.TextOut(12, 10, ProductName);
    Image1->Picture().Changed();
}

void TForm18::FormCreate(TObject*) {
    // A second instance of the program ends quietly: no folder, no session, no message.
    if (Application && Application->Terminated())
        return;
    ForceProgramFormats();
    ComboBox1->SetText(kSeleccione);

    const fs::path programa = ProgramFolder();
    for (const char* carpeta : {"db", "certikey", "pdfexped", "xmlexped", "netdir", "privatedir"}) {
        std::error_code ec;
        fs::create_directories(programa / carpeta, ec);
    }

    // The session's own database lies in db; netdir and privatedir have no use on this engine.
    QNTSession.Close();
    try {
        QNTSession.Open();
        empresas.Close();
        CreateCompanyList(QNTSession);
        cargaEmpresas();
    } catch (const EDamagedDatabase& e) {
        // Nothing is written into a damaged database, nor from a log that is not its own: the program
        // says so, SQLite's own words go to the log, and it ends as a failed run.
        WriteCause("Form18.FormCreate");
        Dialogs().MessageBox(std::string(ProductName) + " Error grave", e.what(), MsgIcon::Error,
                             MsgButtons::Ok);
        if (Application) {
            Application->SetExitCode(1);
            Application->Terminate();
        }
    } catch (const EDatabaseError& e) {
        // The message alone, over an empty list, reads as companies gone: the window says why the list
        // is empty, and only "Salir" is left.
        WriteCause("Form18.FormCreate");
        if (Application)
            Application->ShowException(e.what());
        std::string causa = e.what();
        if (!causa.empty() && causa.back() != '.')
            causa += '.';
        MuestraEstado(
            "La lista de empresas está vacía porque no se pudo leer; no se borró ninguna empresa. " + causa);
        BitBtn1->SetEnabled(false);
    }
}

void TForm18::cargaEmpresas() {
    ComboBox1->Clear();
    ComboBox1->Items().Add(kSeleccione);
    qempresas.Close();
    qempresas.SQL.SetText("select rfc,nombre from " + QuoteIdent("dbempresas"));
    {
        OpenGuard abierta(qempresas);
        for (; !qempresas.Eof(); qempresas.Next())
            ComboBox1->Items().Add(qempresas.FieldByName("rfc").AsString() + "->" +
                                   qempresas.FieldByName("nombre").AsString());
    }
    ComboBox1->SetItemIndex(0);

    if (ComboBox1->Items().Count() == 1) {
        const std::string producto = ProductName;
        Dialogs().MessageBox(producto + " WIZARD",
                             "¡Usted no ha configurado " + producto + "," + "\n" +
                                 " le sugerimos abra el asistente" + producto +
                                 " WIZARD para realizar este proceso!",
                             MsgIcon::Warning, MsgButtons::Ok);
    }
}

void TForm18::BitBtn1Click(TObject*) {
    // Entering works once per run, whatever follows. The keyboard focus goes back to the company
    // box first: the window would hand it on to "Salir", and a second press of the space bar meant
    // for "Entrar" would end the run once the company is open.
    ComboBox1->SetFocus();
    BitBtn1->SetEnabled(false);
    if (ComboBox1->ItemIndex() < 0)
        return;

    const std::string texto = ComboBox1->Text();
    const size_t flecha = texto.find("->");
    if (flecha == std::string::npos)
        return;
    const std::string rfc = texto.substr(0, flecha);
    if (Utf8Length(rfc) < 11)
        return;

    Data = new TData(Application, QNTSession);
    Data->abreEmpresa(rfc);
    bool conectado = false;
    {
        // While the stamping service is asked the window keeps answering and says what it waits for;
        // the user's clicks wait, and "Salir" or a close is carried out once the opening is done.
        const TInputHold hold(this);
        const Instante inicio = Ahora();
        m_limite = inicio + kLimiteApertura;
        TInputHold::SetNotice("Revisando los documentos de una sesión anterior");
        {
            // Documents a closed session stamped but did not finish filing are filed now.
            const PreguntasHasta preguntas(inicio + kPreguntaRecuperacion, Ahora);
            IssueJournal::RecoverOpenCompany();
        }
        LlenaSeries();
        conectado = checaTR();
    }
    if (conectado)
        AbrirMain();
}

void TForm18::LlenaSeries() {
    ListBox1->Clear();
    TQuery q(QNTSession);
    q.SQL.SetText("select serie from " + QuoteIdent(Data->Series->TableName()) + " order by rowid");
    OpenGuard abierta(q);
    std::vector<std::string> vistas;
    for (; !q.Eof(); q.Next()) {
        const std::string serie = q.FieldByName("serie").AsString();
        bool nueva = true;
        for (const std::string& vista : vistas)
            nueva = nueva && vista != serie;
        if (!nueva)
            continue;
        vistas.push_back(serie);
        ListBox1->Items().Add(serie);
    }
}

void TForm18::BitBtn5Click(TObject*) {
    Application->Terminate();
}

void TForm18::FormClose(TObject* Sender, TCloseAction&) {
    // A close request of the window manager (Alt+F4, its close button) ends the run as "Salir"
    // does: a hidden chooser would leave the program running with no window.
    BitBtn5Click(Sender);
}

bool TForm18::checaTR() {
    try {
        MuestraEstado(kConectando);
        std::vector<std::string> series;
        for (int i = 0; i < ListBox1->Items().Count(); ++i)
            series.push_back(ListBox1->Items()[i]);
        // The client knows the company by its RFC, which the company key writes with "_" for "-".
        const std::string rfc = StringReplaceAll(Data->claveEmpresa, "_", "-");
        if (!series.empty())
            TInputHold::SetNotice("Esperando al servicio de timbrado: timbrados de " + NombraSeries(series));
        // Measured from the press of "Entrar", the recovery's requests included.
        const Instante desde = m_limite == Instante() ? Ahora() : m_limite - kLimiteApertura;
        auto respuestas = ConsultaALaVez(
            series, rfc, ConsultaTimbre, desde + kLimiteApertura,
            [] {
                if (IssueJournal::WhileStampWaits())
                    IssueJournal::WhileStampWaits()();
            },
            Ahora);
        TInputHold::SetNotice(std::string());
        // A series whose query had not ended has no answer of the service, which would say why:
        // the message says the opening stopped waiting.
        const std::string sinTiempo =
            SinTiempo(SinTerminar(series, respuestas),
                      std::chrono::duration_cast<std::chrono::seconds>(Ahora() - desde));
        const std::string porque = sinTiempo.empty() ? std::string() : "\n" + sinTiempo;
        const ReporteTimbres reporte = ConsultaTimbres(series, rfc, RespuestasDadas(std::move(respuestas)));
        if (reporte.reportado && reporte.sinRespuesta.empty())
            Dialogs().MessageBox("Timbrado", reporte.texto, MsgIcon::Information, MsgButtons::Ok);
        else if (reporte.reportado)
            Dialogs().MessageBox("Timbrado", reporte.texto + "\n" + SinRespuesta(reporte) + porque,
                                 MsgIcon::Warning, MsgButtons::Ok);
        else
            Dialogs().MessageBox("Timbrado", SinTimbres(reporte) + porque, MsgIcon::Warning, MsgButtons::Ok);
    } catch (const std::exception& e) {
        WriteCause("Form18.checaTR");
        // Without the stamping service the company cannot be worked: only "Salir" is left. The
        // account's settings or key that cannot be read are no connection's fault: their message
        // names the file.
        const bool archivo =
            dynamic_cast<const EIniFileException*>(&e) || dynamic_cast<const ECryptoError*>(&e);
        MuestraEstado(archivo ? std::string(e.what()) : "Error en la conexión intentelo mas tarde.");
        return false;
    }
    return true;
}

void TForm18::AbrirMain() {
    // A regime file that cannot be read is reported here, before the regime is asked again.
    const std::string regimen = RegimenFiscalFile::Read(ProgramFolder(), Data->claveEmpresa);

    if (regimen.empty()) {
        if (!RegimenFiscalFrm)
            RegimenFiscalFrm = new TRegimenFiscalFrm(Application);
        RegimenFiscalFrm->Show();
    } else {
        Data->regimenFiscal = regimen;
        TRegimenFiscalFrm::openMainForm();
    }
    Hide();
}
