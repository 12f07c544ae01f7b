#pragma once
// "Factura Comercial": the invoice editor. The user captures the receptor, the payment terms, the
// branch and series, the concepts and the tax options; the totals follow every change. The
// document itself lives in the unit's state (Unit8State.h) and the totals are computed by
// TTotalesFactura; this window reads its boxes into them and shows the results.
//
// One window at a time, held in Form8; the main window's "Crear Factura" restores it when it
// exists. Closing frees it and asks nothing.

#include "AdvancedSettings.h"
#include "ClienteDestino.h"
#include "ComCtrls.h"
#include "ConceptEntryRow.h"
#include "Currency.h"
#include "Dialogs.h"
#include "EditorRecords.h"
#include "Forms.h"
#include "Grids.h"
#include "InvoiceSnapshot.h"
#include "Menus.h"
#include "PrinterSettings.h"
#include "ReceptorGroup.h"
#include "StdCtrls.h"
#include "StringList.h"
#include "Unit8State.h"
#include "ValidateEdit.h"
#include "XMLDocument.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TForm21;

class TForm8 : public TForm, public TGrupoReceptor, public TCamposConcepto {
public:
    explicit TForm8(TComponent* AOwner);
    ~TForm8() override;

    // Receptor group "Datos Fiscales de Receptor", after its first controls (TGrupoReceptor).
    TRadioButton* RadioButton3; // "Venta Normal"
    TRadioButton* RadioButton4; // "Venta al Público General"
    TRadioButton* RadioButton5; // "Venta a Extranjeros sin RFC"
    TRadioButton* RadioButton6; // "Venta Global"
    TLabel* Label34;
    TComboBox* ComboBox7; // document kind
    TLabel* Label30;
    TComboBox* ComboBox6; // payment form
    TLabel* Label32;
    TLabel* Label43;
    TLabel* Label44;
    TLabel* Label27;
    TComboBox* ComboBox5; // payment method
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TListBox* ListBox5; // chosen payment methods
    TLabel* Label7;
    TCheckBox* CheckBox9; // "Detallista"
    TEdit* Edit4;         // order number
    TLabel* Label12;
    TCheckBox* chk1;      // "Mostrar Divisas"
    TComboBox* ComboBox1; // currency
    TCheckBox* CheckBox1; // "Factura a Credito"
    TLabel* Label26;
    TDateTimePicker* DateTimePicker1;
    TLabel* Label42;
    TEdit* Edit10; // account number

    // Group "Concepto", after its entry row (TCamposConcepto).
    TCheckBox* campoOP;
    TEdit* identifica;
    TGroupBox* GroupBox8;       // inline IEPS
    TRadioButton* RadioButton1; // "Tabaco"
    TRadioButton* RadioButton2; // "Alcohol"
    TComboBox* ComboBox12;
    TEdit* Edit9; // IEPS %
    TLabel* Label41;
    TListBox* ListBox3;

    // Bottom group.
    TGroupBox* GroupBox3;
    TStringGrid* StringGrid1;
    TGroupBox* GroupBox5; // "Condiciones de Pago"
    TCheckBox* CheckBox4; // "Mostrar pagaré"
    TLabel* Label5;
    TEdit* Edit3; // monthly interest %
    TLabel* Label6;
    TLabel* Label40;
    TComboBox* ComboBox9; // series
    TLabel* Label25;
    TComboBox* ComboBox4; // branch
    TGroupBox* GroupBox7; // "Impuesto Local Trasladado"
    TEdit* Edit5;
    TEdit* Edit6;
    TLabel* Label35;
    TLabel* Label28;
    TGroupBox* GroupBox6; // "Impuesto Local Retenido"
    TEdit* Edit7;
    TEdit* Edit8;
    TLabel* Label36;
    TLabel* Label29;
    TGroupBox* GroupBox4; // totals
    TLabel* Label19;
    TLabel* Label22;
    TCheckBox* CheckBox8; // "Desc:"
    TEdit* Edit21;        // discount %
    TLabel* Label33;
    TLabel* Label10;
    TLabel* Label9;
    TLabel* Label20;
    TEdit* Edit16; // VAT %
    TLabel* Label23;
    TCheckBox* CheckBox2; // "Ret. IVA %"
    TLabel* Label38;
    TCheckBox* CheckBox3; // "ISN"
    TEdit* Edit22;
    TLabel* Label37;
    TComboBox* ComboBox8; // "ISSH", "RSF"
    TEdit* Edit23;
    TLabel* Label39;
    TLabel* Label8;
    TValidateEdit* JvValidateEdit1; // services
    TLabel* Label21;
    TLabel* Label24;  // total
    TBitBtn* BitBtn3; // "Limpiar Campos"
    TBitBtn* BitBtn2; // "Generar Factura"

    // Value holders the user does not see.
    TComboBox* ComboBox10; // IVA type
    TComboBox* ComboBox2;  // sale type
    TEdit* Edit20;         // discount reason
    TListBox* ListBox4;
    TMemo* Memo1;
    TCheckBox* CheckBox5;
    TCheckBox* CheckBox6;
    TDateTimePicker* DateTimePicker2;

    // Menus.
    TPopupMenu* PopupMenu1;
    TMenuItem* issh;
    TMenuItem* isf;
    TMenuItem* iepsm;
    TMenuItem* ConceptoquecausaIEPSGasolina1;
    TMenuItem* itemeiva;
    TMenuItem* itemtiva;
    TMenuItem* InfoAduana;
    TMenuItem* Descripcinadicional1;
    TPopupMenu* JvPopupMenu1;
    TMenuItem* ImportarFactura1;
    TMenuItem* GuardarFactura1;
    TMenuItem* AbrirFactura1;
    TMenuItem* InformacinAdicional1;
    TMenuItem* IVA1;
    TMenuItem* N161;
    TMenuItem* N111;

