// "Configuración Bridge TXT" over the main window of an open company: arming and disarming the
// poll, Facturaa, the settings it keeps, what the issuing road reads from it, and the right to
// invoice that the handover asks for.

#include "BridgeTXT.h"
#include "HeldDatabase.h"
#include "IniFiles.h"
#include "MainFixture.h"
#include "TTable.h"
#include "WindowsToCome.h"

#include <filesystem>

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

class BridgeTXTWindowTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        BridgeTXTForma = new TBridgeTXTForma(app.get());
        drop = home.MakeFolder("entrada");
    }
    void TearDown() override {
        BridgeTXTForma = nullptr;
        MainFixture::TearDown();
    }
    std::string Ini() const { return home.File("db/AAA010101AAACONFIGADVANCE.ini"); }

    // Shows the window, picks the folder, ticks automatic invoicing and closes it.
    void Arma(const std::string& carpeta) {
        BridgeTXTForma->Show();
        dialogs.AnswerFile(carpeta);
        BridgeTXTForma->SpeedButton1->Click();
        BridgeTXTForma->CheckBox1->SetChecked(true);
        BridgeTXTForma->CheckBox3->SetChecked(true);
        BridgeTXTForma->Close();
    }

    std::string drop;
};

TEST_F(BridgeTXTWindowTest, StartsHiddenAndDisarmed) {
    EXPECT_FALSE(BridgeTXTForma->Visible());
    EXPECT_EQ(BridgeTXTForma->ClientWidth(), 354);
    EXPECT_EQ(BridgeTXTForma->ClientHeight(), 354);
    EXPECT_FALSE(BridgeTXTForma->CheckBox1->Enabled());
    EXPECT_FALSE(VentanaPorVenir::FacturacionAutomaticaTXT());
    EXPECT_TRUE(fs::is_directory(home.File("netdir")));
    EXPECT_TRUE(fs::is_directory(home.File("privatedir")));
    const auto txt = VentanaPorVenir::InterruptoresTXT();
    EXPECT_FALSE(txt.exportaTXT || txt.detalleTXT || txt.alertaGeneracion || txt.alertaImpresion);
}

TEST_F(BridgeTXTWindowTest, ClosingWithAFolderAndTheBoxTickedArmsThePoll) {
    Arma(drop);
    for (const char* carpeta : {"procesados", "repetidos", "ignorados", "excepciones", "txtexped"})
        EXPECT_TRUE(fs::is_directory(home.File(carpeta))) << carpeta;
    EXPECT_TRUE(BridgeTXTForma->AutoInvoicing);
    EXPECT_TRUE(Form1->Timer5->Enabled());
    EXPECT_TRUE(VentanaPorVenir::FacturacionAutomaticaTXT());
    EXPECT_EQ(VentanaPorVenir::CarpetaBridgeTXT(), drop);
    EXPECT_FALSE(BridgeTXTForma->GenerationAlert);
    EXPECT_TRUE(BridgeTXTForma->PrintAlert);
    EXPECT_TRUE(VentanaPorVenir::InterruptoresTXT().alertaImpresion);

    TTable facturaa(session, "Facturaa");
    facturaa.Open();
    ASSERT_EQ(facturaa.FieldDefs.Count(), 1);
    EXPECT_EQ(facturaa.FieldDefs[0].Name, "idventa");
    EXPECT_EQ(facturaa.FieldDefs[0].Size, 50);
    EXPECT_TRUE(facturaa.FieldDefs[0].Required);

    const TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("TXT", "rutaOrigen", ""), drop);
    EXPECT_FALSE(ini.ReadBool("TXT", "activarAlertaDeGeneracion", true));
    EXPECT_TRUE(ini.ReadBool("TXT", "activarAlertaDeImpresion", false));
    EXPECT_FALSE(ini.ValueExists("TXT", "activarExportacion"));

    // Shown again: the keys come back into their boxes; the automatic box keeps its tick.
    BridgeTXTForma->Show();
    EXPECT_EQ(BridgeTXTForma->Edit1->Text(), drop);
    EXPECT_TRUE(BridgeTXTForma->CheckBox1->Checked());
    EXPECT_TRUE(BridgeTXTForma->CheckBox3->Checked());
    // Unticked and closed: disarmed.
    BridgeTXTForma->CheckBox1->SetChecked(false);
    BridgeTXTForma->Close();
    EXPECT_FALSE(BridgeTXTForma->AutoInvoicing);
    EXPECT_FALSE(Form1->Timer5->Enabled());
}

