// The hold a road puts on the program while a document is on its way: the windows keep their
// events, but the user's clicks and keys, the windows' closes, the timers and the freeing of windows
// wait for its end.

#include "ActnList.h"
#include "ExtCtrls.h"
#include "InputHold.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTestFixture.h"
#include "VclTesting.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// How a case reaches the closing command and another one, and what opens their menu first.
struct Reach {
    std::function<bool()> salir, otro, openMenu;
};
using PlaceCommands =
    std::function<Reach(TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro)>;
struct ReachCase {
    const char* what;
    PlaceCommands place;
};
enum class Reached : uint8_t { ByClick, ByKeyboard };

TMenuItem* MenuItem(TComponent* owner, const char* caption, const TNotifyEvent& click) {
    auto* made = new TMenuItem(owner);
    made->SetCaption(caption);
    made->OnClick = click;
    return made;
}

// Without a hold the other command runs; while held neither runs and the closing command closes its
// window once the hold ends, once; then, without a hold, it closes the window at once. Keys go to
// the active window, clicks to the one shown.
void ExpectTheCloseWaitsForTheHold(TComponent* owner, const PlaceCommands& place, Reached how) {
    auto* window = new TForm(owner);
    window->SetClientWidth(400);
    window->SetClientHeight(200);
    int closes = 0;
    int clicks = 0;
    window->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    const Reach reach = place(
        window, [&](TObject*) { window->Close(); }, [&](TObject*) { ++clicks; });
    const bool byKeyboard = how == Reached::ByKeyboard;
    const auto openMenu = [&] {
        if (reach.openMenu) {
            ASSERT_TRUE(reach.openMenu());
            VclTesting::ProcessEvents();
            if (byKeyboard) {
                ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            }
        }
    };
    const auto bringUp = [&] {
        if (byKeyboard) {
            ASSERT_TRUE(VclTesting::Activate(window));
        } else {
            window->Show();
        }
        VclTesting::ProcessEvents();
    };
    bringUp();
    // Without a hold the command runs (a button's mnemonic presses it after a short animation).
    openMenu();
    ASSERT_TRUE(reach.otro());
    ASSERT_TRUE(VclTesting::WaitUntil([&] { return clicks == 1; }));
    openMenu();
    {
        const TInputHold hold(window);
        EXPECT_TRUE(reach.otro());
        EXPECT_TRUE(reach.salir());
        EXPECT_TRUE(reach.salir());
        VclTesting::ProcessEvents();
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(window->Visible());
    }
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return closes == 1; }));
    VclTesting::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(window->Visible());
    // The menu left open under the hold goes; then, without a hold, the command runs at once.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    bringUp();
    openMenu();
    ASSERT_TRUE(reach.salir());
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return closes == 2; }));
    delete window;
}

} // namespace

TEST_F(VclTest, WhileHeldTheUsersClicksAndKeysDoNothing) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 100, 30);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    app->ProcessMessages();
    VclTesting::Click(button);
    ASSERT_EQ(clicks, 1) << "the click reaches the button without a hold";
    {
        const TInputHold hold(form);
        VclTesting::Click(button);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(button->Widget(), &space);
        QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(button->Widget(), &spaceUp);
        app->ProcessMessages();
        EXPECT_EQ(clicks, 1);
        // The road's own code still runs what it asks for.
        button->Click();
        EXPECT_EQ(clicks, 2);
    }
    VclTesting::Click(button);
    EXPECT_EQ(clicks, 3);
}

