#pragma once
// What every editor window does alike as its road's host: "Generar" (BitBtn2) and "Limpiar
// Campos" (BitBtn3) off and the program held while the road runs and back with the RFC box (Edit2) and the
// focus on "Generar", the application's pending messages, the data module's free memory, the window minimised
// and the main window's viewer. Each window's host adds the rest.

#include "Forms.h"
#include "InputHold.h"
#include "InvoiceSnapshot.h"
#include "Unit1.h"
#include "Unit9.h"

#include <cstdint>
#include <string>

template <typename Host, typename Form> class TWindowRoadHost : public Host {
public:
    explicit TWindowRoadHost(Form& form) : f(form) {}

    // While the road runs the program is held (InputHold.h): nothing the user does closes the
    // window or changes the document under it.
    void SetBusy(bool busy) override {
        f.BitBtn2->SetEnabled(!busy);
        f.BitBtn3->SetEnabled(!busy);
        m_hold.Busy(&f, busy);
        if (busy)
            return;
        f.Edit2->SetEnabled(true);
        if (f.BitBtn2->CanFocus())
            f.BitBtn2->SetFocus();
    }
    void ProcessMessages() override {
        if (Application)
            Application->ProcessMessages();
    }
    int64_t FreeMemoryMB() override {
        Data->leeMemoria();
        return Data->memoriaLibreMB;
    }
    void Minimize() override { f.SetWindowState(TWindowState::wsMinimized); }
    void ShowPreview(const std::string& pdfPath) override {
        if (Form1)
            Form1->muestraVisor(pdfPath);
    }

protected:
    Form& f;

private:
    TRoadHold m_hold;
};

// The installments dialog's boxes as a window's snapshot takes them; empty without the dialog.
TInstallmentBoxes InstallmentDialogBoxes();
