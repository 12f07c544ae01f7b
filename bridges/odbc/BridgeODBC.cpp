/*
 * The ODBC bridge window. The constructor lays out every control in code and wires the handlers.
 * FormShow loads the saved settings, the branches and series, and the personalization folders.
 * SpeedButton1 loads a sale by its key into Sale, and ShowSale copies it into the read-only boxes.
 * "Facturar" passes Sale with the chosen branch, series and personalization to TBridgeRoad through
 * TBridgeWindowHost. In the "Timbrado" panel a branch change reloads the series, and a series
 * change reloads the voucher type and stamp balance. The global Bridge is cleared when this window
 * closes or is destroyed.
 */
#include "BridgeODBC.h"

#include "BridgeRoad.h"
#include "DialogService.h"
#include "InputHold.h"
#include "IssueRun.h"
#include "PlacedControl.h"
#include "PrinterSettings.h"
#include "ProgramFolder.h"
#include "SeriesPanel.h"
#include "Unit1.h"
#include "Unit9.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace fs = std::filesystem;

// Null while no window exists; RestauraOAbreBridge tests it to choose between restoring the window
// and making a new one.
TBridge* Bridge = nullptr;

namespace {

// ShowSale matches rows by these exact texts, so each key must equal the first member of its pair
// in Sale.AddressRows.
const char* const kAddressRows[] = {"Calle",      "No. Ext.",  "No. Int.",  "Colonia", "Código Postal",
                                    "Referencia", "Localidad", "Municipio", "Estado",  "País"};

TLabel* LabelAt(TWinControl* parent, const char* text, int left, int top, int width) {
    auto* label = new TLabel(parent);
    label->SetAutoSize(false);
    label->SetCaption(text);
    // The 3-pixel drop lines the caption up with a 21-pixel box placed at the same top.
    label->SetBounds(left, top + 3, width, 16);
    return label;
}

TEdit* Shown(TWinControl* parent, int left, int top, int width) {
    auto* edit = new TEdit(parent);
    edit->SetBounds(left, top, width, 21);
    edit->SetReadOnly(true);
    return edit;
}

struct FieldColumn {
    int left, labelWidth, boxWidth;
};

// Captions each followed by the read-only box of its value (`boxes` in the captions' order), a row
// at a time across the columns, from `top` down every `step` pixels.
void AddFields(TWinControl* parent, std::initializer_list<FieldColumn> columns, int top, int step,
               std::initializer_list<const char*> captions, std::initializer_list<TEdit**> boxes) {
    // Captions and box pointers are consumed in step, so the two lists must be the same length.
    assert(captions.size() == boxes.size());
    size_t column = 0;
    auto box = boxes.begin();
    for (const char* text : captions) {
        const FieldColumn& c = columns.begin()[column];
        LabelAt(parent, text, c.left, top, c.labelWidth);
        **box++ = Shown(parent, c.left + c.labelWidth, top, c.boxWidth);
        // Fills across the columns and then wraps down. For example, GroupBox3's seven captions in
        // two columns take rows at 18, 42, 66 and 90, leaving "Motivo del Descuento" alone on the
        // left at 90, beside CheckBox1.
        if (++column == columns.size()) {
            column = 0;
            top += step;
        }
    }
}

// The window as the invoice road sees it.
class TBridgeWindowHost : public BridgeODBC::TBridgeHost {
public:
    // Holds a reference to the window. It lives on the stack of BitBtn4Click only for the length
    // of one road run.
    explicit TBridgeWindowHost(TBridge& window) : w(window) {}
    // While the road runs the program is held (InputHold.h): nothing the user does closes the
    // window or changes the sale under it.
    void SetBusy(bool busy) override {
        // Besides the hold, "Facturar" and "Borrar Datos" are disabled for as long as the road
        // runs.
        w.BitBtn4->SetEnabled(!busy);
        w.BitBtn5->SetEnabled(!busy);
        m_hold.Busy(&w, busy);
    }
    void ClearSale() override {
        w.ClearSale();
        // Clearing the sale also empties the key box, so the next load starts from a typed key.
        w.Edit1->SetText("");
    }
    void ReloadSeries() override { w.ReloadSeriesAndStamps(); }
    void Minimize() override { w.SetWindowState(TWindowState::wsMinimized); }
    void ProcessMessages() override {
        // Messages are pumped only when an Application exists.
        if (Application)
            Application->ProcessMessages();
    }
    void ShowPreview(const std::string& pdfPath) override {
        if (Form1)
            Form1->muestraVisor(pdfPath);
    }
    TXMLDocument* TicketDocument() override { return &w.XMLDocument1; }

private:
    TBridge& w;
    TRoadHold m_hold;
};

} // namespace

