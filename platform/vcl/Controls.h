#pragma once
// TControl and TWinControl: a control is one Qt widget placed at absolute pixel positions in its
// parent. A control is owned by its parent (freed with it) and fires its events through
// std::function members. Events raised by the user run inside the application's error box: an
// exception that escapes a handler is shown and the message loop goes on. A handler called from
// code (Click(), a property set in code) lets the exception reach the code that made the change.

#include "Classes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QObject;
class TWinControl;
class TPopupMenu;

enum class TCursor : int8_t { crDefault, crHourGlass, crArrow, crHandPoint, crHSplit };
class ControlBridge;

class TFont {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    int Size() const { return m_size; } // points; 0 keeps the system's size
    void SetSize(int size);
    const std::string& Name() const { return m_name; } // empty keeps the system's family
    void SetName(const std::string& name);
    void Assign(const TFont& other);

    // Called after every change; the control that holds the font applies it.
    std::function<void()> OnChange;

private:
    friend class TControl;
    void Changed();
    // Takes the other font's values without calling OnChange.
    void CopyQuietly(const TFont& other);

    TColor m_color = clWindowText;
    TFontStyles m_style;
    int m_size = 0;
    std::string m_name;
};

class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return m_parent; }
    void SetParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }
    virtual void SetClientWidth(int value) { SetWidth(value); }
    virtual void SetClientHeight(int value) { SetHeight(value); }
    TAlign Align() const { return m_align; }
    // alClient fills the parent's client area, alTop/alBottom/alLeft/alRight stick to that side.
    virtual void SetAlign(TAlign align);

    // The control's own flag, not whether its window is on the screen.
    virtual bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // The control's own flag; a disabled parent disables its children on the screen as well.
    bool Enabled() const;
    virtual void SetEnabled(bool enabled);

    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);

    TColor Color() const { return m_color; }
    virtual void SetColor(TColor color);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }

    TPopupMenu* PopupMenu() const { return m_popup; }
    void SetPopupMenu(TPopupMenu* menu);
    // The mouse pointer over the control.
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    bool TabStop() const;
    void SetTabStop(bool value);

    void Invalidate();
    void Repaint() { Invalidate(); }
    void Refresh() { Invalidate(); }
    void BringToFront();
    void SendToBack();

    // Runs the OnClick handler, as the user's click would.
    virtual void Click();

    // True while OnEnter runs because the control's window opened or came back to the front and
    // handed the focus to it; false when the user or the program's code moved the focus.
    static bool EnteringWithItsWindow();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    // The Qt widget, for the layer's own classes only.
    QWidget* Widget() const { return m_widget; }
    // The layer's control of a widget, or nullptr.
    static TControl* FromWidget(QObject* widget);

    // Routed here from the widget's events; true when the event was consumed.
    virtual bool HandleKeyPress(char32_t& key);
    virtual void HandleMouse(int kind, TMouseButton button, TShiftState shift, int x, int y);
    virtual void HandleDblClick();
    virtual bool HandleKeyDown(uint16_t& key, TShiftState shift);
    virtual bool HandleKeyUp(uint16_t& key, TShiftState shift);
    virtual void HandleFocus(bool in);
    virtual void HandleResize();
    virtual bool HandleClose() { return false; }
    virtual void HandleShow() {}
    virtual void HandleHide() {}

protected:
    TControl(TWinControl* parent, QWidget* widget);
    // For windows, which have an owner but no parent.
    TControl(TComponent* owner, QWidget* widget, bool topLevel);

    // Applies m_font and m_color to the widget; controls whose text sits in another widget override.
    virtual void ApplyFont();
    virtual void ApplyColor();
    // Where child controls' widgets go.
    virtual QWidget* ClientWidget() const { return m_widget; }
    ControlBridge* Bridge() const { return m_bridge; }
    // Runs a handler for something the user did (error box on an exception); nothing runs while
    // the window is being freed.
    void Fire(const TNotifyEvent& event);

private:
    friend class TWinControl;
    friend class ControlBridge;
    void Init(QWidget* widget);
    void WidgetGone() { m_widget = nullptr; }
    // A control's font is its parent's (the widget inherits it) until code changes it: then it
    // holds the parent's values with that change, so a label given a colour stays bold in a bold
    // window, and the parent's later changes no longer reach it.
    void FontChanged();
    void FollowParentFont(const TFont& font);

    TWinControl* m_parent = nullptr;
    QWidget* m_widget = nullptr;
    ControlBridge* m_bridge = nullptr;
    TPopupMenu* m_popup = nullptr;
    TCursor m_cursor = TCursor::crDefault;
    std::string m_hint;
    bool m_showHint = false;
    TColor m_color = clDefault;
    TFont m_font;
    bool m_parentFont = true;
    TAlign m_align = TAlign::alNone;
    bool m_visible = true;
    bool m_enabled = true;
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;
    int ControlCount() const { return int(m_controls.size()); }
    TControl* Controls(int index) const { return m_controls.at(size_t(index)); }
    // Lays the aligned children out again; runs by itself when the control is resized.
    void Realign();

protected:
    using TControl::TControl;
    void HandleResize() override;
    // Puts a child's widget into this control; page controls make a page of it instead.
    virtual void AdoptChild(TControl* child);
    virtual void ReleaseChild(TControl*) {}

private:
    friend class TControl;
    std::vector<TControl*> m_controls;
};

// A plain area other controls are placed on, with no frame.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TWinControl* parent);
};
