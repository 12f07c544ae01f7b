/*
 * Ties each control to one Qt widget by storing the control's pointer in a widget property, which
 * FromWidget reads back, while a ControlBridge watches the widget and routes its events into the
 * Handle methods. Setters store the value in the control and push it to the widget when one still
 * exists; a widget destroyed elsewhere sets m_widget to null through WidgetGone, so the setters
 * that touch the widget check it first. A parent lists its children: SetParent adds the control,
 * lets the parent adopt its widget and lays out aligned children with Realign. A font spreads down
 * the tree until code changes a child's own font. Keys go first to the nearest owning form with
 * KeyPreview, which can swallow them by setting them to zero.
 */
#include "Controls.h"

#include "Forms.h"
#include "Menus.h"
#include "VclPrivate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
// Property name under which every widget made by Init holds its control's pointer.
const char* const kControlProperty = "vclControl";
}

void TFont::SetColor(TColor color) {
    m_color = color;
    Changed();
}
void TFont::SetStyle(TFontStyles style) {
    m_style = style;
    Changed();
}
void TFont::SetSize(int size) {
    m_size = size;
    Changed();
}
void TFont::SetName(const std::string& name) {
    m_name = name;
    Changed();
}
// All four values are copied before a single Changed, so OnChange runs once rather than once per
// value.
void TFont::Assign(const TFont& other) {
    m_color = other.m_color;
    m_style = other.m_style;
    m_size = other.m_size;
    m_name = other.m_name;
    Changed();
}
// Calls no OnChange, so following a parent's font never reaches FontChanged, which would clear
// m_parentFont and end the following.
void TFont::CopyQuietly(const TFont& other) {
    m_color = other.m_color;
    m_style = other.m_style;
    m_size = other.m_size;
    m_name = other.m_name;
}
void TFont::Changed() {
    if (OnChange)
        OnChange();
}

// With a null parent the control joins no list and its widget keeps no Qt parent.
TControl::TControl(TWinControl* parent, QWidget* widget) : TComponent(parent) {
    Init(widget);
    if (parent)
        SetParent(parent);
}

// A top-level window starts with m_visible false and is never placed in a parent.
TControl::TControl(TComponent* owner, QWidget* widget, bool topLevel) : TComponent(owner) {
    Init(widget);
    if (topLevel)
        m_visible = false;
}

void TControl::Init(QWidget* widget) {
    vcl::EnsureQtApplication();
    m_widget = widget;
    m_widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    m_bridge = new ControlBridge(this);
    m_bridge->Watch(m_widget);
    // Scrolling widgets take the mouse in their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget))
        m_bridge->Watch(area->viewport());
    // The bridge is the connection's context and the destructor deletes it before the widget, so
    // deleting the widget there does not call WidgetGone on a control already being torn down.
    QObject::connect(m_widget, &QObject::destroyed, m_bridge, [this] { WidgetGone(); });
    // Any setter called on Font() ends up in FontChanged through this hook.
    m_font.OnChange = [this] { FontChanged(); };
}

// A change made in code stops this control from following its parent, applies the font to the
// widget, then hands the new values to the children that still follow.
void TControl::FontChanged() {
    m_parentFont = false;
    ApplyFont();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->m_controls)
            child->FollowParentFont(m_font);
}

// Only the values are copied, with no ApplyFont, because the widget takes its font from its Qt
// parent; a child with its own font returns here, so its subtree is left alone.
void TControl::FollowParentFont(const TFont& font) {
    if (!m_parentFont)
        return;
    m_font.CopyQuietly(font);
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->m_controls)
            child->FollowParentFont(m_font);
}

// The bridge goes before the widget, so the widget's destroyed signal no longer reaches
// WidgetGone.
TControl::~TControl() {
    BeginDestroy();
    // Owned controls go first, while the widgets they sit in still exist.
    DestroyComponents();
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_parent->ReleaseChild(this);
    }
    delete m_bridge;
    m_bridge = nullptr;
    delete m_widget;
}