TBridge::TBridge(TComponent* Owner) : TForm(Owner) {
    SetName("Bridge");
    SetCaption("Bridge");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(548);
    SetClientHeight(676);

    GroupBox1 = Placed<TGroupBox>(this, "Venta", 8, 4, 532, 50);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(10, 20, 220, 21);
    SpeedButton1 = new TSpeedButton(GroupBox1);
    SpeedButton1->SetBounds(236, 18, 26, 25);
    {
        // A magnifier: the sale is looked up by its key.
        TBitmap& glyph = SpeedButton1->Glyph();
        glyph.SetSize(20, 20);
        TCanvas& canvas = glyph.Canvas();
        canvas.Brush().Color = clSilver;
        canvas.FillRect({0, 0, 20, 20});
        canvas.Pen().Color = clNavy;
        canvas.Pen().Width = 2;
        // The eight corners of the lens end back at the first point, so the outline closes. The
        // loop's first LineTo draws to the point MoveTo already reached.
        const int lens[][2] = {{6, 2}, {10, 2}, {13, 5}, {13, 9}, {10, 12}, {6, 12}, {3, 9}, {3, 5}, {6, 2}};
        canvas.MoveTo(lens[0][0], lens[0][1]);
        for (const auto& point : lens)
            canvas.LineTo(point[0], point[1]);
        canvas.MoveTo(12, 11);
        canvas.LineTo(18, 17);
        SpeedButton1->GlyphChanged();
    }
    SpeedButton1->OnClick = Handler(this, &TBridge::SpeedButton1Click);

    GroupBox2 = Placed<TGroupBox>(this, "Cliente", 8, 58, 532, 196);
    Label1 = LabelAt(GroupBox2, "RFC", 10, 20, 34);
    Edit2 = Shown(GroupBox2, 44, 20, 140);
    Label2 = LabelAt(GroupBox2, "Nombre", 192, 20, 56);
    Edit3 = Shown(GroupBox2, 248, 20, 274);
    ValueListEditor1 = new TValueListEditor(GroupBox2);
    ValueListEditor1->SetBounds(10, 48, 512, 140);
    ValueListEditor1->SetTitleCaptions("Domicilio", "Valor");

    GroupBox3 = Placed<TGroupBox>(this, "Detalles de la venta", 8, 258, 532, 118);
    AddFields(GroupBox3, {{10, 132, 118}, {266, 138, 118}}, 18, 24,
              {"Forma de Pago:", "Condiciones de Pago:", "Método de Pago:", "NumCtaPago:", "Moneda",
               "Tipo de Cambio", "Motivo del Descuento"},
              {&Edit23, &Edit24, &Edit25, &Edit26, &Edit14, &Edit15, &Edit16});
    CheckBox1 = Placed<TCheckBox>(GroupBox3, "Comprobante Parcialidad", 266, 90, 256, 20);
    CheckBox1->OnClick = Handler(this, &TBridge::CheckBox1Click);

    GroupBox4 = Placed<TGroupBox>(this, "Detalle de venta", 8, 380, 532, 160);
    LabelAt(GroupBox4, "Productos o Servicios", 10, 14, 200);
    ListBox1 = new TListBox(GroupBox4);
    ListBox1->SetBounds(10, 34, 200, 96);
    ListBox1->OnClick = Handler(this, &TBridge::ListBox1Click);
    CheckBox2 = Placed<TCheckBox>(GroupBox4, "Información Adicional", 10, 134, 200, 20);
    CheckBox2->OnClick = Handler(this, &TBridge::CheckBox2Click);
    AddFields(GroupBox4, {{218, 164, 140}}, 14, 23,
              {"Unidad", "Descripción", "Cantidad", "Valor Unitario", "Importe", "Número de Identificación"},
              {&Edit17, &Edit18, &Edit19, &Edit20, &Edit21, &Edit22});

    GroupBox5 = Placed<TGroupBox>(this, "Timbrado", 8, 544, 262, 126);
    LabelAt(GroupBox5, "Matriz / Sucursal", 10, 18, 128);
    ComboBox3 = new TComboBox(GroupBox5);
    ComboBox3->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox3->SetBounds(138, 18, 114, 21);
    ComboBox3->OnChange = Handler(this, &TBridge::ComboBox3Change);
    LabelAt(GroupBox5, "Series y Folios", 10, 44, 128);
    ComboBox2 = new TComboBox(GroupBox5);
    ComboBox2->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox2->SetBounds(138, 44, 114, 21);
    ComboBox2->OnChange = Handler(this, &TBridge::ComboBox2Change);
    AddFields(GroupBox5, {{10, 128, 114}}, 70, 26, {"Tipo", "Timbres Disponibles"}, {&Edit5, &Edit4});

    GroupBox6 = Placed<TGroupBox>(this, "Totales", 278, 544, 262, 92);
    AddFields(GroupBox6, {{8, 72, 72}}, 16, 24, {"Subtotal", "Descuento", "Total"},
              {&Edit27, &Edit28, &Edit29});
    ListBox2 = new TListBox(GroupBox6);
    ListBox2->SetBounds(156, 16, 98, 70);

    BitBtn4 = Placed<TBitBtn>(this, "Facturar", 278, 640, 128, 30);
    BitBtn4->OnClick = Handler(this, &TBridge::BitBtn4Click);
    BitBtn5 = Placed<TBitBtn>(this, "Borrar Datos", 412, 640, 128, 30);
    BitBtn5->OnClick = Handler(this, &TBridge::BitBtn5Click);

    GroupBox7 = Placed<TGroupBox>(this, "Personalización", 576, 8, 185, 52);
    ComboBox1 = new TComboBox(GroupBox7);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(8, 20, 169, 21);

    OnShow = Handler(this, &TBridge::FormShow);
    OnClose = Handler(this, &TBridge::FormClose);
    // Called last because FormCreate hides CheckBox1 and CheckBox2, which must exist by then.
    FormCreate(this);
}

