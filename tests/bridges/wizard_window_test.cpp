// The bridge settings wizard "Bridge ODBC" and its credentials dialog, driven as a user does:
// the pages and boxes, the connection test of each type, every query box's test on an SQLite data
// source with scripted input boxes, both saves and their messages, and a SQL Server connection on
// PostgreSQL whose password shows in no message, exception text or log line.

#include "ADODB.h"
#include "Autenticacion.h"
#include "BridgeConnection.h"
#include "BridgeSettings.h"
#include "CompanyFixture.h"
#include "IniFiles.h"
#include "OdbcFolder.h"
#include "PostgresServer.h"
#include "QNT_BRIDGE.h"
#include "QueryFamily.h"
#include "Unit1.h"
#include "VclTesting.h"
#include "WindowsToCome.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using Type = TQNTBridge::ConnectionType;

// The family's boxes by name.
enum Box {
    // Counted from 0 in QueryFamily()'s order, since each Box indexes QueryFamily() and the
    // window's QueryBoxes and RunButtons alike. The values match those in the rules test.
    Sale,
    Installment,
    Lines,
    Customs,
    Property,
    Taxes,
    Customer,
    Address,
    Fields,
    Labels,
    Legends,
    Signatures,
    Images,
    Extra,
    Breakdown
};

// A query for each box and the test value the input box answers.
struct BoxQuery {
    // The box whose query this is; Text goes into that box, and Value answers the input box its
    // placeholder opens.
    Box Member;
    const char* Text;
    const char* Value;
};
// Listed in the order the page-by-page test runs them, with Taxes before Customs, and stepAfter
// follows this order. The Lines query spans several lines and the Customs query writes its
// placeholder in lower case, yet both pass.
const BoxQuery kQueries[] = {
    {Sale, "select id, total, cliente from venta where id = '$IDVENTA$'", "V-1"},
    {Installment, "select id from venta where origen = '$IDCOMPROBANTEPARCIALIDAD$'", "V-0"},
    {Lines, "select articulo, descripcion, cantidad\nfrom detalle\nwhere venta = '$IDVENTA$'", "V-1"},
    {Taxes, "select total * 0.16 as iva from venta where id = '$IDVENTA$'", "V-1"},
    {Customs, "select articulo as aduana from detalle where articulo = '$idarticulo$'", "A-1"},
    {Property, "select articulo as predial from detalle where articulo = '$IDARTICULO$'", "A-1"},
    {Customer, "select rfc, nombre from cliente where rfc = '$IDCLIENTE$'", "XAXX010101000"},
    {Address, "select calle from cliente where rfc = '$IDCLIENTE$'", "XAXX010101000"},
    {Fields,
     "select 1 as Id_CampoAdicional, 'Pedido' as Titulo, id as Valor from venta where id = '$IDVENTA$'",
     "V-1"},
    {Labels, "select 'Etiqueta' as e from venta where id = '$IDVENTA$'", "V-1"},
    {Legends, "select 'Leyenda' as l from venta where id = '$IDVENTA$'", "V-1"},
    {Signatures, "select 'Firma' as f from venta where id = '$IDVENTA$'", "V-1"},
    {Images, "select 'logo.bmp' as i from venta where id = '$IDVENTA$'", "V-1"},
    {Extra, "select 'Extra' as x from venta where id = '$IDVENTA$'", "V-1"},
    {Breakdown, "select 'Desglose' as d from venta where id = '$IDVENTA$'", "V-1"},
};

// Builds on CompanyFixture, whose app, home folder and scripted dialogs these tests use. Each test
// gets its own SQLite source holding one sale, one line and one customer.
class WizardWindowTest : public CompanyFixture {
protected:
    OdbcFolder odbc;
    std::string dsn;
    // Set by Open; null until then.
    TQNTBridge* w = nullptr;

