// The event rules that the windows rely on: which changes made in code run a handler, and what
// the user's keys and clicks run.

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTestFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Checks, on the fixture's form, which changes made from code run a control's change or click
// handler and what the user's keys and clicks run. The first test is a table of CodeChangeCase
// rows: each row's act builds its own control on the form, hooks a counter to the event, makes the
// change, and the loop then compares the counter with expectedRuns. The later tests drive the Qt
// widget behind each control through Widget(), after Activate() and SetFocus(), so handlers are
// hooked before any input is sent. Key-press handlers get the key by reference: rewriting it
// changes what the control receives, and setting it to zero drops the key.
struct CodeChangeCase {
    const char* name;
    int expectedRuns;
    // Builds a control on `parent`, hooks `runs` to the event under test and changes it in code.
    std::function<void(TWinControl* parent, int& runs)> act;
};

} // namespace

TEST_F(VclTest, ChangesMadeInCodeRunTheHandlersTheOriginalRan) {
    // Every row builds a fresh control on the same form, so no row sees another's state;
    // expectedRuns counts the handler runs once act returns.
    const CodeChangeCase cases[] = {
        {"check box checked in code runs OnClick", 1,
         [](TWinControl* p, int& runs) {
             auto* c = new TCheckBox(p);
             c->OnClick = [&runs](TObject*) { ++runs; };
             c->SetChecked(true);
         }},
        {"check box unchecked in code runs OnClick", 2,
         [](TWinControl* p, int& runs) {
             auto* c = new TCheckBox(p);
             c->OnClick = [&runs](TObject*) { ++runs; };
             // Two real flips of the state, checked and then unchecked, give the 2 runs this row
             // expects.
             c->SetChecked(true);
             c->SetChecked(false);
         }},
        {"check box set to its own state runs nothing", 0,
         [](TWinControl* p, int& runs) {
             auto* c = new TCheckBox(p);
             c->OnClick = [&runs](TObject*) { ++runs; };
             // A new check box starts unchecked, so setting it to false is no change and the
             // counter stays at 0.
             c->SetChecked(false);
         }},
        {"radio button checked in code runs OnClick", 1,
         [](TWinControl* p, int& runs) {
             auto* r = new TRadioButton(p);
             r->OnClick = [&runs](TObject*) { ++runs; };
             r->SetChecked(true);
         }},
        {"radio button unchecked in code runs nothing", 0,
         [](TWinControl* p, int& runs) {
             auto* r = new TRadioButton(p);
             r->SetChecked(true);
             // The handler is hooked only after the first check, so only the unchecking is
             // measured; it clears the state yet runs no OnClick.
             r->OnClick = [&runs](TObject*) { ++runs; };
             r->SetChecked(false);
             EXPECT_FALSE(r->Checked());
         }},
        {"combo box ItemIndex in code runs no OnChange", 0,
         [](TWinControl* p, int& runs) {
             auto* c = new TComboBox(p);
             c->Items().Add("A");
             c->Items().Add("B");
             c->OnChange = [&runs](TObject*) { ++runs; };
             // The selection moves and Text follows the chosen item, yet OnChange stays quiet.
             c->SetItemIndex(1);
             EXPECT_EQ(c->Text(), "B");
         }},
        {"combo box Text in code runs no OnChange", 0,
         [](TWinControl* p, int& runs) {
             auto* c = new TComboBox(p);
             c->OnChange = [&runs](TObject*) { ++runs; };
             c->SetText("N/A");
             EXPECT_EQ(c->Text(), "N/A");
         }},
        {"drop-down list Text in code selects the item and runs no OnChange", 0,
         [](TWinControl* p, int& runs) {
             auto* c = new TComboBox(p);
             // In drop-down list style, Text set from code picks the matching item rather than
             // holding free text, which is why ItemIndex becomes 1 for the second entry.
             c->SetStyle(TComboBoxStyle::csDropDownList);
             c->Items().Add("Ingreso");
             c->Items().Add("Egreso");
             c->OnChange = [&runs](TObject*) { ++runs; };
             c->SetText("Egreso");
             EXPECT_EQ(c->ItemIndex(), 1);
         }},
        {"edit Text in code runs OnChange", 1,
         [](TWinControl* p, int& runs) {
             auto* e = new TEdit(p);
             e->OnChange = [&runs](TObject*) { ++runs; };
             e->SetText("N/A");
         }},
        {"edit Text set to the same text runs nothing", 0,
         [](TWinControl* p, int& runs) {
             auto* e = new TEdit(p);
             e->SetText("MEXICO");
             // Hooked after the first SetText, so only the repeat with identical text is measured.
             e->OnChange = [&runs](TObject*) { ++runs; };
             e->SetText("MEXICO");
         }},
        {"memo lines added in code run OnChange", 2,
         [](TWinControl* p, int& runs) {
             auto* m = new TMemo(p);
             m->OnChange = [&runs](TObject*) { ++runs; };
             // Each Add counts as a change, so two lines give 2 runs; the text joins them with a
             // newline and has no trailing one.
             m->Lines().Add("uno");
             m->Lines().Add("dos");
             EXPECT_EQ(m->Text(), "uno\ndos");
         }},
        {"spin edit value in code runs OnChange", 1,
         [](TWinControl* p, int& runs) {
             auto* s = new TSpinEdit(p);
             s->OnChange = [&runs](TObject*) { ++runs; };
             s->SetValue(7);
         }},
        {"list box ItemIndex in code runs no OnClick", 0,
         [](TWinControl* p, int& runs) {
             auto* l = new TListBox(p);
             l->Items().Add("a");
             l->OnClick = [&runs](TObject*) { ++runs; };
             l->SetItemIndex(0);
         }},
        {"page turned in code runs no OnChange", 0,
         [](TWinControl* p, int& runs) {
             auto* pc = new TPageControl(p);
             // Two sheets are added so that page index 1 exists.
             new TTabSheet(pc);
             new TTabSheet(pc);
             pc->OnChange = [&runs](TObject*) { ++runs; };
             pc->SetActivePageIndex(1);
             EXPECT_EQ(pc->ActivePageIndex(), 1);
         }},
        {"button Click() in code runs OnClick", 1,
         [](TWinControl* p, int& runs) {
             auto* b = new TButton(p);
             b->OnClick = [&runs](TObject*) { ++runs; };
             // Click() from code runs OnClick, as a press by the user would.
             b->Click();
         }},
        {"date picker date in code runs no OnChange", 0,
         [](TWinControl* p, int& runs) {
             auto* d = new TDateTimePicker(p);
             d->OnChange = [&runs](TObject*) { ++runs; };
             d->SetDate(EncodeDate(2011, 12, 31));
             EXPECT_EQ(d->Date(), EncodeDate(2011, 12, 31));
         }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure inside this pass with the row's name; the counter starts
        // again from zero for every row.
        SCOPED_TRACE(c.name);
        int runs = 0;
        c.act(form, runs);
        EXPECT_EQ(runs, c.expectedRuns);
    }
}

TEST_F(VclTest, RadioButtonCheckedInCodeUnchecksItsSiblings) {
    auto* a = new TRadioButton(form);
    auto* b = new TRadioButton(form);
    a->SetChecked(true);
    // Both buttons share the form as parent, so checking b clears a.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
}

TEST_F(VclTest, KeyPressHandlerMayChangeOrDropTheTypedKey) {
    auto* edit = new TEdit(form);
    int changes = 0;
    // Upper-case letters, refuse digits: the habit of the program's text boxes.
    edit->OnKeyPress = [](TObject*, char32_t& key) {
        // The handler rewrites the key before the edit inserts it. Worked through: "ab1c" arrives
        // as A, B, a dropped digit and C, giving "ABC"; the ñ then becomes Ñ, giving "ABCÑ".
        if (key >= 'a' && key <= 'z')
            key = key - 'a' + 'A';
        else if (key == U'ñ')
            key = U'Ñ';
        else if (key >= '0' && key <= '9')
            key = 0;
    };
    edit->OnChange = [&](TObject*) { ++changes; };
    Activate();
    edit->SetFocus();
    QTest::keyClicks(edit->Widget(), "ab1c");
    // A key beyond ASCII, as the keyboard delivers it.
    QKeyEvent enye(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ñ"));
    // sendEvent delivers the key at once, so the text can be checked on the next line.
    QApplication::sendEvent(edit->Widget(), &enye);
    EXPECT_EQ(edit->Text(), "ABCÑ");
    // One change for each character inserted: A, B, C and Ñ; the dropped digit inserts nothing and
    // runs no OnChange.
    EXPECT_EQ(changes, 4);
}

TEST_F(VclTest, MaxLengthLimitsTypingButKeepsTextSetInCode) {
    auto* edit = new TEdit(form);
    edit->SetMaxLength(5);
    Activate();
    edit->SetFocus();
    // Typing stops at the limit of 5, so "ABCDEFG" leaves "ABCDE".
    QTest::keyClicks(edit->Widget(), "ABCDEFG");
    EXPECT_EQ(edit->Text(), "ABCDE");
    // A stored value longer than the box shows whole and can be shortened.
    edit->SetText("COMERCIAL");
    EXPECT_EQ(edit->Text(), "COMERCIAL");
    QTest::keyClick(edit->Widget(), Qt::Key_End);
    // Backspace at the end leaves 8 characters, still above the limit of 5.
    QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "COMERCIA");
    // The text is already longer than MaxLength allows, so the typed X is refused; the limit only
    // stops the text from growing, and MaxLength itself stays 5.
    QTest::keyClick(edit->Widget(), Qt::Key_X);
    EXPECT_EQ(edit->Text(), "COMERCIA");
    EXPECT_EQ(edit->MaxLength(), 5);
}

TEST_F(VclTest, SpinEditMaxLengthLimitsTypingButNotTheArrows) {
    auto* spin = new TSpinEdit(form);
    spin->SetMinValue(1);
    spin->SetMaxValue(40);
    spin->SetValue(1);
    spin->SetMaxLength(1);
    Activate();
    spin->SetFocus();
    // Ctrl+A selects the whole number so that the typed digits replace it.
    QTest::keyClick(spin->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin->Widget(), "38");
    // With MaxLength 1 only the 3 of "38" goes in, so the value is 3, not 38.
    EXPECT_EQ(spin->Value(), 3);
    spin->SetValue(39);
    // The arrow moves 39 to 40 even though two digits exceed MaxLength 1; the second press stays
    // at MaxValue 40.
    QTest::keyClick(spin->Widget(), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 40);
    QTest::keyClick(spin->Widget(), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 40);
}

// A disabled sheet still turns to the front and shows its controls, which take no keys or clicks.
TEST_F(VclTest, DisabledTabSheetShowsItsControlsButTheyDoNotRespond) {
    auto* pages = new TPageControl(form);
    pages->SetBounds(0, 0, 300, 200);
    auto* first = new TTabSheet(pages);
    first->SetCaption("Uno");
    auto* second = new TTabSheet(pages);
    second->SetCaption("Dos");
    auto* edit = new TEdit(second);
    edit->SetBounds(10, 10, 100, 22);
    auto* button = new TButton(second);
    button->SetBounds(10, 40, 100, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The sheet is disabled only after its controls exist, so the test sees how they behave under
    // a disabled parent.
    second->SetEnabled(false);
    Activate();
    // The page control's widget is expected to be a QTabWidget; the ASSERT stops the test if it is
    // not, before tabBar() is used.
    auto* tabs = qobject_cast<QTabWidget*>(pages->Widget());
    ASSERT_NE(tabs, nullptr);
    // A real click on the middle of the second tab's rectangle, as the user would turn the page.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_TRUE(edit->Widget()->isVisible());
    VclTesting::Click(button);
    // Neither the helper's click nor its typing reaches a control on the disabled sheet.
    VclTesting::Type(edit, "abc");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->Text(), "");
    second->SetEnabled(true);
    // Once the sheet is enabled again, the same click runs the handler.
    VclTesting::Click(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(VclTest, KeyUpReportsFunctionKeysAndEnterAndEscReachDefaultAndCancelButtons) {
    auto* edit = new TEdit(form);
    auto* ok = new TButton(form);
    auto* cancel = new TButton(form);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    std::vector<uint16_t> released;
    int okRuns = 0, cancelRuns = 0;
    // The Qt keys arrive in OnKeyUp translated to the VK_ codes.
    edit->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) { released.push_back(key); };
    ok->OnClick = [&](TObject*) { ++okRuns; };
    cancel->OnClick = [&](TObject*) { ++cancelRuns; };
    Activate();
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_F5);
    // Return reaches the edit's key-up and also presses the default button; Escape does the same
    // for the cancel button, once each.
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    QTest::keyClick(edit->Widget(), Qt::Key_Escape);
    EXPECT_EQ(released, (std::vector<uint16_t>{VK_F5, VK_RETURN, VK_ESCAPE}));
    EXPECT_EQ(okRuns, 1);
    EXPECT_EQ(cancelRuns, 1);
}

TEST_F(VclTest, EnterDroppedByOnKeyPressDoesNotPressTheDefaultButton) {
    auto* edit = new TEdit(form);
    auto* ok = new TButton(form);
    ok->SetDefault(true);
    int okRuns = 0, enters = 0;
    edit->OnKeyPress = [&](TObject*, char32_t& key) {
        // Enter arrives in OnKeyPress as 13; zeroing it keeps it from pressing the default button.
        if (key == 13) {
            ++enters;
            key = 0;
        }
    };
    ok->OnClick = [&](TObject*) { ++okRuns; };
    Activate();
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(okRuns, 0);
}

TEST_F(VclTest, FocusMovesRunOnExitThenOnEnter) {
    auto* first = new TEdit(form);
    auto* second = new TEdit(form);
    // The second edit is moved down so the two do not sit at the same place.
    second->SetTop(40);
    std::vector<std::string> order;
    first->OnEnter = [&](TObject*) { order.push_back("enter 1"); };
    first->OnExit = [&](TObject*) { order.push_back("exit 1"); };
    second->OnEnter = [&](TObject*) { order.push_back("enter 2"); };
    Activate();
    first->SetFocus();
    second->SetFocus();
    // Focusing the first edit runs only "enter 1"; moving to the second runs the first's OnExit
    // before the second's OnEnter. The second has no OnExit hooked.
    EXPECT_EQ(order, (std::vector<std::string>{"enter 1", "exit 1", "enter 2"}));
}

TEST_F(VclTest, EnteringTellsTheFocusAWindowHandsOnFromOneTheUserOrCodeMoves) {
    auto* first = new TEdit(form);
    auto* second = new TEdit(form);
    second->SetTop(40);
    std::vector<std::string> order;
    for (TEdit* edit : {first, second})
        edit->OnEnter = [&, edit](TObject*) {
            order.push_back(std::string(edit == first ? "1" : "2") +
                            (TControl::EnteringWithItsWindow() ? " with the window" : " moved"));
        };
    // Activation hands focus to the first edit along with the window, so it reports "with the
    // window".
    Activate();
    QTest::mouseClick(second->Widget(), Qt::LeftButton);
    // The click moves focus to 2, Backtab moves it back to 1, and SetFocus from code moves it to
    // 2; all three count as moves, not as arrivals with the window.
    QTest::keyClick(second->Widget(), Qt::Key_Backtab);
    second->SetFocus();
    EXPECT_EQ(order, (std::vector<std::string>{"1 with the window", "2 moved", "1 moved", "2 moved"}));
    // Outside an OnEnter the flag reads false.
    EXPECT_FALSE(TControl::EnteringWithItsWindow());
}

TEST_F(VclTest, DoubleClickAndUserClickRunTheirHandlers) {
    auto* edit = new TEdit(form);
    auto* check = new TCheckBox(form);
    check->SetTop(40);
    check->SetCaption("Activo");
    int dbl = 0, clicks = 0;
    edit->OnDblClick = [&](TObject*) { ++dbl; };
    check->OnClick = [&](TObject*) { ++clicks; };
    Activate();
    QTest::mouseDClick(edit->Widget(), Qt::LeftButton);
    // The check box is clicked at a fixed point near its top-left corner rather than at its
    // centre.
    QTest::mouseClick(check->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(check->Checked());
}

TEST_F(VclTest, ComboBoxFiltersTypedKeysAndRunsOnChangeWhenTheUserTypes) {
    auto* combo = new TComboBox(form);
    // A limit of 3 with "abcd" typed gives "ABC": the fourth key is refused and runs no OnChange,
    // so there are 3 changes.
    combo->SetMaxLength(3);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->OnKeyPress = [](TObject*, char32_t& key) {
        if (key >= 'a' && key <= 'z')
            key = key - 'a' + 'A';
    };
    Activate();
    combo->SetFocus();
    QTest::keyClicks(combo->Widget(), "abcd");
    EXPECT_EQ(combo->Text(), "ABC");
    EXPECT_EQ(changes, 3);
}

TEST_F(VclTest, WindowWithKeyPreviewSeesKeysBeforeItsControls) {
    auto* edit = new TEdit(form);
    std::string seen;
    // With KeyPreview set, the form's OnKeyPress runs before the focused control's and can rewrite
    // or drop the key first.
    form->SetKeyPreview(true);
    // The window turns Enter into nothing and upper-cases letters; the box then sees the result.
    form->OnKeyPress = [&](TObject*, char32_t& key) {
        seen += "form ";
        if (key >= 'a' && key <= 'z')
            key = key - 'a' + 'A';
        if (key == 13)
            key = 0;
    };
    edit->OnKeyPress = [&](TObject*, char32_t& key) { seen += key == 13 ? "edit-enter " : "edit "; };
    Activate();
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_Q);
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    // Q is seen by the form and then, upper-cased, by the edit; the form zeroes Enter, so the edit
    // never sees it.
    EXPECT_EQ(seen, "form edit form ");
    EXPECT_EQ(edit->Text(), "Q");
}

TEST_F(VclTest, MenuGivenAfterTheClientSizeKeepsTheClientSize) {
    // The client height is set before the menu exists; adding the menu must grow the outer height,
    // not shrink the client area.
    form->SetClientHeight(170);
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&Guardar");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    auto* bottom = new TPanel(form);
    // The panel's bottom is 150 + 20 = 170, exactly the client height, so it fits only if the menu
    // took none of the client area.
    bottom->SetBounds(8, 150, 100, 20);
    form->Show();
    EXPECT_EQ(form->ClientHeight(), 170);
    EXPECT_GT(form->Height(), 170);
    EXPECT_LE(bottom->BoundsRect().Bottom, form->ClientHeight());
}

TEST_F(VclTest, MainMenuBarSitsAboveTheClientArea) {
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Salir");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    // The reverse order of the test above: the menu is given first and the client height after.
    form->SetClientHeight(300);
    auto* panel = new TPanel(form);
    // alClient fills the whole client area, so the panel is 300 high.
    panel->SetAlign(TAlign::alClient);
    form->Show();
    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(panel->Height(), 300);
    EXPECT_GT(form->Height(), 300);
    // A menu freed before its window leaves the window without a bar.
    menu->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->ClientHeight(), form->Widget()->height());
}