TBridge::~TBridge() {
    // Only clears the global when it still points here, so a window that is already replaced does
    // not clear its successor's pointer.
    if (::Bridge == this)
        ::Bridge = nullptr;
}

BridgeODBC::TBridgeCompany TBridge::Company() const {
    // Without the data module there is no open company, so the road and loads get an empty
    // company.
    return Data ? OpenIssueCompany() : BridgeODBC::TBridgeCompany{};
}

void TBridge::FormCreate(TObject*) {
    const std::string folder = ProgramFolder();
    // Ticket printing settings are read only when the file exists; otherwise the members keep
    // their values.
    if (PrinterSettings::FileExists(folder)) {
        const PrinterSettings printer = PrinterSettings::Read(folder);
        TicketAlways = printer.always;
        TicketDriver = printer.driver;
        TicketPort = printer.port;
    }
    CheckBox1->SetVisible(false);
    CheckBox2->SetVisible(false);
    Sale.ConnectionString.clear();
}

void TBridge::FormShow(TObject*) {
    std::error_code ignored;
    // Any error making the folder is ignored. Without Data, the path ends at "xmlImpresion".
    fs::create_directories(
        fs::path(ProgramFolder()) / "xmlImpresion" / (Data ? Data->emisorRFC : std::string()), ignored);
    // Runs in this order: the address rows first, then the sale settings for the company, then the
    // branches and series, then the personalizations.
    ShowAddressRows();
    Sale.ReadSettings(ProgramFolder(), Data ? Data->claveEmpresa : std::string());
    LoadSeriesAndStamps();
    ListPersonalizations();
}

