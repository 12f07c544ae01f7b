// Windows: the application's error box, modal windows, close actions and timers.

#include "ActnList.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TempFolder.h"
#include "VclTestFixture.h"
#include "VclTesting.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

// Checks windows: errors thrown from handlers, modal windows, placement of boxes and dialogs, Qt's
// file dialog and translations, opening files on the desktop, close actions, freeing, and timers.
// Most tests use the fixture's dialogs, which records message boxes and calls and answers modal
// windows through AnswerModal. The rest switch in the real QtDialogs with SetDialogService and put
// the previous service back before their checks, so later tests get the recorder again. Since a Qt
// box or modal window blocks until closed, these tests schedule a QTimer::singleShot before the
// blocking call; its lambda inspects QApplication::activeModalWidget() and closes the box. Timers
// run on real time unless a VclTesting::ManualClock exists, in which case clock.Advance fires
// them.
TEST_F(VclTest, ExceptionFromAUserEventIsShownInTheErrorBoxAndTheLoopGoesOn) {
    // The title is set so the error box's caption can be checked against it.
    app->SetTitle("Quenthora");
    auto* button = new TButton(form);
    int runs = 0;
    button->OnClick = [&](TObject*) {
        ++runs;
        throw Exception("Error en la conexión intentelo mas tarde");
    };
    Activate();
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    // Two clicks both reach the handler: the first exception did not stop the loop, and each
    // produced its own box.
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    const auto boxes = dialogs.Messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Quenthora");
    // The box adds a closing period to a message that ends in a letter.
    EXPECT_EQ(boxes[0].text, "Error en la conexión intentelo mas tarde.");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
}

TEST_F(VclTest, MessageLoopKeepsRunningAfterAHandlerThrows) {
    // A timer with no owner lives on the stack and goes when the test ends.
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        // Tick 1 throws a plain std::runtime_error, tick 2 throws EAbort, and tick 3 ends Run; the
        // loop must survive the first two.
        if (ticks == 1)
            throw std::runtime_error("first tick fails");
        if (ticks == 2)
            throw EAbort();
        app->Terminate();
    };
    // The safety stop goes with this test: left pending, it would fire in a later test's loop.
    QObject safety;
    // The 60-second stop only matters if the ticks never reach 3.
    QTimer::singleShot(60000, &safety, [&] { app->Terminate(); });
    app->Run();
    EXPECT_EQ(ticks, 3);
    const auto boxes = dialogs.Messages();
    // The silent abort shows nothing.
    ASSERT_EQ(boxes.size(), 1u);
    // A standard exception is reported too, with its what() text and the closing period added.
    EXPECT_EQ(boxes[0].text, "first tick fails.");
}

TEST_F(VclTest, ExceptionFromAHandlerCalledInCodeReachesTheCaller) {
    auto* button = new TButton(form);
    button->OnClick = [](TObject*) { throw Exception("boom"); };
    // Click() from code has no loop around it to catch the exception, so it reaches the test and
    // no box is shown.
    EXPECT_THROW(button->Click(), Exception);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(VclTest, ModalWindowAnsweredByTheTestReturnsItsModalResult) {
    auto* edit = new TEdit(form);
    auto* ok = new TButton(form);
    ok->SetModalResult(ModalResult::Ok);
    // The callback plays the user's part: it gets the shown window, and what it returns is what
    // ShowModal returns. Clicking a button whose ModalResult is Ok sets the window's modal result.
    dialogs.AnswerModal([&](TForm& shown) {
        EXPECT_EQ(&shown, form);
        edit->SetText("Juan#secreto");
        ok->Click();
        return shown.GetModalResult();
    });
    EXPECT_EQ(form->ShowModal(), ModalResult::Ok);
    EXPECT_EQ(edit->Text(), "Juan#secreto");
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    // The recorder keeps the one call as a modal showing, with the form's caption.
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::Modal);
    EXPECT_EQ(dialogs.Calls()[0].caption, "TestForm");
}

