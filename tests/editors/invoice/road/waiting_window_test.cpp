// The real invoice window while its document waits for the stamping service: the windows keep
// their events and say what they wait for, the user's closes wait for the road's end and the user's
// clicks do nothing, and the same sale pressed again after the unknown-stamp message never becomes
// a second invoice.

#include "JournalChecks.h"
#include "RoadFixture.h"

#include "HeldDatabase.h"
#include "InputHold.h"
#include "IssueJournal.h"
#include "Program.h"
#include "Unit1.h"
#include "VclTesting.h"
#include "bstr.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class WaitingWindowTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        KeepWindowsAliveWhileStamping();
        patience = IssueJournal::StampPatience();
        Form1 = new TForm1(app.get());
        Form1->Show();
    }
    void TearDown() override {
        IssueJournal::WhileStampWaits() = nullptr;
        IssueJournal::StampWaitNotice() = nullptr;
        IssueJournal::StampPatience() = patience;
        RoadFixture::TearDown(); // the application frees the windows
        Form1 = nullptr;
    }
    TForm8* Captured() {
        if (!Form8) {
            Form8 = new TForm8(app.get());
            Form8->Show();
        }
        TForm8* f = Form8;
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = roadtest::CashSnapshot().receptor;
        Agrega(f, "TORNILLO", "2", "50");
        return f;
    }
    // The user presses "Generar Factura" and answers Yes to the issue question, and No to the
    // preview question when an invoice is stamped.
    void Press(TForm8* f, bool stamped = false) {
        dialogs.AnswerMessage(ModalResult::Yes);
        if (stamped)
            dialogs.AnswerMessage(ModalResult::No);
        VclTesting::Click(f->BitBtn2);
    }
    long IssuedFiles() {
        long n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(home.File("xmlexped/AAA010101AAA"), ec), end; !ec && it != end;
             it.increment(ec))
            n += it->path().extension() == ".xml";
        return n;
    }
    // The turns in which the program handled its windows' events during a wait, counted, and what
    // the window said; `during` runs at the third.
    void Watch(const std::function<void()>& during = {}) {
        *turns = 0;
        notices.clear();
        IssueJournal::WhileStampWaits() = [this, during] {
            if (*turns == 2 && during)
                during();
            if (Form8)
                notices.push_back(Form8->Widget()->windowTitle().toStdString());
            if (TInputHold::Active())
                Application->ProcessMessages();
            ++*turns;
        };
    }
    // The service behind `service`, answering a request only once the windows' events were served
    // `more` turns since it came: a request answers only when the windows stay alive while it waits,
    // however slow the machine. A minute guards against windows never served; it measures nothing.
    IssueStamping::StampCall AfterTurns(IssueStamping::StampCall service, int more) const {
        return [service = std::move(service), more, turns = turns](
                   bool test, const std::string& id, const std::string& word, const std::string& rfc,
                   const std::string& serie, const std::u16string& request) {
            const int until = *turns + more;
            const auto guard = Clock::now() + std::chrono::minutes(1);
            while (*turns < until && Clock::now() < guard)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return *turns >= until ? service(test, id, word, rfc, serie, request) : std::u16string();
        };
    }
    bool Noticed(const std::string& text) const {
        return std::any_of(notices.begin(), notices.end(),
                           [&](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }

    std::vector<std::chrono::milliseconds> patience;
    std::shared_ptr<std::atomic<int>> turns = std::make_shared<std::atomic<int>>(0);
    std::vector<std::string> notices;
};

// The user's tool-bar button of the main window, as a click on it delivers it.
static void ClickToolButton(TForm* window, const QString& caption) {
    for (QToolButton* b : window->Widget()->findChildren<QToolButton*>())
        if (b->text() == caption || (b->defaultAction() && b->defaultAction()->text() == caption)) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no tool button " << caption.toStdString();
}

// A slow service: while the document waits the user closes the invoice window, presses "Salir"
// (its tool bar button, or Alt+S on the main window) and "Generar Factura" again, or closes the main
// window. The document is stamped once; a close and "Salir" wait for the road's end, and the other
// presses meanwhile run nothing.
TEST_F(WaitingWindowTest, ClosesAndPressesDuringTheWaitWaitForTheRoad) {
    // A slow service: it answers once the user's presses of the third turn have run.
    IssueStamping::Call = AfterTurns(client->AsCall(), 3);
    // Without a road running, the same click is the user's "Salir": its quit timer starts (and is
    // stopped here before it fires).
    ClickToolButton(Form1, "Salir");
    ASSERT_TRUE(Form1->Timer1->Enabled());
    Form1->Timer1->SetEnabled(false);
    struct Case {
        const char* what;
        std::function<void()> closeMain; // what the user does to the main window
    };
    const Case cases[] = {
        {"the invoice window closed, Salir pressed", [] { ClickToolButton(Form1, "Salir"); }},
        {"the invoice window closed, Salir by Alt+S",
         [] {
             ASSERT_TRUE(VclTesting::Activate(Form1));
             ASSERT_TRUE(VclTesting::KeyInWindow(Form1, 'S', TShiftState{TShiftFlag::ssAlt}));
         }},
        {"the main window closed", [] { VclTesting::CloseBox(Form1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A main window of its own: the one before is closing, its menus and buttons disabled.
        delete Form1;
        Form1 = new TForm1(app.get());
        Form1->Show();
        dialogs.ClearCalls();
        TForm8* f = Captured();
        bool during = false;
        Watch([&] {
            VclTesting::CloseBox(f);
            c.closeMain();
            VclTesting::Click(f->BitBtn2);
            during = true;
        });
        Press(f, true);
        ASSERT_TRUE(during);
        EXPECT_TRUE(Noticed("Esperando al servicio de timbrado: documento A")) << notices.front();
        const std::vector<std::string> said = Textos();
        ASSERT_GE(said.size(), 2u) << said.size();
        EXPECT_EQ(said[1], "Timbrado exitoso.");
        EXPECT_TRUE(dialogs.AllAnswered());
        // The window stood until the road ended, and closes now.
        EXPECT_TRUE(VclTesting::WaitUntil([] { return Form8 == nullptr; }));
        // The main window's close box or its "Salir" follows: its quit sequence starts, which ends
        // the run.
        EXPECT_TRUE(VclTesting::WaitUntil([] {
            return Form1->Widget()->windowTitle().toStdString().find("Cerrando") != std::string::npos;
        }));
        EXPECT_TRUE(VclTesting::WaitUntil([this] { return app->Terminated(); }));
    }
    // One document each time; the presses during the waits issued nothing.
    EXPECT_EQ(Stamps(), 3);
    EXPECT_EQ(
        Sql("select group_concat(folio) from (select folio from " + Table("ctr_folios") + " order by folio)"),
        "1,2,3");
    EXPECT_EQ(IssuedFiles(), 3);
}

// Another program holds the service's ledger longer than the road asks: the window stays alive and
// says what it waits for, the unknown-stamp message comes after the road's last ask, and the same
// sale pressed again while the ledger is held, as it is freed and after is never a second invoice.
// The ledger is held until the test frees it, whatever the machine's speed.
TEST_F(WaitingWindowTest, ALedgerHeldForAMinuteGivesOneInvoiceForTheSale) {
    IssueJournal::StampPatience() = {std::chrono::seconds(1), std::chrono::seconds(3),
                                     std::chrono::seconds(6)};
    IssueStamping::Call = AfterTurns(client->AsCall(), 1);
    TForm8* f = Captured();
    Watch();
    Press(f, true); // the ledger exists
    ASSERT_EQ(Stamps(), 1);
    dialogs.ClearCalls();

    const HeldDatabase held(home.File("Lib/TimbradoZLQ.sqlite"), home.MakeFolder("otro"));
    ASSERT_TRUE(held.Held());
    f = Captured();
    Watch();
    Press(f);
    EXPECT_TRUE(Noticed("Preguntando de nuevo al servicio de timbrado por el documento A2 (4 de 4)"));
    EXPECT_FALSE(Noticed("(5 de"));
    std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("No se sabe si el documento A2 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Form8->Edit2->Text(), ""); // cleared
    EXPECT_EQ(Form8->Widget()->windowTitle().toStdString(), Form8->Caption());

    // The same sale again while the ledger is still held: nothing new, and it says which waits.
    dialogs.ClearCalls();
    f = Captured();
    Press(f);
    said = Textos();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("Aún no se sabe si el documento A2 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Form8->Edit2->Text(), roadtest::kReceptorRfc); // the sale stays for the user to decide

    // Pressed as the ledger is freed, while the press waits: the earlier document is stamped and
    // said, the new one waits.
    dialogs.ClearCalls();
    Watch([&held] { held.Release(); });
    Press(f);
    said = Textos();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("El documento A2 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Stamps(), 2);

    // The user decides to issue it after all: the next folio.
    dialogs.ClearCalls();
    Press(f, true);
    EXPECT_EQ(Textos().at(1), "Timbrado exitoso.");
    EXPECT_EQ(Stamps(), 3);
    EXPECT_EQ(IssuedFiles(), 3);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(
        Sql("select group_concat(folio) from (select folio from " + Table("ctr_folios") + " order by folio)"),
        "1,2,3");
    journaltest::RecoverOnce(Company(), 0, "");
}
