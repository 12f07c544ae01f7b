/*
 * Forwards the main window's requests to the windows of the printed representation, the reports
 * and the TXT bridge. The Abre routines pass a form's global to ShowSingleWindow or call that
 * form's Show routine. The TXT routines read or change the bridge's settings window through the
 * global BridgeTXTForma, and do nothing, return false or return an empty string while that global
 * is null. The two std::function objects are variables, so they can be reassigned at run time.
 */
#include "WindowsToCome.h"

#include "BridgeTXT.h"
#include "ChildWindows.h"
#include "Unit12.h"
#include "Unit16.h"
#include "Unit2.h"
#include "Unit22.h"
#include "Unit23.h"
#include "Unit24.h"
#include "Unit25.h"
#include "Unit29.h"
#include "Unit31.h"
#include "Unit37.h"

namespace VentanaPorVenir {

void AbreForm2() {
    ShowSingleWindow(Form2);
}
void AbreForm12() {
    ShowSingleWindow(Form12);
}
void AbreForm16() {
    ShowSingleWindow(Form16);
}
void AbreForm37() {
    ShowSingleWindow(Form37);
}
void DeshabilitaArbolForm2() {
    if (Form2)
        Form2->TreeView1->SetEnabled(false);
}
void AbreForm24() {
    ShowForm24();
}
void AbreForm25() {
    ShowForm25();
}
void AbreForm29() {
    ShowForm29();
}
void AbreForm31() {
    ShowForm31();
}
void AbreForm23() {
    ShowForm23();
}
void CreaPendientesBridgeTXT() {
    if (BridgeTXTForma)
        BridgeTXTForma->PendingFiles.clear();
}
// The pending list and the memo are emptied before the listing, so the cycle started last works
// only on files found by this call.
void ProcesaPendientesTXT() {
    if (!BridgeTXTForma)
        return;
    BridgeTXTForma->PendingFiles.clear();
    BridgeTXTForma->Memo1->Lines().Clear();
    BridgeTXTForma->ListPendingTxtFiles();
    BridgeTXTForma->iniciaCiclo();
}

bool TrabajoPendienteTXT() {
    return BridgeTXTForma && BridgeTXTForma->WorkLeft();
}

bool FacturacionAutomaticaTXT() {
    // Both the bridge's AutoInvoicing flag and its ticked box are needed; either one alone gives
    // false.
    return BridgeTXTForma && BridgeTXTForma->AutoInvoicing && BridgeTXTForma->CheckBox1->Checked();
}
std::string CarpetaBridgeTXT() {
    return BridgeTXTForma ? BridgeTXTForma->SourceFolder : std::string();
}
void SetCarpetaBridgeTXT(const std::string& carpeta) {
    if (BridgeTXTForma)
        BridgeTXTForma->SourceFolder = carpeta;
}

// Each call takes a fresh copy of the boxes and alerts, so a later change in the window is not
// seen by values copied earlier.
std::function<InterruptoresBridgeTXT()> InterruptoresTXT = [] {
    InterruptoresBridgeTXT txt;
    if (const TBridgeTXTForma* f = BridgeTXTForma) {
        txt.exportaTXT = f->CheckBox4->Checked();
        txt.detalleTXT = f->CheckBox5->Checked();
        txt.separador = f->Edit2->Text();
        txt.alertaGeneracion = f->GenerationAlert;
        txt.alertaImpresion = f->PrintAlert;
    }
    return txt;
};

std::function<TForm*(TComponent*, const std::string&)> CreaForm22 = [](TComponent* owner,
                                                                       const std::string& pdfPath) -> TForm* {
    return TForm22::CreateForFile(owner, pdfPath);
};

} // namespace VentanaPorVenir