TEST_F(VclTest, AWindowClosedWhileHeldClosesAndIsFreedOnlyOnceTheHoldEnds) {
    struct Case {
        const char* what;
        std::function<void(TForm*)> close;
    };
    const Case cases[] = {
        {"its close box", VclTesting::CloseBox},
        {"closed in code (a window that closes another)", [](TForm* w) { w->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new TForm(app.get());
        int closes = 0;
        bool destroyed = false;
        window->OnClose = [&](TObject*, TCloseAction& action) {
            ++closes;
            action = TCloseAction::caFree;
        };
        window->OnDestroy = [&](TObject*) { destroyed = true; };
        window->Show();
        app->ProcessMessages();
        {
            auto hold = std::make_unique<TInputHold>(window);
            c.close(window);
            app->ProcessMessages();
            app->ProcessMessages();
            // A closed window is not freed under the road that uses it.
            EXPECT_FALSE(destroyed);
            if (closes == 0) {
                EXPECT_TRUE(window->Visible());
            }
            // Closed twice while held: closed once afterwards.
            VclTesting::CloseBox(window);
            hold.reset();
            if (closes == 0) {
                EXPECT_TRUE(VclTesting::WaitUntil([&] { return closes == 1; }));
            }
        }
        EXPECT_TRUE(VclTesting::WaitUntil([&] { return destroyed; }));
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(VclTest, WhatWaitsForTheHoldWaitsForTheHandlerThatRanTheRoad) {
    auto* window = new TForm(app.get());
    bool destroyed = false;
    window->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    window->OnDestroy = [&](TObject*) { destroyed = true; };
    window->Show();
    auto* button = new TButton(form);
    button->SetParent(form);
    bool alive = false;
    // The road's handler ends its hold and then goes on: the window it closed must outlive it.
    button->OnClick = [&](TObject*) {
        {
            const TInputHold hold(window);
            VclTesting::CloseBox(window);
        }
        for (int i = 0; i < 5; ++i) {
            app->ProcessMessages();
            QThread::msleep(60);
        }
        alive = !destroyed;
    };
    button->SetBounds(10, 10, 100, 30);
    form->Show();
    app->ProcessMessages();
    VclTesting::Click(button);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return destroyed; }));
}

TEST_F(VclTest, TimersSkipTheirTicksWhileHeldButAViewsRefresh) {
    VclTesting::ManualClock clock;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    TTimer view(nullptr);
    view.SetInterval(100);
    view.SetRunsWhileHeld(true);
    int refreshes = 0;
    view.OnTimer = [&](TObject*) { ++refreshes; };
    {
        const TInputHold hold(nullptr);
        clock.Advance(350);
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(refreshes, 3);
    }
    clock.Advance(100);
    EXPECT_EQ(ticks, 1);
}

TEST_F(VclTest, TheHeldWindowSaysWhatItWaitsForAndThenItsOwnCaptionAgain) {
    form->SetCaption("Factura Comercial");
    form->Show();
    {
        const TInputHold hold(form);
        TInputHold::SetNotice("Esperando al servicio de timbrado: documento A1");
        EXPECT_EQ(form->Widget()->windowTitle().toStdString(),
                  "Factura Comercial - Esperando al servicio de timbrado: documento A1");
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        TInputHold::SetNotice("Preguntando de nuevo al servicio de timbrado por el documento A1 (2 de 4)");
        EXPECT_EQ(
            form->Widget()->windowTitle().toStdString(),
            "Factura Comercial - Preguntando de nuevo al servicio de timbrado por el documento A1 (2 de 4)");
    }
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "Factura Comercial");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(TInputHold::Active());
}

// Assistive technology acts through Qt's accessible interfaces, past the user's clicks and keys: a
// screen reader's "press" and the texts and values it sets wait for the hold as clicks do (they are
// refused), and a closing command pressed so closes its window once the hold ends.
TEST_F(VclTest, AssistiveTechnologyWaitsForTheHoldAsTheUserDoes) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 100, 24);
    edit->SetText("TORNILLO");
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 40, 100, 30);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* window = new TForm(app.get());
    auto* salir = new TButton(window);
    salir->SetParent(window);
    salir->SetBounds(10, 10, 100, 30);
    int closes = 0;
    window->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    vcl::ClosesWindow(salir->Widget(), window);
    form->Show();
    window->Show();
    app->ProcessMessages();

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(edit->Widget());
    QAccessibleInterface* press = QAccessible::queryAccessibleInterface(button->Widget());
    QAccessibleInterface* exit = QAccessible::queryAccessibleInterface(salir->Widget());
    ASSERT_TRUE(text && press && exit);
    ASSERT_TRUE(text->editableTextInterface() && press->actionInterface() && exit->actionInterface());
    // Read as before.
    EXPECT_EQ(text->text(QAccessible::Value).toStdString(), "TORNILLO");
    EXPECT_EQ(text->object(), edit->Widget());
    {
        const TInputHold hold(form);
        text->setText(QAccessible::Value, "CLAVO");
        text->editableTextInterface()->insertText(0, "X");
        text->editableTextInterface()->replaceText(0, 3, "Y");
        text->editableTextInterface()->deleteText(0, 3);
        press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        VclTesting::WaitUntil([] { return false; }, 300); // a press clicks after a short animation
        EXPECT_EQ(edit->Text(), "TORNILLO");
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(text->text(QAccessible::Value).toStdString(), "TORNILLO");
    }
    // The closing command closes its window now; the rest was refused, not kept.
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return closes == 1; }));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->Text(), "TORNILLO");
    // Without a hold assistive technology acts as before.
    text->setText(QAccessible::Value, "CLAVO");
    EXPECT_EQ(edit->Text(), "CLAVO");
    press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return clicks == 1; }));
}

