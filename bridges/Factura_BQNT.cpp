/*
 * Provides a window, built in code, for invoicing one SAE sale through the bridge. The user
 * searches for a customer by RFC and enters a sale key. The SAE dBase tables in the configured
 * folder are then queried with the key bound through placeholders, and the sale's lines and taxes
 * are copied into the in-memory buffers ODBC_DETALLE and ODBC_IMP, which feed the grid and the
 * totals. Customer values, sale header values, row counts, document type and key, and the layout
 * are kept in members. Snapshot gathers them together with the controls' values, and BitBtn4Click
 * passes that snapshot to a TSaeRoad built with this window and RoadSettings. If FormCreate finds
 * no bridge settings file, Configured() is false and RestauraOAbreFacturacionQNT releases the
 * window.
 */
#include "Factura_BQNT.h"

#include "EditorRules.h"

#include "BridgeSettings.h"
#include "ChildWindows.h"
#include "CompanyTables.h"
#include "DescAdi.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"
#include "IssueRun.h"
#include "OpenGuard.h"
#include "Parcialidades.h"
#include "PlacedControl.h"
#include "PrinterSettings.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "QueryPlaceholders.h"
#include "QuoteIdent.h"
#include "SaeRecords.h"
#include "SaeSaleRules.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "Unit1.h"
#include "Unit9.h"
#include "WindowsToCome.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using Factura_BQNT::RowValue;
using Factura_BQNT::TSaeRow;

TFacturacionQNT* FacturacionQNT = nullptr;
// Static, so one hook serves every window. When it is set, ShowPreview uses it instead of Form1's
// viewer.
std::function<void(const std::string&)> TFacturacionQNT::Preview;

