#pragma once
// "Recibo Fiscal": the receipt editor. One concept (a professional fee, a cash donation for a
// donee, or a property lease with its cuenta predial), its amount, an optional discount, IVA, the
// IVA and ISR retentions and one local transferred and one local retained tax. The totals follow
// every qualifying change (TotalesRecibo); the boxes' key rules come from shell/keyfilter.
//
// One window at a time, held in Form13; the main window's "Crear Recibo" restores it when it
// exists. Closing frees it and shows the main window again.

#include "ComCtrls.h"
#include "Currency.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "ReceiptData.h"
#include "ReceiptRoad.h"
#include "ReceptorGroup.h"
#include "StdCtrls.h"
#include "Unit13State.h"
#include "XMLDocument.h"

#include <functional>
#include <string>

class TForm21;

class TForm13 : public TForm, public TGrupoReceptor, public TDatosRecibo {
public:
    explicit TForm13(TComponent* AOwner);
    ~TForm13() override;

    // Receptor group "Datos Fiscales de Receptor", after its first controls (TGrupoReceptor).
    TLabel* Label4;
    TComboBox* ComboBox2; // sale type
    TLabel* Label5;
    TComboBox* ComboBox10; // IVA type
    TCheckBox* CheckBox6;  // "Mostrar Divisas"
    TLabel* Label6;
    TComboBox* ComboBox1; // currency
    TCheckBox* CheckBox1; // "Factura a Credito"
    TLabel* Label7;
    TDateTimePicker* DateTimePicker1;
    TLabel* Label8;
    TComboBox* ComboBox7; // receipt kind
    TLabel* Label9;
    TComboBox* ComboBox6; // payment form
    TLabel* Label11;
    TLabel* Label29;
    TLabel* Label41;
    TLabel* Label10;
    TComboBox* ComboBox5; // payment method
    TLabel* Label12;
    TEdit* Edit5; // account number

    // Concept group.
    TGroupBox* GroupBox2;
    TLabel* Label13;
    TComboBox* ComboBox8; // unit
    TLabel* Label14;
    TEdit* Edit20; // discount reason
    TLabel* Label15;
    TMemo* Memo1; // concept
    TListBox* ListBox3;
    TLabel* Label18;
    TEdit* Edit3;         // cuenta predial
    TGroupBox* GroupBox4; // "Pagare"
    TCheckBox* CheckBox2; // "Mostrar Pagaré"
    TLabel* Label19;
    TEdit* Edit4; // monthly interest %
    TLabel* Label20;
    TLabel* Label21;
    TComboBox* ComboBox9; // series
    TLabel* Label25;
    TComboBox* ComboBox4; // branch
    TBitBtn* BitBtn3;     // "Limpiar Campos"
    TBitBtn* BitBtn2;     // "Generar Recibo"

    // Totals group.
    TGroupBox* GroupBox3;
    TLabel* Label26;
    TEdit* Edit13; // amount
    TLabel* Label27;
    TEdit* Edit21; // discount %
    TLabel* Label33;
    TLabel* Label28;
    TLabel* Label17; // subtotal
    TLabel* Label30;
    TEdit* Edit16; // IVA %
    TLabel* Label23;
    TLabel* Label31;
    TEdit* Edit15; // local transferred tax: name, rate
    TEdit* Edit22;
    TLabel* Label37;
    TCheckBox* CheckBox4; // "Retenciones"
    TLabel* Label32;
    TRadioButton* RadioButton1; // "2/3"
    TRadioButton* RadioButton2; // "100%"
    TLabel* Label16;
    TCheckBox* CheckBox5; // "ISR RET:"
    TEdit* Edit14;        // ISR %
    TLabel* Label22;
    TLabel* Label34;
    TEdit* Edit24; // local retained tax: name, rate
    TEdit* Edit23;
    TLabel* Label38;
    TLabel* Label35;
    TLabel* Label24; // total

    // Off-screen: only drafts fill it.
    TEdit* Edit12;

    // Menu of the window and both groups.
    TPopupMenu* PopupMenu1;
    TMenuItem* GuardarFactura1;
    TMenuItem* AbrirFactura1;
    TMenuItem* InformacinAdicional1;

    // Drafts: the file dialogs and the document a save fills.
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog1;
    TXMLDocument XMLDocument1;

    // The client window the editor created last in capture or register mode.
    TForm21* ClientWindow = nullptr;

    // The issuing road's settings that are not the window's (its pauses, the PDF library); tests
    // put theirs here.
    static TReceiptSettings RoadSettings;
    // What the road reads of the window.
    TReceiptSnapshot Snapshot() const;
    void CadenaOriginalTimbrado(const std::string& stampedText);
    // The postings of Postings::TBooks, on the open company's books.
    void PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                             const std::string& side);
    void UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount);
    void PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                        TDateTime dueDate, const std::string& serie, int folio,
                        const std::string& receptorRfc, Currency amount);

    // TDestinoCliente
    TReceptorCliente& ReceptorCliente() override { return Receptor; }
    void ShowReceptorAddress() override;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The box texts and choices the totals are computed from.
    TEntradaRecibo EntradaTotales() const;
    void RecalculateTotals();

    // Look-ups.
    void Edit1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit1DblClick(TObject* Sender);
    void Edit2KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2DblClick(TObject* Sender);
    void Edit2KeyPress(TObject* Sender, char32_t& Key);
    void Memo1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ListBox1DblClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void ListBox3DblClick(TObject* Sender);
    void ApplicationEvents1ShortCut(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ComboBox2Change(TObject* Sender);

    // Entry rules with a handler of their own (the key sets are key rules).
    void Edit13Exit(TObject* Sender);
    void Edit21Exit(TObject* Sender);
    void Edit21Change(TObject* Sender);
    void Edit16Exit(TObject* Sender);
    void Edit16Change(TObject* Sender);
    void Edit14Exit(TObject* Sender);
    void Edit14Change(TObject* Sender);
    void Edit22Exit(TObject* Sender);
    void Edit22Change(TObject* Sender);
    void Edit23Exit(TObject* Sender);
    void Edit23Change(TObject* Sender);
    void Edit15Exit(TObject* Sender);
    void Edit24Exit(TObject* Sender);
    void Edit20Exit(TObject* Sender);
    void ComboBox6Exit(TObject* Sender);
    void Edit12Exit(TObject* Sender);
    void Edit12Change(TObject* Sender);

    // Side controls.
    void GuardarFactura1Click(TObject* Sender);
    void AbrirFactura1Click(TObject* Sender);
    void InformacinAdicional1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void CheckBox5Click(TObject* Sender);
    void CheckBox6Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void Edit4Exit(TObject* Sender);
    void ComboBox7Change(TObject* Sender);
    void ComboBox10Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);

    // The series of the branch shown, income series (tipo 1).
    void LoadSeries();

private:
    void CreaMenu();
    void CreaReceptor();
    void CreaConcepto();
    void CreaTotales();
    void CreaDialogosArchivo();
    void ConectaCampos();
    void LeeTasaIva();
    void LeeAjustes();
    void AbreClienteRegistro();
    void AbreClienteCaptura();
};

extern TForm13* Form13;

namespace Unit13 {
// Empties the receptor and the fields of Form13 after a receipt was issued or on "Limpiar Campos",
// and reloads its series list.
void ClearReceptor();
// Zeroes the totals and resets the totals group and the retention, pagaré and currency controls
// of Form13.
void ResetTotals();
} // namespace Unit13
