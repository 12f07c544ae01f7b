// "Facturación Bridge" on an open company with a SAE data folder of dBase tables made at test time:
// creation, the customer and sale searches, the window's handlers and a whole issue through
// "Facturar" against the stamping client's copy.

#include "RoadFixture.h"

#include "BridgeSettings.h"
#include "DbfFixture.h"
#include "Factura_BQNT.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueStamping.h"
#include "JournalChecks.h"
#include "Parcialidades.h"
#include "ProgramFolder.h"
#include "TQuery.h"
#include "WindowsToCome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Sale 123 of two lines (PRECIO 100 less 10 %, and 2 x 25), IVA 16, due a month later; its credit
// note; sale 9 paid at once by the generic public; sale 77, whose second article is missing from
// the article table; sale 45, whose lines leave their discount and IEPS blank.
SaeData Sales() {
    // Each sales row is read here as key, type, doc date, due date, subtotal, discount, IEPS, IVA
    // and customer, so sale 123 has subtotal 150 = 1 x 100 + 2 x 25, discount 10 = 10 % of 100,
    // and IVA 22.4 = 16 % of (90 + 50); the sale and line rows share key and type, which is how
    // each sale finds its lines.
    SaeData d;
    d.sales = {{"123", "F", "20120815", "20120914", 150, 10, 0, 22.4, "C1"},
               {"123", "F", "20120101", "20120101", 999, 0, 0, 0, "C1", true},
               {"123", "D", "20120820", "20120820", 50, 0, 0, 8, "C1"},
               {"9", "F", "20120816", "20120816", 100, 0, 0, 16, "C2"},
               {"77", "F", "20120817", "20120817", 150, 0, 0, 24, "C1"},
               {"45", "F", "20120818", "20120818", 150, 0, 0, 24, "C1"}};
    // Line rows are key, type, article, quantity, price, discount percent, IEPS and IVA rate; sale
    // 45's trailing lists name the columns left blank on its two lines, and sale 77's ART9 has no
    // entry in the article table below.
    d.lines = {{"123", "F", "ART1", 1, 100, 10, 0, 16},
               {"123", "F", "ART2", 2, 25, 0, 0, 16},
               {"123", "D", "ART2", 2, 25, 0, 0, 16},
               {"9", "F", "ART2", 4, 25, 0, 0, 16},
               {"77", "F", "ART1", 1, 100, 0, 0, 16},
               {"77", "F", "ART9", 2, 25, 0, 0, 16},
               {"45", "F", "ART1", 1, 100, 0, 0, 16, false, {"DESC1", "IMPU1"}},
               {"45", "F", "ART2", 2, 25, 0, 0, 16, false, {"DESC1"}}};
    // The descriptions mix accented letters and an ampersand, so the searches and the stamped XML
    // show how they come through the Windows-1252 tables and the escaping.
    d.articles = {{"ART1", "café & té", "kg"}, {"ART2", "Azúcar Ñandú", "pz"}};
    return d;
}