namespace {

constexpr const char* kGenericRfc = "XAXX010101000";

std::string Amount(double v) {
    // Uses the current thousands and decimal separators; with comma and period, 1234.5 becomes "$
    // 1,234.50".
    return FormatFloat("$ ###,###,##0.00", v);
}

void Warn(const std::string& text) {
    Dialogs().MessageBox(ProductName, text, MsgIcon::Warning, MsgButtons::Ok);
}

void SetRow(TSaeRow& row, const std::string& name, const std::string& value) {
    // Names match without regard to case, so the first entry with the same name is overwritten. An
    // unknown name is appended, which means a row never holds the same name twice.
    for (auto& [n, v] : row)
        if (SameText(n, name)) {
            v = value;
            return;
        }
    row.emplace_back(name, value);
}

// The rows from the set's current one to its end, each field by name as text.
std::vector<TSaeRow> RowsToEnd(TDataSet& set) {
    std::vector<TSaeRow> rows;
    // Leaves the set at Eof; a caller that needs to read it again must call First.
    for (; !set.Eof(); set.Next()) {
        TSaeRow row;
        for (int f = 0; f < set.FieldCount(); ++f)
            row.emplace_back(set.Fields[f].FieldName(), set.Fields[f].AsString());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows of a buffer; none while it is closed.
std::vector<TSaeRow> BufferRows(TDataSet& set) {
    if (!set.Active())
        return {};
    // Rewinds first, so every row is read wherever the cursor was left.
    set.First();
    return RowsToEnd(set);
}

// The rows of a query, opened for the reading only.
std::vector<TSaeRow> QueryRows(TQuery& q) {
    OpenGuard close(q);
    return RowsToEnd(q);
}

TLabel* AmountLabel(TWinControl* parent, const char* caption, int top) {
    // The caption sits at x 10. The amount is drawn right-aligned in a 130-pixel box at x 100, 2
    // pixels higher than the caption to line up its 13-point bold font.
    Placed<TLabel>(parent, caption, 10, top, 90, 16);
    auto* amount = new TLabel(parent);
    amount->SetAutoSize(false);
    amount->SetAlignment(TAlignment::taRightJustify);
    amount->SetBounds(100, top - 2, 130, 18);
    amount->Font().SetStyle({TFontStyle::fsBold});
    amount->Font().SetSize(13);
    amount->SetCaption("$ 0.00");
    return amount;
}

} // namespace

TFacturacionQNT::TFacturacionQNT(TComponent* Owner) : TForm(Owner) {
    SetName("FacturacionQNT");
    SetCaption("Facturación Bridge");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(538);
    SetClientHeight(717);
    Font().SetName("MS Sans Serif");
    Font().SetStyle({TFontStyle::fsBold});

    GroupBox1 = Placed<TGroupBox>(this, "Cliente", 8, 4, 522, 132);
    Label1 = Placed<TLabel>(GroupBox1, "RFC:", 10, 24, 40, 16);
    ComboBox1 = new TComboBox(GroupBox1);
    ComboBox1->SetBounds(120, 20, 160, 22);
    ComboBox1->OnEnter = Handler(this, &TFacturacionQNT::ComboBox1Enter);
    ComboBox1->OnKeyPress = Handler(this, &TFacturacionQNT::ComboBox1KeyPress);
    BitBtn2 = Placed<TBitBtn>(GroupBox1, "Buscar", 286, 19, 70, 24);
    // Stays hidden until FormCreate has found the bridge settings and shows it.
    BitBtn2->SetVisible(false);
    BitBtn2->OnClick = Handler(this, &TFacturacionQNT::BitBtn2Click);
    CheckBox6 = Placed<TCheckBox>(GroupBox1, "Enviar por email", 366, 22, 150, 20);
    Label2 = Placed<TLabel>(GroupBox1, "Razón social:", 10, 52, 108, 16);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(120, 48, 392, 22);
    Label3 = Placed<TLabel>(GroupBox1, "Domicilio fiscal", 10, 80, 108, 16);
    StaticText1 = new TStaticText(GroupBox1);
    StaticText1->SetBounds(120, 76, 392, 46);
    StaticText1->SetColor(clWhite);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSunken);

    GroupBox2 = Placed<TGroupBox>(this, "Datos de Venta", 8, 140, 522, 214);
    Label4 = Placed<TLabel>(GroupBox2, "Categoria del Comprobante", 10, 24, 186, 16);
    ComboBox7 = new TComboBox(GroupBox2);
    ComboBox7->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox7->SetBounds(198, 20, 136, 22);
    // Item 0 is blank, 1 is "Factura Normal" and 2 is "Nota de Crédito". The index serves as the
    // series tipo in FillSeries, as the category in Snapshot, and as the choice between "F" and
    // "D" in BitBtn1Click.
    for (const char* item : {"", "Factura Normal", "Nota de Crédito"})
        ComboBox7->Items().Add(item);
    ComboBox7->OnChange = Handler(this, &TFacturacionQNT::ComboBox7Change);
    Label5 = Placed<TLabel>(GroupBox2, "ID_Venta", 340, 24, 60, 16);
    Edit2 = new TEdit(GroupBox2);
    Edit2->SetBounds(400, 20, 80, 22);
    BitBtn1 = Placed<TBitBtn>(GroupBox2, "...", 484, 19, 28, 24);
    BitBtn1->OnClick = Handler(this, &TFacturacionQNT::BitBtn1Click);
    CheckBox1 = Placed<TCheckBox>(GroupBox2, "Factura a Crédito", 10, 52, 140, 20);
    CheckBox1->OnClick = Handler(this, &TFacturacionQNT::CheckBox1Click);
    Label6 = Placed<TLabel>(GroupBox2, "Fecha Límite ", 160, 54, 90, 16);
    Edit3 = new TEdit(GroupBox2);
    Edit3->SetReadOnly(true);
    Edit3->SetBounds(250, 50, 100, 22);
    CheckBox2 = Placed<TCheckBox>(GroupBox2, "Pagaré", 10, 80, 80, 20);
    CheckBox2->OnClick = Handler(this, &TFacturacionQNT::CheckBox2Click);
    Edit4 = new TEdit(GroupBox2);
    Edit4->SetText("0.0");
    Edit4->SetBounds(96, 78, 50, 22);
    Label7 = Placed<TLabel>(GroupBox2, "% mensual de", 152, 82, 90, 16);
    Label8 = Placed<TLabel>(GroupBox2, "Interese Moratorio", 258, 82, 130, 16);
    Label9 = Placed<TLabel>(GroupBox2, "Método de Pago", 10, 110, 110, 16);
    ComboBox4 = new TComboBox(GroupBox2);
    ComboBox4->SetBounds(10, 128, 230, 22);
    for (const std::string& item : ReglasFactura::MetodosPago())
        ComboBox4->Items().Add(item);
    SpeedButton1 = Placed<TSpeedButton>(GroupBox2, "+", 246, 128, 24, 22);
    SpeedButton1->OnClick = Handler(this, &TFacturacionQNT::SpeedButton1Click);
    SpeedButton2 = Placed<TSpeedButton>(GroupBox2, "-", 246, 152, 24, 22);
    SpeedButton2->OnClick = Handler(this, &TFacturacionQNT::SpeedButton2Click);
    SpeedButton3 = Placed<TSpeedButton>(GroupBox2, "↑", 488, 110, 24, 22);
    SpeedButton3->OnClick = Handler(this, &TFacturacionQNT::SpeedButton3Click);
    SpeedButton4 = Placed<TSpeedButton>(GroupBox2, "↓", 488, 134, 24, 22);
    SpeedButton4->OnClick = Handler(this, &TFacturacionQNT::SpeedButton4Click);
    ListBox1 = new TListBox(GroupBox2);
    ListBox1->SetBounds(276, 110, 206, 66);
    Label10 = Placed<TLabel>(GroupBox2, "Número de Cuenta", 10, 160, 120, 16);
    Edit5 = new TEdit(GroupBox2);
    Edit5->SetBounds(10, 180, 160, 22);
    Edit5->OnExit = Handler(this, &TFacturacionQNT::Edit5Exit);
    Button1 = Placed<TButton>(GroupBox2, "Información Adicional", 340, 180, 172, 26);
    Button1->OnClick = Handler(this, &TFacturacionQNT::Button1Click);

    GroupBox3 = Placed<TGroupBox>(this, "Forma de Pago", 8, 358, 522, 48);
    RadioButton1 = Placed<TRadioButton>(GroupBox3, "Una sola exhibición", 10, 20, 160, 20);
    RadioButton2 = Placed<TRadioButton>(GroupBox3, "Parcialidades", 190, 20, 140, 20);
    RadioButton2->OnClick = Handler(this, &TFacturacionQNT::RadioButton2Click);
    RadioButton3 = Placed<TRadioButton>(GroupBox3, "Pago parcialidad", 350, 20, 150, 20);
    RadioButton3->OnClick = Handler(this, &TFacturacionQNT::RadioButton3Click);

    GroupBox4 = Placed<TGroupBox>(this, "Detalle de venta", 8, 410, 522, 130);
    StringGrid1 = new TStringGrid(GroupBox4);
    StringGrid1->SetBounds(8, 18, 506, 104);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->OnDrawCell = Handler(this, &TFacturacionQNT::StringGrid1DrawCell);

    GroupBox5 = Placed<TGroupBox>(this, "Totales", 8, 544, 260, 168);
    LabelSubtotal = AmountLabel(GroupBox5, "Sub-Total:", 18);
    LabelDescuento = AmountLabel(GroupBox5, "Descuento: -", 36);
    LabelIeps = AmountLabel(GroupBox5, "IEPS: +", 54);
    LabelIva = AmountLabel(GroupBox5, "IVA: +", 72);
    LabelIssh = AmountLabel(GroupBox5, "ISSH: +", 90);
    LabelRetIva = AmountLabel(GroupBox5, "Ret. IVA: -", 108);
    LabelIsf = AmountLabel(GroupBox5, "ISF: -", 126);
    LabelTotal = AmountLabel(GroupBox5, "TOTAL:", 146);

    GroupBox6 = Placed<TGroupBox>(this, "Timbrado", 274, 544, 256, 110);
    Label11 = Placed<TLabel>(GroupBox6, "Series y Folios", 10, 20, 120, 16);
    ComboBox3 = new TComboBox(GroupBox6);
    ComboBox3->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox3->SetBounds(10, 38, 236, 22);
    Label12 = Placed<TLabel>(GroupBox6, "Matriz - Sucursal", 10, 62, 120, 16);
    ComboBox5 = new TComboBox(GroupBox6);
    ComboBox5->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox5->SetBounds(10, 80, 236, 22);
    ComboBox5->OnChange = Handler(this, &TFacturacionQNT::ComboBox5Change);

    BitBtn4 = Placed<TBitBtn>(this, "Facturar", 280, 664, 120, 44);
    BitBtn4->OnClick = Handler(this, &TFacturacionQNT::BitBtn4Click);
    BitBtn5 = Placed<TBitBtn>(this, "Borrar Datos", 408, 664, 120, 44);
    BitBtn5->OnClick = Handler(this, &TFacturacionQNT::BitBtn5Click);

    // The pause sleeps the calling thread, so while the road waits the window does not repaint.
    RoadSettings.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    OnCreate = Handler(this, &TFacturacionQNT::FormCreate);
    OnShow = Handler(this, &TFacturacionQNT::FormShow);
    OnClose = Handler(this, &TFacturacionQNT::FormClose);
    // Runs after OnCreate is assigned, so FormCreate runs once every control exists.
    DoCreate();
}

TFacturacionQNT::~TFacturacionQNT() {
    if (FacturacionQNT == this)
        FacturacionQNT = nullptr;
}

std::string TFacturacionQNT::Query(const char* name) const {
    // The SQL text loaded by FormCreate from the settings under that name; before that, or without
    // settings, the list is empty.
    return RowValue(Queries, name);
}

void TFacturacionQNT::FormCreate(TObject*) {
    ForceProgramFormats();
    UseOwnLayout = false;
    TemplateFile.clear();
    InvoiceFormatFile.clear();
    const BridgeSettingsFile settings(ProgramFolder(), Data->claveEmpresa);
    if (!settings.Exists()) {
        Dialogs().MessageBox(std::string(ProductName) + " BRIDGE",
                             std::string("No puede utilizar este modulo sin haber configurado ") +
                                 ProductName + " BRIDGE, configurelo en el menu configuración",
                             MsgIcon::Information, MsgButtons::Ok);
        // Returns before any buffer is opened or any query is loaded; the window cannot be used,
        // and RestauraOAbreFacturacionQNT releases it.
        m_configured = false;
        return;
    }
    m_configured = true;
    SaeFolder = settings.Connection();
    const std::pair<const char*, BridgeQuery> names[] = {
        {"QuerySales_Venta", BridgeQuery::SalesVenta},
        {"QuerySales_Imp", BridgeQuery::SalesImp},
        {"QuerySales_Detalle", BridgeQuery::SalesDetalle},
        {"QuerySales_Cliente", BridgeQuery::SalesCliente},
        {"QuerySales_DFiscal", BridgeQuery::SalesDFiscal},
        {"QuerySales_Update", BridgeQuery::SalesUpdate},
        {"QuerySales_Regis", BridgeQuery::SalesRegis},
        {"QuerySalesGlobal_Venta", BridgeQuery::SalesGlobalVenta},
        {"QuerySalesGlobal_Imp", BridgeQuery::SalesGlobalImp},
        {"QuerySalesGlobal_Detalle", BridgeQuery::SalesGlobalDetalle},
        {"QuerySalesGlobal_Update", BridgeQuery::SalesGlobalUpdate},
        {"QuerySalesGlobal_Regis", BridgeQuery::SalesGlobalRegis},
    };
    // Each named query is paired with its settings text so that Query(name) can find it later.
    for (const auto& [name, key] : names)
        Queries.emplace_back(name, settings.Query(key));

    // The buffers must be open before ResetWindow empties and reads them.
    Data->ODBC_DETALLE->Open();
    Data->ODBC_IMP->Open();
    ResetWindow();
    BitBtn2->SetEnabled(true);
    BitBtn2->SetVisible(true);

    // The printer settings are optional; without their file RoadSettings.printer keeps its
    // default.
    if (PrinterSettings::FileExists(ProgramFolder())) {
        const PrinterSettings printer = PrinterSettings::Read(ProgramFolder());
        PrintAlways = printer.always;
        MiniprinterDriver = printer.driver;
        MiniprinterPort = printer.port;
        RoadSettings.printer = printer;
    }
    // Branches come first, because the series query filters on the branch combo's text.
    FillBranches();
    FillSeries(1);
    CheckBox6->SetChecked(false);
    CheckBox6->SetEnabled(false);
    Button1->SetEnabled(false);
    CheckBox2->SetChecked(false);
    CheckBox2->SetEnabled(false);
    Edit4->SetEnabled(false);
    Edit4->SetText("0.0");
    RadioButton1->SetChecked(true);
}

void TFacturacionQNT::FormShow(TObject*) {
    // getSucu ignores its argument and lists the tipo 1 series of the current branch.
    getSucu("");
    CheckBox6->SetVisible(true);
    // The payment-form choices stay disabled until BitBtn1Click finds a sale that has not been
    // invoiced yet.
    RadioButton1->SetEnabled(false);
    RadioButton2->SetEnabled(false);
    RadioButton3->SetEnabled(false);
}

void TFacturacionQNT::FormClose(TObject*, TCloseAction& Action) {
    // The buffers are closed only when the data module still exists.
    if (Data) {
        Data->ODBC_DETALLE->Close();
        Data->ODBC_IMP->Close();
    }
    CloseBackToMainWindow(FacturacionQNT, Action);
}

void TFacturacionQNT::FillBranches() {
    ComboBox5->Clear();
    TQuery& q = *Data->QSucursales;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("select sucalias from " + QuoteIdent(Data->claveEmpresa + "dbsucursales"));
    {
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            ComboBox5->Items().Add(q.Fields[0].AsString());
    }
    // "MATRIZ" is preferred; otherwise the first branch is used, or -1 when there are none. With
    // items "NORTE" and "MATRIZ", index 1 is selected.
    const int matriz = ComboBox5->Items().IndexOf("MATRIZ");
    ComboBox5->SetItemIndex(matriz >= 0 ? matriz : ComboBox5->Items().Count() > 0 ? 0 : -1);
}

void TFacturacionQNT::FillSeries(int tipo) {
    ComboBox3->Clear();
    TQuery& q = *Data->QSeries;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("select serie, folio from " + QuoteIdent(Data->claveEmpresa + "dbseries") +
              " where sucname = :sucname and tipo = :tipo");
    q.ParamByName("sucname").SetAsString(ComboBox5->Text());
    q.ParamByName("tipo").SetAsInteger(tipo);
    // The series rows are read and the query is closed before SeriesItem runs for each one against
    // QNTDB.
    std::vector<std::pair<std::string, int>> rows;
    {
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields[0].AsString(), q.Fields[1].AsInteger());
    }
    for (const auto& [serie, folio] : rows)
        ComboBox3->Items().Add(SeriesItem(*Data->QNTDB, Data->claveEmpresa, ComboBox5->Text(), serie, folio));
    // The first series is selected, or none when the branch has no series of this tipo.
    ComboBox3->SetItemIndex(ComboBox3->Items().Count() > 0 ? 0 : -1);
}

