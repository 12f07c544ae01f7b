// The reports windows as a newcomer reaches them, from the running main window on a company with
// filed documents: settle a receivable, print the accounting report and the sales report and see
// them in the preview, export a day's policy, show the three charts. Under Xvfb with
// QUENTHORA_SHOTS set, each step leaves a picture of the screen there.

#include "MonthFixture.h"
#include "ScreenShot.h"

#include "ChartWindows.h"
#include "Postings.h"
#include "Unit1.h"
#include "Unit23.h"
#include "Unit24.h"
#include "Unit25.h"
#include "Unit29.h"
#include "Unit31.h"
#include "WindowsToCome.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Fixture on MonthFixture that fixes the clock, fills the issuer's name and address, adds one
// office row, files twelve documents and their postings, adds two earlier years of sales rows,
// wraps the preview factory and opens the main window last, so the window sees all of this data.
class WalkthroughTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // The clock stays at 2026-05-20 10:00 for the whole test: cash movements are dated that
        // day, and the exported policy's file name carries 20_5_2026.
        SetClockForTesting([] { return EncodeDate(2026, 5, 20) + EncodeTime(10, 0, 0, 0); });
        Data->emisorNombre = "COMERCIALIZADORA DEL NORTE SA DE CV";
        Data->emisorDomicilio.calle = "AV. JUAREZ";
        Data->emisorDomicilio.noExterior = "100";
        Data->emisorDomicilio.colonia = "CENTRO";
        Data->emisorDomicilio.cp = "64000";
        Data->emisorDomicilio.municipio = "MONTERREY";
        Data->emisorDomicilio.estado = "NUEVO LEON";
        Data->emisorDomicilio.pais = "MEXICO";
        // The single office row has alias MATRIZ, the point of issue that every posting,
        // receivable and movement below names.
        Exec("insert into " + QuoteIdent(Table("dbsucursales")) +
             " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass) values "
             "('Oficina', 'MATRIZ', 'M', 'm', 'e', 'p', 'c', 's', 's', 'c', 'p')");
        Postings::TBooks books(session, kClave, kMay.month, kMay.year);
        // Clients are picked by i % 3: i=1 gives GOMA800101AB1, i=2 gives PELJ750505XY2, and i=3
        // gives XAXX010101000 again.
        const char* clients[3] = {"XAXX010101000", "GOMA800101AB1", "PELJ750505XY2"};
        // Documents 1 to 6 go to March and 7 to 12 to May. The total is 1000 + 116·i, so i=4 gives
        // "1464.00". Only i = 4, 8 and 12 are on credit, so three receivables exist; the
        // receivables window later shows four grid rows and drops to three after one is settled.
        for (int i = 1; i <= 12; ++i) {
            const TMonth m = i <= 6 ? kMarch : kMay;
            TestDocument d{
                .idfact = "A" + std::to_string(i), .serie = "A", .folio = i, .rfc = clients[i % 3]};
            d.total = std::to_string(1000 + 116 * i) + ".00";
            d.credito = i % 4 == 0;
            Issue(d, m);
            // Each document is posted on day 10 of its own month. A credit document becomes a
            // receivable due 30 days later; a cash document becomes a movement dated on the fixed
            // clock day.
            const TDateTime day = EncodeDate(2026, m.month, 10);
            books.Post(d.credito ? Postings::kCreditInvoice : Postings::kCashInvoice,
                       "Documento A" + std::to_string(i) + " Expedido a " + d.rfc, StrToCurr(d.total), day);
            if (d.credito)
                books.PostReceivable("MATRIZ", d.idfact, day, day + 30, "A", i, d.rfc, StrToCurr(d.total));
            else
                books.AppendMovement("MATRIZ", EncodeDate(2026, 5, 20), "V",
                                     "Documento A" + std::to_string(i) + " Expedido a " + d.rfc,
                                     StrToCurr(d.total), 0);
        }
        // Sales of two earlier years for the comparison.
        for (int year : {2024, 2025})
            for (int month = 1; month <= 12; month += 2)
                Exec("insert into " + QuoteIdent(Table("CFD_Reports")) +
                     " (sucname, idfact, folio, fecha, rfc_fac, total, imp, state, ivaex, tipo, femision, nc,"
                     " tcambio, moneda, dia, mes, ano, cxc, pagada, fpago) values ('MATRIZ', 'H', '1', 'f',"
                     " 'XAXX010101000', " +
                     std::to_string(1160 * month + (year - 2023) * 3000) + ", " +
                     std::to_string(160 * month + (year - 2023) * 400) + ", 1, 1, 1, '" +
                     std::to_string(year) + "-01-01', 0, 1, 'MXN', 1, " + std::to_string(month) + ", " +
                     std::to_string(year) + ", 0, 1, '2024-01-01')");
        // The factory still builds the real preview form, but it first records each path asked
        // for, so the test can count previews and check their file names.
        VentanaPorVenir::CreaForm22 = [this](TComponent* owner, const std::string& path) -> TForm* {
            previews.push_back(path);
            TForm* form = savedCreaForm22(owner, path);
            return form;
        };
        // The main window is created only after all rows exist, so its actions open on the filled
        // company.
        Form1 = new TForm1(app.get());
        Form1->Show();
    }
    void TearDown() override {
        // The saved factory is put back before the base TearDown, so later tests get the unwrapped
        // preview.
        VentanaPorVenir::CreaForm22 = savedCreaForm22;
        SetClockForTesting(nullptr);
        MonthFixture::TearDown();
    }
    // The preview shows modally: the picture is taken while it is open.
    void ExpectPreview(const std::string& name) {
        // This only queues the answer. It must be called before the action that opens the preview
        // modally, and the picture is taken while the preview is shown inside that modal call.
        dialogs.AnswerModal([name](TForm& preview) {
            EXPECT_EQ(preview.Name(), "Form22");
            preview.Show();
            Foto(name);
            preview.Hide();
            return ModalResult::Ok;
        });
    }
    // The member initializer runs before SetUp replaces the factory, so this copy holds the
    // original factory that the wrapper calls and TearDown restores.
    std::function<TForm*(TComponent*, const std::string&)> savedCreaForm22 = VentanaPorVenir::CreaForm22;
    std::vector<std::string> previews;
};

