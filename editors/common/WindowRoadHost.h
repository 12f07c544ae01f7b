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

// The series box (ComboBox9, "serie->next folio") filled again, its choice kept: after a press of
// "Generar" the next folio it showed may have changed, handed back by a settled document or taken by
// another program of the company. A serie that is gone leaves none chosen, never another one.
template <typename Form> void ShowNextFolios(Form& f) {
    const auto serieOf = [](const std::string& item) { return item.substr(0, item.find("->")); };
    const int chosen = f.ComboBox9->ItemIndex();
    const std::string serie = chosen >= 0 ? serieOf(f.ComboBox9->Items()[chosen]) : std::string();
    f.LoadSeries();
    int again = -1;
    for (int i = 0; chosen >= 0 && i < f.ComboBox9->Items().Count() && again < 0; ++i)
        if (serieOf(f.ComboBox9->Items()[i]) == serie)
            again = i;
    f.ComboBox9->SetItemIndex(again);
}

// The installments dialog's boxes as a window's snapshot takes them; empty without the dialog.
TInstallmentBoxes InstallmentDialogBoxes();
