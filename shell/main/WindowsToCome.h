#pragma once
// The windows that the main window's commands open but whose classes come with later work (the
// document editors, the printed representation, the bridges and the reports). The main window
// calls these at the points where it opens, restores, closes or asks about such a window; each
// does nothing yet and takes its real body when its window joins the program.

#include <functional>
#include <string>

class TComponent;
class TForm;

namespace VentanaPorVenir {

// Printed representation: the explorer, template personalisation, the validator and the PDF
// creator.
void AbreForm2();
void AbreForm12();
void AbreForm16();
void AbreForm37();

// The document editors: restored to normal size when they exist, else created, then shown.
void RestauraOAbreForm8();
void RestauraOAbreForm13();
void RestauraOAbreForm39();
// Closes the invoice editor / the receipt editor when it exists.
void CierraForm8();
void CierraForm13();
// True while the invoice, receipt or waybill editor exists. The invoice editor's folder gives the
// bodies of the Form8 routines, the receipt and waybill editors' folder those of Form13 and this one.
bool ExisteEditor();
// Disables the explorer's tree when the explorer exists.
void DeshabilitaArbolForm2();

// Reports and accounting.
void AbreForm24();
void AbreForm25();
void AbreForm29();
void AbreForm31();
void AbreForm23();

// The bridges: the wizard, the ODBC bridge and the SAE 3.0 bridge.
void AbreQNTBridge();
void RestauraOAbreBridge();
void RestauraOAbreFacturacionQNT();

// The TXT drop-folder bridge's settings window (made by the program block).
// Creates its list of pending file names.
void CreaPendientesBridgeTXT();
// Automatic invoicing on and its box "Activar facturación automática" ticked.
bool FacturacionAutomaticaTXT();
std::string CarpetaBridgeTXT();
void SetCarpetaBridgeTXT(const std::string& carpeta);
// A work folder of the bridge holds files that a stopped bridge left unfinished.
bool TrabajoPendienteTXT();
// Clears the pending list and the memo, lists the pending TXT files and runs the cycle.
void ProcesaPendientesTXT();

// What the TXT bridge's settings window tells the issuing roads after each issued document: the
// export box "Activar exportación automática de información a archivo TXT", the detail box
// "Activar detalle de información", the separator box (empty: "|"), and its alerts of a new
// invoice (the issue question) and of its printing (the preview question) in unattended mode.
struct InterruptoresBridgeTXT {
    bool exportaTXT = false;
    bool detalleTXT = false;
    std::string separador;
    bool alertaGeneracion = false;
    bool alertaImpresion = false;
};
// All off and empty while the bridge's window is missing.
extern std::function<InterruptoresBridgeTXT()> InterruptoresTXT;

// The PDF preview TForm22 for a PDF file, owned by `owner`; tests put a window of their own here.
extern std::function<TForm*(TComponent* owner, const std::string& pdfPath)> CreaForm22;

} // namespace VentanaPorVenir