    void SetUp() override {
        CompanyFixture::SetUp();
        // The title is the caption the message boxes carry, as checked in the connection test.
        app->SetTitle("Quenthora");
        // a data source of each test's own: the driver keeps what it read of a source's settings
        static int sources = 0;
        dsn = "asistente" + std::to_string(++sources);
        // The database lives in the fixture's home folder.
        odbc.AddSource(dsn, "SQLite3", {{"Database", home.File("ventas.sqlite")}});
        TADOConnection sales;
        sales.SetConnectionString(AccessConnectionString(dsn));
        // Each stored value is one that some query in kQueries looks up, so every query there
        // returns at least one row. For example, origen V-0 serves Installment, and article A-1
        // serves Customs and Property.
        for (const char* sql : {
                 "CREATE TABLE venta (id VARCHAR(20), total DOUBLE, cliente VARCHAR(13), origen VARCHAR(20))",
                 "INSERT INTO venta VALUES ('V-1', 116.5, 'XAXX010101000', 'V-0')",
                 "CREATE TABLE detalle (venta VARCHAR(20), articulo VARCHAR(20), descripcion VARCHAR(60), "
                 "cantidad DOUBLE)",
                 "INSERT INTO detalle VALUES ('V-1', 'A-1', 'Tornillo de acero inoxidable', 2)",
                 "CREATE TABLE cliente (rfc VARCHAR(13), nombre VARCHAR(60), calle VARCHAR(60))",
                 "INSERT INTO cliente VALUES ('XAXX010101000', 'PUBLICO EN GENERAL', 'Reforma 1')",
             })
            sales.Execute(sql);
        // the program block makes the credentials dialog at start
        AutenticacionF = new TAutenticacionF(app.get());
    }
    // The SQL Server string and password are globals, cleared here so no later test opens the
    // window with them.
    void TearDown() override {
        QNT_BRIDGE::SqlServerConnectionString.clear();
        QNT_BRIDGE::SqlServerPassword.clear();
        CompanyFixture::TearDown();
    }

    // Reads the window back from the global QNTBridge; after a Close, call Open again before using
    // w.
    TQNTBridge* Open() {
        VentanaPorVenir::AbreQNTBridge();
        w = QNTBridge;
        return w;
    }
    // The change handler is called by hand after the index is set, because it is what shows or
    // hides the type's boxes that the tests check.
    void ChooseType(Type type) {
        w->ComboBox1->SetItemIndex(type);
        w->ComboBox1Change(w->ComboBox1);
    }
    // "MS ACCESS" on the test's SQLite source, tested with success.
    void ConnectAccess() {
        ChooseType(Type::kAccess);
        w->Edit2->SetText(dsn);
        // ASSERT failures here return only from this helper; the calling test goes on, marked
        // failed.
        w->Button1->Click();
        ASSERT_EQ(Textos().back(), "Conexión correcta");
        ASSERT_EQ(w->WizardStep(), 2);
    }
    // The answer is queued before the click, because the click opens the input box that consumes
    // it.
    void Run(Box box, const std::string& text, const std::string& value) {
        w->QueryBoxes[box]->SetText(text);
        dialogs.AnswerInput(value);
        w->RunButtons[box]->Click();
    }
    // The enabled state of each tab in page order, compared against whole expected vectors.
    std::vector<bool> PagesOn() const {
        std::vector<bool> on;
        for (TTabSheet* page : w->TabSheets)
            on.push_back(page->Enabled());
        return on;
    }
    // The settings file in home, opened with kClave and read back after each save.
    BridgeSettingsFile File() const { return BridgeSettingsFile(home.Path(), kClave); }
};

} // namespace