// Null and widgets that carry no control pointer both give nullptr.
TControl* TControl::FromWidget(QObject* widget) {
    if (!widget)
        return nullptr;
    const QVariant v = widget->property(kControlProperty);
    return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

void TControl::Fire(const TNotifyEvent& event) {
    if (event)
        vcl::Fire(this, [&] { event(this); });
}

// Setting the same parent again returns here, so the control never appears twice in a parent's
// list.
void TControl::SetParent(TWinControl* parent) {
    if (parent == m_parent)
        return;
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_parent->ReleaseChild(this);
    }
    m_parent = parent;
    // Without a widget only the new parent pointer is kept; the control joins no list.
    if (!m_widget)
        return;
    if (parent) {
        parent->m_controls.push_back(this);
        parent->AdoptChild(this);
        FollowParentFont(parent->m_font);
        if (m_align != TAlign::alNone)
            parent->Realign();
    } else {
        // A null parent detaches the widget from its Qt parent, so it becomes a window of its own.
        m_widget->setParent(nullptr);
    }
}

// The geometry is saved and restored around setParent, and visibility is set again from m_visible
// because Qt hides a widget when its parent changes.
void TWinControl::AdoptChild(TControl* child) {
    const QRect g = child->Widget()->geometry();
    child->Widget()->setParent(ClientWidget());
    child->Widget()->setGeometry(g);
    child->Widget()->setVisible(child->m_visible);
}

int TControl::Left() const {
    return m_widget ? m_widget->x() : 0;
}
int TControl::Top() const {
    return m_widget ? m_widget->y() : 0;
}
// A window's bounds are its frame's, as the window manager draws it; a control's are its own.
int TControl::Width() const {
    return m_widget ? (m_widget->isWindow() ? vcl::FrameSize(m_widget).width() : m_widget->width()) : 0;
}
int TControl::Height() const {
    return m_widget ? (m_widget->isWindow() ? vcl::FrameSize(m_widget).height() : m_widget->height()) : 0;
}
void TControl::SetLeft(int value) {
    SetBounds(value, Top(), Width(), Height());
}
void TControl::SetTop(int value) {
    SetBounds(Left(), value, Width(), Height());
}
void TControl::SetWidth(int value) {
    SetBounds(Left(), Top(), value, Height());
}
void TControl::SetHeight(int value) {
    SetBounds(Left(), Top(), Width(), value);
}

// Negative sizes are clamped, so SetBounds(0, 0, -5, 20) gives a 0 by 20 widget; for an aligned
// control the parent's Realign then overrides the size just set.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (!m_widget)
        return;
    m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (m_parent && m_align != TAlign::alNone)
        m_parent->Realign();
}