TEST_F(VclTest, ModalLoopOfTheQtServiceEndsWithTheButtonsModalResult) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    auto* cancel = new TButton(form);
    cancel->SetModalResult(ModalResult::Cancel);
    int closes = 0;
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    // ShowModal blocks in its own loop, so the click is scheduled to arrive 50 ms into it; the
    // Cancel button ends the loop, runs OnClose once and hides the form.
    QTimer::singleShot(50, [&] { QTest::mouseClick(cancel->Widget(), Qt::LeftButton); });
    const ModalResult result = form->ShowModal();
    SetDialogService(previous);
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->Visible());
}

// Each box and modal window of the Qt service, seen while it is open: whose transient it is and
// whether it stays on top.
TEST_F(VclTest, BoxesAndModalWindowsOpenOverTheProgramsWindowThatStaysOnTop) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    // The program's window stays on top, so every box shown over it must stay on top too or it
    // would open behind it.
    form->SetFormStyle(TFormStyle::fsStayOnTop);
    Activate();
    // The window manager may leave the program without an active window (focus elsewhere).
    QApplication::setActiveWindow(nullptr);
    // The modal window is owned by the application, not by the form, yet must still take the form
    // as its transient parent.
    auto* modal = new TForm(app.get());
    struct Seen {
        QWindow* parent = nullptr;
        bool onTop = false;
    };
    // Reads the transient parent of the widget's native window (null when it has none) and whether
    // the stays-on-top flag is set.
    const auto look = [](QWidget* w) {
        return Seen{w->windowHandle() ? w->windowHandle()->transientParent() : nullptr,
                    bool(w->windowFlags() & Qt::WindowStaysOnTopHint)};
    };
    std::vector<std::pair<std::string, Seen>> seen;
    // Schedules, 30 ms ahead, a look at whichever modal widget is open, then closes it: a QDialog
    // by reject, the modal TForm by setting its modal result to Cancel. It is called right before
    // the blocking call it is meant for.
    const auto closeTheBox = [&](const std::string& name) {
        QTimer::singleShot(30, [&, name] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << name;
            seen.emplace_back(name, look(box));
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
            else
                modal->SetModalResult(ModalResult::Cancel);
        });
    };
    closeTheBox("message");
    qt.MessageBox("Quenthora", "El registro fue agregada", MsgIcon::Information, MsgButtons::Ok);
    closeTheBox("input");
    std::string value;
    qt.InputBox("Quenthora", "Clave", value, false);
    closeTheBox("file");
    std::string path;
    qt.OpenFile({}, path);
    closeTheBox("modal window");
    modal->ShowModal();
    SetDialogService(previous);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [name, s] : seen) {
        SCOPED_TRACE(name);
        // Every box and the modal window take the form's window as transient parent and stay on
        // top, though no window was active when they opened.
        EXPECT_EQ(s.parent, form->Widget()->windowHandle());
        EXPECT_TRUE(s.onTop);
    }
    // Closed, the modal window keeps its own style for its next opening.
    EXPECT_FALSE(modal->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(VclTest, WindowsOpenWithTheirWholeFrameInsideTheWorkArea) {
    const TRect area = Screen->WorkAreaRect();
    struct Case {
        const char* name;
        int left, top;
        int expectedLeft, expectedTop;
    } cases[] = {
        {"above and left of the screen", area.Left - 50, area.Top - 40, area.Left, area.Top},
        {"past the bottom right", area.Right - 100, area.Bottom - 50, area.Right - 300, area.Bottom - 200},
        {"inside", area.Left + 10, area.Top + 20, area.Left + 10, area.Top + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetBounds(c.left, c.top, 300, 200);
        form->Show();
        EXPECT_EQ(form->Left(), c.expectedLeft);
        EXPECT_EQ(form->Top(), c.expectedTop);
        // Hidden so that the next Show positions the window again.
        form->Hide();
    }
}

// The box's owner goes while the box is open (the splash on its timer): the box goes with it and
// answers as Esc would, and nothing is freed twice.
TEST_F(VclTest, AMessageBoxWhoseOwnerGoesAnswersAsEsc) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    // The owner is shown and made the active window so the box opens over it.
    auto* owner = new TForm(app.get());
    owner->Show();
    QApplication::setActiveWindow(owner->Widget());
    bool open = false;
    // 30 ms after the box opens, the lambda notes that a modal box is up and deletes its owner.
    QTimer::singleShot(30, [&] {
        open = QApplication::activeModalWidget() != nullptr;
        delete owner;
    });
    const ModalResult answer =
        qt.MessageBox("Quenthora", "¿Desea continuar?", MsgIcon::Question, MsgButtons::YesNoCancel);
    SetDialogService(previous);
    EXPECT_TRUE(open);
    // The box goes with its owner and answers Cancel, as Esc would; no modal widget is left.
    EXPECT_EQ(answer, ModalResult::Cancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(VclTest, InputBoxOpensInTheMiddleOfTheWorkAreaNotOverItsOwner) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    const TRect area = Screen->WorkAreaRect();
    // The form spans the top strip of the work area, so a box centred over it would sit near the
    // top.
    form->SetBounds(area.Left, area.Top, area.Width(), 113); // the main window's bar
    Activate();
    QPoint centre;
    QTimer::singleShot(30, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        centre = box->frameGeometry().center();
        static_cast<QDialog*>(box)->reject();
    });
    std::string key;
    qt.InputBox("Seguridad Quenthora", "Introduzca su Clave de Acceso", key, true);
    SetDialogService(previous);
    // The box's frame centre is within 2 pixels of the work area's centre, not the owner's.
    EXPECT_NEAR(centre.x(), area.Left + area.Width() / 2, 2);
    EXPECT_NEAR(centre.y(), area.Top + area.Height() / 2, 2);
}

TEST_F(VclTest, MessageBoxIsAtLeastAsWideAsItsCaption) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    const std::string caption = "Quenthora Divisas: Configuración de los tipos de cambio del día";
    int width = 0;
    QTimer::singleShot(30, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        width = box->width();
        static_cast<QDialog*>(box)->reject();
    });
    qt.MessageBox(caption, "Listo", MsgIcon::Warning, MsgButtons::Ok);
    SetDialogService(previous);
    // The caption's width is measured in the application font for MDI title bars, made bold, and
    // the box must be at least that wide.
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(QString::fromStdString(caption)));
}