class SaeWindowTest : public RoadFixture {
protected:
    // Each test starts from a company whose SAE folder, bridge settings file and customer exist,
    // with the stamping client's library loaded; the window refuses to open without the settings
    // file, as the first test shows.
    void SetUp() override {
        RoadFixture::SetUp();
        fs::create_directories(home.File("sae"));
        WriteSaeTables(home.File("sae"), Sales(), {3, kDbfWindows1252, true, false});
        ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveSae(home.File("sae"), 3, ""));
        // This RFC is the customer every search and issue below looks up.
        Cliente("José Ñúñez", "BBB010101BB1");
        // RTLD_NOW resolves every symbol at load, so a library that cannot be bound fails the
        // assertion below instead of failing later inside a stamp.
        void* library = dlopen(home.File("Lib/libTimbradoZLQ.so").c_str(), RTLD_NOW);
        ASSERT_NE(library, nullptr);
        m_library = library;
        using ConfirmFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*);
        const auto confirm = reinterpret_cast<ConfirmFn>(dlsym(library, "confirma"));
        // Confirmation goes to the library's "confirma" through BSTR copies of the three strings;
        // the reply is read into an owned BSTR and then dropped.
        TSaeRoad::Confirm = [confirm](const std::string& key, const std::string& serie,
                                      const std::string& uuid) {
            const bstr::Owned k(key), s(serie), u(uuid);
            bstr::Owned reply;
            confirm(reply.Out(), k.Get(), s.Get(), u.Get());
        };
        // The lambda captures the fixture, so TearDown must clear it before the fixture goes away;
        // tests read the previewed PDF path from it.
        TFacturacionQNT::Preview = [this](const std::string& pdf) { previewed = pdf; };
    }
    // The hooks are restored before the library is closed, because the Confirm lambda holds a
    // function pointer into that library.
    void TearDown() override {
        TSaeRoad::Confirm = TSaeRoad::ClientConfirm;
        TFacturacionQNT::Preview = nullptr;
        // Clearing the global window pointer keeps a later test from seeing this test's window.
        FacturacionQNT = nullptr;
        if (m_library)
            dlclose(m_library);
        RoadFixture::TearDown();
    }

    // Shows a window created directly rather than through the command, with the road settings'
    // output flag off and no pause callback; tests that check files set output back on.
    TFacturacionQNT* Open() {
        auto* w = new TFacturacionQNT(app.get());
        w->RoadSettings.output = false;
        w->RoadSettings.pause = nullptr;
        w->Show();
        return w;
    }
    // Category, sale key and the search.
    void Search(TFacturacionQNT* w, int category, const std::string& key) {
        w->ComboBox7->SetItemIndex(category);
        w->ComboBox7Change(w->ComboBox7);
        w->Edit2->SetText(key);
        w->BitBtn1->Click();
    }
    // The customer and the sale searched, paid in cash: ready for "Facturar".
    void Prepare(TFacturacionQNT* w, const std::string& key) {
        FindCustomer(w, "BBB010101BB1");
        Search(w, 1, key);
        w->ComboBox4->SetText("Efectivo");
        w->SpeedButton1->Click();
    }
    void FindCustomer(TFacturacionQNT* w, const std::string& rfc) {
        w->ComboBox1->SetText(rfc);
        w->BitBtn2->Click();
    }
    // Joins each record's fields with '|' in field order; a closed data set gives no rows, which
    // lets tests check that a buffer was closed. Walking the set leaves its cursor at the end.
    std::vector<std::string> Rows(TDataSet& set) {
        std::vector<std::string> out;
        if (!set.Active())
            return out;
        for (set.First(); !set.Eof(); set.Next()) {
            std::string row;
            for (int f = 0; f < set.FieldCount(); ++f)
                row += (f ? "|" : "") + set.Fields[f].AsString();
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::string> Items(TStrings& items) {
        std::vector<std::string> out;
        for (int k = 0; k < items.Count(); ++k)
            out.push_back(items[k]);
        return out;
    }

    std::string previewed;
    void* m_library = nullptr;
};

} // namespace