TEST_F(WizardWindowTest, OpensOnceWithItsPagesBoxesAndHints) {
    Open();
    ASSERT_NE(w, nullptr);
    // A second open returns the same window rather than a new one.
    VentanaPorVenir::AbreQNTBridge();
    EXPECT_EQ(QNTBridge, w);
    EXPECT_EQ(w->Caption(), "Bridge ODBC");
    EXPECT_EQ(w->FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(w->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_TRUE(w->Visible());
    // Visible but not modal, so the test continues while the window is open.
    EXPECT_FALSE(w->Modal());

    const char* captions[] = {"Conexión",
                              "Venta",
                              "Detalle",
                              "Detalle Información Adicional",
                              "Cliente",
                              "Información Adicional",
                              "Información Adicional 2",
                              "Información Adicional 3",
                              "Finalizar"};
    ASSERT_EQ(w->PageControl1->PageCount(), kWizardPageCount);
    for (int p = 0; p < kWizardPageCount; ++p) {
        EXPECT_EQ(w->PageControl1->Pages(p)->Caption(), captions[p]);
        EXPECT_EQ(w->TabSheets[size_t(p)]->TabVisible(), true);
    }
    EXPECT_EQ(w->WizardStep(), 1);
    // At step 1 only the connection page is enabled.
    EXPECT_EQ(PagesOn(), (std::vector<bool>{true, false, false, false, false, false, false, false, false}));

    // No connection type is chosen yet, and the data source box, its label and the SAE group are
    // all hidden.
    EXPECT_EQ(w->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(w->ComboBox1->Items().Count(), 3);
    EXPECT_EQ(w->ComboBox1->Items().Strings(1), "SQL SERVER 7 - 2008");
    EXPECT_FALSE(w->Edit2->Visible());
    EXPECT_FALSE(w->Label3->Visible());
    EXPECT_FALSE(w->GroupBox1->Visible());
    EXPECT_EQ(w->SpinEdit1->Value(), 1);
    EXPECT_EQ(w->SpinEdit1->MinValue(), 1);
    // The spin edit ranges from 1 to 40 and starts at 1.
    EXPECT_EQ(w->SpinEdit1->MaxValue(), 40);

    for (int i = 0; i < kWizardQueryCount; ++i) {
        const std::string hint = w->QueryBoxes[size_t(i)]->Hint();
        // rfind at position 0 tests that the hint starts with "Coloque "; each hint must also name
        // its member's placeholder.
        EXPECT_EQ(hint.rfind("Coloque ", 0), 0u) << hint;
        EXPECT_NE(hint.find(QueryFamily()[size_t(i)].Placeholder), std::string::npos) << hint;
        EXPECT_EQ(w->RunButtons[size_t(i)]->Caption(), "Ejecutar");
    }
    EXPECT_EQ(w->QueryLabels[Taxes]->Caption(), "SQL Impuestos:");
    // Taxes sits on the Detalle page while Extra sits in the second additional group, so both page
    // and group placement are checked.
    EXPECT_EQ(w->QueryBoxes[Taxes]->Parent(), w->TabSheets[size_t(WizardPage::Detalle)]);
    EXPECT_EQ(w->QueryBoxes[Extra]->Parent(), w->AdditionalGroups[1]);
    EXPECT_EQ(w->AdditionalGroups[2]->Caption(), "Registro campos adicionales 3");

    // every page readable, the SAE group and the data source box shown
    w->GroupBox1->SetVisible(true);
    w->Edit2->SetVisible(true);
    w->Label3->SetVisible(true);
    for (TTabSheet* page : w->TabSheets) {
        w->PageControl1->SetActivePage(page);
        // Each fault is reported on its own, and the loop goes on to the next page.
        for (const std::string& fault : VclTesting::UnreadableParts(page))
            ADD_FAILURE() << page->Caption() << ": " << fault;
    }

    w->Close();
    // The window is released only once pending events run; after that the global is null.
    VclTesting::ProcessEvents();
    EXPECT_EQ(QNTBridge, nullptr);
}

TEST_F(WizardWindowTest, SavedSettingsFillTheBoxesAndTheConnection) {
    OdbcSettings saved;
    saved.Connection = AccessConnectionString(dsn);
    // Each query differs by its number, so a box filled from the wrong entry would show.
    for (int i = 0; i < kWizardQueryCount; ++i)
        saved.Queries[size_t(i)] = "select " + std::to_string(i) + " where x = '$IDVENTA$'";
    saved.DataSourceName = dsn;
    ASSERT_TRUE(File().SaveOdbc(saved));
    Open();
    for (int i = 0; i < kWizardQueryCount; ++i)
        EXPECT_EQ(w->QueryBoxes[size_t(i)]->Text(), saved.Queries[size_t(i)]);
    EXPECT_EQ(w->Edit2->Text(), dsn);
    EXPECT_EQ(Data->ADO_QNT->ConnectionString(), saved.Connection);
    // Loading saved queries does not count as testing them, so the step stays at 1.
    EXPECT_EQ(w->WizardStep(), 1);
    EXPECT_EQ(w->ComboBox1->ItemIndex(), -1); // the type is not restored
}

TEST_F(WizardWindowTest, ConnectionTypesAndTheirTests) {
    Open();
    // no type: nothing happens
    w->Button1->Click();
    EXPECT_TRUE(dialogs.Calls().empty());

    ChooseType(Type::kSae30);
    EXPECT_FALSE(w->Edit2->Visible());
    // With the SAE type the test button shows the SAE group instead, with no message and no change
    // of step.
    w->Button1->Click();
    EXPECT_TRUE(w->GroupBox1->Visible());
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_EQ(w->WizardStep(), 1);
    ChooseType(Type::kAccess);
    EXPECT_TRUE(w->Edit2->Visible());
    EXPECT_TRUE(w->Label3->Visible());
    EXPECT_TRUE(w->GroupBox1->Visible()); // never hidden again

    // An unknown source and a known one with an extra attribute after it fail alike.
    for (const std::string& wrong : {std::string("nada"), dsn + ";DRIVER=SQLite3"}) {
        SCOPED_TRACE(wrong);
        dialogs.ClearCalls();
        w->Edit2->SetText(wrong);
        w->Button1->Click();
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, "Error a conectar, verifique su orgien de datos ODBC");
        EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora");
        // A failed connection test leaves the step at 1.
        EXPECT_EQ(w->WizardStep(), 1);
    }
    dialogs.ClearCalls();
    ConnectAccess();
    // ConnectAccess's success message is the first one since the clear.
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Information);
    // The string is built from the source name alone, and the connection is left closed after the
    // test.
    EXPECT_EQ(Data->ADO_QNT->ConnectionString(),
              "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn);
    EXPECT_FALSE(Data->ADO_QNT->Connected());
    EXPECT_EQ(PagesOn(), (std::vector<bool>{true, true, false, false, false, false, false, false, false}));
}

// A newcomer's whole ODBC road: the connection, every query box tested page by page, the grid, the
// save, and the main window then opening the ODBC bridge.
TEST_F(WizardWindowTest, EveryQueryTestedPageByPageThenSaved) {
    Open();
    ConnectAccess();
    using Pages = std::vector<bool>;
    // Indexed by step number; steps 0, 1, 6 and 7 are never reached here, so their entries stay
    // empty.
    const Pages atStep[] = {
        {},
        {},
        {true, true, false, false, false, false, false, false, false},
        {true, true, true, false, false, false, false, false, false},
        {true, true, true, true, false, false, false, false, false},
        {true, true, true, true, true, false, false, false, false},
        {},
        {},
        {true, true, true, true, true, true, true, true, false},
        {true, true, true, true, true, true, true, true, true},
    };
    const int stepAfter[] = {2, 3, 3, 4, 4, 5, 5, 8, 9, 9, 9, 9, 9, 9, 9};
    for (size_t i = 0; i < std::size(kQueries); ++i) {
        const BoxQuery& q = kQueries[i];
        SCOPED_TRACE(q.Text);
        dialogs.ClearCalls();
        Run(q.Member, q.Text, q.Value);
        // The streamed text is evaluated only when the assertion fails, so Messages()[0] is read
        // only when a message exists.
        ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.Messages()[0].text;
        // at throws if no input box was opened, which fails the test instead of reading past the
        // end.
        const DialogCall& input = dialogs.Calls().at(0);
        EXPECT_EQ(input.caption, QueryFamily()[q.Member].Caption);
        EXPECT_EQ(input.text, QueryFamily()[q.Member].Prompt);
        EXPECT_EQ(w->WizardStep(), stepAfter[i]);
        EXPECT_EQ(PagesOn(), atStep[stepAfter[i]]);
        // At least the title row and one result row.
        EXPECT_GE(w->StringGrid1->RowCount(), 2);
        if (q.Member == Sale) {
            // Sale's result is checked cell by cell, column first, with row 0 holding the field
            // names.
            ASSERT_EQ(w->StringGrid1->ColCount(), 3);
            EXPECT_EQ(w->StringGrid1->RowCount(), 2);
            EXPECT_EQ(w->StringGrid1->Cells(0, 0), "id");
            EXPECT_EQ(w->StringGrid1->Cells(2, 0), "cliente");
            EXPECT_EQ(w->StringGrid1->Cells(0, 1), "V-1");
            EXPECT_EQ(w->StringGrid1->Cells(1, 1), "116.5");
            EXPECT_EQ(w->StringGrid1->Cells(2, 1), "XAXX010101000");
            EXPECT_EQ(w->TestedQueries(), 1);
        }
    }
    // Every queued test value was taken by an input box.
    EXPECT_TRUE(dialogs.AllAnswered());

    dialogs.ClearCalls();
    // BitBtn9 saves the ODBC settings.
    w->BitBtn9->Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Datos de conexión ODBC guardados");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Information);
    const BridgeSettingsFile file = File();
    EXPECT_EQ(file.Connection(), "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dsn);
    EXPECT_EQ(file.DataSourceName(), dsn);
    EXPECT_FALSE(file.Sae30Mode());
    // The ODBC save leaves SAE mode off, and the SAE test shows the SAE save turning it on.
    EXPECT_FALSE(Unit1::PuenteSAE30(kClave));
    for (const BoxQuery& q : kQueries) {
        // The file holds each query on one line, so line breaks come back as spaces.
        std::string oneLine = q.Text;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        EXPECT_EQ(file.Query(QueryFamily()[q.Member].Key), oneLine);
    }

    // The settings open again as saved.
    w->Close();
    VclTesting::ProcessEvents();
    // A new window reads the file again, so the Lines box shows the flattened text.
    Open();
    EXPECT_EQ(w->QueryBoxes[Lines]->Text(),
              "select articulo, descripcion, cantidad from detalle where venta = '$IDVENTA$'");
}

TEST_F(WizardWindowTest, QueryTestMessagesAndTheStepsGoingBack) {
    Open();
    ConnectAccess();
    w->QueryBoxes[Sale]->SetText("select * from venta");
    w->RunButtons[Sale]->Click();
    // No placeholder, so no input box opens; the success message is still listed because no clear
    // came between.
    ASSERT_EQ(Textos(), (std::vector<std::string>{"Conexión correcta", "Indique el campo $IDVENTA$"}));

    dialogs.ClearCalls();
    // An empty answer for Sale gives its own message.
    Run(Sale, "select * from venta where id = '$IDVENTA$'", "");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Debe de ingresar un ID de venta válido"}));

    dialogs.ClearCalls();
    Run(Installment, "select * from nada where id = '$IDCOMPROBANTEPARCIALIDAD$'", "V-0");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Error en la consulta: no existe la tabla \"nada\"."}));
    // The earlier Sale runs failed, so no bit has been set.
    EXPECT_EQ(w->TestedQueries(), 0);

    // the value only ever as a value: a key that tries to widen the query finds nothing
    dialogs.ClearCalls();
    // The answer goes in as one value, so no id matches it and the grid keeps only its title row.
    Run(Sale, "select id from venta where id = '$IDVENTA$' or id = '$IDVENTA$'", "x' OR '1'='1");
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(w->StringGrid1->RowCount(), 1);

    // The first six rows take the wizard to step 5.
    for (const BoxQuery& q : {kQueries[0], kQueries[1], kQueries[2], kQueries[3], kQueries[4], kQueries[5]})
        Run(q.Member, q.Text, q.Value);
    EXPECT_EQ(w->WizardStep(), 5);
    // Testing Sale again at step 5 drops back to step 3 and disables page 3 and the pages after
    // it.
    Run(Sale, kQueries[0].Text, "V-1");
    EXPECT_EQ(w->WizardStep(), 3);
    EXPECT_EQ(PagesOn(), (std::vector<bool>{true, true, true, false, false, false, false, false, false}));
    // Customs brings the step back to 5, without Property being tested again.
    Run(Customs, kQueries[4].Text, "A-1");
    EXPECT_EQ(w->WizardStep(), 5);

    // the grid widens a column for a value longer than the one above and than its title
    Run(Lines, kQueries[2].Text, "V-1");
    // Ten pixels a character: the 28-character description gives 280.
    EXPECT_EQ(w->StringGrid1->ColWidths(1), 10 * int(std::string("Tornillo de acero inoxidable").size()));
}