TEST_F(VclTest, QtsOwnWordsAreSpanish) {
    // The file dialogs' and standard buttons' words come from Qt's translations.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancelar");
    // Only checks that the file dialog's label is translated, not which words it uses.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Look in:");
}

TEST_F(VclTest, FileDialogIsQtsOwnInSpanishWithTheFilterTextsWhole) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    std::string title, filter, look, date;
    bool native = true;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // native is left true unless the dialog was told not to use the native one; Qt's own
        // dialog is expected.
        native = dialog->testOption(QFileDialog::DontUseNativeDialog) == false;
        title = dialog->windowTitle().toStdString();
        filter = dialog->nameFilters().join(";;").toStdString();
        // The label is found only in Qt's own dialog; otherwise look stays empty and the check
        // below fails.
        if (auto* label = dialog->findChild<QLabel*>("lookInLabel"))
            look = label->text().toStdString();
        // A date is formatted with the default QLocale to check that the month name comes out in
        // Spanish.
        date = QLocale().toString(QDate(2026, 1, 5), "d 'de' MMMM").toStdString();
        dialog->reject();
    });
    FileDialogOptions options;
    options.title = "Seleccione el Template a usar";
    // The description|pattern filter becomes Qt's "description (pattern)" form, keeping the
    // description whole, parentheses included.
    options.filter = "Template (Plantilla de impresión)|*.xml";
    std::string path;
    EXPECT_FALSE(qt.OpenFile(options, path));
    SetDialogService(previous);
    EXPECT_FALSE(native);
    EXPECT_EQ(title, "Seleccione el Template a usar");
    EXPECT_EQ(filter, "Template (Plantilla de impresión) (*.xml)");
    EXPECT_EQ(look, "Ver en:");
    EXPECT_EQ(date, "5 de enero");
}