TEST_F(WalkthroughTest, EachReportsWindowFromTheMainWindow) {
    Foto("01-main-window");
    // All exported files land in this folder. The end of the test copies them beside the screen
    // pictures.
    const std::string out = home.MakeFolder("reportes");

    // Receivables: settle the first one.
    Form1->Action23->Execute();
    ASSERT_NE(Form25, nullptr);
    ASSERT_EQ(Form25->StringGrid1->RowCount(), 4);
    Foto("02-receivables");
    // The Yes queued here answers the message that the cell command raises. The row count then
    // drops from 4 to 3.
    dialogs.AnswerMessage(ModalResult::Yes);
    Form25->CellCommand(2, 1);
    EXPECT_EQ(Form25->StringGrid1->RowCount(), 3);
    Foto("03-receivables-after-settling");
    Form25->Close();

    // Accounts and their report, seen in the preview; a month with two pages of journal lines.
    for (int i = 0; i < 70; ++i)
        Postings::TBooks(session, kClave, kMay.month, kMay.year)
            .PostAccountingEntry(Postings::kCashBank, "Cobro " + std::to_string(i + 1),
                                 Currency::FromDouble(10.5 * i), i % 2 ? "D" : "H",
                                 EncodeDate(2026, 5, 1 + i % 28));
    // The file answer and then the Yes are queued in the order the report action asks for them,
    // followed by the preview answer.
    Form1->Action22->Execute();
    ASSERT_NE(Form24, nullptr);
    Foto("04-accounts");
    dialogs.AnswerFile(out + "/Reporte");
    dialogs.AnswerMessage(ModalResult::Yes);
    ExpectPreview("05-accounts-report-preview");
    Form24->Action1Execute(nullptr);
    // Exactly one preview was requested, which shows the accounts report reached the preview and
    // nothing else did.
    ASSERT_EQ(previews.size(), 1u);
    // The written name is not just the chosen "Reporte": "Contable", month 5, year 2026 and
    // AAA010101AAA are added before .pdf.
    EXPECT_TRUE(fs::exists(out + "/ReporteContable52026AAA010101AAA.pdf"));
    Form24->Close();

    // The sales report of every document, grouped by client.
    Form1->Action30->Execute();
    ASSERT_NE(Form29, nullptr);
    Form29->CheckBox1->SetChecked(true);
    Form29->BitBtn4Click(nullptr);
    Foto("06-sales-report");
    dialogs.AnswerFile(out + "/ventas");
    dialogs.AnswerMessage(ModalResult::Yes);
    ExpectPreview("07-sales-report-preview");
    Form29->BitBtn5Click(nullptr);
    ASSERT_EQ(previews.size(), 2u);
    // Unlike the accounts report, the sales report keeps the chosen name and only adds .pdf. It is
    // the second preview recorded.
    EXPECT_EQ(previews[1], out + "/ventas.pdf");
    Form29->Close();

    // The day's policies.
    Form1->Action7->Execute();
    ASSERT_NE(Form23, nullptr);
    const std::string accounts[4] = {"2000000001", "1000000001", "2000000002", "4000000001"};
    for (int i = 0; i < 4; ++i)
        Form23->ValueListEditor1->SetValues(CoiPolicy::kAccountRows[i], accounts[i]);
    Foto("08-coi-export");
    dialogs.AnswerFile(out + "/poliza.Pol");
    Form23->Action1Execute(nullptr);
    // The chosen name poliza.Pol does not set the file name: it is built from the company key,
    // MATRIZ, the fixed clock date 20_5_2026 and the policy kind.
    EXPECT_TRUE(fs::exists(out + "/AAA010101AAA_MATRIZ_20_5_2026_Poliza_de_Ingreso.Pol"));
    Form23->Close();

    // The three charts.
    Form1->Action29->Execute();
    ASSERT_NE(Form31, nullptr);
    Foto("09-charts-window");
    // 2026 is the year of the twelve filed documents.
    Form31->ComboBox1->SetItemIndex(Form31->ComboBox1->Items().IndexOf("2026"));
    Form31->BitBtn1Click(nullptr);
    ASSERT_NE(Form30, nullptr);
    Foto("10-chart-pie");
    Form30->Close();
    // 2024 and 2025 come from the rows inserted in SetUp, so the lines chart compares three years
    // that all have sales.
    Form31->cbb1->SetItemIndex(Form31->cbb1->Items().IndexOf("2024"));
    Form31->cbb2->SetItemIndex(Form31->cbb2->Items().IndexOf("2025"));
    Form31->cbb3->SetItemIndex(Form31->cbb3->Items().IndexOf("2026"));
    Form31->btn1Click(nullptr);
    ASSERT_NE(Form33, nullptr);
    EXPECT_TRUE(Form33->Visible());
    Foto("11-chart-lines");
    Form33->Close();
    Form31->cbb4->SetItemIndex(Form31->cbb4->Items().IndexOf("2025"));
    Form31->btn2Click(nullptr);
    ASSERT_NE(Form34, nullptr);
    Foto("12-chart-bars");
    Form34->Close();
    Form31->Close();
    // Every queued file, message and modal answer must have been used. A leftover answer would
    // mean a step never asked for it.
    EXPECT_TRUE(dialogs.AllAnswered());

    // The reports beside the pictures, for a person to open.
    if (const char* folder = std::getenv("QUENTHORA_SHOTS"))
        for (const auto& entry : fs::directory_iterator(out))
            fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

} // namespace
