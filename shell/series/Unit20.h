#pragma once
// The series editor "Mis Series y Folios": a new series, or a new folio range for a series of the
// chosen branch. Opened modally from the list; every opening starts from its initial values.

#include "ActnList.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"

#include <string>

class TForm20 : public TForm {
public:
    explicit TForm20(TComponent* Owner);
    ~TForm20() override;

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* Action1; // "&Guardar"
    TLabel* Label1;
    TComboBox* ComboBox1;
    TValueListEditor* ValueListEditor1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);

    // Prepares the editor for an existing series from one row of the list; the folio and issued
    // texts are not used.
    void LoadSeriesRow(const std::string& sucname, const std::string& serie, const std::string& fini,
                       const std::string& fdin, const std::string& cant, const std::string& folio,
                       const std::string& exped, const std::string& tipo);

private:
    // The branch chosen in the list: its text equals one of the aliases.
    bool HaySucursal() const;
};

extern TForm20* Form20;
