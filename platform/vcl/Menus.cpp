/*
 * Builds menus out of TMenuItem trees. Each item owns a QAction; the root item of a TMenu puts its
 * children straight into the QMenuBar or QMenu that the TMenu creates, and any deeper item gets a
 * QMenu of its own when its first child is added. When the user chooses an item, the action's
 * triggered signal first asks vcl::HeldCommand whether a hold keeps the window, and only when it
 * does not does Chosen restore the item's own tick and dispatch Click. Click toggles an AutoCheck
 * item, then runs OnClick, or the bound TAction when OnClick is empty. A bound action copies its
 * caption, state, hint, shortcut and icon into the item through ActionChanged.
 */
#include "Menus.h"

#include "InputHold.h"

#include "ActnList.h"
#include "Forms.h"
#include "VclPrivate.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

QMenuBar* MenuBarOf(TMainMenu* menu) {
    return menu->MenuBar();
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    vcl::EnsureQtApplication();
    // The action has no Qt parent; the destructor deletes it. It is also the connection's context,
    // so the connection goes with it.
    m_qaction = new QAction();
    // While a hold keeps the window, the choice does not run now; a closing command instead waits
    // for the last hold's end.
    QObject::connect(m_qaction, &QAction::triggered, m_qaction, [this] {
        if (!vcl::HeldCommand(m_qaction))
            Chosen();
    });
}

TMenuItem::~TMenuItem() {
    // From here Destroying() is true, so any trigger that still arrives makes Chosen return at
    // once.
    BeginDestroy();
    DestroyComponents();
    // The sub-items are not freed here. Clearing their m_parent keeps each of them from calling
    // Remove on this item later.
    for (TMenuItem* item : m_items)
        item->m_parent = nullptr;
    if (m_parent)
        m_parent->Remove(this);
    if (m_action)
        m_action->RemoveClient(this);
    delete m_submenu;
    delete m_qaction;
}

void TMenuItem::SetCaption(const std::string& caption) {
    m_caption = caption;
    // A separator keeps no text: styles that draw section headers would print the "-" beside the line.
    const bool separator = caption == "-";
    m_qaction->setSeparator(separator);
    m_qaction->setText(separator ? QString() : vcl::Q(caption));
}

void TMenuItem::SetChecked(bool checked) {
    m_checked = checked;
    // The item stays checkable while it is ticked or AutoCheck is on. Unticking a plain item
    // therefore drops the tick box as well.
    m_qaction->setCheckable(checked || m_autoCheck);
    m_qaction->setChecked(checked);
}

void TMenuItem::SetAutoCheck(bool on) {
    m_autoCheck = on;
    // Turning AutoCheck off leaves a ticked item checkable until SetChecked(false) is called.
    m_qaction->setCheckable(on || m_checked);
}

void TMenuItem::SetEnabled(bool enabled) {
    m_enabled = enabled;
    m_qaction->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible) {
    m_visible = visible;
    m_qaction->setVisible(visible);
}

void TMenuItem::SetHint(const std::string& hint) {
    m_hint = hint;
    m_qaction->setStatusTip(vcl::Q(hint));
}

void TMenuItem::SetShortCut(const std::string& keys) {
    m_shortCut = keys;
    m_qaction->setShortcut(QKeySequence(vcl::Q(keys)));
}

void TMenuItem::SetAction(TAction* action) {
    if (m_action)
        m_action->RemoveClient(this);
    m_action = action;
    if (m_action) {
        m_action->AddClient(this);
        // The new action's state is copied at once instead of waiting for its next change.
        ActionChanged();
    }
}

void TMenuItem::ActionChanged() {
    if (!m_action)
        return;
    // Each setter both stores the value and forwards it to the QAction, so the item's getters
    // report what the action holds.
    SetCaption(m_action->Caption());
    SetEnabled(m_action->Enabled());
    SetVisible(m_action->Visible());
    SetChecked(m_action->Checked());
    SetHint(m_action->Hint());
    SetShortCut(m_action->ShortCut());
    m_qaction->setIcon(m_action->Icon());
}

QWidget* TMenuItem::Host() {
    // A root item hands out the bar or pop-up of its menu. Any other item makes its submenu on
    // first use, and from then on it opens that submenu.
    if (m_rootHost)
        return m_rootHost;
    if (!m_submenu) {
        m_submenu = new QMenu();
        m_qaction->setMenu(m_submenu);
    }
    return m_submenu;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    // An item sits in one parent at a time. Taking it out first also shifts the indices: with
    // three items, Insert(3, itemAtIndex1) leaves two items, so 3 is clamped to 2 and the item
    // goes to the end.
    if (item->m_parent)
        item->m_parent->Remove(item);
    index = std::clamp(index, 0, Count());
    QWidget* host = Host();
    // Qt places the new action before the action that holds `index` now; a null `before` appends
    // it.
    QAction* before = index < Count() ? m_items[size_t(index)]->m_qaction : nullptr;
    host->insertAction(before, item->m_qaction);
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
    // A non-root item without a submenu never had children shown, so there is nothing to detach
    // from.
    if (QWidget* host = m_rootHost ? m_rootHost : m_submenu)
        host->removeAction(item->m_qaction);
}

void TMenuItem::Delete(int index) {
    // at() throws std::out_of_range for a bad index before anything has changed.
    TMenuItem* item = m_items.at(size_t(index));
    Remove(item);
    item->Free();
}

void TMenuItem::Clear() {
    // Clear works from the end, so no index shifts while it runs.
    while (!m_items.empty())
        Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TMenuItem::Click() {
    // The tick flips before the handler runs, so OnClick reads the new Checked value. An OnClick
    // handler takes the place of the bound action.
    if (m_autoCheck)
        SetChecked(!m_checked);
    if (m_action && !OnClick)
        m_action->Execute();
    else if (OnClick)
        OnClick(this);
}

void TMenuItem::Chosen() {
    if (Destroying())
        return;
    // Qt has already flipped a checkable action; the item keeps its own state.
    m_qaction->setChecked(m_checked);
    vcl::Dispatch([this] { Click(); });
}

TMenu::TMenu(TComponent* owner, QWidget* host) : TComponent(owner), m_host(host) {
    // The bar may go with the window that shows it.
    QObject::connect(host, &QObject::destroyed, [this] { m_host = nullptr; });
    // The root item has no owner; ~TMenu frees it.
    m_root = new TMenuItem(nullptr);
    m_root->m_rootHost = host;
}

TMenu::~TMenu() {
    BeginDestroy();
    DestroyComponents();
    m_root->m_rootHost = nullptr;
    m_root->Free();
    // The bar may already have gone with its window, in which case m_host is null and the delete
    // does nothing. Otherwise the destroyed signal clears a field that is already null.
    QWidget* host = m_host;
    m_host = nullptr;
    delete host;
}

TMainMenu::~TMainMenu() {
    // The form that shows this menu is told to drop it, so it holds no pointer to the freed bar.
    if (m_form)
        m_form->SetMenu(nullptr);
}

// The comma expression makes sure the Qt application exists before the QMenuBar is built, because
// the base constructor receives the bar.
TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner, (vcl::EnsureQtApplication(), new QMenuBar())) {}

QMenuBar* TMainMenu::MenuBar() const {
    return static_cast<QMenuBar*>(Host());
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner, (vcl::EnsureQtApplication(), new QMenu())) {}

QMenu* TPopupMenu::Menu() const {
    return static_cast<QMenu*>(Host());
}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup)
        vcl::Dispatch([this] { OnPopup(this); });
    Menu()->exec(QPoint(x, y));
}
