/*
 * The setup wizard for reading sales from another system, first choosing MS Access, SQL Server or
 * SAE 3.0 and testing that connection, then filling one query box per query-family member and
 * running each against the data module's ADO connection, with the rows shown in the grid under the
 * pages. The step state m_steps is handed to QueryTest and set by SetWizardStep, and ApplyPages
 * turns it into which tab sheets are enabled. The SQL Server connection string and password sit in
 * two namespace strings, shared by the authentication step, the query tests and the save. Saving
 * writes either the ODBC settings or the SAE folder and company number to the settings file of the
 * program folder and the open company.
 */
#include "QNT_BRIDGE.h"

#include "ADODB.h"
#include "Autenticacion.h"
#include "BridgeConnection.h"
#include "ChildWindows.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "QueryFamily.h"
#include "QueryTest.h"
#include "Unit9.h"
#include "WindowsToCome.h"

#include <algorithm>
#include <iostream>
#include <iterator>

// The one live wizard window; the destructor resets it and AbreQNTBridge shows it through
// ShowSingleWindow.
TQNTBridge* QNTBridge = nullptr;

namespace QNT_BRIDGE {
// Set by Button1Click from the authentication dialog and emptied there when a name is not
// acceptable; RunQueryTest and BitBtn9Click take these two strings instead of the live connection
// whenever SQL Server is chosen.
std::string SqlServerConnectionString;
std::string SqlServerPassword;
} // namespace QNT_BRIDGE

namespace {

// Indexed by the WizardPage value cast to int, so the captions must keep the enum's order.
constexpr const char* kPageCaptions[kWizardPageCount] = {
    "Conexión",
    "Venta",
    "Detalle",
    "Detalle Información Adicional",
    "Cliente",
    "Información Adicional",
    "Información Adicional 2",
    "Información Adicional 3",
    "Finalizar",
};

// Where each query box of the family stands: its page, its place on the page from the top, and its
// label.
struct BoxPlace {
    WizardPage Page;
    int Slot;
    const char* Caption;
};
// Entry i places the query box of QueryFamily()[i], so this table and the family must list their
// members in the same order.
constexpr BoxPlace kBoxPlaces[kWizardQueryCount] = {
    {WizardPage::Venta, 0, "Consulta Importar Venta"},
    {WizardPage::Venta, 1, "Consulta Importar Parcialidades"},
    {WizardPage::Detalle, 0, "Consulta Importar Detalle"},
    {WizardPage::DetalleInformacionAdicional, 0, "Consulta Importar Información aduanal"},
    {WizardPage::DetalleInformacionAdicional, 1, "Consulta Importar Número de Cuenta Predial"},
    {WizardPage::Detalle, 1, "SQL Impuestos:"},
    {WizardPage::Cliente, 0, "Consulta Importar Cliente"},
    {WizardPage::Cliente, 1, "Consulta Importar Dirección Fiscal"},
    {WizardPage::InformacionAdicional, 0, "SQL Campos Adicionales:"},
    {WizardPage::InformacionAdicional, 1, "SQL Etiquetas:"},
    {WizardPage::InformacionAdicional, 2, "SQL Leyendas:"},
    {WizardPage::InformacionAdicional2, 0, "SQL Firmas:"},
    {WizardPage::InformacionAdicional2, 1, "SQL Imagenes:"},
    {WizardPage::InformacionAdicional2, 2, "SQL Información extra:"},
    {WizardPage::InformacionAdicional3, 0, "SQL Desglose:"},
};

constexpr const char* kIntroduccion =
    "Crear una conexión ODBC, esta conexion debera estar hecha a una base de datos MS ACCESS o SQL "
    "SERVER, recuerde tener a la mano la información de las tablas ya que sera de utilidad cuando cree "
    "las sentencias para la importación de información de su sistema a Quenthora";
constexpr const char* kFinalizar =
    "Verifique que esten colocadas las variables $IDVENTA$, $IDCLIENTE$ estas variables serán "
    "sustituidas por Quenthora al momento de ejecutar las consultas por la información respectiva.";
constexpr const char* kErrorConexion = "Error a conectar, verifique su orgien de datos ODBC";

// Every wizard message carries the application title and a single OK button.
void Message(const std::string& text, MsgIcon icon) {
    Dialogs().MessageBox(ApplicationTitle(), text, icon, MsgButtons::Ok);
}

// Each path to the connection goes through here, so any action taken with no company open ends in
// this exception instead of reaching Data.
TADOConnection& Connection() {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return *Data->ADO_QNT;
}

} // namespace