// Realigns even for alNone; the control then keeps the geometry it was last given.
void TControl::SetAlign(TAlign align) {
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

bool TControl::Visible() const {
    return m_visible;
}

// Hidden aligned children are skipped by Realign, so a change of visibility lays out the rest
// again.
void TControl::SetVisible(bool visible) {
    m_visible = visible;
    if (m_widget)
        m_widget->setVisible(visible);
    if (m_parent && m_align != TAlign::alNone)
        m_parent->Realign();
}

bool TControl::Enabled() const {
    return m_enabled;
}

void TControl::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

// The tooltip is shown only while m_showHint is set; SetShowHint reapplies the stored hint through
// this method.
void TControl::SetHint(const std::string& hint) {
    m_hint = hint;
    if (m_widget)
        m_widget->setToolTip(m_showHint ? vcl::Q(hint) : QString());
}

void TControl::SetShowHint(bool show) {
    m_showHint = show;
    SetHint(m_hint);
}

void TControl::SetColor(TColor color) {
    m_color = color;
    ApplyColor();
}

// For clDefault and clNone, background filling is turned off and the palette is left as it is.
void TControl::ApplyColor() {
    if (!m_widget)
        return;
    QPalette p = m_widget->palette();
    if (m_color == clDefault || m_color == clNone) {
        m_widget->setAutoFillBackground(false);
        return;
    }
    const QColor c = vcl::ToQColor(m_color);
    // Window, Base and Button all take the colour, so plain areas, entry fields and buttons show
    // it.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    m_widget->setPalette(p);
    m_widget->setAutoFillBackground(true);
}

// An empty name and a size of 0 keep the widget's current family and size, while all four styles
// are always set.
void TControl::ApplyFont() {
    if (!m_widget)
        return;
    QFont f = m_widget->font();
    if (!m_font.Name().empty())
        f.setFamily(vcl::Q(m_font.Name()));
    if (m_font.Size() > 0)
        f.setPointSize(m_font.Size());
    f.setBold(m_font.Style().Contains(TFontStyle::fsBold));
    f.setItalic(m_font.Style().Contains(TFontStyle::fsItalic));
    f.setUnderline(m_font.Style().Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(m_font.Style().Contains(TFontStyle::fsStrikeOut));
    m_widget->setFont(f);
    QPalette p = m_widget->palette();
    const QColor c = vcl::ToQColor(m_font.Color());
    // The font colour is the enabled control's: the Disabled group keeps the style's grey, so a
    // disabled control looks disabled whatever colour its font has.
    if (c.isValid())
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(group, role, c);
    m_widget->setPalette(p);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    m_popup = menu;
}

void TControl::SetCursor(TCursor cursor) {
    m_cursor = cursor;
    if (!m_widget)
        return;
    // crDefault unsets the cursor, so the widget shows its parent's.
    switch (cursor) {
    case TCursor::crDefault:
        m_widget->unsetCursor();
        break;
    case TCursor::crHourGlass:
        m_widget->setCursor(Qt::WaitCursor);
        break;
    case TCursor::crArrow:
        m_widget->setCursor(Qt::ArrowCursor);
        break;
    case TCursor::crHandPoint:
        m_widget->setCursor(Qt::PointingHandCursor);
        break;
    case TCursor::crHSplit:
        m_widget->setCursor(Qt::SplitHCursor);
        break;
    }
}

void TControl::SetFocus() {
    if (!m_widget)
        return;
    m_widget->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const {
    return m_widget && m_widget->hasFocus();
}

bool TControl::CanFocus() const {
    return m_widget && m_widget->isEnabled() && m_widget->isVisible() &&
           m_widget->focusPolicy() != Qt::NoFocus;
}

bool TControl::TabStop() const {
    return m_widget && (m_widget->focusPolicy() & Qt::TabFocus);
}

// False gives ClickFocus, so a click still focuses the control but Tab skips it, and TabStop reads
// false because the TabFocus bit is gone.
void TControl::SetTabStop(bool value) {
    if (m_widget)
        m_widget->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TControl::Invalidate() {
    if (m_widget)
        m_widget->update();
}

void TControl::BringToFront() {
    if (m_widget)
        m_widget->raise();
}

void TControl::SendToBack() {
    if (m_widget)
        m_widget->lower();
}

// Not run through vcl::Fire, so an exception from the handler reaches the caller.
void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

// Only a key cleared by the form's preview handler counts as consumed; the control's own handler
// can still change or clear key, which the caller sees through the reference.
bool TControl::HandleKeyPress(char32_t& key) {
    TForm* form = nullptr;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if ((form = dynamic_cast<TForm*>(o)))
            break;
    if (form && form->KeyPreview() && form->OnKeyPress) {
        vcl::Fire(this, [&] { form->OnKeyPress(form, key); });
        if (key == 0)
            return true;
    }
    if (OnKeyPress)
        vcl::Fire(this, [&] { OnKeyPress(this, key); });
    return false;
}

// Same order as HandleKeyPress: the owning form's preview first, where setting key to 0 ends it,
// then the control's handler.
bool TControl::HandleKeyDown(uint16_t& key, TShiftState shift) {
    TForm* form = nullptr;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if ((form = dynamic_cast<TForm*>(o)))
            break;
    if (form && form->KeyPreview() && form->OnKeyDown) {
        vcl::Fire(this, [&] { form->OnKeyDown(form, key, shift); });
        if (key == 0)
            return true;
    }
    if (OnKeyDown)
        vcl::Fire(this, [&] { OnKeyDown(this, key, shift); });
    return false;
}

// Same order as HandleKeyPress for key release.
bool TControl::HandleKeyUp(uint16_t& key, TShiftState shift) {
    TForm* form = nullptr;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if ((form = dynamic_cast<TForm*>(o)))
            break;
    if (form && form->KeyPreview() && form->OnKeyUp) {
        vcl::Fire(this, [&] { form->OnKeyUp(form, key, shift); });
        if (key == 0)
            return true;
    }
    if (OnKeyUp)
        vcl::Fire(this, [&] { OnKeyUp(this, key, shift); });
    return false;
}

void TControl::HandleFocus(bool in) {
    Fire(in ? OnEnter : OnExit);
}

// Kind 0 is a press, 1 a release and 2 a move, which gets no button; any other kind runs nothing.
void TControl::HandleMouse(int kind, TMouseButton button, TShiftState shift, int x, int y) {
    if (kind == 0 && OnMouseDown)
        vcl::Fire(this, [&] { OnMouseDown(this, button, shift, x, y); });
    else if (kind == 1 && OnMouseUp)
        vcl::Fire(this, [&] { OnMouseUp(this, button, shift, x, y); });
    else if (kind == 2 && OnMouseMove)
        vcl::Fire(this, [&] { OnMouseMove(this, shift, x, y); });
}

void TControl::HandleDblClick() {
    Fire(OnDblClick);
}

void TControl::HandleResize() {
    Fire(OnResize);
}

// Clearing each child's m_parent means a child freed later does not touch this list or call
// ReleaseChild on this control.
TWinControl::~TWinControl() {
    BeginDestroy();
    // Owned controls go while this control is still whole; the ones that only sit in it (owned
    // elsewhere) lose their parent, and their widgets go with this one.
    DestroyComponents();
    for (TControl* child : m_controls)
        child->m_parent = nullptr;
    m_controls.clear();
}

// The children are laid out before OnResize runs, so the handler sees their new bounds.
void TWinControl::HandleResize() {
    Realign();
    TControl::HandleResize();
}

// Each side cuts its strip from the remaining rectangle. Example: a 400 by 300 host with a 30-high
// alTop, a 20-high alBottom, a 100-wide alLeft and an alClient gives (0,0,400,30), (0,280,400,20),
// (0,30,100,250) and the client (100,30,300,250).
void TWinControl::Realign() {
    QWidget* host = ClientWidget();
    if (!host)
        return;
    int left = 0, top = 0, right = host->width(), bottom = host->height();
    // Sets the geometry directly rather than through SetBounds, which would call Realign again.
    auto place = [](TControl* c, int l, int t, int w, int h) {
        if (c->Widget())
            c->Widget()->setGeometry(l, t, std::max(0, w), std::max(0, h));
    };
    // Sides are taken in a fixed order: top, bottom, left, right, then the client fills the rest.
    for (TAlign side : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        // Within one side, children are placed in the order they joined the list; several alClient
        // children each fill the same remaining area.
        for (TControl* c : m_controls) {
            if (c->Align() != side || !c->Visible())
                continue;
            switch (side) {
            case TAlign::alTop:
                place(c, left, top, right - left, c->Height());
                top += c->Height();
                break;
            case TAlign::alBottom:
                bottom -= c->Height();
                place(c, left, bottom, right - left, c->Height());
                break;
            case TAlign::alLeft:
                place(c, left, top, c->Width(), bottom - top);
                left += c->Width();
                break;
            case TAlign::alRight:
                right -= c->Width();
                place(c, right, top, c->Width(), bottom - top);
                break;
            default:
                place(c, left, top, right - left, bottom - top);
                break;
            }
        }
    }
}

// The control's widget is a plain QWidget.
TCustomControl::TCustomControl(TWinControl* parent) : TWinControl(parent, new QWidget) {}