// Without the settings file the command shows one message and leaves no window behind once pending
// work is processed.
TEST_F(SaeWindowTest, WithoutTheSettingsFileTheWindowSaysSoAndGoes) {
    fs::remove(BridgeSettingsFile::PathFor(home.Path(), kClave));
    VentanaPorVenir::RestauraOAbreFacturacionQNT();
    Procesa();
    EXPECT_EQ(FacturacionQNT, nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora BRIDGE");
    EXPECT_EQ(dialogs.Messages()[0].text,
              "No puede utilizar este modulo sin haber configurado Quenthora BRIDGE, configurelo en el menu "
              "configuración");
}

TEST_F(SaeWindowTest, CreatedOnceWithItsListsAndRestoredByTheCommand) {
    // Serie takes branch, series, the number shown after "->", and the kind; the NORTE series is
    // of kind 1 and MATRIZ's NC of kind 2.
    Sucursal("NORTE");
    Serie("NORTE", "N", 5, 1);
    Serie("MATRIZ", "NC", 3, 2);
    VentanaPorVenir::RestauraOAbreFacturacionQNT();
    TFacturacionQNT* w = FacturacionQNT;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Facturación Bridge");
    EXPECT_EQ(w->ClientWidth(), 538);
    EXPECT_EQ(w->ClientHeight(), 717);
    EXPECT_EQ(w->ComboBox5->Text(), "MATRIZ");
    EXPECT_EQ(Items(w->ComboBox3->Items()), std::vector<std::string>{"A->1"});
    // The SAE folder from the settings file is kept with a trailing slash added.
    EXPECT_EQ(w->SaeFolder, home.File("sae") + "/");
    EXPECT_FALSE(w->RadioButton1->Enabled());
    EXPECT_TRUE(w->RadioButton1->Checked());
    EXPECT_FALSE(w->CheckBox6->Enabled());
    EXPECT_FALSE(w->Button1->Enabled());
    EXPECT_FALSE(w->Edit2->Enabled()); // empty category
    // Running the command again finds the existing window and restores it from minimized instead
    // of making a second one.
    w->SetWindowState(TWindowState::wsMinimized);
    VentanaPorVenir::RestauraOAbreFacturacionQNT();
    EXPECT_EQ(FacturacionQNT, w);
    EXPECT_EQ(w->WindowState(), TWindowState::wsNormal);

    // Credit notes list the branch's series of kind 2, and keep the kind when the branch changes.
    w->ComboBox7->SetItemIndex(2);
    w->ComboBox7Change(w->ComboBox7);
    EXPECT_EQ(Items(w->ComboBox3->Items()), std::vector<std::string>{"NC->3"});
    // NORTE has no series of kind 2, so with category 2 still chosen the series list becomes
    // empty.
    w->ComboBox5->SetItemIndex(w->ComboBox5->Items().IndexOf("NORTE"));
    w->ComboBox5Change(w->ComboBox5);
    EXPECT_TRUE(w->ComboBox3->Items().Count() == 0);
    w->ComboBox7->SetItemIndex(0);
    w->ComboBox7Change(w->ComboBox7);
    EXPECT_FALSE(w->BitBtn1->Enabled());
    EXPECT_FALSE(w->Edit5->Enabled());
    EXPECT_EQ(Items(w->ComboBox3->Items()), std::vector<std::string>{"A->1"});
    // Closing takes effect once pending work is processed, and that clears the global window
    // pointer.
    w->Close();
    Procesa();
    EXPECT_EQ(FacturacionQNT, nullptr);
}

TEST_F(SaeWindowTest, SaleSearchFillsTheBuffersTheGridAndTheAmounts) {
    TFacturacionQNT* w = Open();
    Search(w, 1, "123");
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(w->DocType, "F");
    EXPECT_EQ(w->DocKey, "123");
    // Tax rows are tax, rate and amount; IEPS is listed at rate 0 even though no line carries it.
    EXPECT_EQ(Rows(*Data->ODBC_IMP), (std::vector<std::string>{"IEPS|0|0", "IVA|16|22.4"}));
    const std::vector<std::string> lines = Rows(*Data->ODBC_DETALLE);
    ASSERT_EQ(lines.size(), 2u);
    // The description comes out with only its ASCII letters uppercased, so é stays lower case
    // while the rest is capitals.
    EXPECT_EQ(lines[0], "ART1|1|100|CAFé & Té|100|T|16|0|KG");
    EXPECT_EQ(w->StringGrid1->Cells(0, 0), "ID");
    EXPECT_EQ(w->StringGrid1->Cells(8, 0), "UNIDAD");
    EXPECT_EQ(w->StringGrid1->Cells(3, 1), "CAFé & Té");
    // Three grid rows: the header row and the sale's two lines.
    EXPECT_EQ(w->StringGrid1->RowCount(), 3);
    EXPECT_EQ(w->LabelSubtotal->Caption(), "$ 150.00");
    EXPECT_EQ(w->LabelDescuento->Caption(), "$ 10.00");
    EXPECT_EQ(w->LabelIva->Caption(), "$ 22.40");
    EXPECT_EQ(w->LabelTotal->Caption(), "$ 162.40");
    // The due date 2012-09-14 is later than the sale date, so the credit box is checked and the
    // due date shows as day/month/year without leading zeros.
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_EQ(w->Edit3->Text(), "14/9/2012");
    EXPECT_FALSE(w->Button1->Enabled());
    EXPECT_TRUE(w->RadioButton2->Enabled());
    EXPECT_EQ(ParcialidadesFrm->Edit1->Text(), "2012-01-01T12:00:00");

    // The credit note of the same key; with one line the additional description is offered.
    Search(w, 2, "123");
    // The credit note has one line of 2 x 25 = 50 with IVA 8, total 58, and its due date equals
    // its date, so the credit box stays clear.
    EXPECT_EQ(w->DocType, "D");
    EXPECT_EQ(Rows(*Data->ODBC_IMP), (std::vector<std::string>{"IEPS|0|0", "IVA|16|8"}));
    EXPECT_EQ(w->LabelTotal->Caption(), "$ 58.00");
    EXPECT_FALSE(w->CheckBox1->Checked());
    EXPECT_TRUE(w->Button1->Enabled());
    EXPECT_EQ(w->ComboBox7->ItemIndex(), 2);

    // A key that matches nothing is no error.
    Search(w, 1, "777");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(Rows(*Data->ODBC_DETALLE).empty());
    // With no lines the grid still keeps its header and one empty row.
    EXPECT_EQ(w->StringGrid1->RowCount(), 2);
    EXPECT_EQ(w->StringGrid1->Cells(0, 1), "");

    // A key with an apostrophe is a value like any other; a query that fails says so.
    Search(w, 1, "O'1");
    EXPECT_TRUE(dialogs.Messages().empty());
    // Removing the SAE folder makes the next line query fail, which is what brings the error
    // message.
    fs::remove_all(home.File("sae"));
    Search(w, 1, "123");
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0], "Error Consulta - No encontro la venta detalle");
    EXPECT_FALSE(w->RadioButton1->Enabled());

    // "Borrar Datos": nothing left of the sale or the customer.
    w->BitBtn5->Click();
    EXPECT_TRUE(Rows(*Data->ODBC_DETALLE).empty());
    EXPECT_EQ(w->LabelTotal->Caption(), "$ 0.00");
    EXPECT_EQ(w->Edit2->Text(), "");
    EXPECT_EQ(w->ComboBox5->Text(), "MATRIZ");
    EXPECT_EQ(w->StringGrid1->Cells(0, 0), "ID");
}