void TFacturacionQNT::getSucu(const std::string&) {
    FillSeries(1);
}

void TFacturacionQNT::ShowGrid() {
    TDataSet& lines = *Data->ODBC_DETALLE;
    const int fields = lines.FieldCount();
    // At least one column even when the buffer has no fields. At least two rows, so the fixed
    // header row always has one data row under it, even when there are no lines.
    StringGrid1->SetColCount(std::max(fields, 1));
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < fields; ++c) {
        StringGrid1->SetCells(c, 0, lines.Fields[c].FieldName());
        StringGrid1->SetCells(c, 1, "");
    }
    const std::vector<TSaeRow> rows = BufferRows(lines);
    StringGrid1->SetRowCount(std::max<int>(int(rows.size()) + 1, 2));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < int(rows[r].size()) && c < fields; ++c) {
            const std::string& text = rows[r][size_t(c)].second;
            StringGrid1->SetCells(c, int(r) + 1, text);
            const std::string above = StringGrid1->Cells(c, int(r));
            const std::string header = StringGrid1->Cells(c, 0);
            // A column widens to 10 pixels per character only when this cell is longer than both
            // the cell above it and the header. With header "CANT", above "2" and text "12345",
            // the width becomes 50.
            if (Utf8Length(text) > Utf8Length(above) && Utf8Length(text) > Utf8Length(header))
                StringGrid1->SetColWidths(c, int(Utf8Length(text)) * 10);
        }
}