namespace {

// Qt's file dialog opened on a folder, as it lists the entries named: their columns' texts by name
// (the folder is listed in the background), and the columns' headings.
struct FileDialogListing {
    std::vector<std::string> headings;
    // Rows are keyed by entry name, each holding that row's texts in column order.
    std::map<std::string, std::vector<std::string>> rows;
};

// Opens Qt's file dialog on folder and, from a scheduled lambda, reads the column headings, then
// polls the model for the given names, processing events 20 ms at a time for up to 60 seconds,
// since the folder is listed in the background. What was found is returned either way; callers
// check the counts themselves.
FileDialogListing ListInFileDialog(const std::string& folder, const std::vector<std::string>& names) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    FileDialogListing listing;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            listing.headings.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
        QElapsedTimer waited;
        waited.start();
        // Polling ends once every name has a row; entries not named are skipped, so extra files
        // cannot end it early.
        while (listing.rows.size() < names.size() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                const std::string name = model->index(row, 0, root).data().toString().toStdString();
                if (std::find(names.begin(), names.end(), name) == names.end())
                    continue;
                std::vector<std::string>& texts = listing.rows[name];
                // A row is read again on every pass, so its texts are cleared first and the latest
                // reading wins.
                texts.clear();
                for (int column = 0; column < model->columnCount(root); ++column)
                    texts.push_back(model->index(row, column, root).data().toString().toStdString());
            }
        }
        // Rejected, so OpenFile returns false.
        dialog->reject();
    });
    FileDialogOptions options;
    options.title = "Abrir";
    options.initialDir = folder;
    std::string path;
    EXPECT_FALSE(qt.OpenFile(options, path));
    SetDialogService(previous);
    return listing;
}

} // namespace

