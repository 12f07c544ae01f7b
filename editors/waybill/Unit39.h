#pragma once
// "Carta Porte": the waybill editor. The user captures the receptor, the payment terms, the
// transport details (five dialogs of "Detalles del Transporte"), the concepts and the tax options
// of a transfer document; the totals follow every change. The document lives in the unit's state
// (Unit39State.h) and the window's TDatosCartaPorte, so that the issuing road reads it without a
// window; the totals are the invoice editor's totals class in its waybill variant.
//
// One window at a time, held in Form39; the main window's hidden "Crear Carta Porte" restores it
// when it exists. Closing frees it, empties the transport details and shows the main window.

#include "ComCtrls.h"
#include "ConceptEntryRow.h"
#include "Currency.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Grids.h"
#include "Menus.h"
#include "ReceptorGroup.h"
#include "StdCtrls.h"
#include "Unit39State.h"
#include "ValidateEdit.h"
#include "WaybillData.h"
#include "XMLDocument.h"

#include <functional>
#include <string>

class TForm21;

class TForm39 : public TForm, public TGrupoReceptor, public TCamposConcepto, public TDatosCartaPorte {
public:
    explicit TForm39(TComponent* AOwner);
    ~TForm39() override;

    // Receptor group "Datos Fiscales de Receptor", after its first controls (TGrupoReceptor).
    TLabel* Label11;
    TComboBox* ComboBox2; // kind of sale
    TCheckBox* CheckBox7; // "Detallista"
    TEdit* Edit4;         // order number
    TLabel* Label12;
    TComboBox* ComboBox1; // currency
    TCheckBox* chk1;      // "Mostrar Divisas"
    TCheckBox* CheckBox1; // "Factura a Credito"
    TLabel* Label26;
    TDateTimePicker* DateTimePicker1;
    TLabel* Label5;
    TEdit* Edit20; // discount reason
    TLabel* Label30;
    TComboBox* ComboBox6; // payment form
    TLabel* Label34;
    TLabel* Label41;
    TLabel* Label43;
    TLabel* Label27;
    TComboBox* ComboBox5; // payment method
    TLabel* Label42;
    TEdit* Edit9; // account number

    // Group "Detalles del Transporte".
    TGroupBox* GroupBox6;
    TBitBtn* BitBtn4; // "Origen/Destino"
    TBitBtn* BitBtn5; // "Chofer"
    TBitBtn* BitBtn6; // "Matricula(s)"
    TBitBtn* BitBtn7; // "Mercancias"
    TBitBtn* BitBtn8; // "Fecha del Transporte"

    // Group "Concepto", after its entry row (TCamposConcepto).
    TListBox* ListBox3;

    TStringGrid* StringGrid1;

    // Lower groups.
    TGroupBox* GroupBox5; // "Pagaré"
    TCheckBox* CheckBox4; // "Mostrar pagaré"
    TLabel* Label6;
    TEdit* Edit3;         // monthly interest
    TGroupBox* GroupBox7; // "Impuesto Local Trasladado"
    TEdit* Edit5;
    TEdit* Edit6;
    TLabel* Label28;
    TGroupBox* GroupBox8; // "Impuesto Local Retenido"
    TEdit* Edit7;
    TEdit* Edit8;
    TLabel* Label29;
    TLabel* Label40;
    TComboBox* ComboBox9; // series
    TLabel* Label25;
    TComboBox* ComboBox4; // branch
    TBitBtn* BitBtn3;     // "Limpiar Campos"
    TBitBtn* BitBtn2;     // "Generar Carta Porte"

    // Totals group.
    TGroupBox* GroupBox4;
    TLabel* Label19;
    TLabel* Label22; // subtotal
    TLabel* Label7;
    TEdit* Edit21; // discount %
    TLabel* Label33;
    TLabel* Label20;
    TEdit* Edit16; // VAT %
    TLabel* Label23;
    TLabel* Label10; // "IEPS:"
    TLabel* Label9;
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
    TLabel* Label24; // total

    // Right of the client area, never seen.
    TLabel* Label4;
    TComboBox* ComboBox10; // IVA kind
    TComboBox* ComboBox7;  // document kind
    TListBox* ListBox4;
    TMemo* Memo1;
    TCheckBox* CheckBox5; // "Codigo de barras"
    TCheckBox* CheckBox6; // "Enviar por email"

    // Menus.
    TPopupMenu* JvPopupMenu1;
    TMenuItem* ImportarFactura1;
    TMenuItem* GuardarFactura1;
    TMenuItem* AbrirFactura1;
    TMenuItem* InformacinAdicional1;
    TMenuItem* IVA1;
    TMenuItem* N161;
    TMenuItem* N111;
    TPopupMenu* PopupMenu1;
    TMenuItem* issh;
    TMenuItem* isf;
    TMenuItem* iepsm;
    TMenuItem* itemeiva;
    TMenuItem* itemtiva;
    TMenuItem* InfoAduana;
    TMenuItem* Descripcinadicional1;