    // Window state.
    TReceptorCliente Receptor;
    std::unique_ptr<TAditionalInfo> AdditionalInfo;
    std::unique_ptr<TReal> RetainedIvaRate;
    std::unique_ptr<TInfoAduanas> PendingCustoms;
    bool IepsDialogConcept = false;
    double IepsDialogRate = 0;
    double IepsDialogAmount = 0;
    TStringList IepsByRate;
    TForm21* ClientWindow = nullptr;
    bool LoadingDraft = false;
    std::array<TStringList, 3> CustomsLists;
    // What only the issuing road reads: the imported date and its flag, the special data.
    bool ImportedDate = false;
    std::string ImportedDateText;
    std::array<std::string, 3> SpecialData;
    std::string PrivateText;
    PrinterSettings Printer;
    bool Donataria = false;
    std::string DonatAuthorizationNumber;
    TDateTime DonatAuthorizationDate = 0;
    AdvancedSettings ViewConfig; // uses, template, invoiceFormat, precision, sufijo
    bool AdditionalFieldsShown = false;
    bool ServicesEnabled = false;

    // The text import (ImportaFactura.cpp) and the drafts (BorradoresFactura.cpp).
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog2;
    TXMLDocument SAVEINVOICE2;
    void ImportarFactura1Click(TObject* Sender);
    void GuardarFactura1Click(TObject* Sender);
    void AbrirFactura1Click(TObject* Sender);

    // TDestinoCliente
    TReceptorCliente& ReceptorCliente() override { return Receptor; }
    void ShowReceptorAddress() override;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn3Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void ApplicationEvents1ShortCut(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // Concept entry.
    void BitBtn1Click(TObject* Sender);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void bloqueaIEPSta();
    void desbloqueaIEPSta();
    void Edit13KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ListBox3DblClick(TObject* Sender);
    void Edit13Change(TObject* Sender);
    void Edit13DblClick(TObject* Sender);
    void isshClick(TObject* Sender);
    void isfClick(TObject* Sender);
    void InfoAduanaClick(TObject* Sender);
    void itemeivaClick(TObject* Sender);
    void itemtivaClick(TObject* Sender);
    void iepsmClick(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void ComboBox12Change(TObject* Sender);
    void ConceptoquecausaIEPSGasolina1Click(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void campoOPClick(TObject* Sender);

    // Taxes.
    void N161Click(TObject* Sender);
    void N111Click(TObject* Sender);
    void CheckBox8Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void ComboBox8Change(TObject* Sender);
    void JvValidateEdit1Change(TObject* Sender);

    // Receptor, payment, currency and series.
    void Edit1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit1DblClick(TObject* Sender);
    void Edit2DblClick(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void Edit2KeyPress(TObject* Sender, char32_t& Key);
    void SpeedButton1Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void RadioButton4Click(TObject* Sender);
    void RadioButton5Click(TObject* Sender);
    void RadioButton6Click(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void CheckBox9Click(TObject* Sender);
    void chk1Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox7Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void InformacinAdicional1Click(TObject* Sender);
    void Descripcinadicional1Click(TObject* Sender);

    // The issuing road (InvoiceRoad.h): "Generar Factura" runs on a snapshot of the window; a click while
    // it runs starts nothing.
    bool Issuing = false;
    TIssueSnapshot Snapshot() const;
    // Postings of the open company's books (the ledger of the month of opening).
    void PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                             const std::string& side);
    void UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount);
    void PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                        TDateTime dueDate, const std::string& serie, int folio,
                        const std::string& receptorRfc, Currency amount);
    // The stamp complement's original string of a stamped document into the data module.
    void CadenaOriginalTimbrado(const std::string& stampedText);

    void LoadSeries();
    std::string PaymentMethodCodes() const;
    std::string BuildDonatariasFragment() const;
    // The precision option of the advanced settings: six decimals.
    bool Precision() const { return ViewConfig.precision; }

private:
    void CreaDialogosArchivo();
    void ImportaReceptor(const std::string& linea);
    void ImportaEncabezado(const std::string& linea);
    void ImportaCamposAdicionales(const std::string& linea);
    void ImportaConcepto(const std::string& linea, int numero);
    void ImportaConceptos(const std::vector<std::string>& lineas);
    void LeeBorrador(const std::string& ruta);
    void CreaReceptor();
    void CreaConcepto();
    void CreaInferior();
    void CreaMenus();
    void ConectaCampos();
    void CargaSeries(int tipo);
    void ReiniciaReceptor();
    // The generic public receptor of "Venta al Público General" and "Venta Global".
    void VentaAlPublico();
    // The end of every sale-type choice: totals and the address shown again.
    void TerminaTipoVenta();
    void AbreClienteRegistro();
    void AbreClienteCaptura();
    void MuestraCliente(bool conCorreo, const struct TCliente& cliente);
    void LeeAjustes();
    bool PasaCompuerta();
    std::string PatronImporte() const;
};

extern TForm8* Form8;

namespace Unit8 {
// Recomputes the totals of the editor in Form8 from the first `rows` rows of the table, writes
// them to its labels and the grid.
void RecalculateTotals(TStringGrid* grid, int rows);
// Removes row `row` of the table and the grid; with no row left the totals are zeroed.
void DeleteConceptRow(int row);
// Empty the receptor and the header of Form8 / its concepts and totals.
void ClearReceptor();
void ClearConcepts();
} // namespace Unit8