// A file or folder dialog given no folder opens in the program folder, the second of a session as
// the first (Qt's own would open where the last one ended: in certikey/ after a key was chosen); a
// dialog given a folder, or a file with its folder, opens there.
TEST_F(VclTest, FileDialogsGivenNoFolderOpenInTheProgramFolderEveryTime) {
    TempFolder home;
    const std::string certikey = home.MakeFolder("certikey");
    WriteTextFile(certikey + "/a.key", "k");
    WriteTextFile(certikey + "/a.cer", "c");
    const std::string otra = home.MakeFolder("otra");
    struct ProgramFolderAt {
        // Sets the program-folder variable and unsets it when the test's scope ends, whether the
        // test passes or not.
        explicit ProgramFolderAt(const std::string& folder) { setenv("QUENTHORA_HOME", folder.c_str(), 1); }
        ~ProgramFolderAt() { unsetenv("QUENTHORA_HOME"); }
    } programFolder(home.Path());
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    enum class Kind { Open, Save, Folder };
    struct Case {
        const char* what;
        Kind kind;
        std::string initialDir, fileName;
        std::string opens; // the folder the dialog shows first
    };
    // The first four rows give no folder and expect the program folder each time, even though
    // every earlier dialog ended in certikey; a file name with a folder opens that folder, and a
    // given initialDir opens there.
    const Case cases[] = {
        {"the key, the session's first dialog", Kind::Open, "", "", home.Path()},
        {"the certificate, after the key was chosen in certikey", Kind::Open, "", "", home.Path()},
        {"a file saved", Kind::Save, "", "borrador.isf", home.Path()},
        {"a folder", Kind::Folder, "", "", home.Path()},
        {"a dialog that keeps the file chosen before", Kind::Open, "", certikey + "/a.key", certikey},
        {"a dialog given its folder", Kind::Open, otra, "", otra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        // The user looks, then goes into certikey and ends the dialog there.
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath().toStdString();
            dialog->setDirectory(QString::fromStdString(certikey));
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        FileDialogOptions options;
        options.title = "Abrir";
        options.initialDir = c.initialDir;
        options.fileName = c.fileName;
        // The path starts as the file name, as a caller keeping an earlier choice would pass it.
        std::string path = c.fileName;
        if (c.kind == Kind::Open)
            qt.OpenFile(options, path);
        else if (c.kind == Kind::Save)
            qt.SaveFile(options, path);
        else
            qt.SelectFolder("Carpeta", path);
        // An empty shown means the lambda found no file dialog; the row fails and the loop goes
        // on.
        if (shown.empty()) {
            ADD_FAILURE() << "no file dialog showed";
            continue;
        }
        // canonical resolves links, so temporary paths compare equal however they are spelled.
        EXPECT_EQ(std::filesystem::canonical(shown), std::filesystem::canonical(c.opens));
    }
    SetDialogService(previous);
}

TEST_F(VclTest, FileDialogWritesModificationDatesAndTheirHeadingInSpanish) {
    TempFolder folder;
    const std::string file = folder.File("factura.xml");
    WriteTextFile(file, "<x/>");
    const QDateTime modified(QDate(2026, 1, 5), QTime(15, 30));
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file's modification time is set explicitly so the listed date can be predicted.
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Column 3 of the dialog's listing is the modification date.
    constexpr int kModified = 3;
    const FileDialogListing listing = ListInFileDialog(folder.Path(), {"factura.xml"});
    ASSERT_EQ(listing.rows.count("factura.xml"), 1u);
    ASSERT_GT(listing.headings.size(), size_t(kModified));
    EXPECT_EQ(
        listing.rows.at("factura.xml")[kModified],
        QLocale(QLocale::Spanish, QLocale::Mexico).toString(modified, QLocale::ShortFormat).toStdString());
    EXPECT_EQ(listing.headings[kModified],
              QCoreApplication::translate("QFileSystemModel", "Date Modified").toStdString());
    // The heading must be translated, not left as Qt's English.
    EXPECT_NE(listing.headings[kModified], "Date Modified");
}

TEST_F(VclTest, FileDialogNamesAFoldersKindInSpanish) {
    // Qt names a folder's kind through its own translations (a file's comes from the MIME database).
    TempFolder folder;
    folder.MakeFolder("facturas");
    // Column 2 of the listing is the entry's kind.
    constexpr int kKind = 2;
    const FileDialogListing listing = ListInFileDialog(folder.Path(), {"facturas"});
    ASSERT_GT(listing.headings.size(), size_t(kKind));
    EXPECT_EQ(listing.headings[kKind], "Tipo");
    ASSERT_EQ(listing.rows.count("facturas"), 1u);
    EXPECT_EQ(listing.rows.at("facturas")[kKind], "Carpeta");
}

TEST_F(VclTest, ShellOpenSaysWhetherTheDesktopHasAnOpenerForTheFile) {
    // A desktop of fake tools: xdg-mime names the application FAKE_DEFAULT names; xdg-open writes
    // what it was given.
    TempFolder tools;
    const std::string opened = tools.File("opened.txt");
    // The fake xdg-open writes its first argument into opened.txt; the fake xdg-mime prints
    // whatever FAKE_DEFAULT holds.
    WriteTextFile(tools.File("xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    WriteTextFile(tools.File("xdg-mime"), "#!/bin/sh\nprintf '%s' \"$FAKE_DEFAULT\"\n");
    const std::string pdf = tools.File("doc.pdf");
    WriteTextFile(pdf, "%PDF-1.4\n");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    struct Restore {
        std::string path;
        ~Restore() {
            ::setenv("PATH", path.c_str(), 1);
            ::unsetenv("FAKE_DEFAULT");
        }
    } restore{path};
    QtDialogs qt;

    ::setenv("PATH", tools.MakeFolder("empty").c_str(), 1);
    // PATH holds only an empty folder, so no xdg-open can be found and ShellOpen reports false.
    EXPECT_FALSE(qt.ShellOpen(pdf)) << "no xdg-open at all";

    ::chmod(tools.File("xdg-open").c_str(), 0755);
    ::chmod(tools.File("xdg-mime").c_str(), 0755);
    ::setenv("PATH", (tools.Path() + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("FAKE_DEFAULT", "", 1);
    EXPECT_FALSE(qt.ShellOpen(pdf)) << "no application for PDF";
    EXPECT_FALSE(std::filesystem::exists(opened));

    ::setenv("FAKE_DEFAULT", "visor.desktop", 1);
    EXPECT_TRUE(qt.ShellOpen(pdf));
    // xdg-open runs on its own; the shell's redirection creates the file before printf writes it,
    // so a second wait is made for its content.
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return std::filesystem::exists(opened); }));
    VclTesting::WaitUntil([&] { return !ReadTextFile(opened).empty(); }, 2000);
    // The file is passed as a file URL, not as a bare path.
    EXPECT_EQ(ReadTextFile(opened), "file://" + pdf);
}

TEST_F(VclTest, ShowingAMinimisedWindowBringsItBack) {
    Activate();
    form->SetWindowState(TWindowState::wsMinimized);
    VclTesting::ProcessEvents();
    ASSERT_EQ(form->WindowState(), TWindowState::wsMinimized);
    // Show restores a minimised window to the normal state, not only making it visible.
    form->Show();
    VclTesting::ProcessEvents();
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    EXPECT_TRUE(form->Visible());
}

TEST_F(VclTest, WindowLargerThanTheWorkAreaScrollsItsClientArea) {
    // The headless screen, whatever its size.
    const TRect area = Screen->WorkAreaRect();
    // The client area is 200 wider and 300 taller than the work area.
    form->SetClientWidth(area.Width() + 200);
    form->SetClientHeight(area.Height() + 300);
    auto* far = new TButton(form);
    // The button sits past the work area's edges but inside the client area, reachable only by
    // scrolling.
    far->SetBounds(area.Width() + 100, area.Height() + 250, 80, 25);
    far->SetCaption("Lejos");
    Activate();
    EXPECT_TRUE(form->ScrollsToFit());
    // The program still sees the client area it gave the window.
    EXPECT_EQ(form->ClientWidth(), area.Width() + 200);
    EXPECT_EQ(form->ClientHeight(), area.Height() + 300);
    // An empty string from Unreachable means the control can be reached.
    EXPECT_EQ(VclTesting::Unreachable(far), "");
    int clicks = 0;
    far->OnClick = [&](TObject*) { ++clicks; };
    VclTesting::Click(far);
    EXPECT_EQ(clicks, 1);
    // Made small enough, the window shows its client area as it is again.
    form->SetClientHeight(200);
    form->SetClientWidth(300);
    far->SetBounds(10, 10, 80, 25);
    VclTesting::ProcessEvents();
    EXPECT_FALSE(form->ScrollsToFit());
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(VclTesting::Unreachable(far), "");
}

TEST_F(VclTest, ModalWindowThatRefusesToCloseStaysInItsLoop) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    int asked = 0;
    // The first ask refuses (asked becomes 1) and the second allows (asked becomes 2).
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    // At 30 ms the Ok result is refused and reset to None, so at 60 ms the window is still
    // visible; the Yes set then is allowed and ends the loop.
    QTimer::singleShot(30, [&] { form->SetModalResult(ModalResult::Ok); });
    QTimer::singleShot(60, [&] {
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->GetModalResult(), ModalResult::None);
        form->SetModalResult(ModalResult::Yes);
    });
    const ModalResult result = form->ShowModal();
    SetDialogService(previous);
    EXPECT_EQ(result, ModalResult::Yes);
    EXPECT_EQ(asked, 2);
}