TEST_F(SaeWindowTest, CustomerSearchByButtonAndByEnter) {
    TFacturacionQNT* w = Open();
    FindCustomer(w, "ZZZ010101ZZ1");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Cliente no encontrado."});
    dialogs.ClearCalls();
    // The keypress handler is fed '1', then the box text is set to what it would then read
    // (uppercase plus the key), and Enter runs the search.
    w->ComboBox1->SetText("bbb010101bb");
    char32_t key = U'1';
    w->ComboBox1KeyPress(w->ComboBox1, key);
    w->ComboBox1->SetText(UpperCase("bbb010101bb") + std::string(1, char(key)));
    key = U'\r';
    w->ComboBox1KeyPress(w->ComboBox1, key);
    // The handler consumes Enter by setting the key to zero.
    EXPECT_EQ(key, 0u);
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(w->Edit1->Text(), "José Ñúñez");
    EXPECT_EQ(w->StaticText1->Caption(), "CENTRO 10  CENTRO 72000\r\nCENTRO CENTRO MEXICO");
    // With a customer found the mail box becomes available and starts checked.
    EXPECT_TRUE(w->CheckBox6->Enabled());
    EXPECT_TRUE(w->CheckBox6->Checked());
    // The customer row keeps the name with only ASCII letters uppercased, as the sale description
    // does.
    EXPECT_EQ(Factura_BQNT::RowValue(w->CustomerValues, "RAZON"), "JOSé ÑúñEZ");
    EXPECT_EQ(Factura_BQNT::RowValue(w->CustomerValues, "PAIS"), "MEXICO");
}