    TOpenDialog* OpenDialog1; // import
    TSaveDialog* SaveDialog1; // drafts
    TOpenDialog* OpenDialog2;
    TXMLDocument XMLDocument1;
    TXMLDocument SAVEINVOICE;

    // The client window the editor created last.
    TForm21* ClientWindow = nullptr;

    // Issuing the waybill ("Generar Carta Porte").
    static std::function<void(TForm39&)> OnGenerarCartaPorte;
    void CadenaOriginalTimbrado(const std::string& stampedText);
    // One receivable of a credit sale on the open company's books.
    void PostReceivable(const std::string& branch, const std::string& idfact, Currency amount,
                        const std::string& receptorRfc, int folio, const std::string& serie,
                        TDateTime dueDate, TDateTime issueTime);

    // TDestinoCliente
    TReceptorCliente& ReceptorCliente() override { return Receptor; }
    // The address in two lines, then the focus to "Factura a Credito".
    void ShowReceptorAddress() override;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn3Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);

    // Receptor and header.
    void Edit1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit1DblClick(TObject* Sender);
    void Edit2DblClick(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void ListBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ApplicationEvents1ShortCut(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2KeyPress(TObject* Sender, char32_t& Key);
    void SpeedButton1Click(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void CheckBox7Click(TObject* Sender);
    void chk1Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void ComboBox6Exit(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void InformacinAdicional1Click(TObject* Sender);

    // Transport details.
    void BitBtn4Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void BitBtn6Click(TObject* Sender);
    void BitBtn7Click(TObject* Sender);
    void BitBtn8Click(TObject* Sender);

    // Concept entry.
    void BitBtn1Click(TObject* Sender);
    void StringGrid1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void Edit13KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ListBox3DblClick(TObject* Sender);
    void Edit13Change(TObject* Sender);
    void Edit13DblClick(TObject* Sender);
    void isshClick(TObject* Sender);
    void isfClick(TObject* Sender);
    void iepsmClick(TObject* Sender);
    void InfoAduanaClick(TObject* Sender);
    void itemeivaClick(TObject* Sender);
    void itemtivaClick(TObject* Sender);
    void Descripcinadicional1Click(TObject* Sender);
    void Edit12Exit(TObject* Sender);
    void Edit14Exit(TObject* Sender);

    // Totals and taxes.
    void NumericFieldExit(TObject* Sender);
    void Edit16Change(TObject* Sender);
    void Edit21Change(TObject* Sender);
    void Edit20Exit(TObject* Sender);
    void Edit3Exit(TObject* Sender);
    void Edit5Exit(TObject* Sender);
    void Edit7Exit(TObject* Sender);
    void Edit8Exit(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void ComboBox8Change(TObject* Sender);
    void ComboBox10Change(TObject* Sender);
    void N161Click(TObject* Sender);
    void N111Click(TObject* Sender);
    void JvValidateEdit1Change(TObject* Sender);

    // Text import and drafts.
    void ImportarFactura1Click(TObject* Sender);
    void GuardarFactura1Click(TObject* Sender);
    void AbrirFactura1Click(TObject* Sender);

    // The boxes of the totals panel as the totals class reads them.
    TOpcionesTotales CajasTotales() const;
    // The series of tipo 3 of the chosen branch.
    void LoadSeries();
    std::string PatronImporte() const;

private:
    void CreaMenus();
    void CreaReceptor();
    void CreaTransporte();
    void CreaConcepto();
    void CreaInferior();
    void CreaTotales();
    void CreaDialogosArchivo();
    void ConectaCampos();
    void LeeAjustes();
    void AbreDetalles(int modo);
    void AbreClienteRegistro();
    void TerminaTipoVenta();
    void MuestraIva(const std::string& tasa, bool once);
    void ImportaReceptor(const std::vector<std::string>& lineas);
    void ImportaEncabezado(const std::string& linea);
    void ImportaConcepto(const std::string& linea, int indice);
    void ImportaConceptos(const std::vector<std::string>& lineas);
    void LeeBorrador(const std::string& ruta);
};

extern TForm39* Form39;

namespace Unit39 {
// Redraws the grid of Form39 from rows 1..n of the table and recomputes every total and label.
void RecalculateTotals(TStringGrid* grid, int n);
// Removes row k; with no row left the totals are zeroed and the ISSH/RSF choice cleared.
void DeleteConceptRow(int k);
// Empties the receptor and header of Form39 and reloads its series.
void ClearReceptor();
// Empties the concept list, the entry row, the totals and the document's options of Form39.
void ClearConcepts();
// Selects the last item equal to the text, adding it first when missing.
bool SelectOrAddComboItem(TComboBox* combo, const std::string& text);
// Selects the last item equal to the text, item 0 when none is.
void SelectComboText(TComboBox* combo, const std::string& text);
} // namespace Unit39
