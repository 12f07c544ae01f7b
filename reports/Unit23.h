#pragma once
// "Exportar a COI 5.x": the day's cash movements of a branch as the income and egress policies of
// COI 5.x, and the four COI accounts of the company.

#include "ActnList.h"
#include "CoiPolicy.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Grids.h"

class TForm23 : public TForm {
public:
    explicit TForm23(TComponent* Owner);
    ~TForm23() override;

    TActionList* ActionList1;
    TAction* Action1; // "Guardar"
    TToolBar* ActionToolBar1;
    TDateTimePicker* DateTimePicker1;
    TValueListEditor* ValueListEditor1;
    TProgressBar* ProgressBar1;
    TSaveDialog* SaveDialog1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Saves the accounts and writes the day's policies.
    void Action1Execute(TObject* Sender);

    // The four account rows as they stand, each with "-" removed and blanks cut.
    CoiPolicy::TAccounts Accounts() const;
};

extern TForm23* Form23;

// "Exportar a COI 5.x" of the main window: creates the window on first use and shows it.
void ShowForm23();
