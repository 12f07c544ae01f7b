// The cycle with the program's own invoice editor, unattended, over a real drop folder: Windows-1252
// files in the invoice import format, issued against a copy of the stamping client.

#include "BridgeTXT.h"
#include "CodePage.h"
#include "DropFolderCycle.h"
#include "Facturaa.h"
#include "FileContents.h"
#include "Format.h"
#include "IssuedChecks.h"
#include "RoadFixture.h"
#include "ScreenShot.h"
#include "UnattendedInvoiceEditor.h"
#include "Unit1.h"
#include "Unit8State.h"
#include "WindowsToCome.h"
#include "bstr.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The program's editor, remembering whether it was ever mapped.
class EditorVigilado : public BridgeTXT::TEditorFactura {
public:
    bool mapeado = false;
    void Abre() override {
        TEditorFactura::Abre();
        mapeado = mapeado || (Form8 && Form8->Visible());
    }
    void Genera() override {
        mapeado = mapeado || (Form8 && Form8->Visible());
        TEditorFactura::Genera();
    }
};

class UnattendedBridgeTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        drop = home.MakeFolder("entrada");
        BridgeTXT::TFacturaa(session).CreaSiFalta();
        ciclo.carpeta = drop;
        ciclo.Activa = [this] { return activa; };
        ciclo.Detiene = [this] { activa = false; };
        ciclo.Poll = [this](bool on) { poll = on; };
    }
    void TearDown() override {
        VentanaPorVenir::InterruptoresTXT = [] { return VentanaPorVenir::InterruptoresBridgeTXT{}; };
        Unit8::ImportFromFile = false;
        Unit8::ImportFilePath.clear();
        if (Form8)
            delete Form8;
        RoadFixture::TearDown();
    }

    // One cash invoice of the main office's series A to the test receiver, sale id first.
    void Suelta(const std::string& name, const std::string& idVenta,
                const std::string& descripcion = "TORNILLO ACERO ÑANDÚ") {
        const std::string texto =
            idVenta + ";Cliente de Prueba;" + roadtest::kReceptorRfc +
            ";Juarez;10;S/N;Centro;72000;Puebla;Puebla;Puebla;Mexico;;ventas@prueba.mx\r\n"
            "MXN Moneda Nacional (Peso Mexicano);;IVA Normal;PAGO EN UNA SOLA EXHIBICION;Venta "
            "Normal;Efectivo;"
            "N/A;Factura Normal;0;0;OC-7;0;A;MATRIZ;0;16;0;0;0;0;0\r\n"
            ";;;;;;;;;;;\r\n"
            "PZA;" +
            descripcion + ";2;50;0;0;0;0;0;0;;;\r\n";
        std::ofstream(drop + "/" + name, std::ios::binary) << Utf8ToAnsiCp1252(texto, '?');
    }
    void Ciclo() {
        ciclo.cola = BridgeTXT::ListPendingTxtFiles(drop);
        ciclo.iniciaCiclo();
    }
    std::vector<std::string> En(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(folder), ec))
            if (e.path().filename().string().rfind("excepcion-", 0) != 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Facturadas() { return Cuenta("select count(*) from Facturaa"); }
    std::string Log(const std::string& name) {
        return ReadFileContents(home.File("excepciones/excepcion-" + name)).value_or("");
    }

    std::string drop;
    EditorVigilado editor;
    BridgeTXT::TCicloTXT ciclo{editor, session};
    bool activa = true;
    bool poll = false;
};

using Names = std::vector<std::string>;

TEST_F(UnattendedBridgeTest, ThreeFilesAreIssuedWithoutABoxAndTheEditorIsNeverMapped) {
    IssueRoadOutput = true; // each issued invoice gets its PDF, as in the running program
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    Suelta("GENERAR3.txt", "V3");
    const auto orden = BridgeTXT::ListPendingTxtFiles(drop);
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt", "GENERAR3.txt"}));
    EXPECT_EQ(En("ignorados"), (Names{"GENERAR1.txt", "GENERAR2.txt", "GENERAR3.txt"}));
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(Facturadas(), 3) << Log("GENERAR1.txt") << Log("GENERAR2.txt") << Log("GENERAR3.txt");
    // One PDF beside each filed document.
    size_t pdfs = 0;
    for (const auto& e : fs::directory_iterator(home.File(std::string("pdfexped/") + kClave)))
        if (e.path().extension() == ".pdf" &&
            ReadFileContents(e.path().string()).value_or("").rfind("%PDF-", 0) == 0)
            ++pdfs;
    EXPECT_EQ(pdfs, 3u);
    EXPECT_FALSE(editor.mapeado);
    EXPECT_EQ(Form8, nullptr);
    EXPECT_FALSE(Unit8::SilentMode);
    EXPECT_FALSE(Unit8::ImportFromFile);
    EXPECT_EQ(Unit8::CurrentFileName, orden.back());
    EXPECT_TRUE(poll);
    // The copies keep the dropped Windows-1252 bytes.
    EXPECT_NE(ReadFileContents(home.File("procesados/GENERAR1.txt"))
                  ->find("\xD1"
                         "AND\xDA"),
              std::string::npos);
}

TEST_F(UnattendedBridgeTest, AStampingFailureIsIgnoredAndTheCorrectedFileIsIssued) {
    Suelta("GENERAR1.txt", "V1");
    IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::u16string&) {
        return bstr::FromUtf8("Error 501: no quedan timbres para la serie");
    };
    Ciclo();
    // The refusal is the one box the unattended editor still shows.
    EXPECT_EQ(Textos(), Names{"Error 501: no quedan timbres para la serie"});
    EXPECT_EQ(En("ignorados"), Names{"GENERAR1.txt"});
    EXPECT_EQ(En("procesados"), Names{});
    EXPECT_EQ(Facturadas(), 0);
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);

    IssueStamping::Call = client->AsCall();
    Suelta("GENERAR1-corregido.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("procesados"), Names{"GENERAR1-corregido.txt"});
    EXPECT_EQ(Facturadas(), 1);
    // The same sale dropped again is not invoiced twice.
    Suelta("GENERAR1-otra-vez.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1-otra-vez.txt"});
    EXPECT_EQ(Facturadas(), 1);
}