TEST_F(SaeWindowTest, PaymentMethodsCreditAndInstallmentBoxes) {
    TFacturacionQNT* w = Open();
    w->ComboBox7->SetItemIndex(1);
    w->ComboBox7Change(w->ComboBox7);
    // Adding "Efectivo" twice leaves one entry: a method already in the list is not added again.
    for (const char* method : {"Efectivo", "Efectivo", "Tarjeta de Débito"}) {
        w->ComboBox4->SetText(method);
        w->SpeedButton1->Click();
    }
    EXPECT_EQ(Items(w->ListBox1->Items()), (std::vector<std::string>{"Efectivo", "Tarjeta de Débito"}));
    w->ListBox1->SetItemIndex(0);
    // Moving the first entry up leaves the list unchanged; moving it down swaps it with the next,
    // and the selection follows it.
    w->SpeedButton3->Click();
    EXPECT_EQ(w->ListBox1->Items()[0], "Efectivo");
    w->SpeedButton4->Click();
    EXPECT_EQ(Items(w->ListBox1->Items()), (std::vector<std::string>{"Tarjeta de Débito", "Efectivo"}));
    // Codes follow the list order: "Tarjeta de Débito" is 28 and "Efectivo" 01.
    EXPECT_EQ(w->PaymentMethodCodes(), "28,01");
    w->SpeedButton2->Click();
    EXPECT_EQ(Items(w->ListBox1->Items()), std::vector<std::string>{"Tarjeta de Débito"});

    // With no due date in Edit3 the credit box refuses to stay checked and the box of CheckBox2
    // stays disabled.
    w->CheckBox1->SetChecked(true);
    EXPECT_FALSE(w->CheckBox1->Checked());
    EXPECT_FALSE(w->CheckBox2->Enabled());
    w->Edit3->SetText("15/08/2012");
    w->CheckBox1->SetChecked(true);
    EXPECT_TRUE(w->CheckBox2->Enabled());
    w->CheckBox2->SetChecked(true);
    EXPECT_TRUE(w->Edit4->Enabled());
    // Unchecking credit also unchecks CheckBox2 and disables Edit4, so no dependent box is left
    // on.
    w->CheckBox1->SetChecked(false);
    EXPECT_FALSE(w->CheckBox2->Checked());
    EXPECT_FALSE(w->Edit4->Enabled());

    // Installment 0 of 3: back to a single payment, the dialog reset and the window cleared.
    Search(w, 1, "123");
    // The scripted dialog answers the installment form with installment 0 of 3, which the window
    // treats as a single payment: it resets the form and clears the sale.
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->JvEdit2->SetText("0");
        ParcialidadesFrm->JvEdit3->SetText("3");
        ParcialidadesFrm->JvEdit4->SetText("$ 1,000.00");
        ParcialidadesFrm->Edit2->SetText("UUID");
        return ModalResult::Ok;
    });
    w->RadioButton3->SetChecked(true);
    EXPECT_TRUE(w->RadioButton1->Checked());
    EXPECT_EQ(ParcialidadesFrm->JvEdit3->Text(), "0");
    EXPECT_EQ(ParcialidadesFrm->Edit2->Text(), "");
    EXPECT_TRUE(Rows(*Data->ODBC_DETALLE).empty());

    // "Información Adicional": the flag set only on Yes.
    dialogs.AnswerMessage(ModalResult::No);
    w->Button1Click(w->Button1);
    EXPECT_FALSE(TDescAdiF::Instance()->Active);
    EXPECT_EQ(dialogs.Messages().back().caption, "Facturación");
}