void TFacturacionQNT::ShowAmounts(double descuento) {
    // Only the discount, IVA, IEPS, total and subtotal are shown; the ISSH, Ret. IVA and ISF
    // labels keep their captions.
    LabelDescuento->SetCaption(Amount(descuento));
    LabelIva->SetCaption(Amount(SaleIva));
    LabelIeps->SetCaption(Amount(SaleIeps));
    LabelTotal->SetCaption(Amount(SaleTotal));
    LabelSubtotal->SetCaption(Amount(SaleSubtotal));
}

void TFacturacionQNT::ClearCustomer() {
    for (const char* name :
         {"RFC", "RAZON", "CALLE", "NEXT", "NINT", "COL", "CP", "LOCALIDAD", "MUNI", "EDO", "PAIS"})
        SetRow(CustomerValues, name, "");
    ComboBox1->SetText(RowValue(CustomerValues, "RFC"));
    Edit1->SetText("");
    StaticText1->SetCaption(SaeRecords::TSaeCustomerAddress{}.AddressText());
}

void TFacturacionQNT::ReloadWindow() {
    RadioButton1->SetEnabled(false);
    RadioButton2->SetEnabled(false);
    RadioButton3->SetEnabled(false);
    FillSeries(1);
    // Both buffers are emptied. Only the lines buffer is reopened for the grid, and a failure
    // there leaves the grid's header as it was.
    Data->ODBC_DETALLE->EmptyTable();
    Data->ODBC_IMP->EmptyTable();
    try {
        Data->ODBC_DETALLE->Open();
        ShowGrid();
    } catch (const std::exception&) {
        // The header stays as it was.
    }
    SaleIva = SaleIeps = SaleTotal = SaleSubtotal = 0;
    // -1 means no sale has been read; LoadSaeSale and LoadSaeTaxes set the real counts.
    SaleRows = SaleLineRows = -1;
    SaleTaxRows.clear();
    // IVA and IEPS are summed from whatever ODBC_IMP holds. A "monto" that is not a number counts
    // as 0, and every other tax name is ignored.
    for (const TSaeRow& tax : BufferRows(*Data->ODBC_IMP)) {
        const std::string impuesto = UpperCase(RowValue(tax, "impuesto"));
        double monto = 0;
        TryStrToFloat(RowValue(tax, "monto"), monto);
        if (impuesto == "IVA")
            SaleIva += monto;
        else if (impuesto == "IEPS")
            SaleIeps += monto;
    }
    ShowAmounts(0);
    FillBranches();
    // Series are listed again after FillBranches, because the selected branch may have changed.
    FillSeries(1);
    Button1->SetEnabled(false);
    CheckBox1->SetChecked(false);
    Edit3->SetText("");
}