TEST_F(UnattendedBridgeTest, ARejectedImportStopsWithTheEditorsReasonInTheLog) {
    std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << "V1;solo una linea\r\n";
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_EQ(En("excepciones"), Names{"GENERAR1.txt"});
    EXPECT_NE(Log("GENERAR1.txt").find("¡Error en lectura de archivo!"), std::string::npos)
        << Log("GENERAR1.txt");
    EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida("GENERAR1.txt")});
    EXPECT_EQ(En("entrada"), Names{"GENERAR2.txt"});
    EXPECT_FALSE(activa);
    EXPECT_FALSE(poll);
    // Files left: the editor stays open (unmapped) where the handover left it.
    ASSERT_NE(Form8, nullptr);
    EXPECT_FALSE(Form8->Visible());
}

TEST_F(UnattendedBridgeTest, WithoutTheRightToInvoiceNoKeyIsAskedAndInvoicingStops) {
    TTable usuarios(session, "dbpass");
    usuarios.Open();
    usuarios.Append();
    usuarios.FieldByName("usuario").SetAsString("ANA");
    usuarios.FieldByName("pass").SetAsString("x");
    usuarios.FieldByName("tipo").SetAsInteger(1);
    usuarios.Post();
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    EXPECT_EQ(Form8, nullptr);
    EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida("GENERAR1.txt")});
    EXPECT_NE(Log("GENERAR1.txt").find("sin el derecho de facturar"), std::string::npos);
    EXPECT_EQ(En("excepciones"), Names{"GENERAR1.txt"});
    EXPECT_FALSE(activa);
}

TEST_F(UnattendedBridgeTest, TheGenerationAlertAsksBeforeIssuing) {
    VentanaPorVenir::InterruptoresTXT = [] {
        VentanaPorVenir::InterruptoresBridgeTXT txt;
        txt.alertaGeneracion = true;
        return txt;
    };
    Suelta("GENERAR1.txt", "V1");
    dialogs.AnswerMessage(ModalResult::Yes);
    Ciclo();
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("¿Desea generar la factura?"), std::string::npos);
    EXPECT_EQ(Facturadas(), 1) << Log("GENERAR1.txt") << ::testing::PrintToString(Textos());
}

} // namespace

namespace {

// As a newcomer watches it: the window shown and closed on the running main window, then files
// dropped; the poll issues them while the main window stays usable and no editor appears.
TEST_F(UnattendedBridgeTest, ThePollIssuesDroppedFilesBehindTheMainWindow) {
    Form1 = new TForm1(app.get());
    Form1->Show();
    BridgeTXTForma = new TBridgeTXTForma(app.get());
    BridgeTXTForma->Show();
    dialogs.AnswerFile(drop);
    BridgeTXTForma->SpeedButton1->Click();
    BridgeTXTForma->CheckBox1->SetChecked(true);
    Foto("01-configuracion-bridge-txt");
    BridgeTXTForma->Close();
    ASSERT_TRUE(Form1->Timer5->Enabled());
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    Form1->Timer5Timer(Form1->Timer5);
    Foto("02-main-window-after-the-cycle");
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(Form8, nullptr);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_TRUE(Form1->Timer5->Enabled());
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    delete BridgeTXTForma;
}

} // namespace

TEST_F(UnattendedBridgeTest, DroppedTextReachesTheStampedDocumentAsWrittenAndControlCharactersAreRefused) {
    // Written in a file (without ";", the field separator, so "&lt" stands for an entity): read back
    // from the filed XML as written,
    // accents included, with the payment method the file names.
    const std::string written[] = {"Café de Córdoba", "A &lt B &amp C", "<>\"'", "ÑOÑO & P&G"};
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(written); ++i) {
        names.push_back("GENERAR" + std::to_string(i + 1) + ".txt");
        Suelta(names.back(), "V" + std::to_string(i + 1), written[i]);
    }
    Ciclo();
    EXPECT_EQ(Facturadas(), 4) << Log("GENERAR1.txt") << Log("GENERAR2.txt") << Log("GENERAR3.txt")
                               << Log("GENERAR4.txt") << ::testing::PrintToString(Textos());
    std::vector<std::string> read;
    for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave))) {
        const std::string file = e.path().string();
        if (e.path().extension() != ".xml")
            continue;
        const auto value = [&](const std::string& xpath) {
            std::string v = issuedcheck::Shell("xmllint --xpath \"string(" + xpath + ")\" '" + file + "'");
            if (!v.empty() && v.back() == '\n')
                v.pop_back();
            return v;
        };
        read.push_back(value("//*[local-name()='Concepto']/@descripcion"));
        EXPECT_EQ(value("/*/@metodoDePago"), "01");
    }
    std::sort(read.begin(), read.end());
    std::vector<std::string> expected(std::begin(written), std::end(written));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);

    // A control character stops the file where it enters, naming its line and place.
    Suelta("GENERAR9.txt", "V9", "TORNI\x02LLO");
    activa = true;
    Ciclo();
    EXPECT_EQ(Facturadas(), 4);
    EXPECT_NE(Log("GENERAR9.txt").find("renglón 3: carácter de control 0x02 en la posición 10"),
              std::string::npos)
        << Log("GENERAR9.txt");
}