// The pages and grid are built before the handlers are set and DoCreate runs, because FormCreate
// fills QueryBoxes and Edit2 and calls ApplyPages on the tab sheets.
TQNTBridge::TQNTBridge(TComponent* Owner) : TForm(Owner) {
    SetName("QNTBridge");
    SetCaption("Bridge ODBC");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(700);
    SetClientHeight(620);

    PageControl1 = new TPageControl(this);
    PageControl1->SetBounds(8, 8, 684, 372);
    // TabSheets is indexed by page number, the same index ApplyPages and the BoxPlace table use.
    for (int p = 0; p < kWizardPageCount; ++p) {
        TabSheets[size_t(p)] = new TTabSheet(PageControl1);
        TabSheets[size_t(p)]->SetCaption(kPageCaptions[p]);
    }
    BuildConnectionPage();
    BuildQueryBoxes();
    BuildFinishPage();

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetBounds(8, 388, 684, 224);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->SetOptions({TGridOption::goRowSelect});
    // With default drawing off, StringGrid1DrawCell paints every cell, the title row included.
    StringGrid1->SetDefaultDrawing(false);
    StringGrid1->SetColWidths(0, 77);
    StringGrid1->OnDrawCell = Handler(this, &TQNTBridge::StringGrid1DrawCell);

    OnCreate = Handler(this, &TQNTBridge::FormCreate);
    OnShow = Handler(this, &TQNTBridge::FormShow);
    OnClose = Handler(this, &TQNTBridge::FormClose);
    DoCreate();
}

// Only clears the global while it still points at this window, so a newer wizard that already took
// its place is left alone.
TQNTBridge::~TQNTBridge() {
    if (QNTBridge == this)
        QNTBridge = nullptr;
}

void TQNTBridge::BuildConnectionPage() {
    TTabSheet* page = TabSheets[size_t(WizardPage::Conexion)];
    Label1 = new TLabel(page);
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetCaption(kIntroduccion);
    Label1->SetBounds(12, 10, 650, 66);

    Label2 = new TLabel(page);
    Label2->SetCaption("Tipo de Conexión:");
    Label2->SetBounds(12, 90, 180, 15);
    ComboBox1 = new TComboBox(page);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->Items().Add("MS ACCESS");
    ComboBox1->Items().Add("SQL SERVER 7 - 2008");
    ComboBox1->Items().Add("SAE 3.0");
    // With no type chosen, ComboBox1Change keeps the data source fields hidden and Button1Click
    // falls through to its default case.
    ComboBox1->SetItemIndex(kNone);
    ComboBox1->SetBounds(200, 86, 220, 24);
    ComboBox1->OnChange = Handler(this, &TQNTBridge::ComboBox1Change);

    Label3 = new TLabel(page);
    Label3->SetCaption("Nombre del Origen de Datos");
    Label3->SetBounds(12, 122, 180, 15);
    Edit2 = new TEdit(page);
    Edit2->SetBounds(200, 118, 220, 22);

    Button1 = new TButton(page);
    Button1->SetCaption("Probar Conexión");
    Button1->SetBounds(440, 85, 150, 28);
    Button1->OnClick = Handler(this, &TQNTBridge::Button1Click);

    GroupBox1 = new TGroupBox(page);
    GroupBox1->SetCaption("SAE3.0");
    GroupBox1->SetBounds(12, 156, 650, 170);
    GroupBox1->SetVisible(false);
    Label4 = new TLabel(GroupBox1);
    Label4->SetCaption("Datos");
    Label4->SetBounds(12, 30, 130, 15);
    edit1 = new TEdit(GroupBox1);
    edit1->SetBounds(150, 26, 440, 22);
    // The folder comes from the folder dialog only: nothing typed, pasted or deleted changes it.
    edit1->SetReadOnly(true);
    // edit1KeyPress sets every key to zero, on top of the read-only flag.
    edit1->OnKeyPress = Handler(this, &TQNTBridge::edit1KeyPress);
    Button2 = new TButton(GroupBox1);
    Button2->SetCaption("...");
    Button2->SetHint("Seleccione la carpeta de datos de SAE 3.0");
    Button2->SetShowHint(true);
    Button2->SetBounds(596, 25, 36, 24);
    Button2->OnClick = Handler(this, &TQNTBridge::Button2Click);
    Label5 = new TLabel(GroupBox1);
    Label5->SetCaption("Numero de empresa:");
    Label5->SetBounds(12, 66, 130, 15);
    SpinEdit1 = new TSpinEdit(GroupBox1);
    SpinEdit1->SetMinValue(1);
    SpinEdit1->SetMaxValue(40);
    SpinEdit1->SetValue(1);
    SpinEdit1->SetMaxLength(1);
    SpinEdit1->SetBounds(150, 62, 70, 24);
    BitBtn14 = new TBitBtn(GroupBox1);
    BitBtn14->SetCaption("Guardar Configuración");
    BitBtn14->SetBounds(12, 116, 210, 32);
    BitBtn14->OnClick = Handler(this, &TQNTBridge::BitBtn14Click);
}

