#pragma once
// The tax-regime dialog of the company opening, and the opening of the main window that follows
// it. The regime of each company is kept in RegimenFiscal.ini of the program folder (see
// RegimenFiscalFile in AdvancedSettings.h).

#include "Forms.h"
#include "StdCtrls.h"

#include <functional>
#include <string>

namespace RegimenFiscal {
// Create the main window into its global (returning it) and then the explorer of issued documents
// (through the main window's opener of the explorer, which takes its body when the explorer's
// class joins the program). Tests put their own here.
extern std::function<TForm*()> CreaVentanaPrincipal;
extern std::function<void()> CreaExploradorCFD;
} // namespace RegimenFiscal

class TRegimenFiscalFrm : public TForm {
public:
    explicit TRegimenFiscalFrm(TComponent* Owner);
    ~TRegimenFiscalFrm() override;

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TComboBox* ComboBox1;
    TButton* Button1;

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Writes the regime of the open company (the file is created when missing).
    void saveRegimen(const std::string& regimen);
    // Creates the main window and then the explorer, and gives the main window the focus.
    static void openMainForm();
};

extern TRegimenFiscalFrm* RegimenFiscalFrm;