// The bridge's first cycle while another program holds the company database longer than the bridge
// waits for it: no fault of its work folder. No box is shown and automatic invoicing stays armed, the
// poll on; once the database is free the next cycle starts the bridge.
TEST_F(BridgeTXTWindowTest, ABusyDatabaseAtTheBridgesStartKeepsThePollOn) {
    Arma(drop);
    ASSERT_TRUE(Form1->Timer5->Enabled());
    dialogs.ClearCalls();
    sqlite3_busy_timeout(session.Handle(), 100);
    {
        const HeldDatabase held(session.DatabasePath(), home.MakeFolder("otro-programa"));
        ASSERT_TRUE(held.Held());
        BridgeTXTForma->iniciaCiclo();
        EXPECT_TRUE(dialogs.Calls().empty());
        EXPECT_TRUE(BridgeTXTForma->CheckBox1->Checked());
        EXPECT_TRUE(VentanaPorVenir::FacturacionAutomaticaTXT());
        EXPECT_TRUE(Form1->Timer5->Enabled());
        EXPECT_FALSE(fs::exists(home.File("trabajotxt")));
    }
    BridgeTXTForma->iniciaCiclo();
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_TRUE(fs::is_directory(home.File("trabajotxt/1")));
    EXPECT_TRUE(Form1->Timer5->Enabled());
}

TEST_F(BridgeTXTWindowTest, AFolderThatNoLongerExistsDisarms) {
    Arma(drop);
    ASSERT_TRUE(Form1->Timer5->Enabled());
    fs::remove_all(drop);
    BridgeTXTForma->Show();
    BridgeTXTForma->Close();
    EXPECT_FALSE(BridgeTXTForma->AutoInvoicing);
    EXPECT_FALSE(BridgeTXTForma->CheckBox1->Checked());
    EXPECT_FALSE(BridgeTXTForma->CheckBox1->Enabled());
    EXPECT_TRUE(BridgeTXTForma->Edit1->Text().empty());
    EXPECT_FALSE(Form1->Timer5->Enabled());
    EXPECT_FALSE(VentanaPorVenir::FacturacionAutomaticaTXT());
}

TEST_F(BridgeTXTWindowTest, ExportBoxesDriveWhatTheIssuingRoadReads) {
    BridgeTXTForma->Show();
    TCheckBox* exporta = BridgeTXTForma->CheckBox4;
    TCheckBox* detalle = BridgeTXTForma->CheckBox5;
    detalle->SetChecked(true);
    detalle->Click();
    EXPECT_FALSE(detalle->Checked()); // not without the export box
    exporta->SetChecked(true);
    exporta->Click();
    EXPECT_TRUE(BridgeTXTForma->Edit2->Enabled());
    BridgeTXTForma->Edit2->SetText(";");
    detalle->SetChecked(true);
    detalle->Click();
    auto txt = VentanaPorVenir::InterruptoresTXT();
    EXPECT_TRUE(txt.exportaTXT);
    EXPECT_TRUE(txt.detalleTXT);
    EXPECT_EQ(txt.separador, ";");
    exporta->SetChecked(false);
    exporta->Click();
    EXPECT_FALSE(detalle->Checked());
    EXPECT_FALSE(BridgeTXTForma->Edit2->Enabled());
    EXPECT_FALSE(VentanaPorVenir::InterruptoresTXT().exportaTXT);

    // The three export keys are read when the window is shown, never written.
    TIniFile(Ini()).WriteBool("TXT", "activarExportacion", true);
    TIniFile(Ini()).WriteString("TXT", "Delimitador", "");
    TIniFile(Ini()).WriteBool("TXT", "activarDetalleDeInformacion", true);
    BridgeTXTForma->Close();
    BridgeTXTForma->Show();
    txt = VentanaPorVenir::InterruptoresTXT();
    EXPECT_TRUE(txt.exportaTXT);
    EXPECT_TRUE(txt.detalleTXT);
    EXPECT_EQ(txt.separador, "");
}

TEST_F(BridgeTXTWindowTest, TheRightToInvoiceIsAskedWithoutAKeyPrompt) {
    const auto editor = BridgeTXT::ProgramInvoiceEditor();
    EXPECT_TRUE(editor->PuedeFacturar()); // no users: everybody may
    AgregaUsuario("ANA", "clave", 1, {TPermiso::recibo});
    EXPECT_FALSE(editor->PuedeFacturar());
    SesionCon({TPermiso::recibo});
    EXPECT_FALSE(editor->PuedeFacturar());
    SesionCon({TPermiso::facturar});
    EXPECT_TRUE(editor->PuedeFacturar());
    EXPECT_TRUE(dialogs.Calls().empty());
}

} // namespace