TEST_F(SaeWindowTest, FacturarIssuesTheSaleAndTheNextSearchOffersItsPdf) {
    TFacturacionQNT* w = Open();
    w->RoadSettings.output = true;
    FindCustomer(w, "BBB010101BB1");
    Search(w, 1, "123");
    w->ComboBox4->SetText("Efectivo");
    w->SpeedButton1->Click();
    // Not mailed: the preview is offered instead.
    w->CheckBox6->SetChecked(false);
    // While "Timbrado exitoso." is shown, both "Facturar" and "Borrar Datos" must be disabled;
    // afterwards "Facturar" is enabled again.
    bool busyWhileStamped = false;
    dialogs.WhileMessageOpen = [&](const DialogCall& call) {
        if (call.text == "Timbrado exitoso.")
            busyWhileStamped = !w->BitBtn4->Enabled() && !w->BitBtn5->Enabled();
    };
    // Queued answers are used in order: Yes to issue the sale, then No to the preview offer.
    dialogs.AnswerMessage(ModalResult::Yes); // issue
    dialogs.AnswerMessage(ModalResult::No);  // preview
    w->BitBtn4->Click();
    dialogs.WhileMessageOpen = nullptr;
    EXPECT_TRUE(busyWhileStamped);
    EXPECT_TRUE(w->BitBtn4->Enabled());
    EXPECT_EQ(Textos().back(),
              "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");
    const std::string uuid = Sql("select uuid from " + Table("sae_ctr"));
    ASSERT_EQ(uuid.size(), 36u) << ::testing::PrintToString(Textos());
    // The control row concatenates type F, key 123, series A, folio 1 and installment number 0.
    EXPECT_EQ(Sql("select tip_doc || clv_doc || serie || folio || noParc from " + Table("sae_ctr")),
              "F123A10");
    // The stamped XML is filed under the issuer's RFC and named series, folio and UUID.
    const std::string xml = home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml");
    const std::string filed = ReadFileContents(xml).value_or("");
    // The description keeps its trailing blank and has its ampersand escaped once.
    EXPECT_NE(filed.find("descripcion=\"CAFé &amp; Té \""), std::string::npos);
    EXPECT_NE(filed.find("subTotal=\"150.00\""), std::string::npos);
    EXPECT_NE(filed.find("descuento=\"10.00\""), std::string::npos);
    EXPECT_NE(filed.find("condicionesDePago=\"14/9/2012:Esta factura"), std::string::npos);
    EXPECT_NE(filed.find("<cfdi:Traslado importe=\"22.40\" tasa=\"16\" impuesto=\"IVA\"/>"),
              std::string::npos);
    EXPECT_EQ(filed.find("\xC3\x83"), std::string::npos);
    // The window is empty again and its line buffer closed.
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_FALSE(Data->ODBC_DETALLE->Active());

    // Searching the issued sale again asks whether to view it, and answering Yes previews the
    // filed PDF.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    Search(w, 1, "123");
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Esta factura ya fue generada electronicamente con el folio: A->1 "
                                       ",¿Desea consultar esta factura?"});
    EXPECT_EQ(previewed, home.File("pdfexped/AAA010101AAA/A1-" + uuid + ".pdf"));
    EXPECT_TRUE(fs::exists(previewed));
}

