#pragma once
// "Configuración Bridge TXT": the drop folder of the TXT bridge, its automatic invoicing and the
// alerts of the unattended invoice editor, and the switches of the document editors' TXT export.
// The program block makes it hidden at start-up; closing it arms or disarms the main window's poll
// (Timer5), which then runs the cycle (DropFolderCycle.h) on the files dropped in the folder.

#include "DropFolderCycle.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "IssueJournal.h"
#include "StdCtrls.h"
#include "TrabajoTXT.h"
#include "UnattendedEditor.h"
#include "VigiaTXT.h"

#include <memory>
#include <string>
#include <vector>

class TBridgeTXTForma : public TForm {
public:
    explicit TBridgeTXTForma(TComponent* Owner);
    ~TBridgeTXTForma() override;

    TGroupBox* GroupBox1; // "Origen de facturas en formato TXT"
    TLabel* Label1;       // "Carpeta Origen"
    TEdit* Edit1;         // the drop folder, chosen with SpeedButton1
    TSpeedButton* SpeedButton1;
    TGroupBox* GroupBox2; // "Configuración"
    TCheckBox* CheckBox1; // "Activar facturación automática"
    TCheckBox* CheckBox2; // "Activar alerta de generación de factura nueva"
    TCheckBox* CheckBox3; // "Activar alerta de impresión de factura nueva"
    TGroupBox* GroupBox3; // "Exportación"
    TCheckBox* CheckBox4; // "Activar exportación automática de información a archivo TXT"
    TLabel* Label2;       // "Delimitador"
    TEdit* Edit2;
    TCheckBox* CheckBox5; // "Activar detalle de información"
    // Outside the visible client area: the queue (the next file first) and the current file's text.
    TMemo* Memo1;
    TMemo* Memo2;

    std::string SourceFolder;
    // The names the last listing found in the drop folder.
    std::vector<std::string> PendingFiles;
    // Automatic invoicing armed by the last closing of the window.
    bool AutoInvoicing = false;
    // The alert boxes as the window was last closed.
    bool GenerationAlert = false;
    bool PrintAlert = false;

    void FormCreate(TObject* Sender);
    void Inicializa();
    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void CheckBox5Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // Appends the drop folder's text files that are whole to PendingFiles and shows them in the
    // queue.
    void ListPendingTxtFiles();
    // True when a work folder holds files that a stopped bridge left, which a cycle finishes.
    bool WorkLeft();
    // Runs the cycle over the queue.
    void iniciaCiclo();

    // The invoice editor the cycle drives; tests put their own here.
    void SetEditor(std::unique_ptr<BridgeTXT::TEditorDesatendido> editor) { m_editor = std::move(editor); }

private:
    void HabilitaConfiguracion(bool on);
    void MuestraCola(const std::vector<std::string>& cola);
    // The bridge's work folder for the drop folder, taken at its first cycle and kept while the
    // program runs; null when it cannot be had.
    BridgeTXT::TTrabajoTXT* Trabajo();

    std::unique_ptr<BridgeTXT::TEditorDesatendido> m_editor = BridgeTXT::ProgramInvoiceEditor();
    std::unique_ptr<BridgeTXT::TTrabajoTXT> m_trabajo;
    std::string m_raizTrabajo;
    // Why the bridge could not start because the company database was busy, as last said; empty
    // otherwise.
    std::string m_baseOcupada;
    BridgeTXT::TVigiaTXT m_vigia;
};

extern TBridgeTXTForma* BridgeTXTForma;

namespace BridgeTXT {
// The stamp journal's recovery over the open company, and of this program's own stamped documents
// whose records wait (IssueJournal::FinishOwnStamped): what it filed, in words for the log.
TRecuperacion RecuperaDiario();
// The recovery's step for the TXT bridge: closes the claims whose invoice is filed (ClaimsRecovery.h),
// over the work folders of the program folder and of the company's drop folder.
void CierraTomasArchivadas(const TIssueCompany& company, IssueJournal::TRecovery& recovery);
// The journal's outcome step for the TXT bridge: the claim tied to a document recorded or refused says
// so (TFacturaa::Desenlace).
void DesenlaceDeToma(TSession& session, const std::string& serie, int folio, const std::string& sello,
                     bool registrada);
// Writes the folder and the two alerts to the section TXT of the company's advanced settings.
void SaveSettings();
} // namespace BridgeTXT