TEST_F(WizardWindowTest, ResultGridTitlesValuesAndColumnsWidenedOnly) {
    Open();
    // Column 0 starts at 77 pixels; column 1's starting width is kept for comparison.
    EXPECT_EQ(w->StringGrid1->ColWidths(0), 77);
    const int standard = w->StringGrid1->ColWidths(1);
    TADODataSet set;
    // A title row and two data rows, the second holding a non-ASCII letter.
    set.SetRecordset(
        {{"id", "descripcion", "n"}, {{"V-1", "Tornillo", "1"}, {"V-2", "Tuerca hexagonal ñ", "12"}}});
    w->ShowQueryResult(set);
    ASSERT_EQ(w->StringGrid1->ColCount(), 3);
    ASSERT_EQ(w->StringGrid1->RowCount(), 3);
    EXPECT_EQ(w->StringGrid1->Cells(1, 0), "descripcion");
    EXPECT_EQ(w->StringGrid1->Cells(1, 2), "Tuerca hexagonal ñ");
    EXPECT_EQ(w->StringGrid1->Cells(2, 2), "12");
    EXPECT_EQ(w->StringGrid1->ColWidths(0), 77);       // "V-1" would make it narrower
    EXPECT_EQ(w->StringGrid1->ColWidths(1), 18 * 10);  // characters, not bytes
    EXPECT_EQ(w->StringGrid1->ColWidths(2), standard); // "12" longer than "1", but narrower

    // The title row black with its white text centred 2 pixels below the top; rows 20 pixels high,
    // each cell framed.
    const TBitmap shot = VclTesting::Snapshot(w->StringGrid1);
    const TRect title = w->StringGrid1->CellRect(1, 0);
    const TRect cell = w->StringGrid1->CellRect(1, 2);
    for (int row = 0; row < w->StringGrid1->RowCount(); ++row)
        EXPECT_EQ(w->StringGrid1->RowHeights(row), 20);
    // Four pixels in from the left, the title cell is black and a data cell is white, while a data
    // cell's left edge is gray.
    EXPECT_EQ(VclTesting::Pixel(shot, title.Left + 4, title.Top + 10), clBlack);
    EXPECT_EQ(VclTesting::Pixel(shot, cell.Left + 4, cell.Top + 10), clWhite);
    EXPECT_EQ(VclTesting::Pixel(shot, cell.Left, cell.Top + 10), clGray);
    // The bounds start inverted, so any non-black pixel narrows them; if none is found, left stays
    // above right and the assertion below fails.
    int left = title.Right, right = title.Left, top = title.Bottom;
    // The one-pixel border on each side is skipped.
    for (int y = title.Top + 1; y < title.Bottom - 1; ++y)
        for (int x = title.Left + 1; x < title.Right - 1; ++x)
            if (VclTesting::Pixel(shot, x, y) != clBlack) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_LT(left, right) << "no text in the title";
    // The text's horizontal middle must lie within 3 pixels of the cell's, and its top between 2
    // and 8 pixels below the cell's top.
    EXPECT_NEAR((left + right) / 2, (title.Left + title.Right) / 2, 3);
    EXPECT_GE(top, title.Top + 2);
    EXPECT_LE(top, title.Top + 8);
}