void TFacturacionQNT::ResetWindow() {
    ClearCustomer();
    ReloadWindow();
    Edit2->SetText("");
    // Applies the category that is still selected, since ResetWindow does not reset it: a blank
    // category disables the sale controls, and any other reloads the window for that category.
    ComboBox7Change(ComboBox7);
    Edit5->SetText("");
    RadioButton1->SetChecked(true);
    ComboBox4->SetItemIndex(0);
    ComboBox4->SetText("");
    ListBox1->Clear();
}

void TFacturacionQNT::ComboBox7Change(TObject*) {
    const std::string branch = ComboBox5->Text();
    const int category = ComboBox7->ItemIndex();
    const bool on = category > 0;
    // A blank category (index 0) reloads the window, empties the sale key and payment methods,
    // disables the sale controls and returns.
    if (!on)
        ReloadWindow();
    if (!on)
        Edit2->SetText("");
    Edit2->SetEnabled(on);
    BitBtn1->SetEnabled(on);
    ComboBox4->SetEnabled(on);
    ComboBox4->SetItemIndex(0);
    ComboBox4->SetText("");
    ListBox1->SetEnabled(on);
    if (!on)
        ListBox1->Clear();
    for (TSpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        b->SetEnabled(on);
    Edit5->SetEnabled(on);
    if (!on)
        return;
    ReloadWindow();
    // Restores the branch read before ReloadWindow, whose FillBranches selected "MATRIZ" or the
    // first branch again.
    ComboBox5->SetText(branch);
    getSucu("");
    // getSucu lists tipo 1 series, and this call replaces them with the series whose tipo equals
    // the category index.
    FillSeries(category);
}

void TFacturacionQNT::ComboBox5Change(TObject*) {
    // The series tipo follows the category index; with a blank category, tipo 0 is queried.
    FillSeries(ComboBox7->ItemIndex());
}

void TFacturacionQNT::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas& canvas = StringGrid1->Canvas();
    // Every drawn cell also sets its row's height to 20.
    StringGrid1->SetRowHeights(ARow, 20);
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
    } else if (ACol < StringGrid1->ColCount() && ARow < StringGrid1->RowCount()) {
        canvas.Brush().Color = StringGrid1->Color();
        canvas.Font().SetColor(StringGrid1->Font().Color());
    }
    canvas.FillRect(Rect);
    const std::string text = StringGrid1->Cells(ACol, ARow);
    // The text is centred in the column: a column 80 wide and text 30 wide put it at Rect.Left +
    // 25.
    const int left = Rect.Left + (StringGrid1->ColWidths(ACol) - canvas.TextWidth(text)) / 2;
    canvas.TextOut(left, Rect.Top + 2, text);
    canvas.FrameRect(Rect);
}

bool TFacturacionQNT::QueryCustomer(const std::string& rfc) {
    const std::optional<TSaeRow> found =
        SaeRecords::QueryCustomer(*Data->QNTDB, Query("QuerySales_Cliente"), rfc);
    // Found values are merged into CustomerValues. When nothing is found, the previous customer's
    // values remain, and BitBtn2Click clears them.
    if (found)
        for (const auto& [name, value] : *found)
            SetRow(CustomerValues, name, value);
    Edit1->SetText(RowValue(CustomerValues, "razon"));
    return found.has_value();
}

void TFacturacionQNT::LoadCustomerAddress() {
    const SaeRecords::TSaeCustomerAddress a =
        SaeRecords::LoadCustomerAddress(*Data->QNTDB, ComboBox1->Text());
    // When found, the stored name and RFC replace what was typed. The address values are merged
    // whether found or not.
    if (a.found) {
        Edit1->SetText(a.razon);
        ComboBox1->SetText(a.rfc);
    }
    StaticText1->SetCaption(a.AddressText());
    for (const auto& [name, value] : a.Values())
        SetRow(CustomerValues, name, value);
    // Sending by email can be chosen only when the address allows mail; otherwise the box is
    // unchecked and disabled.
    CheckBox6->SetChecked(a.CanMail());
    CheckBox6->SetEnabled(a.CanMail());
}

std::string TFacturacionQNT::FindInvoicedSaeDocument(const std::string& tipDoc, const std::string& clvDoc) {
    return SaeRecords::FindInvoicedSaeDocument(*Data->QNTDB, Data->claveEmpresa, tipDoc, clvDoc);
}

std::string TFacturacionQNT::FindInstallmentParent(const std::string& tipDoc, const std::string& clvDoc) {
    return SaeRecords::FindInstallmentParent(*Data->QNTDB, Data->claveEmpresa, tipDoc, clvDoc);
}

void TFacturacionQNT::BitBtn2Click(TObject*) {
    BitBtn2->SetEnabled(true);
    BitBtn2->SetVisible(true);
    // A failure in either lookup shows the query error and leaves the customer values as they were
    // at the moment of failure.
    try {
        if (QueryCustomer(ComboBox1->Text())) {
            LoadCustomerAddress();
        } else {
            // The customer shown before is not the one typed: nothing of it may be issued to.
            const std::string typed = ComboBox1->Text();
            ClearCustomer();
            ComboBox1->SetText(typed);
            SetRow(CustomerValues, "RFC", typed);
            Warn("Cliente no encontrado.");
        }
    } catch (const std::exception&) {
        Warn("Error en la consulta");
    }
}

