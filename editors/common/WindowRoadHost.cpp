/*
 * Copies the installments dialog's six boxes as text into a TInstallmentBoxes; without the dialog,
 * the default-built record is returned unchanged.
 */
#include "WindowRoadHost.h"

#include "Parcialidades.h"

TInstallmentBoxes InstallmentDialogBoxes() {
    TInstallmentBoxes p;
    if (!ParcialidadesFrm)
        return p;
    p.count = ParcialidadesFrm->JvEdit1->Text();
    p.number = ParcialidadesFrm->JvEdit2->Text();
    p.of = ParcialidadesFrm->JvEdit3->Text();
    p.originalUuid = ParcialidadesFrm->Edit2->Text();
    p.originalDate = ParcialidadesFrm->Edit1->Text();
    p.originalAmount = ParcialidadesFrm->JvEdit4->Text();
    return p;
}
