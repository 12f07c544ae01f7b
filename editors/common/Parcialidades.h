#pragma once
// "Parcialidades": marks a document either as a parent paid in a number of installments (group
// "Parcialidades") or as installment x of y of an earlier parent document (group "Pago
// Parcialidad"). One dialog made at start-up; a caller brings one group to the front, shows it
// modally and reads the boxes afterwards. It stores nothing: it only looks parent documents up in
// the store library of the open company.

#include "Forms.h"
#include "StdCtrls.h"

class TParcialidadesFrm : public TForm {
public:
    explicit TParcialidadesFrm(TComponent* AOwner);

    TGroupBox* GroupBox1; // "Parcialidades"
    TLabel* Label1;
    TEdit* JvEdit1;       // number of installments
    TGroupBox* GroupBox2; // "Pago Parcialidad"
    TLabel* Label2;
    TEdit* Edit2; // UUID of the parent, at most 36 characters
    TListBox* ListBox1;
    TLabel* Label3;
    TEdit* JvEdit2; // installment number x
    TLabel* Label4;
    TEdit* JvEdit3; // of y
    TLabel* Label5;
    TEdit* JvEdit4; // the parent's total
    TLabel* Label6;
    TEdit* Edit1;   // the parent's date, yyyy-mm-ddThh:nn:ss
    TLabel* Label7; // "Fecha no válida"

    // Brings one of the two groups to the front; the other, which lies in the same place, is hidden.
    void MuestraGrupo(TGroupBox* grupo);
    // Decimals of the parent's total: 6 with the company's precision option, else 2.
    int AmountDecimals() const { return m_decimals; }

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Edit2KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2Exit(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void Edit1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);

private:
    // Fetches the parent and shows its installments, total and date; false when its date does
    // not read.
    void MuestraPadre(const std::string& uuid);
    void MuestraMonto(const std::string& total);
    int m_decimals = 2;
};

extern TParcialidadesFrm* ParcialidadesFrm;

// A document editor's payment form `forma` was chosen: its three installment labels are emptied;
// "PARCIALIDADES" and "PARCIALIDAD X DE Y" show the dialog with their group in front and the labels
// then tell what it holds, or the form goes back to "PAGO EN UNA SOLA EXHIBICION" when the dialog
// was left without the number of installments or the parent's UUID. The values stay in the
// dialog for the issuing road.
void EligeFormaPago(TComboBox* forma, TLabel* detalle, TLabel* folio, TLabel* fecha);
