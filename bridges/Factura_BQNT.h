#pragma once
// "Facturación Bridge": one sale of a SAE 3.0 installation becomes a stamped CFDI. The sale is read
// from the dBase tables of the SAE data folder through the queries the settings wizard generated;
// the customer from the program's client table. The writers, the sale arithmetic, the records and
// the issuing road are the window-free pieces of bridges/sae; this window only moves their data
// between its controls, the data module's two memory sets and them.

#include "ExtCtrls.h"
#include "Forms.h"
#include "Grids.h"
#include "InputHold.h"
#include "QueryPlaceholders.h"
#include "SaeCfdiWriter.h"
#include "SaeRoad.h"
#include "StdCtrls.h"

#include <functional>
#include <string>

class TDataSet;
class TQuery;

class TFacturacionQNT : public TForm, private TSaeHost {
public:
    explicit TFacturacionQNT(TComponent* Owner);
    ~TFacturacionQNT() override;

    // "Cliente"
    TGroupBox* GroupBox1;
    TLabel* Label1; // "RFC:"
    TComboBox* ComboBox1;
    TBitBtn* BitBtn2; // customer search
    TLabel* Label2;   // "Razón social:"
    TEdit* Edit1;
    TLabel* Label3; // "Domicilio fiscal"
    TStaticText* StaticText1;
    TCheckBox* CheckBox6; // "Enviar por email"
    // "Datos de Venta"
    TGroupBox* GroupBox2;
    TLabel* Label4; // "Categoria del Comprobante"
    TComboBox* ComboBox7;
    TLabel* Label5; // "ID_Venta"
    TEdit* Edit2;
    TBitBtn* BitBtn1;     // sale search
    TCheckBox* CheckBox1; // "Factura a Crédito"
    TLabel* Label6;       // "Fecha Límite "
    TEdit* Edit3;
    TCheckBox* CheckBox2; // "Pagaré"
    TEdit* Edit4;         // monthly interest
    TLabel* Label7;       // "% mensual de"
    TLabel* Label8;       // "Interese Moratorio"
    TLabel* Label9;       // "Método de Pago"
    TComboBox* ComboBox4;
    TListBox* ListBox1;
    TSpeedButton* SpeedButton1; // add
    TSpeedButton* SpeedButton2; // remove
    TSpeedButton* SpeedButton3; // up
    TSpeedButton* SpeedButton4; // down
    TLabel* Label10;            // "Número de Cuenta"
    TEdit* Edit5;
    TButton* Button1; // "Información Adicional"
    // "Forma de Pago"
    TGroupBox* GroupBox3;
    TRadioButton* RadioButton1; // "Una sola exhibición"
    TRadioButton* RadioButton2; // "Parcialidades"
    TRadioButton* RadioButton3; // "Pago parcialidad"
    // "Detalle de venta"
    TGroupBox* GroupBox4;
    TStringGrid* StringGrid1;
    // "Totales"
    TGroupBox* GroupBox5;
    TLabel* LabelSubtotal;
    TLabel* LabelDescuento;
    TLabel* LabelIeps;
    TLabel* LabelIva;
    TLabel* LabelIssh;
    TLabel* LabelRetIva;
    TLabel* LabelIsf;
    TLabel* LabelTotal;
    // "Timbrado"
    TGroupBox* GroupBox6;
    TLabel* Label11; // "Series y Folios"
    TComboBox* ComboBox3;
    TLabel* Label12; // "Matriz - Sucursal"
    TComboBox* ComboBox5;
    TBitBtn* BitBtn4; // "Facturar"
    TBitBtn* BitBtn5; // "Borrar Datos"

    // The settings file's queries, the last sale's header and the last customer.
    Factura_BQNT::TSaeRow Queries;
    Factura_BQNT::TSaeRow SaleValues;
    Factura_BQNT::TSaeRow CustomerValues;
    double SaleSubtotal = 0, SaleTotal = 0, SaleIeps = 0, SaleIva = 0;
    // The sale's header rows and its lines as its tax query reads them, with or without their
    // article; -1 before a search.
    int SaleRows = -1;
    int SaleLineRows = -1;
    // Those rows themselves (PRECIO, DESCUENTO, IEPS, IVA), whose sums by rate are ODBC_IMP.
    std::vector<Factura_BQNT::TSaeRow> SaleTaxRows;
    int SearchMonth = 0, SearchYear = 0;
    std::string DocType, DocKey;
    std::string SaeFolder;
    bool UseOwnLayout = false;
    std::string TemplateFile, InvoiceFormatFile;
    bool PrintAlways = false;
    int MiniprinterDriver = 0;
    std::string MiniprinterPort;
    // Whether the settings file was found: without it the window closes as soon as it is made.
    bool Configured() const { return m_configured; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn2Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void ComboBox7Change(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void ComboBox1Enter(TObject* Sender);
    void ComboBox1KeyPress(TObject* Sender, char32_t& Key);
    void Edit5Exit(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    void LoadSaeDetail(const std::string& query);
    void LoadSaeSale(const std::string& query);
    void LoadSaeTaxes(const std::string& query);
    void ResetWindow() override;
    void ClearCustomer();
    void ReloadWindow();
    void getSucu(const std::string& text);
    // The customer query with the RFC bound; true when a row came back.
    bool QueryCustomer(const std::string& rfc);
    void LoadCustomerAddress();
    std::string FindInvoicedSaeDocument(const std::string& tipDoc, const std::string& clvDoc);
    std::string FindInstallmentParent(const std::string& tipDoc, const std::string& clvDoc);
    std::string PaymentMethodCodes() const;

    // The road's settings; tests set the pauses and output.
    TSaeSettings RoadSettings;
    // Shows a PDF; empty: the main window's preview. Tests put their own here.
    static std::function<void(const std::string& pdfPath)> Preview;

private:
    // TSaeHost
    void ApplyLayout(bool useOwnLayout, const std::string& templateFile,
                     const std::string& invoiceFormatFile) override;
    void SetBusy(bool busy) override;
    void ProcessMessages() override;
    void FocusGrid() override;
    void CloseLines() override;
    void Minimize() override;
    TForm* Window() override { return this; }
    void ShowMail(const std::string& address, const std::string& name, const std::string& xmlPath) override;
    void ShowPreview(const std::string& pdfPath) override;

    std::string Query(const char* name) const;
    void RunSaeQuery(TQuery& q, const std::string& query);
    void FillSeries(int tipo);
    void FillBranches();
    void ShowGrid();
    void ShowAmounts(double descuento);
    TSaeSnapshot Snapshot() const;
    void SetCustomer(const std::string& name, const std::string& value);

    bool m_configured = false;
    // The values of the last sale search's placeholders.
    std::vector<PlaceholderValue> m_placeholders;
    // The program held while a sale is on its way to its stamp.
    TRoadHold m_hold;
};

extern TFacturacionQNT* FacturacionQNT;