TEST_F(WizardWindowTest, SaePathSavesTheGeneratedQueries) {
    Open();
    ChooseType(Type::kSae30);
    w->Button1->Click();
    ASSERT_TRUE(w->GroupBox1->Visible());

    // typing in the folder box changes nothing; the folder dialog fills it
    VclTesting::Type(w->edit1, "/tmp/otra");
    EXPECT_EQ(w->edit1->Text(), "");
    const std::string folder = home.Path() + "/sae";
    dialogs.AnswerFile(folder);
    w->Button2->Click();
    EXPECT_EQ(w->edit1->Text(), folder);
    // A cancelled folder dialog keeps the folder already chosen.
    dialogs.AnswerFile(std::nullopt);
    w->Button2->Click();
    EXPECT_EQ(w->edit1->Text(), folder);

    // The spin value 12 becomes part of the table names in the generated queries: FACT12, FAYT12
    // and INVE12.
    w->SpinEdit1->SetValue(12);
    dialogs.ClearCalls();
    w->BitBtn14->Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Datos de conexión con SAE3.0 guardados");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Information);
    const BridgeSettingsFile file = File();
    EXPECT_TRUE(file.Sae30Mode());
    EXPECT_TRUE(Unit1::PuenteSAE30(kClave));
    // The connection saved is the folder with a trailing slash.
    EXPECT_EQ(file.Connection(), folder + "/");
    EXPECT_NE(file.Query(BridgeQuery::SalesVenta).find("from FACT12 "), std::string::npos);
    EXPECT_NE(file.Query(BridgeQuery::SalesDetalle).find("FAYT12,INVE12"), std::string::npos);
    EXPECT_EQ(w->WizardStep(), 1); // the SAE road does not use the steps
}