TEST_F(SaeWindowTest, ASaleWhoseArticleIsMissingFromTheArticleTableIsRefusedBeforeAnyFolio) {
    TFacturacionQNT* w = Open();
    FindCustomer(w, "BBB010101BB1");
    // The line query joins the article table, so the line whose article is missing is not read;
    // the header still has the subtotal of both lines.
    Search(w, 1, "77");
    // The line query joins the article table and reads one line; the header keeps both.
    EXPECT_EQ(Rows(*Data->ODBC_DETALLE).size(), 1u);
    w->ComboBox4->SetText("Efectivo");
    w->SpeedButton1->Click();
    dialogs.ClearCalls();
    w->BitBtn4->Click();
    // Both causes are given together: the missing article and the subtotal 150.00 against the
    // 100.00 of the lines read, a difference of 50.00.
    EXPECT_EQ(Textos(),
              std::vector<std::string>{
                  "Venta 77: 1 de sus 2 partidas no tiene su artículo en el catálogo de artículos (INVE).\n"
                  "Venta 77: el subtotal 150.00 no es la suma de sus partidas 100.00 (diferencia 50.00)."});
    // The refusal comes before a folio is taken, so neither the folio table nor the control table
    // gains a row.
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
    EXPECT_EQ(Sql("select count(*) from " + Table("sae_ctr")), "0");
}

TEST_F(SaeWindowTest, AKeyTypedWithBlanksIsTheSaleAndOneNotFoundIsRefusedBeforeAnyFolio) {
    TFacturacionQNT* w = Open();
    // Blanks around the typed key are dropped, so " 123 " finds sale 123.
    Prepare(w, " 123 ");
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(w->DocKey, "123");
    EXPECT_EQ(Rows(*Data->ODBC_DETALLE).size(), 2u);
    dialogs.AnswerMessage(ModalResult::Yes);
    w->BitBtn4->Click();
    EXPECT_EQ(Sql("select tip_doc || '|' || clv_doc from " + Table("sae_ctr")), "F|123")
        << ::testing::PrintToString(Textos());

    // A key of no sale: "Facturar" says so and takes no folio.
    Prepare(w, "777 ");
    dialogs.ClearCalls();
    w->BitBtn4->Click();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Venta 777: no se encontró ninguna venta de tipo F con esa clave."});
    // The one issue above took folio 1, and the refused key leaves the series counter where that
    // issue left it.
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "1");
    EXPECT_EQ(Sql("select folio from " + Table("dbseries")), "2");
}

// Sale 45 has no discount and no IEPS typed, so IVA is 16 % of 150 = 24 and the total is 150 + 24
// = 174, with no descuento attribute written.
TEST_F(SaeWindowTest, ABlankNumberOfALineIsReadAsTheZeroDBaseMeansByIt) {
    TFacturacionQNT* w = Open();
    Prepare(w, "45");
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Rows(*Data->ODBC_DETALLE).size(), 2u);
    EXPECT_EQ(Rows(*Data->ODBC_IMP), (std::vector<std::string>{"IEPS|0|0", "IVA|16|24"}));
    dialogs.AnswerMessage(ModalResult::Yes);
    w->BitBtn4->Click();
    const std::string uuid = Sql("select uuid from " + Table("sae_ctr"));
    ASSERT_EQ(uuid.size(), 36u) << ::testing::PrintToString(Textos());
    const std::string filed =
        ReadFileContents(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml")).value_or("");
    EXPECT_NE(filed.find("total=\"174.00\""), std::string::npos) << filed;
    EXPECT_NE(filed.find("<cfdi:Traslado importe=\"24.00\" tasa=\"16\" impuesto=\"IVA\"/>"),
              std::string::npos);
    EXPECT_EQ(filed.find("descuento="), std::string::npos);
}

