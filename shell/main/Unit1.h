#pragma once
// The main window: a bar across the top of the work area with the menu bar and the tool bar from
// which every command of the program starts, each behind its right. It also shows the modal PDF
// preview and the send-by-mail window for the other windows, polls the TXT drop folder and ends
// the application.

#include "ActnList.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "UserSession.h"

#include <optional>
#include <string>
#include <vector>

// One command of the action list, in list order.
struct TDefinicionAccion {
    const char* Nombre;
    const char* Caption;
    const char* Categoria; // empty: no category
    // The right the access-key gate tests; none for an open command.
    std::optional<TPermiso> Permiso;
    // The action itself is hidden (not only its menu and tool-bar items).
    bool Oculta;
};

// One entry of a bar: the menu's items and sub-items, or the tool bar's buttons.
struct TElementoBarra {
    std::string Caption;
    std::string Accion; // the action it runs; empty for a menu heading
    bool Visible;
};

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    TActionList* ActionManager1;
    TMainMenu* ActionMainMenuBar1;
    TToolBar* ActionToolBar1;
    TTimer* Timer1; // quit: 100 ms, off until the quit sequence
    TTimer* Timer5; // TXT drop-folder poll: 1000 ms, switched by the TXT bridge

    TAction* Action1;
    TAction* Action3;
    TAction* Action4;
    TAction* Action5;
    TAction* Action6;
    TAction* Action8;
    TAction* Action9;
    TAction* Action10;
    TAction* Action20;
    TAction* Action21;
    TAction* act1;
    TAction* Action11;
    TAction* Action12;
    TAction* Action13;
    TAction* Action14;
    TAction* Action16;
    TAction* Action36;
    TAction* Action17;
    TAction* Action18;
    TAction* Action19;
    TAction* Action22;
    TAction* Action23;
    TAction* Action26;
    TAction* Action27;
    TAction* Action28;
    TAction* Action29;
    TAction* Action30;
    TAction* Action7;
    TAction* Action31;
    TAction* Action32;
    TAction* Action34;
    TAction* Action35;
    TAction* Action37;
    TAction* Action2;
    TAction* Action33;
    TAction* Action41;

    // The preview shown last by muestraVisor and the mail window made last by muestraCorreo.
    TForm* visorPDF = nullptr;
    TForm* ventanaCorreo = nullptr;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer5Timer(TObject* Sender);

    void Action1Execute(TObject* Sender);
    void Action3Execute(TObject* Sender);
    void Action4Execute(TObject* Sender);
    void Action5Execute(TObject* Sender);
    void Action6Execute(TObject* Sender);
    void Action8Execute(TObject* Sender);
    void Action9Execute(TObject* Sender);
    void Action10Execute(TObject* Sender);
    void Action20Execute(TObject* Sender);
    void Action21Execute(TObject* Sender);
    void act1Execute(TObject* Sender);
    void Action11Execute(TObject* Sender);
    void Action13Execute(TObject* Sender);
    void Action16Execute(TObject* Sender);
    void Action36Execute(TObject* Sender);
    void Action17Execute(TObject* Sender);
    void Action18Execute(TObject* Sender);
    void Action19Execute(TObject* Sender);
    void Action22Execute(TObject* Sender);
    void Action23Execute(TObject* Sender);
    void Action26Execute(TObject* Sender);
    void Action27Execute(TObject* Sender);
    void Action28Execute(TObject* Sender);
    void Action29Execute(TObject* Sender);
    void Action30Execute(TObject* Sender);
    void Action7Execute(TObject* Sender);
    void Action31Execute(TObject* Sender);
    void Action32Execute(TObject* Sender);
    void Action34Execute(TObject* Sender);
    void Action35Execute(TObject* Sender);
    void Action37Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void Action33Execute(TObject* Sender);
    void Action41Execute(TObject* Sender);

    // Shows a PDF in the modal preview and returns once it is closed. Errors are swallowed.
    void muestraVisor(const std::string& pdfPath);
    // Opens the send-by-mail window for one stamped document, modeless. Errors are swallowed.
    void muestraCorreo(const std::string& destino, const std::string& nombreReceptor,
                       const std::string& rutaXml);

    // The commands in action-list order, and what the bars show.
    static const std::vector<TDefinicionAccion>& Acciones();
    TAction* AccionPorNombre(const std::string& nombre) const;
    const std::string& Categoria(const TAction* action) const;
    const std::vector<TElementoBarra>& ElementosBarra() const { return m_barra; }
    bool VistaTradicional() const { return Action19->Checked(); }

private:
    void CreaAcciones();
    void CreaMenu();
    void CreaBarra();
    void Coloca();
    // The access-key gate of the data module's login state; closed while there is no data module.
    bool Permite(TPermiso permiso);
    void Salir();

    std::vector<std::pair<TAction*, std::string>> m_categorias;
    std::vector<TElementoBarra> m_barra;
    TMenuItem* m_vistaTradicional = nullptr;
};

extern TForm1* Form1;

namespace Unit1 {
// The maker's web site; the support page is its path "/web/?p=soporte". Read from
// Quenthora.ini [Soporte] sitio in the program folder, with this default.
inline constexpr const char* kSitioFabricante = "http://www.quenthora.com.mx";
std::string PaginaSoporte();
// The tax authority's CFDI portal, which the explorer and the cancellations open: Quenthora.ini
// [Soporte] portalcfdi in the program folder, with this default.
inline constexpr const char* kPortalCFDI = "https://portalcfdi.facturaelectronica.sat.gob.mx/";
std::string PortalCFDI();
// The bridge settings of the company: <program folder>db/<company key>ODBC.ini, [SAE3.0] conn.
bool PuenteSAE30(const std::string& claveEmpresa);
// Files of a folder that are not folders, hidden and system files included.
int CuentaArchivos(const std::string& carpeta);
} // namespace Unit1