TEST_F(WizardWindowTest, SavesThatCannotWriteShowTheirFailure) {
    // a folder where the file should be: neither save can write it
    std::filesystem::create_directories(File().FileName());
    Open();
    ChooseType(Type::kSae30);
    w->Button1->Click();
    w->BitBtn14->Click();
    ConnectAccess();
    w->BitBtn9->Click();
    // Three texts: the SAE failure, ConnectAccess's success and the ODBC failure.
    const auto texts = Textos();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Ocurrio un problema al guardar los datos de conexión con SAE3.0");
    EXPECT_EQ(texts[2], "Ocurrio un problema al guardar los datos de conexión ODBC");
    EXPECT_EQ(dialogs.Messages()[2].icon, MsgIcon::Warning);

    // a query holding a "--" comment would swallow the rest of its line in the file
    std::filesystem::remove(File().FileName());
    dialogs.ClearCalls();
    w->QueryBoxes[Sale]->SetText("select * from venta -- la venta\nwhere id = '$IDVENTA$'");
    w->BitBtn9->Click();
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Ocurrio un problema al guardar los datos de conexión ODBC"}));
}

// "SQL SERVER 7 - 2008" against PostgreSQL on loopback: the credentials dialog, a wrong password, the
// right one, a query test and the save. The password is in no message, exception text or log line.
TEST_F(WizardWindowTest, SqlServerCredentialsNeverShowThePassword) {
    const std::string user = "ventas_qnt";
    // Semicolons and braces take part in connection string syntax and ñ is non-ASCII, and the
    // password holds all of them.
    const std::string password = "se;cre}to{ñ";
    PostgresServer server(user, password);
    // The PostgreSQL source points at the loopback server's port.
    odbc.AddSource("tienda", "PostgreSQL Unicode",
                   {{"Servername", "127.0.0.1"}, {"Port", std::to_string(server.Port())}});
    {
        TADOConnection admin;
        admin.SetConnectionString(SqlServerConnectionString("tienda", user, "postgres"));
        // The password is given apart from the connection string.
        admin.SetPassword(password);
        admin.Execute("CREATE TABLE venta (id VARCHAR(20), total NUMERIC(12,2))");
        admin.Execute("INSERT INTO venta VALUES ('V-1', 116.50)");
    }

    std::ostringstream log;
    // Everything written to cerr goes into log; Restore puts the old buffer back even when an
    // ASSERT leaves early.
    std::streambuf* const cerr = std::cerr.rdbuf(log.rdbuf());
    struct Restore {
        std::streambuf* buf;
        ~Restore() { std::cerr.rdbuf(buf); }
    } restore{cerr};

    Open();
    ChooseType(Type::kSqlServer);
    w->Edit2->SetText("tienda");
    // the dialog as the user fills and closes it
    auto credentials = [&](const std::string& typed) {
        // typed is captured by value because the callback runs during the later click, after the
        // argument passed to credentials is gone.
        dialogs.AnswerModal([&, typed](TForm& form) {
            EXPECT_EQ(&form, AutenticacionF);
            AutenticacionF->JvEdit1->SetText(user);
            AutenticacionF->JvEdit2->SetText(typed);
            AutenticacionF->JvEdit3->SetText("postgres");
            // The dialog's string shows an empty Password field even though the box holds the
            // typed password.
            EXPECT_EQ(AutenticacionF->Memo1->Text(), "Provider=MSDASQL.1;Persist Security Info=False;Data "
                                                     "Source=tienda;User Id=ventas_qnt;Password=;Initial "
                                                     "Catalog=postgres");
            form.Close();
            // Closing sets the modal result that is handed back to the wizard.
            return form.GetModalResult();
        });
    };
    // A wrong password: the real one with another word put in front.
    credentials("otra;" + password);
    w->Button1->Click();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Error a conectar, verifique su orgien de datos ODBC"}));
    EXPECT_EQ(w->WizardStep(), 1);
    // a failed test keeps the string of the dialog
    EXPECT_EQ(QNT_BRIDGE::SqlServerConnectionString,
              "Provider=MSDASQL.1;Persist Security Info=False;Data Source=tienda;User Id=ventas_qnt;"
              "Password=;Initial Catalog=postgres");

    credentials(password);
    w->Button1->Click();
    EXPECT_EQ(Textos().back(), "Conexión correcta");
    EXPECT_EQ(w->WizardStep(), 2);
    Run(Sale, "select id, total from venta where id = '$IDVENTA$'", "V-1");
    // NUMERIC(12,2) comes back with both decimals.
    EXPECT_EQ(w->StringGrid1->Cells(1, 1), "116.50");
    EXPECT_EQ(w->TestedQueries(), 1);

    w->BitBtn9->Click();
    EXPECT_EQ(Textos().back(), "Datos de conexión ODBC guardados");
    // The raw file text, searched below for the password.
    const std::string stored = ReadTextFile(File().FileName());
    EXPECT_NE(stored.find("conn=Provider=MSDASQL.1;Persist Security Info=False;Data Source=tienda;User "
                          "Id=ventas_qnt;Password=;Initial Catalog=postgres"),
              std::string::npos);
    // The password is kept apart from the conn line and read back through ConnectionPassword.
    EXPECT_EQ(File().ConnectionPassword(), password);

    // A query test whose connection fails reaches the application's error box.
    QNT_BRIDGE::SqlServerPassword = "otra;" + password;
    w->QueryBoxes[Installment]->SetText("select id from venta where id = '$IDCOMPROBANTEPARCIALIDAD$'");
    dialogs.AnswerInput("V-1");
    w->PageControl1->SetActivePage(w->TabSheets[size_t(WizardPage::Venta)]);
    VclTesting::Click(w->RunButtons[Installment]);
    ASSERT_EQ(dialogs.Messages().back().icon, MsgIcon::Error);
    // The failed test adds no bit, so Sale's remains the only one.
    EXPECT_EQ(w->TestedQueries(), 1);
    // cerr is restored before the log is read; Restore does the same again at scope end.
    std::cerr.rdbuf(cerr);

    // The whole password, its start and the wrong password's prefix are each searched for in the
    // file, the log and every dialog text.
    for (const std::string& secret : {password, std::string("se;cre"), std::string("otra;")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(stored.find(secret), std::string::npos);
        EXPECT_EQ(log.str().find(secret), std::string::npos) << log.str();
        for (const DialogCall& call : dialogs.Calls())
            EXPECT_EQ(call.text.find(secret), std::string::npos) << call.text;
    }
}
