// The window "Bridge" as a newcomer uses it, on the running main window: "Crear Bridge", a sale
// loaded and looked at, "Facturar" (a second click while it stamps starts nothing), the PDF
// previewed, "Borrar Datos". With QUENTHORA_SHOTS set (a run under Xvfb) the screen is saved at
// each step.
#include "BridgeODBC.h"
#include "BridgeRoadFixture.h"
#include "ScreenShot.h"
#include "SeriesPanel.h"
#include "StampBalance.h"
#include "Unit1.h"
#include "WindowsToCome.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class BridgeWindowTest : public BridgeRoadTest {
protected:
    void SetUp() override {
        BridgeRoadTest::SetUp();
        BridgeODBC::BalanceCall = [](const std::string&, const std::string&) {
            return std::string("101   99 timbres disponibles");
        };
    }
    void TearDown() override {
        BridgeODBC::BalanceCall = SaldoDelCliente;
        Form1 = nullptr;
        Bridge = nullptr;
        BridgeRoadTest::TearDown();
    }
};

} // namespace

TEST_F(BridgeWindowTest, NewcomerLoadsIssuesAndPreviewsASale) {
    sales->AddSale({"V-100"});
    sales->AddLine("V-100", {"ART-1", "2", "PZA", "T-100", "TORNILLO", "50.00", "100.00"});
    sales->AddCustoms("ART-1", "10 47 3807 8003832", "2026-11-30", "VERACRUZ");
    sales->AddTax("V-100", {});
    sales->Exec("UPDATE direccion SET noint = NULL");
    Form1 = new TForm1(app.get());
    Form1->Show();
    Form1->Action32Execute(Form1);
    ASSERT_NE(Bridge, nullptr);
    TBridge* const w = Bridge;
    VentanaPorVenir::RestauraOAbreBridge(); // restored, not made again
    EXPECT_EQ(Bridge, w);
    EXPECT_EQ(w->ClientWidth(), 548);
    EXPECT_EQ(w->ClientHeight(), 676);
    EXPECT_EQ(w->Edit4->Text(), "99");
    EXPECT_EQ(w->Edit5->Text(), "ingreso");
    EXPECT_TRUE(fs::is_directory(home.File("xmlImpresion/AAA010101AAA")));
    Foto("01-bridge-abierto");

    w->Edit1->SetText("V-100");
    w->SpeedButton1->Click();
    EXPECT_EQ(w->Edit2->Text(), "BBB010101BB1");
    EXPECT_EQ(w->Edit3->Text(), "CLIENTE DE PRUEBA SA DE CV");
    EXPECT_EQ(w->Edit29->Text(), "116.00");
    EXPECT_EQ(w->Edit23->Text(), "PAGO EN UNA SOLA EXHIBICION");
    EXPECT_EQ(w->ListBox2->Items()[0], "IVA (16.00) = 16.00");
    EXPECT_EQ(w->ValueListEditor1->Values("Calle"), "AV. JUAREZ");
    EXPECT_EQ(w->ValueListEditor1->RowCount(), 10); // nine values and no "No. Int."
    w->ListBox1->SetItemIndex(0);
    w->ListBox1Click(w);
    EXPECT_EQ(w->Edit18->Text(), "TORNILLO");
    EXPECT_EQ(w->Edit22->Text(), "T-100");
    ASSERT_TRUE(w->CheckBox2->Visible());
    w->CheckBox2->SetChecked(true);
    EXPECT_EQ(Textos().back(), "Aduana: VERACRUZ\r\nFecha: 2026-11-30\r\nPedimento: 10 47 3807 8003832");
    EXPECT_FALSE(w->CheckBox2->Checked());
    Foto("02-venta-cargada");

    // Stamping takes its time: a second click meanwhile starts nothing, and both buttons are off.
    const IssueStamping::StampCall real = IssueStamping::Call;
    int stampings = 0;
    bool buttonsOff = false;
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        ++stampings;
        buttonsOff = !w->BitBtn4->Enabled() && !w->BitBtn5->Enabled();
        w->BitBtn4Click(w);
        return real(test, id, word, rfc, serie, request);
    };
    w->ComboBox1->Items().Add("Sucursal");
    w->ComboBox1->SetItemIndex(0);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::Yes);
    bool previewed = false;
    dialogs.AnswerModal([&](TForm& preview) {
        previewed = true;
        // The scripted service shows nothing by itself: the preview is shown for the picture.
        preview.Show();
        Foto("03-pdf-en-vista-previa");
        preview.Close();
        preview.SetVisible(false);
        return ModalResult::Cancel;
    });
    dialogs.ClearCalls();
    w->BitBtn4->Click();
    EXPECT_EQ(stampings, 1);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(w->BitBtn4->Enabled());
    EXPECT_TRUE(w->BitBtn5->Enabled());
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_EQ(w->ListBox1->Items().Count(), 0);
    EXPECT_EQ(w->ComboBox2->Text(), "A->2");
    EXPECT_EQ(w->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(w->WindowState(), TWindowState::wsMinimized);
    EXPECT_EQ(Textos()[0], "Está apunto de facturar,¿Desea generar la factura?");
    EXPECT_EQ(Textos()[1], "Timbrado exitoso.");
    w->SetWindowState(TWindowState::wsNormal);
    Foto("04-factura-emitida");

    w->Edit1->SetText("V-100");
    w->SpeedButton1->Click();
    w->BitBtn5->Click();
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_EQ(w->Edit2->Text(), "");
    EXPECT_EQ(w->ValueListEditor1->RowCount(), 11);
    w->Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bridge, nullptr);
}