void TBridge::FormClose(TObject*, TCloseAction& Action) {
    Sale.ClearAdditionalLists();
    // caFree frees the window after the close, and the global is cleared now so that
    // RestauraOAbreBridge makes a new window instead of restoring this one.
    Action = TCloseAction::caFree;
    ::Bridge = nullptr;
}

void TBridge::ShowAddressRows() {
    // Clearing first keeps repeated calls from duplicating rows. It also restores rows that
    // ShowSale deleted for the previous sale.
    ValueListEditor1->Clear();
    for (const char* key : kAddressRows) {
        ValueListEditor1->InsertRow(key, "", true);
        // The address is shown as read; typing here would change nothing of the sale.
        ValueListEditor1->ItemProps(key).ReadOnly = true;
    }
}

void TBridge::ClearSale() {
    Sale.ClearSale();
    ClearControls();
}

// Empties only the view; ClearSale also empties Sale. Edit1, Edit4 and Edit5 are left as they are.
void TBridge::ClearControls() {
    for (TEdit* e : {Edit2, Edit3, Edit14, Edit15, Edit16, Edit23, Edit24, Edit25, Edit26, Edit17, Edit18,
                     Edit19, Edit20, Edit21, Edit22, Edit27, Edit28, Edit29})
        e->SetText("");
    ListBox1->Clear();
    ListBox2->Clear();
    ShowAddressRows();
    CheckBox1->SetVisible(false);
    CheckBox2->SetVisible(false);
}

void TBridge::SpeedButton1Click(TObject*) {
    // A load that cannot reach the sales system throws before the window changes, so the window
    // keeps the sale it showed; the application's error box tells why.
    Sale.LoadSale(Edit1->Text(), Company(), ComboBox3->Text());
    // Clearing after the load and before ShowSale keeps the new sale's lines from being appended
    // to the old lists.
    ClearControls();
    ShowSale();
}

void TBridge::ShowSale() {
    // Each part is shown only when the load produced it: the receptor when it is set, the header
    // when Done.header is set, and the address when Done.address is set.
    if (Sale.Receptor) {
        Edit2->SetText(Sale.Receptor->GetRfc());
        Edit3->SetText(Sale.Receptor->GetNombre());
    }
    if (Sale.Done.header) {
        const TComprobante& c = *Sale.Comprobante;
        Edit23->SetText(c.GetFormaDePago());
        Edit24->SetText(c.GetCondicionesDePago());
        Edit27->SetText(c.GetSubTotal());
        Edit28->SetText(c.GetDescuento());
        Edit16->SetText(c.GetMotivoDescuento());
        Edit15->SetText(c.GetTipoCambio());
        Edit14->SetText(c.GetMoneda());
        Edit29->SetText(c.GetTotal());
        Edit25->SetText(c.GetMetodoDePago());
        Edit26->SetText(c.GetNumCtaPago());
    }
    CheckBox1->SetVisible(Sale.InstallmentVisible);
    if (Sale.Done.address) {
        // A row without a value goes from the grid.
        for (const char* key : kAddressRows) {
            const auto found = std::find_if(Sale.AddressRows.begin(), Sale.AddressRows.end(),
                                            [key](const auto& row) { return row.first == key; });
            if (found != Sale.AddressRows.end()) {
                ValueListEditor1->SetValues(key, found->second);
                continue;
            }
            // Row 0 is the title row, so the search starts at 1. After this loop the grid holds
            // only the rows with values.
            for (int row = 1; row < ValueListEditor1->RowCount(); ++row)
                if (ValueListEditor1->Keys(row) == key) {
                    ValueListEditor1->DeleteRow(row);
                    break;
                }
        }
    }
    for (const std::string& line : Sale.LineDescriptions)
        ListBox1->Items().Add(line);
    for (const std::string& line : Sale.TaxLines)
        ListBox2->Items().Add(line);
    // This comes after the header fill, so the subtotal and discount boxes end up empty whenever
    // BreakdownShown is set.
    if (Sale.BreakdownShown) {
        Edit27->SetText("");
        Edit28->SetText("");
    }
}