void TFacturacionQNT::BitBtn1Click(TObject*) {
    Button1->SetEnabled(false);
    const TDateTime today = Date();
    // The month and year come from today, not from the sale. "m" gives no leading zero, so July is
    // "7".
    const std::string month = FormatDateTime("m", today);
    const std::string year = FormatDateTime("yyyy", today);
    // The key as it is searched and recorded: blanks typed around it are no part of it.
    const std::string saleKey = Trim(Edit2->Text());
    // The type is the key's first letter, upper-cased, unless a category is chosen: " d123 " gives
    // "D", but with "Factura Normal" it becomes "F".
    DocType = UpperCase(saleKey.substr(0, saleKey.empty() ? 0 : 1));
    if (ComboBox7->ItemIndex() == 1)
        DocType = "F";
    else if (ComboBox7->ItemIndex() == 2)
        DocType = "D";
    SearchMonth = StrToInt(month);
    SearchYear = StrToInt(year);
    DocKey = saleKey;

    const std::string issued = FindInvoicedSaeDocument(DocType, DocKey);
    // A sale already stamped is not loaded again. The user may only open its stored PDF, with the
    // window minimized.
    if (!issued.empty()) {
        if (Dialogs().MessageBox(ProductName,
                                 "Esta factura ya fue generada electronicamente con el folio: " + issued +
                                     " ,¿Desea consultar esta factura?",
                                 MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
            return;
        SetWindowState(TWindowState::wsMinimized);
        std::string serie, folio;
        SplitSerieFolio(issued, serie, folio);
        const std::optional<std::string> pdf =
            StoredDocumentPath::Pdf(*Data->QNTDB, {Data->claveEmpresa, Data->emisorRFC, serie, folio});
        if (pdf)
            ShowPreview(*pdf);
        else
            Warn("No se encontró el PDF de la factura " + serie + folio + ".");
        return;
    }
    RadioButton1->SetEnabled(true);
    RadioButton2->SetEnabled(true);
    RadioButton3->SetEnabled(true);
    if (ParcialidadesFrm) {
        // The installments dialog is reset: no original UUID, amount "0" and a fixed date.
        ParcialidadesFrm->Edit2->SetText("");
        ParcialidadesFrm->JvEdit4->SetText("0");
        ParcialidadesFrm->Edit1->SetText("2012-01-01T12:00:00");
    }
    // The placeholders that RunSaeQuery binds in each SAE query for this search.
    m_placeholders = {{"$IDVENTA$", saleKey}, {"$IDMES$", month}, {"$IDANO$", year}, {"$IDDOC$", DocType}};
    SaleRows = SaleLineRows = -1;
    SaleTaxRows.clear();
    try {
        // The order is detail, sale header, taxes. If one fails, the ones before it stay loaded,
        // and the payment-form choices are disabled again.
        LoadSaeDetail(Query("QuerySales_Detalle"));
        LoadSaeSale(Query("QuerySales_Venta"));
        LoadSaeTaxes(Query("QuerySales_Imp"));
    } catch (const std::exception&) {
        Warn("Error Consulta - No encontro la venta detalle");
        RadioButton1->SetEnabled(false);
        RadioButton2->SetEnabled(false);
        RadioButton3->SetEnabled(false);
    }
}

// The SAE query with the last search's placeholders bound, set to read the dBase tables of the
// folder; the caller opens it.
void TFacturacionQNT::RunSaeQuery(TQuery& q, const std::string& query) {
    const std::optional<BoundQuery> bound = BindPlaceholders(query, m_placeholders);
    // The thrown exception reaches BitBtn1Click's handler, which shows its own message.
    if (!bound)
        throw Exception("La clave de la venta no puede ir en la consulta");
    q.Close();
    q.SetDatabaseName(SaeFolder);
    q.SQL.Clear();
    q.SQL.Add(bound->Sql);
    // Values are bound as strings by position, in the order BindPlaceholders returned them.
    for (size_t k = 0; k < bound->Values.size(); ++k)
        q.Params()[int(k)].SetAsString(bound->Values[k]);
}

void TFacturacionQNT::LoadSaeDetail(const std::string& query) {
    TQuery& q = *Data->QSAEDetelle;
    RunSaeQuery(q, query);
    // Opened here and closed when the method returns, even if copying throws.
    OpenGuard close(q);
    TMemoryData& lines = *Data->ODBC_DETALLE;
    lines.Open();
    lines.EmptyTable();
    int count = 0;
    for (; !q.Eof(); q.Next(), ++count) {
        lines.Append();
        for (int c = 0; c < q.FieldCount(); ++c)
            lines.FieldByName(q.Fields[c].FieldName()).SetAsString(UpperCase(q.Fields[c].AsString()));
        lines.Post();
    }
    ShowGrid();
    // Additional information is enabled only for a sale with exactly one line. BitBtn1Click has
    // already disabled it for any other count.
    if (count == 1) {
        Button1->SetEnabled(true);
        Button1->SetVisible(true);
    }
}

void TFacturacionQNT::LoadSaeSale(const std::string& text) {
    const std::string query =
        ComboBox7->Text() == "Nota de Crédito" ? SaeSaleRules::CreditNoteQuery(text) : text;
    TQuery& q = *Data->QSAEVenta;
    RunSaeQuery(q, query);
    const std::vector<TSaeRow> rows = QueryRows(q);
    SaleRows = int(rows.size());
    // The header is read against the previous SaleValues and then replaces them.
    const SaeSaleRules::TSaeHeader h = SaeSaleRules::ReadHeader(rows, SaleValues);
    SaleValues = h.values;
    Edit3->SetText(h.fechaVen);
    CheckBox1->SetChecked(h.credit());
    Edit3->SetEnabled(h.credit());
    // The sale's own document type overrides the category the user had chosen.
    if (h.tipDoc == "D")
        ComboBox7->SetItemIndex(2);
    else if (h.tipDoc == "F")
        ComboBox7->SetItemIndex(1);
    SaleTotal = h.total;
    SaleSubtotal = h.subtotal;
    SaleIeps = h.ieps;
    SaleIva = h.iva;
    // The IVA and IEPS labels are left to LoadSaeTaxes, which runs next.
    LabelDescuento->SetCaption(Amount(h.descuento));
    LabelSubtotal->SetCaption(Amount(SaleSubtotal));
    LabelTotal->SetCaption(Amount(SaleTotal));
}

void TFacturacionQNT::LoadSaeTaxes(const std::string& query) {
    TQuery& q = *Data->QSAEImp;
    RunSaeQuery(q, query);
    const std::vector<TSaeRow> rows = QueryRows(q);
    SaleLineRows = int(rows.size());
    // SaleTaxRows keeps the raw rows for the snapshot, while the buffer holds the taxes grouped by
    // TaxesByRate.
    SaleTaxRows = rows;
    TMemoryData& taxes = *Data->ODBC_IMP;
    taxes.Open();
    taxes.EmptyTable();
    for (const SaeSaleRules::TSaeTax& tax : SaeSaleRules::TaxesByRate(rows)) {
        taxes.Append();
        taxes.FieldByName("impuesto").SetAsString(tax.impuesto);
        taxes.FieldByName("tasa").SetAsString(tax.tasa);
        taxes.FieldByName("monto").SetAsString(tax.monto);
        taxes.Post();
    }
    LabelIva->SetCaption(Amount(SaleIva));
    LabelIeps->SetCaption(Amount(SaleIeps));
}

void TFacturacionQNT::BitBtn5Click(TObject*) {
    ResetWindow();
}

void TFacturacionQNT::Button1Click(TObject*) {
    TDescAdiF* description = TDescAdiF::Instance();
    // The dialog instance may be absent. It is made inactive before the question and made active
    // and shown again only on Yes.
    if (description)
        description->Active = false;
    if (Dialogs().MessageBox("Facturación", "¿Desea agregar una descripción adicional de la factura?",
                             MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
        return;
    if (description) {
        description->Active = true;
        description->ShowModal();
    }
}

void TFacturacionQNT::CheckBox1Click(TObject*) {
    if (CheckBox1->Checked()) {
        // Credit cannot be checked without the due date that LoadSaeSale put in Edit3; the box
        // unchecks itself.
        if (Edit3->Text().empty()) {
            CheckBox1->SetChecked(false);
        } else {
            Edit3->SetEnabled(true);
            CheckBox2->SetEnabled(true);
            Edit4->SetText("0.0");
        }
    }
    // Unchecked credit also turns off the pagaré and resets the interest to "0.0".
    if (!CheckBox1->Checked()) {
        Edit3->SetEnabled(false);
        CheckBox2->SetChecked(false);
        CheckBox2->SetEnabled(false);
        Edit4->SetEnabled(false);
        Edit4->SetText("0.0");
    }
}

void TFacturacionQNT::CheckBox2Click(TObject*) {
    // The interest can be edited only with a pagaré, and it goes back to "0.0" whenever the box is
    // clicked.
    Edit4->SetEnabled(CheckBox2->Checked());
    Edit4->SetText("0.0");
}

void TFacturacionQNT::RadioButton2Click(TObject*) {
    if (!ParcialidadesFrm || !RadioButton2->Checked())
        return;
    ParcialidadesFrm->MuestraGrupo(ParcialidadesFrm->GroupBox1);
    ParcialidadesFrm->ShowModal();
    const std::string n = Trim(ParcialidadesFrm->JvEdit1->Text());
    // An installment count that is not positive falls back to a single payment.
    if (n == "0" || StrToInt(n) <= 0)
        RadioButton1->SetChecked(true);
}

void TFacturacionQNT::RadioButton3Click(TObject*) {
    if (!ParcialidadesFrm || !RadioButton3->Checked())
        return;
    TParcialidadesFrm& d = *ParcialidadesFrm;
    d.MuestraGrupo(d.GroupBox2);
    d.ShowModal();
    const auto notPositive = [](const std::string& text) {
        const std::string t = Trim(text);
        return t == "0" || StrToInt(t) <= 0;
    };
    // "$" and "," are stripped, so "$1,250.00" parses as 1250.00.
    const std::string amount = StringReplaceAll(StringReplaceAll(d.JvEdit4->Text(), "$", ""), ",", "");
    double original = 0;
    // Any of the two installment numbers not positive, or an original amount that does not parse
    // or is not positive, falls back to a single payment.
    if (notPositive(d.JvEdit2->Text()) || notPositive(d.JvEdit3->Text()) ||
        !TryStrToFloat(Trim(amount), original) || original <= 0)
        RadioButton1->SetChecked(true);
    // Only on that fallback are the dialog's boxes zeroed and the whole window reset.
    if (!RadioButton1->Checked())
        return;
    d.Edit2->SetText("");
    d.Edit1->SetText("");
    for (TEdit* box : {d.JvEdit1, d.JvEdit2, d.JvEdit3, d.JvEdit4})
        box->SetText("0");
    ResetWindow();
    ReloadWindow();
}

void TFacturacionQNT::SpeedButton1Click(TObject*) {
    const std::string method = ComboBox4->Text();
    // Empty text is not added, nor text already in the list.
    if (!method.empty() && ListBox1->Items().IndexOf(method) < 0)
        ListBox1->Items().Add(method);
}

void TFacturacionQNT::SpeedButton2Click(TObject*) {
    const int at = ListBox1->ItemIndex();
    if (at >= 0)
        ListBox1->Items().Delete(at);
}

void TFacturacionQNT::SpeedButton3Click(TObject*) {
    const int at = ListBox1->ItemIndex();
    // Nothing is selected, or the first item already is.
    if (at <= 0)
        return;
    const std::string item = ListBox1->Items()[at];
    ListBox1->Items().Delete(at);
    ListBox1->Items().Insert(at - 1, item);
    ListBox1->SetItemIndex(at - 1);
}

void TFacturacionQNT::SpeedButton4Click(TObject*) {
    const int at = ListBox1->ItemIndex();
    // Nothing is selected, or the last item already is.
    if (at < 0 || at >= ListBox1->Items().Count() - 1)
        return;
    const std::string item = ListBox1->Items()[at];
    ListBox1->Items().Delete(at);
    ListBox1->Items().Insert(at + 1, item);
    ListBox1->SetItemIndex(at + 1);
}

void TFacturacionQNT::ComboBox1Enter(TObject*) {
    // Only the user's move into the box empties it, not the window coming back after a message.
    if (TControl::EnteringWithItsWindow())
        return;
    ComboBox1->SetText("");
}

void TFacturacionQNT::ComboBox1KeyPress(TObject*, char32_t& Key) {
    // Enter runs the customer search with the typed RFC.
    if (Key == U'\r') {
        Key = 0;
        BitBtn2Click(BitBtn2);
        return;
    }
    // Only the unaccented letters a to z are upper-cased as they are typed.
    if (Key >= U'a' && Key <= U'z')
        Key = Key - U'a' + U'A';
}

void TFacturacionQNT::Edit5Exit(TObject*) {}

std::string TFacturacionQNT::PaymentMethodCodes() const {
    std::vector<std::string> listed;
    for (int k = 0; k < ListBox1->Items().Count(); ++k)
        listed.push_back(ListBox1->Items()[k]);
    // The codes follow the order of the list, which the arrow buttons set.
    return ReglasFactura::CodigosMetodosPago(listed);
}

TSaeSnapshot TFacturacionQNT::Snapshot() const {
    TSaeSnapshot s;
    s.customer = CustomerValues;
    s.customerMail = RowValue(CustomerValues, "MAIL");
    s.customerName = Edit1->Text();
    s.saleValues = SaleValues;
    s.saleRows = SaleRows;
    s.subtotal = SaleSubtotal;
    s.total = SaleTotal;
    s.iva = SaleIva;
    s.ieps = SaleIeps;
    s.lines = BufferRows(*Data->ODBC_DETALLE);
    s.lineRows = SaleLineRows;
    s.taxRows = SaleTaxRows;
    for (const TSaeRow& row : BufferRows(*Data->ODBC_IMP))
        s.taxes.push_back({RowValue(row, "impuesto"), RowValue(row, "tasa"), RowValue(row, "monto")});
    s.serieChosen = ComboBox3->ItemIndex() >= 0;
    s.serieItem = ComboBox3->Text();
    s.branchText = ComboBox5->Text();
    s.branchListEmpty = ComboBox5->Items().Count() == 0;
    s.category = ComboBox7->ItemIndex();
    s.credit = CheckBox1->Checked();
    s.dueDate = Edit3->Text();
    s.pagare = CheckBox2->Checked();
    s.interest = Edit4->Text();
    s.account = Edit5->Text();
    for (int k = 0; k < ListBox1->Items().Count(); ++k)
        s.paymentMethods.push_back(ListBox1->Items()[k]);
    // 0 when no payment form is checked.
    s.paymentForm = RadioButton1->Checked()   ? 1
                    : RadioButton2->Checked() ? 2
                    : RadioButton3->Checked() ? 3
                                              : 0;
    // Without the installments dialog, these fields keep their defaults.
    if (ParcialidadesFrm) {
        const TParcialidadesFrm& d = *ParcialidadesFrm;
        s.installments = d.JvEdit1->Text();
        s.installmentX = d.JvEdit2->Text();
        s.installmentY = d.JvEdit3->Text();
        s.originalAmount = d.JvEdit4->Text();
        s.originalUuid = d.Edit2->Text();
        s.originalDate = d.Edit1->Text();
    }
    s.sendByMail = CheckBox6->Checked();
    s.docType = DocType;
    s.docKey = DocKey;
    s.searchMonth = SearchMonth;
    s.searchYear = SearchYear;
    s.useOwnLayout = UseOwnLayout;
    s.templateFile = TemplateFile;
    s.invoiceFormatFile = InvoiceFormatFile;
    return s;
}

void TFacturacionQNT::BitBtn4Click(TObject*) {
    const bool mail = CheckBox6->Checked();
    // The customer search runs again so that the customer values match the typed RFC. It can
    // change the email box, so the user's choice is restored afterwards.
    BitBtn2Click(BitBtn2);
    CheckBox6->SetChecked(mail);
    TSaeRoad road(OpenIssueCompany(), *this, RoadSettings);
    road.Run(Snapshot());
}

void TFacturacionQNT::ApplyLayout(bool useOwnLayout, const std::string& templateFile,
                                  const std::string& invoiceFormatFile) {
    UseOwnLayout = useOwnLayout;
    TemplateFile = templateFile;
    InvoiceFormatFile = invoiceFormatFile;
}

// While the road runs the program is held (InputHold.h): nothing the user does closes the window
// or changes the sale under it.
void TFacturacionQNT::SetBusy(bool busy) {
    BitBtn4->SetEnabled(!busy);
    BitBtn5->SetEnabled(!busy);
    m_hold.Busy(this, busy);
}

void TFacturacionQNT::ProcessMessages() {
    Application->ProcessMessages();
}

void TFacturacionQNT::FocusGrid() {
    if (StringGrid1->CanFocus())
        StringGrid1->SetFocus();
}

void TFacturacionQNT::CloseLines() {
    Data->ODBC_DETALLE->Close();
}

void TFacturacionQNT::Minimize() {
    SetWindowState(TWindowState::wsMinimized);
}

void TFacturacionQNT::ShowMail(const std::string& address, const std::string& name,
                               const std::string& xmlPath) {
    if (Form1)
        Form1->muestraCorreo(address, name, xmlPath);
}

void TFacturacionQNT::ShowPreview(const std::string& pdfPath) {
    // The hook comes first; without it Form1's viewer is used, and without Form1 nothing is shown.
    if (Preview)
        Preview(pdfPath);
    else if (Form1)
        Form1->muestraVisor(pdfPath);
}

namespace VentanaPorVenir {

void RestauraOAbreFacturacionQNT() {
    // A window that already exists is restored from minimized and shown again instead of a second
    // one being made.
    if (FacturacionQNT) {
        FacturacionQNT->SetWindowState(TWindowState::wsNormal);
        FacturacionQNT->Show();
        return;
    }
    FacturacionQNT = new TFacturacionQNT(Application);
    // Without the settings file the window has said why and goes at once.
    if (!FacturacionQNT->Configured()) {
        FacturacionQNT->Release();
        FacturacionQNT = nullptr;
        return;
    }
    FacturacionQNT->Show();
}

} // namespace VentanaPorVenir