void TQNTBridge::BuildQueryBoxes() {
    const std::pair<WizardPage, const char*> groups[] = {
        {WizardPage::InformacionAdicional, "Registro campos adicionales"},
        {WizardPage::InformacionAdicional2, "Registro campos adicionales 2"},
        {WizardPage::InformacionAdicional3, "Registro campos adicionales 3"},
    };
    for (size_t g = 0; g < std::size(groups); ++g) {
        AdditionalGroups[g] = new TGroupBox(TabSheets[size_t(groups[g].first)]);
        AdditionalGroups[g]->SetCaption(groups[g].second);
        AdditionalGroups[g]->SetBounds(6, 4, 664, 332);
    }
    for (int i = 0; i < kWizardQueryCount; ++i) {
        const BoxPlace& place = kBoxPlaces[i];
        const QueryMember& member = QueryFamily()[size_t(i)];
        // The two queries of an ODBC page share it; the additional ones stand three to a group.
        TWinControl* parent = TabSheets[size_t(place.Page)];
        // Two boxes share an ODBC page, 165 pixels apart: slot 0 starts at 10 and slot 1 at 175,
        // each memo 130 high. In a group the step is 102 with 76-high memos, so slot 2 starts at
        // 226.
        int top = 10 + place.Slot * 165, height = 130;
        if (place.Page >= WizardPage::InformacionAdicional &&
            place.Page <= WizardPage::InformacionAdicional3) {
            // Subtracting InformacionAdicional gives group 0, 1 or 2, which holds only while those
            // three pages stay consecutive in the enum.
            parent = AdditionalGroups[size_t(place.Page) - size_t(WizardPage::InformacionAdicional)];
            top = 22 + place.Slot * 102;
            height = 76;
        }
        auto* label = new TLabel(parent);
        label->SetCaption(place.Caption);
        label->SetBounds(12, top, 400, 15);
        auto* box = new TMemo(parent);
        box->SetBounds(12, top + 18, 548, height);
        box->SetScrollBars(TScrollStyle::ssVertical);
        box->SetHint(std::string("Coloque ") + member.Placeholder +
                     " donde va el valor que Quenthora sustituirá al ejecutar la consulta");
        box->SetShowHint(true);
        auto* run = new TBitBtn(parent);
        run->SetCaption("Ejecutar");
        run->SetBounds(572, top + 18, 84, 28);
        // i is captured by value so each Ejecutar button tests its own member.
        run->OnClick = [this, i](TObject*) { RunQueryTest(i); };
        QueryLabels[size_t(i)] = label;
        QueryBoxes[size_t(i)] = box;
        RunButtons[size_t(i)] = run;
    }
}

void TQNTBridge::BuildFinishPage() {
    GroupBox5 = new TGroupBox(TabSheets[size_t(WizardPage::Finalizar)]);
    GroupBox5->SetCaption("Configuración Bridge ODBC");
    GroupBox5->SetBounds(6, 4, 664, 170);
    Label6 = new TLabel(GroupBox5);
    Label6->SetAutoSize(false);
    Label6->SetWordWrap(true);
    Label6->SetCaption(kFinalizar);
    Label6->SetBounds(12, 26, 640, 48);
    BitBtn9 = new TBitBtn(GroupBox5);
    BitBtn9->SetCaption("Guardar Configuración");
    BitBtn9->SetBounds(12, 100, 210, 32);
    BitBtn9->OnClick = Handler(this, &TQNTBridge::BitBtn9Click);
}

// With no company open the key is empty, so the file is looked up with an empty company key.
BridgeSettingsFile TQNTBridge::SettingsFile() const {
    return BridgeSettingsFile(ProgramFolder(), Data ? Data->claveEmpresa : std::string());
}

// A saved file restores the connection string, password, every query box and the data source name;
// the wizard starts at step 1 whether or not the file was found.
void TQNTBridge::FormCreate(TObject*) {
    const BridgeSettingsFile file = SettingsFile();
    if (file.Exists()) {
        TADOConnection& ado = Connection();
        ado.SetConnectionString(file.Connection());
        m_connectionPassword = file.ConnectionPassword();
        ado.SetPassword(m_connectionPassword);
        for (int i = 0; i < kWizardQueryCount; ++i)
            QueryBoxes[size_t(i)]->SetText(file.Query(QueryFamily()[size_t(i)].Key));
        Edit2->SetText(file.DataSourceName());
    }
    SetWizardStep(1);
}