// A closing command clicked while held (a "Salir" button, a menu bar's item, a tool bar's button)
// closes its window once the hold ends, as its close box does; the others stay refused.
TEST_F(VclTest, AClosingCommandClickedWhileHeldClosesItsWindowAfterwards) {
    auto* window = new TForm(app.get());
    auto* salir = new TButton(window);
    salir->SetParent(window);
    salir->SetBounds(10, 10, 100, 30);
    auto* otro = new TButton(window);
    otro->SetParent(window);
    otro->SetBounds(10, 50, 100, 30);
    int closes = 0;
    int clicks = 0;
    window->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    salir->OnClick = [&](TObject*) { window->Close(); };
    otro->OnClick = [&](TObject*) { ++clicks; };
    vcl::ClosesWindow(salir->Widget(), window);
    window->Show();
    app->ProcessMessages();
    {
        const TInputHold hold(window);
        VclTesting::Click(otro);
        VclTesting::Click(salir);
        VclTesting::Click(salir);
        app->ProcessMessages();
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(window->Visible());
    }
    EXPECT_TRUE(VclTesting::WaitUntil([&] { return closes == 1; }));
    VclTesting::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicks, 0);
}

// The window system's click comes to the top-level window first, at the place of the mouse: a
// closing command clicked so while held (a button, a menu bar's item, a tool bar's button, an entry
// of a menu that was open when the hold began) closes its window once the hold ends, and another
// command clicked beside it stays refused. Without a hold the same clicks run their commands.
TEST_F(VclTest, AClosingCommandClickedThroughTheWindowWhileHeldClosesItsWindowAfterwards) {
    const ReachCase cases[] = {
        {"a button",
         [](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* exit = new TButton(window);
             exit->SetParent(window);
             exit->SetBounds(10, 40, 100, 30);
             exit->OnClick = salir;
             vcl::ClosesWindow(exit, window);
             auto* other = new TButton(window);
             other->SetParent(window);
             other->SetBounds(120, 40, 100, 30);
             other->OnClick = otro;
             return Reach{[exit] { return VclTesting::ClickInWindow(exit); },
                          [other] { return VclTesting::ClickInWindow(other); },
                          {}};
         }},
        {"a menu bar's item",
         [](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* menu = new TMainMenu(window);
             window->SetMenu(menu);
             TMenuItem* other = MenuItem(menu, "&Otro", otro);
             TMenuItem* exit = MenuItem(menu, "&Salir", salir);
             menu->Items()->Add(other);
             menu->Items()->Add(exit);
             vcl::ClosesWindow(exit, window);
             return Reach{[exit] { return VclTesting::ClickInWindow(exit); },
                          [other] { return VclTesting::ClickInWindow(other); },
                          {}};
         }},
        {"a tool bar's button",
         [](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* actions = new TActionList(window);
             TAction* exit = actions->Add("Salir", "Salir");
             exit->OnExecute = salir;
             TAction* other = actions->Add("Otro", "Otro");
             other->OnExecute = otro;
             auto* tools = new TToolBar(window);
             tools->SetShowCaptions(true);
             tools->AddAction(other);
             tools->AddAction(exit);
             vcl::ClosesWindow(exit, window);
             return Reach{[tools, exit] { return VclTesting::ClickInWindow(tools, exit); },
                          [tools, other] { return VclTesting::ClickInWindow(tools, other); },
                          {}};
         }},
        {"an entry of an open menu",
         [](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* menu = new TMainMenu(window);
             window->SetMenu(menu);
             TMenuItem* archivo = MenuItem(menu, "&Archivo", {});
             menu->Items()->Add(archivo);
             TMenuItem* other = MenuItem(menu, "&Otro", otro);
             TMenuItem* exit = MenuItem(menu, "&Salir", salir);
             archivo->Add(other);
             archivo->Add(exit);
             vcl::ClosesWindow(exit, window);
             return Reach{[exit] { return VclTesting::ClickInWindow(exit); },
                          [other] { return VclTesting::ClickInWindow(other); },
                          [archivo] { return VclTesting::ClickInWindow(archivo); }};
         }},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTheCloseWaitsForTheHold(app.get(), c.place, Reached::ByClick);
    }
}

