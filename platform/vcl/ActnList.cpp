/*
 * Binds each TAction to one QAction that tool bars show and to the menu items registered as its
 * clients. Every setter stores its value and calls Changed, which copies the whole state to the
 * QAction and tells each client; a trigger from Qt leads to Execute. TActionList holds the actions
 * and their image list, and TToolBar lays QActions out as buttons.
 */
#include "ActnList.h"

#include "InputHold.h"

#include "ImgList.h"
#include "Menus.h"
#include "VclPrivate.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QToolBar>

#include <algorithm>

TAction::TAction(TActionList* list) : TComponent(list), m_list(list) {
    // The Qt application must exist before any QAction is made.
    vcl::EnsureQtApplication();
    m_qaction = new QAction();
    // The QAction is the connection's context, so the connection goes when the QAction is deleted.
    QObject::connect(m_qaction, &QAction::triggered, m_qaction, [this] {
        if (Destroying() || vcl::HeldCommand(m_qaction))
            return;
        // Qt flips a checkable action when it fires; m_checked is put back so that only SetChecked
        // changes the state.
        m_qaction->setChecked(m_checked);
        vcl::Dispatch([this] { Execute(); });
    });
    if (m_list)
        m_list->m_actions.push_back(this);
}

TAction::~TAction() {
    // A copy is walked so the loop stays valid should unbinding an item change m_clients.
    for (TMenuItem* item : std::vector<TMenuItem*>(m_clients))
        item->SetAction(nullptr);
    // m_list is null when the list's destructor has already let go of this action.
    if (m_list) {
        auto& a = m_list->m_actions;
        a.erase(std::remove(a.begin(), a.end(), this), a.end());
    }
    delete m_qaction;
}

void TAction::SetCaption(const std::string& caption) {
    m_caption = caption;
    Changed();
}
void TAction::SetHint(const std::string& hint) {
    m_hint = hint;
    Changed();
}
void TAction::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Changed();
}
void TAction::SetVisible(bool visible) {
    m_visible = visible;
    Changed();
}
void TAction::SetChecked(bool checked) {
    m_checked = checked;
    Changed();
}
void TAction::SetImageIndex(int index) {
    m_imageIndex = index;
    Changed();
}
void TAction::SetShortCut(const std::string& keys) {
    m_shortCut = keys;
    Changed();
}

QIcon TAction::Icon() const {
    if (m_list && m_list->Images())
        return m_list->Images()->Icon(m_imageIndex);
    return QIcon();
}

void TAction::Changed() {
    m_qaction->setText(vcl::Q(m_caption));
    // The tool tip falls back to the caption when there is no hint.
    m_qaction->setToolTip(vcl::Q(m_hint.empty() ? m_caption : m_hint));
    m_qaction->setStatusTip(vcl::Q(m_hint));
    m_qaction->setEnabled(m_enabled);
    m_qaction->setVisible(m_visible);
    // The action is checkable only while it is checked.
    m_qaction->setCheckable(m_checked);
    m_qaction->setChecked(m_checked);
    // An empty shortcut text gives an empty key sequence, so no key.
    m_qaction->setShortcut(QKeySequence(vcl::Q(m_shortCut)));
    m_qaction->setIcon(Icon());
    for (TMenuItem* item : m_clients)
        item->ActionChanged();
}

bool TAction::Execute() {
    if (!m_enabled || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TAction::AddClient(TMenuItem* item) {
    // A menu item is registered once however often it binds.
    if (std::find(m_clients.begin(), m_clients.end(), item) == m_clients.end())
        m_clients.push_back(item);
}

void TAction::RemoveClient(TMenuItem* item) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), item), m_clients.end());
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TAction* TActionList::Add(const std::string& name, const std::string& caption) {
    auto* action = new TAction(this);
    // The caption setter runs Changed, so the new QAction shows the caption at once.
    action->SetName(name);
    action->SetCaption(caption);
    return action;
}

// The actions are owned by the list and freed by the component base after this body, when the
// list's own members are already gone: they must not reach back into the list then.
TActionList::~TActionList() {
    for (TAction* a : m_actions)
        a->m_list = nullptr;
    m_actions.clear();
}

void TActionList::SetImages(TImageList* images) {
    m_images = images;
    // Each action fetches its icon again; a null image list leaves them all without icons.
    for (TAction* a : m_actions)
        a->Changed();
}

TToolBar::TToolBar(TWinControl* parent) : TWinControl(parent, new QToolBar) {
    auto* bar = static_cast<QToolBar*>(Widget());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetHeight(29);
    SetAlign(TAlign::alTop);
}

void TToolBar::AddAction(TAction* action) {
    static_cast<QToolBar*>(Widget())->addAction(action->QtAction());
}

void TToolBar::AddSeparator() {
    static_cast<QToolBar*>(Widget())->addSeparator();
}

void TToolBar::SetShowCaptions(bool on) {
    m_showCaptions = on;
    static_cast<QToolBar*>(Widget())->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon
                                                            : Qt::ToolButtonIconOnly);
}

void TToolBar::SetButtonSize(int width, int height) {
    static_cast<QToolBar*>(Widget())->setIconSize(QSize(width, height));
}

void TToolBar::SetAlign(TAlign align) {
    const bool side = align == TAlign::alLeft || align == TAlign::alRight;
    // Orientation is set before the base class places the bar.
    static_cast<QToolBar*>(Widget())->setOrientation(side ? Qt::Vertical : Qt::Horizontal);
    TWinControl::SetAlign(align);
}

int TToolBar::ButtonCount() const {
    // Separators are actions of the QToolBar too, so they count as buttons.
    return int(static_cast<QToolBar*>(Widget())->actions().size());
}