// The data source label and edit stay hidden until ComboBox1Change shows them for Access or SQL
// Server.
void TQNTBridge::FormShow(TObject*) {
    Label3->SetVisible(false);
    Edit2->SetVisible(false);
}

void TQNTBridge::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(QNTBridge, Action);
}

void TQNTBridge::ComboBox1Change(TObject*) {
    const int type = ComboBox1->ItemIndex();
    const bool odbc = type == kAccess || type == kSqlServer;
    Label3->SetVisible(odbc);
    Edit2->SetVisible(odbc);
}

// Every name must pass ConnectionNameAcceptable before the connection is touched; one failure
// skips the open and shows the same error as a failed open. Only an open that succeeds is followed
// by the close, the success message and step 2, which enables more pages.
void TQNTBridge::TestConnection(const std::string& connection, const std::string& password,
                                std::initializer_list<std::string> names) {
    bool connected = false;
    if (std::all_of(names.begin(), names.end(), ConnectionNameAcceptable)) {
        TADOConnection& ado = Connection();
        ado.SetConnectionString(connection);
        ado.SetPassword(password);
        // Kept so BitBtn9Click can save the password along with the live connection string for
        // non-SQL Server types.
        m_connectionPassword = password;
        try {
            ado.Open();
            ado.Close();
            connected = true;
        } catch (const Exception& e) {
            // The driver's diagnostic never holds the password.
            std::cerr << "Bridge wizard: connection test failed: " << e.Message() << "\n";
        }
    }
    if (!connected) {
        Message(kErrorConexion, MsgIcon::Warning);
        return;
    }
    Message("Conexión correcta", MsgIcon::Information);
    SetWizardStep(2);
}

void TQNTBridge::Button1Click(TObject*) {
    const std::string dataSource = Edit2->Text();
    switch (ComboBox1->ItemIndex()) {
    case kAccess:
        // An Access data source is tested with an empty password.
        TestConnection(AccessConnectionString(dataSource), "", {dataSource});
        break;
    case kSqlServer: {
        // The authentication form is made on first use and reused on later tests.
        if (!AutenticacionF)
            Application->CreateForm(AutenticacionF);
        AutenticacionF->DataSourceName = dataSource;
        AutenticacionF->ShowModal();
        const std::string user = AutenticacionF->JvEdit1->Text();
        const std::string database = AutenticacionF->JvEdit3->Text();
        QNT_BRIDGE::SqlServerConnectionString = SqlServerConnectionString(dataSource, user, database);
        QNT_BRIDGE::SqlServerPassword = AutenticacionF->JvEdit2->Text();
        // After clearing, the test still gets the same names, so it fails on them without opening
        // and the save takes the emptied strings.
        if (!ConnectionNameAcceptable(dataSource) || !ConnectionNameAcceptable(user) ||
            !ConnectionNameAcceptable(database)) {
            // A name that would split the string goes on to no query test and no save.
            QNT_BRIDGE::SqlServerConnectionString.clear();
            QNT_BRIDGE::SqlServerPassword.clear();
        }
        TestConnection(QNT_BRIDGE::SqlServerConnectionString, QNT_BRIDGE::SqlServerPassword,
                       {dataSource, user, database});
        break;
    }
    // SAE 3.0 has no connection test here; it only shows the folder group, and BitBtn14Click saves
    // those values.
    case kSae30:
        GroupBox1->SetVisible(true);
        break;
    default:
        break;
    }
}

void TQNTBridge::Button2Click(TObject*) {
    std::string folder = edit1->Text();
    // A cancelled dialog leaves the folder shown unchanged.
    if (SelectDirectory("Carpeta de datos de SAE 3.0", folder))
        edit1->SetText(folder);
}

void TQNTBridge::edit1KeyPress(TObject*, char32_t& Key) {
    Key = 0;
}