// The window system's key comes to the top-level window first, offered to the shortcuts: a closing
// command reached so while held (a menu bar's item by its mnemonic, Alt+S; a menu entry's or a tool
// bar action's shortcut; a button's mnemonic; the space bar on the focused button; an entry of a menu
// that was open when the hold began, by its letter or by Enter on the highlighted one) closes its
// window once the hold ends, as its click does, and another command reached beside it stays refused.
// Without a hold the same keys run their commands.
TEST_F(VclTest, AClosingCommandReachedByKeyboardWhileHeldClosesItsWindowAfterwards) {
    const auto key = [](TForm* window, uint16_t code, TShiftState shift = {}) {
        return [window, code, shift] { return VclTesting::KeyInWindow(window, code, shift); };
    };
    const TShiftState alt{TShiftFlag::ssAlt};
    const TShiftState ctrl{TShiftFlag::ssCtrl};
    // A menu "&Archivo" holding "&Salir" (highlighted when the menu opens by its mnemonic) and "&Otro".
    const auto archivo = [](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
        auto* menu = new TMainMenu(window);
        window->SetMenu(menu);
        TMenuItem* file = MenuItem(menu, "&Archivo", {});
        menu->Items()->Add(file);
        TMenuItem* exit = MenuItem(menu, "&Salir", salir);
        TMenuItem* other = MenuItem(menu, "&Otro", otro);
        file->Add(exit);
        file->Add(other);
        vcl::ClosesWindow(exit, window);
        return std::pair{exit, other};
    };
    const auto buttons = [](TForm* window, const char* salir, const char* otro, const TNotifyEvent& onSalir,
                            const TNotifyEvent& onOtro) {
        auto* exit = new TButton(window);
        exit->SetParent(window);
        exit->SetBounds(10, 40, 100, 30);
        exit->SetCaption(salir);
        exit->OnClick = onSalir;
        vcl::ClosesWindow(exit, window);
        auto* other = new TButton(window);
        other->SetParent(window);
        other->SetBounds(120, 40, 100, 30);
        other->SetCaption(otro);
        other->OnClick = onOtro;
        return std::pair{exit, other};
    };
    const ReachCase cases[] = {
        {"a menu bar's item by its mnemonic",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* menu = new TMainMenu(window);
             window->SetMenu(menu);
             TMenuItem* other = MenuItem(menu, "&Otro", otro);
             TMenuItem* exit = MenuItem(menu, "&Salir", salir);
             menu->Items()->Add(other);
             menu->Items()->Add(exit);
             vcl::ClosesWindow(exit, window);
             return Reach{key(window, 'S', alt), key(window, 'O', alt), {}};
         }},
        {"a menu entry's shortcut",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto [exit, other] = archivo(window, salir, otro);
             exit->SetShortCut("Ctrl+Q");
             other->SetShortCut("Ctrl+O");
             return Reach{key(window, 'Q', ctrl), key(window, 'O', ctrl), {}};
         }},
        {"a tool bar action's shortcut",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto* actions = new TActionList(window);
             TAction* exit = actions->Add("Salir", "Salir");
             exit->OnExecute = salir;
             exit->SetShortCut("Ctrl+Q");
             TAction* other = actions->Add("Otro", "Otro");
             other->OnExecute = otro;
             other->SetShortCut("Ctrl+O");
             auto* tools = new TToolBar(window);
             tools->SetShowCaptions(true);
             tools->AddAction(other);
             tools->AddAction(exit);
             vcl::ClosesWindow(exit, window);
             return Reach{key(window, 'Q', ctrl), key(window, 'O', ctrl), {}};
         }},
        {"a button's mnemonic",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             buttons(window, "&Salir", "&Otro", salir, otro);
             return Reach{key(window, 'S', alt), key(window, 'O', alt), {}};
         }},
        {"the space bar on the focused button",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             auto [exit, other] = buttons(window, "Salir", "Otro", salir, otro);
             const auto space = [window](TButton* on) {
                 return [window, on] {
                     on->SetFocus();
                     return VclTesting::KeyInWindow(window, VK_SPACE);
                 };
             };
             return Reach{space(exit), space(other), {}};
         }},
        {"an entry of an open menu by its letter",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             archivo(window, salir, otro);
             return Reach{key(window, 'S'), key(window, 'O'), key(window, 'A', alt)};
         }},
        {"the highlighted entry of an open menu by Enter",
         [&](TForm* window, const TNotifyEvent& salir, const TNotifyEvent& otro) {
             archivo(window, salir, otro);
             return Reach{key(window, VK_RETURN), key(window, 'O'), key(window, 'A', alt)};
         }},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTheCloseWaitsForTheHold(app.get(), c.place, Reached::ByKeyboard);
    }
}