TEST_F(VclTest, CloseActionsHideKeepOrFreeTheWindow) {
    struct Case {
        TCloseAction action;
        bool visibleAfter;
        bool freed;
    };
    const Case cases[] = {
        {TCloseAction::caHide, false, false},
        {TCloseAction::caNone, true, false},
        {TCloseAction::caFree, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        auto* window = new TForm(app.get());
        bool destroyed = false;
        // c is captured by reference; the loop variable lives through Close and ProcessMessages
        // below.
        window->OnClose = [&](TObject*, TCloseAction& action) { action = c.action; };
        window->OnDestroy = [&](TObject*) { destroyed = true; };
        window->Show();
        window->Close();
        // For caFree the window is freed while messages are processed, so destroyed is checked
        // only after.
        app->ProcessMessages();
        EXPECT_EQ(destroyed, c.freed);
        if (!destroyed) {
            EXPECT_EQ(window->Visible(), c.visibleAfter);
            // Windows the close left alive are freed here.
            window->Free();
        }
    }
}

TEST_F(VclTest, WindowFreedWithItsOwnerRunsOnDestroyOnce) {
    // The child is owned by the form, so freeing the form frees the child too.
    auto* child = new TForm(form);
    int destroyed = 0;
    child->OnDestroy = [&](TObject*) { ++destroyed; };
    auto* edit = new TEdit(child);
    edit->SetText("x");
    form->Free();
    // Cleared so the fixture does not free the form a second time.
    form = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(VclTest, WindowWithActionsFreesThemWithTheirList) {
    // The list's actions are freed after the list's own members; they must not reach back into it
    // (the sanitizer build shows a use after free if they do). An action freed first leaves the list.
    auto* list = new TActionList(form);
    auto* first = new TAction(list);
    new TAction(list);
    new TAction(list);
    // Deleting the action takes it out of its list: 3 become 2.
    delete first;
    EXPECT_EQ(list->ActionCount(), 2);
    form->Free();
    form = nullptr;
}

TEST_F(VclTest, TimerRunsItsHandlerOnRealTimeOnceTheManualClockIsGone) {
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) { ++ticks; };
    { VclTesting::ManualClock clock; }
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return ticks >= 1; }));
}