void TQNTBridge::RunQueryTest(int member) {
    TADOConnection& ado = Connection();
    // Reapplies the SQL Server string and password on every run, so each test uses the values from
    // the authentication step.
    if (ComboBox1->ItemIndex() == kSqlServer) {
        ado.SetConnectionString(QNT_BRIDGE::SqlServerConnectionString);
        m_connectionPassword = QNT_BRIDGE::SqlServerPassword;
        ado.SetPassword(m_connectionPassword);
    }
    QueryTest test(ado, *Data->ADOSET_QNT, m_steps);
    // A failed test returns with the grid and pages untouched.
    if (!test.Run(QueryFamily()[size_t(member)], QueryBoxes[size_t(member)]->Text()))
        return;
    ShowQueryResult(*Data->ADOSET_QNT);
    // Pages are applied again after a run, because the test is given m_steps and can change which
    // pages are enabled.
    ApplyPages();
}

void TQNTBridge::SetWizardStep(uint8_t step) {
    m_steps.SetWizardStep(step);
    ApplyPages();
}

void TQNTBridge::ApplyPages() {
    for (int p = 0; p < kWizardPageCount; ++p)
        TabSheets[size_t(p)]->SetEnabled(m_steps.PageEnabled(WizardPage(p)));
}

void TQNTBridge::ShowQueryResult(TADODataSet& dataSet) {
    const int fields = dataSet.FieldCount();
    StringGrid1->SetColCount(fields);
    // One extra row for the field-name titles in row 0.
    StringGrid1->SetRowCount(dataSet.RecordCount() + 1);
    for (int c = 0; c < fields; ++c)
        StringGrid1->SetCells(c, 0, dataSet.FieldName(c));
    int row = 1;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next(), ++row)
        for (int c = 0; c < fields; ++c) {
            const std::string& value = dataSet.Value(c);
            // Widened for a value longer than the one above it and than the title; never narrowed.
            const size_t length = Utf8Length(value);
            // Ten pixels per character: a 12-character value asks for 120. The column widens only
            // when the value is longer than both the cell just above it and the title and 120
            // exceeds the current width, so a column can stay narrower than a long value that
            // follows a longer one.
            const int width = int(length) * 10;
            if (length > Utf8Length(StringGrid1->Cells(c, row - 1)) &&
                length > Utf8Length(StringGrid1->Cells(c, 0)) && width > StringGrid1->ColWidths(c))
                StringGrid1->SetColWidths(c, width);
            StringGrid1->SetCells(c, row, value);
        }
}

void TQNTBridge::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas& canvas = StringGrid1->Canvas();
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
    } else if (State.Contains(TGridDrawFlag::gdSelected)) {
        canvas.Brush().Color = clHighlight;
        canvas.Font().SetColor(clHighlightText);
    } else {
        canvas.Brush().Color = clWhite;
        canvas.Font().SetColor(clBlack);
    }
    const std::string text = StringGrid1->Cells(ACol, ARow);
    // Text is centred across the cell and set 2 pixels below its top; TextRect clips anything
    // wider than the cell.
    canvas.TextRect(Rect, Rect.Left + (Rect.Width() - canvas.TextWidth(text)) / 2, Rect.Top + 2, text);
    canvas.Brush().Color = clGray;
    // Every cell gets a gray frame on top of the fill.
    canvas.FrameRect(Rect);
}

void TQNTBridge::BitBtn9Click(TObject*) {
    OdbcSettings settings;
    // For SQL Server the saved values come from the authentication strings; for every other type,
    // from the live connection string and the last password set.
    if (ComboBox1->ItemIndex() == kSqlServer) {
        settings.Connection = QNT_BRIDGE::SqlServerConnectionString;
        settings.Password = QNT_BRIDGE::SqlServerPassword;
    } else {
        settings.Connection = Connection().ConnectionString();
        settings.Password = m_connectionPassword;
    }
    for (int i = 0; i < kWizardQueryCount; ++i)
        settings.Queries[size_t(i)] = QueryBoxes[size_t(i)]->Text();
    settings.DataSourceName = Edit2->Text();
    // All query boxes and the data source name are saved along with the connection, whether or not
    // each query was tested.
    if (SettingsFile().SaveOdbc(settings))
        Message("Datos de conexión ODBC guardados", MsgIcon::Information);
    else
        Message("Ocurrio un problema al guardar los datos de conexión ODBC", MsgIcon::Warning);
}

void TQNTBridge::BitBtn14Click(TObject*) {
    // The SAE save holds the chosen folder, the company number and the data source name together.
    if (SettingsFile().SaveSae(edit1->Text(), SpinEdit1->Value(), Edit2->Text()))
        Message("Datos de conexión con SAE3.0 guardados", MsgIcon::Information);
    else
        Message("Ocurrio un problema al guardar los datos de conexión con SAE3.0", MsgIcon::Warning);
}

namespace VentanaPorVenir {

void AbreQNTBridge() {
    ShowSingleWindow(QNTBridge);
}

} // namespace VentanaPorVenir