void TBridge::BitBtn4Click(TObject*) {
    // A second click while one road runs starts nothing.
    if (m_issuing)
        return;
    m_issuing = true;
    struct EndOfClick {
        TBridge& w;
        // Runs even when Run throws, so the guard is always released and the personalization
        // choice is cleared after every attempt.
        ~EndOfClick() {
            w.m_issuing = false;
            w.ComboBox1->SetItemIndex(-1);
        }
    } end{*this};
    BridgeODBC::TBridgeRoadInput input;
    input.branchText = ComboBox3->Text();
    input.branchesListed = ComboBox3->Items().Count() > 0;
    // An empty series text tells the road that no series is selected.
    input.serieItem = ComboBox2->ItemIndex() >= 0 ? ComboBox2->Text() : std::string();
    input.personalization = ComboBox1->Text();
    input.ticketAlways = TicketAlways;
    input.ticketDriver = TicketDriver;
    input.ticketPort = TicketPort;
    TBridgeWindowHost host(*this);
    BridgeODBC::TBridgeRoad road(Company(), host);
    road.Run(Sale, input);
}

void TBridge::BitBtn5Click(TObject*) {
    ClearSale();
    Edit1->SetText("");
}

void TBridge::ListBox1Click(TObject*) {
    const int index = ListBox1->ItemIndex();
    // Guards against no loaded lines, no selection, and a list longer than the loaded lines.
    if (!Sale.Conceptos || index < 0 || index >= Sale.Conceptos->Count())
        return;
    const TConcepto& line = *Sale.Conceptos->Objects(index);
    Edit17->SetText(line.GetUnidad());
    Edit18->SetText(line.GetDescripcion());
    Edit19->SetText(line.GetCantidad());
    Edit20->SetText(line.GetValorUnitario());
    Edit21->SetText(line.GetImporte());
    Edit22->SetText(line.GetNoIdentificacion());
    // "Información Adicional" appears only when the line has a property account or customs data.
    CheckBox2->SetVisible(!line.GetCuentaPredial().empty() || !line.GetAduana().empty() ||
                          !line.GetAduanaFecha().empty() || !line.GetAduanaNumero().empty());
}

void TBridge::CheckBox1Click(TObject*) {
    // The box works as a button: a check with a loaded header shows the original folio data and
    // unchecks the box. An uncheck, or a check with no header, does nothing.
    if (!CheckBox1->Checked() || !Sale.Comprobante)
        return;
    const TComprobante& c = *Sale.Comprobante;
    Dialogs().MessageBox(ApplicationTitle(),
                         "Folio Fiscal Original: " + c.GetFolioFiscalOrig() +
                             "\r\nFecha Folio Fiscal Original: " + c.GetFechaFolioFiscalOrig() +
                             "\r\nMonto Folio Fiscal Original: " + c.GetMontoFolioFiscalOrig(),
                         MsgIcon::None, MsgButtons::Ok);
    CheckBox1->SetChecked(false);
}

void TBridge::CheckBox2Click(TObject*) {
    if (!CheckBox2->Checked())
        return;
    const int index = ListBox1->ItemIndex();
    // The box is unchecked at every exit, so each check shows the data once.
    if (!Sale.Conceptos || index < 0 || index >= Sale.Conceptos->Count()) {
        CheckBox2->SetChecked(false);
        return;
    }
    const TConcepto& line = *Sale.Conceptos->Objects(index);
    if (!line.GetCuentaPredial().empty())
        Dialogs().MessageBox(ApplicationTitle(), "Número de Cuenta Predial: " + line.GetCuentaPredial(),
                             MsgIcon::None, MsgButtons::Ok);
    // The property account message and the customs message can both appear for one line; the
    // customs box appears only when at least one customs field is set.
    if (line.GetAduana().empty() && line.GetAduanaFecha().empty() && line.GetAduanaNumero().empty()) {
        CheckBox2->SetChecked(false);
        return;
    }
    Dialogs().MessageBox(ApplicationTitle(),
                         "Aduana: " + line.GetAduana() + "\r\nFecha: " + line.GetAduanaFecha() +
                             "\r\nPedimento: " + line.GetAduanaNumero(),
                         MsgIcon::None, MsgButtons::Ok);
    CheckBox2->SetChecked(false);
}

