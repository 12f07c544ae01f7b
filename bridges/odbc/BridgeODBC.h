#pragma once
// "Bridge": invoices one sale of an outside sales system read through the company's bridge
// settings (an ODBC data source and one query per kind of sale data). The sale key loads the sale
// (SaleLoader.h), the panel "Timbrado" chooses the branch and series (SeriesPanel.h), and
// "Facturar" issues it (BridgeRoad.h). The window is made once into its global and freed when
// closed; "Crear Bridge" restores it while it exists.

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Grids.h"
#include "SaleLoader.h"
#include "StdCtrls.h"
#include "XMLDocument.h"

#include <string>

class TBridge : public TForm {
public:
    explicit TBridge(TComponent* Owner);
    ~TBridge() override;

    // "Venta"
    TGroupBox* GroupBox1;
    TEdit* Edit1; // the sale key
    TSpeedButton* SpeedButton1;
    // "Cliente"
    TGroupBox* GroupBox2;
    TLabel* Label1;
    TLabel* Label2;
    TEdit* Edit2; // RFC
    TEdit* Edit3; // name
    TValueListEditor* ValueListEditor1;
    // "Detalles de la venta"
    TGroupBox* GroupBox3;
    TEdit* Edit23;        // "Forma de Pago:"
    TEdit* Edit24;        // "Condiciones de Pago:"
    TEdit* Edit25;        // "Método de Pago:"
    TEdit* Edit26;        // "NumCtaPago:"
    TEdit* Edit14;        // "Moneda"
    TEdit* Edit15;        // "Tipo de Cambio"
    TEdit* Edit16;        // "Motivo del Descuento"
    TCheckBox* CheckBox1; // "Comprobante Parcialidad"
    // "Detalle de venta"
    TGroupBox* GroupBox4;
    TListBox* ListBox1;   // "Productos o Servicios"
    TEdit* Edit17;        // "Unidad"
    TEdit* Edit18;        // "Descripción"
    TEdit* Edit19;        // "Cantidad"
    TEdit* Edit20;        // "Valor Unitario"
    TEdit* Edit21;        // "Importe"
    TEdit* Edit22;        // "Número de Identificación"
    TCheckBox* CheckBox2; // "Información Adicional"
    // "Timbrado"
    TGroupBox* GroupBox5;
    TEdit* Edit4;         // "Timbres Disponibles"
    TEdit* Edit5;         // "Tipo"
    TComboBox* ComboBox2; // "Series y Folios"
    TComboBox* ComboBox3; // "Matriz / Sucursal"
    // "Totales"
    TGroupBox* GroupBox6;
    TEdit* Edit27; // "Subtotal"
    TEdit* Edit28; // "Descuento"
    TEdit* Edit29; // "Total"
    TListBox* ListBox2;
    TBitBtn* BitBtn4; // "Facturar"
    TBitBtn* BitBtn5; // "Borrar Datos"
    // "Personalización", beyond the right edge of the client area.
    TGroupBox* GroupBox7;
    TComboBox* ComboBox1;
    // The document handed to the ticket printer.
    TXMLDocument XMLDocument1;

    // The sale, its queries and connection (ADO_SQL / ADOSET_SQL).
    BridgeODBC::TSaleLoader Sale;

    // Ticket settings of printers.ini, read when the window is made.
    bool TicketAlways = false;
    int TicketDriver = 0;
    std::string TicketPort;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ClearSale();
    // Empties what the window shows of a sale, leaving the loader's sale alone.
    void ClearControls();
    void ShowAddressRows();
    void SpeedButton1Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void ListPersonalizations();

    // Part of the panel "Timbrado".
    void LoadSeriesAndStamps();
    void ComboBox3Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void ReloadSeriesAndStamps();
    void SetExpectedVoucherType(const std::string& serie);

    // True while "Facturar" runs: a second click starts nothing.
    bool Issuing() const { return m_issuing; }

private:
    void FillSeries();
    void TypeAndBalance();
    void ShowSale();
    BridgeODBC::TBridgeCompany Company() const;

    bool m_issuing = false;
};

extern TBridge* Bridge;