TEST_F(VclTest, TimerOnTheManualClockFiresEveryIntervalWhileEnabled) {
    VclTesting::ManualClock clock;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    // At 99 of a 100 interval nothing has fired; one more unit gives the first tick.
    clock.Advance(99);
    EXPECT_EQ(ticks, 0);
    clock.Advance(1);
    EXPECT_EQ(ticks, 1);
    clock.Advance(250); // 200 and 300
    EXPECT_EQ(ticks, 3);
    // A change starts the interval again from zero (at 350).
    timer.SetInterval(100);
    clock.Advance(99);
    EXPECT_EQ(ticks, 3);
    clock.Advance(1);
    EXPECT_EQ(ticks, 4);
    // Disabled, the timer fires no more however far the clock moves.
    timer.SetEnabled(false);
    clock.Advance(10000);
    EXPECT_EQ(ticks, 4);
}

TEST_F(VclTest, TimersOnTheManualClockFireInTheOrderOfTheirTimes) {
    VclTesting::ManualClock clock;
    std::string order;
    TTimer a(nullptr), b(nullptr), once(nullptr);
    a.SetInterval(30);
    b.SetInterval(20);
    once.SetInterval(25);
    a.OnTimer = [&](TObject*) { order += 'a'; };
    b.OnTimer = [&](TObject*) { order += 'b'; };
    // A handler that stops its own timer, as a window that closes itself does.
    once.OnTimer = [&](TObject*) {
        order += 'o';
        // Disabled from inside its own handler, once does not fire again at 50.
        once.SetEnabled(false);
    };
    clock.Advance(60);
    // b 20, o 25, a 30, b 40, then a and b both at 60: a was set again first (at 30).
    EXPECT_EQ(order, "boabab");
}

TEST_F(VclTest, ButtonsOfAKindCarryTheirModalResult) {
    auto* ok = new TBitBtn(form);
    // Setting the kind gives the button its modal result and makes the OK button the form's
    // default control and the Cancel button its cancel control.
    ok->SetKind(TBitBtnKind::bkOK);
    auto* cancel = new TBitBtn(form);
    cancel->SetKind(TBitBtnKind::bkCancel);
    EXPECT_EQ(ok->GetModalResult(), ModalResult::Ok);
    EXPECT_EQ(cancel->GetModalResult(), ModalResult::Cancel);
    EXPECT_EQ(form->DefaultControl(), ok);
    EXPECT_EQ(form->CancelControl(), cancel);
}

