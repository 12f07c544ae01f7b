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
#include <chrono>
#include <filesystem>
#include <functional>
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
    // The moments the program handled its windows' events during a wait, and what the window said.
    void Watch(const std::function<void()>& during = {}) {
        ticks.clear();
        notices.clear();
        IssueJournal::WhileStampWaits() = [this, during] {
            ticks.push_back(Clock::now());
            if (ticks.size() == 3 && during)
                during();
            if (Form8)
                notices.push_back(Form8->Widget()->windowTitle().toStdString());
            if (TInputHold::Active())
                Application->ProcessMessages();
        };
    }
    // The longest time without the windows' events, from the first request to the last.
    std::chrono::milliseconds LongestGap() const {
        Clock::duration longest{};
        for (size_t i = 1; i < ticks.size(); ++i)
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }
    bool Noticed(const std::string& text) const {
        return std::any_of(notices.begin(), notices.end(),
                           [&](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }

    std::vector<std::chrono::milliseconds> patience;
    std::vector<Clock::time_point> ticks;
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
    const IssueStamping::StampCall service = client->AsCall();
    IssueStamping::Call = [service](bool test, const std::string& id, const std::string& word,
                                    const std::string& rfc, const std::string& serie,
                                    const std::u16string& request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return service(test, id, word, rfc, serie, request);
    };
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
        EXPECT_LT(LongestGap(), std::chrono::milliseconds(1000));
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

// Another program holds the service's ledger for a minute: the window stays alive and says what
// it waits for, the unknown-stamp message comes within about 45 s, and the same sale pressed again
// while the ledger is held, as it is freed and after is never a second invoice.
TEST_F(WaitingWindowTest, ALedgerHeldForAMinuteGivesOneInvoiceForTheSale) {
    IssueJournal::StampPatience() = {std::chrono::seconds(1), std::chrono::seconds(3),
                                     std::chrono::seconds(6)};
    TForm8* f = Captured();
    Press(f, true); // the ledger exists
    ASSERT_EQ(Stamps(), 1);
    dialogs.ClearCalls();

    const HeldDatabase held(home.File("Lib/TimbradoZLQ.sqlite"), home.MakeFolder("otro"),
                            std::chrono::seconds(55));
    ASSERT_TRUE(held.Held());
    f = Captured();
    Watch();
    const Clock::time_point pressed = Clock::now();
    Press(f);
    const auto waited = Clock::now() - pressed;
    EXPECT_LT(waited, std::chrono::seconds(47));
    EXPECT_LT(LongestGap(), std::chrono::milliseconds(1000));
    EXPECT_TRUE(Noticed("Preguntando de nuevo al servicio de timbrado por el documento A2 (4 de 4)"));
    std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("No se sabe si el documento A2 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Form8->Edit2->Text(), ""); // cleared
    EXPECT_EQ(Form8->Widget()->windowTitle().toStdString(), Form8->Caption());

    // The same sale again while the ledger is still held: nothing new, and it says which waits.
    ASSERT_LT(held.Elapsed(), std::chrono::seconds(46));
    dialogs.ClearCalls();
    f = Captured();
    Press(f);
    said = Textos();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("Aún no se sabe si el documento A2 quedó timbrado", 0), 0u) << said[1];
    EXPECT_EQ(Form8->Edit2->Text(), roadtest::kReceptorRfc); // the sale stays for the user to decide

    // Pressed as the ledger is freed: the earlier document is stamped and said, the new one waits.
    ASSERT_GT(held.Elapsed(), std::chrono::seconds(48));
    dialogs.ClearCalls();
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