void TBridge::ListPersonalizations() {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path folder = fs::path(ProgramFolder()) / "Personalizaciones";
    // A missing folder or an iteration error sets ec and ends the loop, leaving the list empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Folders only; hidden ones (a leading ".") are not listed.
        if (name.empty() || name[0] == '.' || !it->is_directory(ec))
            continue;
        names.push_back(name);
    }
    // Sorted by byte value, so uppercase names come before lowercase ones.
    std::sort(names.begin(), names.end());
    ComboBox1->Items().Clear();
    for (const std::string& name : names)
        ComboBox1->Items().Add(name);
    // No personalization is chosen until the user picks one, and any additional lists loaded for a
    // previous choice are dropped.
    ComboBox1->SetItemIndex(-1);
    Sale.ClearAdditionalLists();
}

// The panel "Timbrado".

void TBridge::LoadSeriesAndStamps() {
    Edit4->SetText("");
    ComboBox3->Clear();
    ComboBox2->Clear();
    // Without Data, the branch and series lists stay empty and the balance box stays blank.
    if (!Data)
        return;
    const std::vector<std::string> branches = BridgeODBC::BranchNames(*Data->QNTDB, Data->claveEmpresa);
    for (const std::string& name : branches)
        ComboBox3->Items().Add(name);
    // DefaultBranch picks the starting index from the listed names, and the series depend on that
    // choice.
    ComboBox3->SetItemIndex(BridgeODBC::DefaultBranch(branches));
    FillSeries();
    TypeAndBalance();
}

void TBridge::FillSeries() {
    ComboBox2->Clear();
    if (!Data)
        return;
    for (const std::string& item :
         BridgeODBC::SeriesItems(*Data->QNTDB, Data->claveEmpresa, ComboBox3->Text()))
        ComboBox2->Items().Add(item);
    // The first series is selected, or none (-1) when the branch has no series.
    ComboBox2->SetItemIndex(ComboBox2->Items().Count() > 0 ? 0 : -1);
}

void TBridge::TypeAndBalance() {
    // The voucher type box is written even without Data; only the balance query needs it.
    const std::string serie = BridgeODBC::SeriesKey(ComboBox2->Text());
    SetExpectedVoucherType(serie);
    if (!Data)
        return;
    Edit4->SetText(
        BridgeODBC::BalanceText(BridgeODBC::BalanceCall(BridgeODBC::StampingRfc(Data->claveEmpresa), serie)));
}

void TBridge::ComboBox3Change(TObject*) {
    // The type is cleared first because SetExpectedVoucherType assigns only when a type is
    // demanded. Without this, the previous series' type would stay.
    BridgeODBC::ExpectedVoucherType.clear();
    Edit4->SetText("");
    FillSeries();
    TypeAndBalance();
    // A loaded sale was fetched for the old branch (LoadSale takes ComboBox3's text), so it is
    // dropped along with its key.
    ClearSale();
    Edit1->SetText("");
}

// Same as a branch change but keeps the sale; the road's host calls this after issuing.
void TBridge::ReloadSeriesAndStamps() {
    BridgeODBC::ExpectedVoucherType.clear();
    Edit4->SetText("");
    FillSeries();
    TypeAndBalance();
}

// A series change keeps the loaded sale and only refreshes the voucher type and balance.
void TBridge::ComboBox2Change(TObject*) {
    BridgeODBC::ExpectedVoucherType.clear();
    TypeAndBalance();
}

void TBridge::SetExpectedVoucherType(const std::string& serie) {
    if (Data)
        if (const auto type =
                BridgeODBC::DemandedType(*Data->QNTDB, Data->claveEmpresa, ComboBox3->Text(), serie))
            BridgeODBC::ExpectedVoucherType = *type;
    // Shows whatever type is current. It is empty when the caller cleared it and no type is
    // demanded for this series.
    Edit5->SetText(BridgeODBC::ExpectedVoucherType);
}