TEST_F(SaeWindowTest, BlanksAroundTheCustomerRfcAreNoPartOfIt) {
    TFacturacionQNT* w = Open();
    // The search button: found, and the box shows the RFC as the customer table holds it.
    FindCustomer(w, " BBB010101BB1 ");
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(w->Edit1->Text(), "José Ñúñez");
    EXPECT_EQ(w->ComboBox1->Text(), "BBB010101BB1");
    // "Facturar" with a blank typed before the RFC: the sale is issued to that customer.
    Prepare(w, "123");
    w->ComboBox1->SetText(" BBB010101BB1");
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    w->BitBtn4->Click();
    // No message may report the customer missing or the PAIS column empty, which would mean the
    // leading blank reached the lookup.
    for (const std::string& text : Textos()) {
        EXPECT_EQ(text.find("Cliente no encontrado"), std::string::npos) << text;
        EXPECT_EQ(text.find("PAIS"), std::string::npos) << text;
    }
    const std::string uuid = Sql("select uuid from " + Table("sae_ctr"));
    ASSERT_EQ(uuid.size(), 36u) << ::testing::PrintToString(Textos());
    const std::string filed =
        ReadFileContents(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml")).value_or("");
    EXPECT_NE(filed.find("<cfdi:Receptor rfc=\"BBB010101BB1\""), std::string::npos) << filed;
}

TEST_F(SaeWindowTest, ACustomerNotFoundLeavesNoneToIssueToAndTheRefusalNamesSaleAndCause) {
    TFacturacionQNT* w = Open();
    Prepare(w, "123");
    // Another RFC typed: "Facturar" searches it first, and the customer found before is not it.
    w->ComboBox1->SetText("ZZZ010101ZZ1");
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    w->BitBtn4->Click();
    ASSERT_FALSE(Textos().empty());
    EXPECT_EQ(Textos().front(), "Cliente no encontrado.");
    EXPECT_EQ(Textos().back(),
              "Datos incompletos o faltantes, revice sus consultas SQL y lea el manual\n"
              "Venta 123, columna PAIS del cliente \"ZZZ010101ZZ1\": vacía; el cliente no se "
              "encontró o no tiene país.");
    // The failed search empties the customer name, so there is no customer left to issue to.
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
    EXPECT_EQ(Sql("select count(*) from " + Table("sae_ctr")), "0");
}

// A step after the stamp that fails (the company's QR picture cannot be written: a folder in its
// place) is told after the success box and before the question whether to print; the next opening
// makes that picture alone, says so, and leaves the PDF the press made as it was.
TEST_F(SaeWindowTest, AFailureAfterTheStampIsToldBeforeThePrintQuestionAndTheOpeningMakesOnlyIt) {
    // A folder made at the QR picture's path keeps that picture from being written after the
    // stamp.
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    fs::create_directories(qr);
    TFacturacionQNT* w = Open();
    w->RoadSettings.output = true;
    FindCustomer(w, "BBB010101BB1");
    Search(w, 1, "123");
    w->ComboBox4->SetText("Efectivo");
    w->SpeedButton1->Click();
    w->CheckBox6->SetChecked(false);
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes); // issue
    dialogs.AnswerMessage(ModalResult::No);  // preview
    w->BitBtn4->Click();
    const std::string uuid = Sql("select uuid from " + Table("sae_ctr"));
    ASSERT_EQ(uuid.size(), 36u) << ::testing::PrintToString(Textos());
    const std::string xml = home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml");
    const std::vector<std::string> said = Textos();
    // said[1] is the success box and the QR failure is looked for from index 2 on, before the
    // print question.
    ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    journaltest::ExpectQrFailureToldBefore(
        said, 2, "La factura A1 fue timbrada con UUID " + uuid + " y guardada en " + xml,
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");

    // The PDF is recorded as the press made it, so ExpectUntouched can later show that the
    // reopening did not rewrite it.
    const journaltest::TPdfAsMade pdf =
        journaltest::PdfAsMade(home.File("pdfexped/AAA010101AAA/A1-" + uuid + ".pdf"));
    // With the folder gone the next opening can write the QR picture; its message names only that
    // step.
    fs::remove(qr);
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    EXPECT_EQ(Textos(),
              std::vector<std::string>{journaltest::FinishedByTheOpening("A1", uuid, xml, "el código QR")});
    EXPECT_TRUE(fs::is_regular_file(qr));
    journaltest::ExpectUntouched(pdf);
    // Once the opening has made the picture, no issue entry is left in the journal table.
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
}