TEST_F(VclTest, ClientSizeAndCentredPosition) {
    auto* splash = new TForm(app.get());
    // Without a border the frame adds nothing, so centring can be checked from the client size.
    splash->SetBorderStyle(TFormBorderStyle::bsNone);
    splash->SetPosition(TPosition::poScreenCenter);
    splash->SetClientWidth(519);
    splash->SetClientHeight(318);
    splash->Show();
    EXPECT_EQ(splash->ClientWidth(), 519);
    EXPECT_EQ(splash->ClientHeight(), 318);
    const TRect area = Screen->WorkAreaRect();
    EXPECT_NEAR(splash->Left() + 519 / 2, area.Left + area.Width() / 2, 1);
    // The window's centre lies within 1 pixel of the work area's centre.
    EXPECT_NEAR(splash->Top() + 318 / 2, area.Top + area.Height() / 2, 1);
}

TEST_F(VclTest, WindowFreedWhileModalEndsItsLoopWithoutTouchingTheWindow) {
    QtDialogs qt;
    DialogService* previous = SetDialogService(&qt);
    auto* window = new TForm(app.get());
    bool destroyed = false;
    window->OnDestroy = [&](TObject*) { destroyed = true; };
    // The window is freed 30 ms into its modal loop; ShowModal returns Cancel and does not touch
    // the freed window.
    QTimer::singleShot(30, [&] { window->Free(); });
    EXPECT_EQ(window->ShowModal(), ModalResult::Cancel);
    SetDialogService(previous);
    EXPECT_TRUE(destroyed);
}

// Showing a window at once runs its events: a handler among them that frees the window ends the
// wait, and nothing of the window is touched afterwards (under the sanitizer a touch fails).
TEST_F(VclTest, WindowFreedWhileShownAtOnceEndsTheWait) {
    auto* window = new TForm(app.get());
    bool destroyed = false;
    window->OnDestroy = [&](TObject*) { destroyed = true; };
    // A zero-delay timer runs during the events ShowNow processes, so the window is freed inside
    // that wait.
    QTimer::singleShot(0, [&] { window->Free(); });
    app->ShowNow(window);
    EXPECT_TRUE(destroyed);
}

TEST_F(VclTest, ModalWindowClosedWithCaFreeIsFreedAfterItsResultIsRead) {
    auto* window = new TForm(app.get());
    auto* ok = new TButton(window);
    ok->SetModalResult(ModalResult::Ok);
    bool destroyed = false;
    window->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    window->OnDestroy = [&](TObject*) { destroyed = true; };
    dialogs.AnswerModal([&](TForm&) {
        ok->Click();
        return ModalResult::Ok;
    });
    EXPECT_EQ(window->ShowModal(), ModalResult::Ok);
    // caFree was asked for, yet the window lives on until ShowModal has returned its result;
    // processing messages then frees it.
    EXPECT_FALSE(destroyed);
    app->ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(VclTest, FreedMainFormLeavesNoMainFormBehind) {
    TForm* first = nullptr;
    TForm* second = nullptr;
    // The first window created becomes the main form; the second does not.
    app->CreateForm(first);
    app->CreateForm(second);
    EXPECT_EQ(app->MainForm(), first);
    first->Free();
    EXPECT_EQ(app->MainForm(), nullptr);
    TForm* later = nullptr;
    app->CreateForm(later);
    // Once the main form is freed, a window created later does not take its place, and closing it
    // does not end the run.
    EXPECT_EQ(app->MainForm(), nullptr);
    later->Show();
    later->Close();
    EXPECT_FALSE(app->Terminated());
}

TEST_F(VclTest, ClosingTheMainFormEndsTheRun) {
    TForm* main = nullptr;
    app->CreateForm(main);
    main->Show();
    // Closing the main form ends the application's run.
    main->Close();
    EXPECT_TRUE(app->Terminated());
}
