#pragma once
// Menus: TMenuItem trees shown as a window's menu bar (TMainMenu) or as a pop-up (TPopupMenu).
// A caption "-" makes a separator. An item bound to an action takes its caption, state and
// handler from the action.

#include "Classes.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;
class QMenu;
class QMenuBar;
class TAction;
class TMainMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    // Setting Checked in code runs no handler.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // The item ticks and unticks itself when chosen.
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);
    // "Ctrl+N", "F5": the keys that choose the item.
    const std::string& ShortCut() const { return m_shortCut; }
    void SetShortCut(const std::string& keys);

    TAction* Action() const { return m_action; }
    void SetAction(TAction* action);

    // Sub-items; an item with sub-items opens a submenu.
    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.at(size_t(index)); }
    TMenuItem* Parent() const { return m_parent; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    // Frees the item at `index`.
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;

    // Runs the handler (or the action), as choosing the item would.
    void Click();
    TNotifyEvent OnClick;

    // The layer's parts.
    QAction* QtAction() const { return m_qaction; }
    // Called by the bound action when it changes.
    void ActionChanged();

private:
    friend class TMenu;
    QWidget* Host();
    void Chosen();

    TMenuItem* m_parent = nullptr;
    std::vector<TMenuItem*> m_items;
    QAction* m_qaction = nullptr;
    QMenu* m_submenu = nullptr;
    QWidget* m_rootHost = nullptr; // the menu bar or pop-up of a root item
    TAction* m_action = nullptr;
    std::string m_caption;
    std::string m_hint;
    std::string m_shortCut;
    bool m_checked = false;
    bool m_autoCheck = false;
    bool m_enabled = true;
    bool m_visible = true;
};

class TMenu : public TComponent {
public:
    // The invisible root item whose sub-items are the menu's items.
    TMenuItem* Items() const { return m_root; }

protected:
    TMenu(TComponent* owner, QWidget* host);
    ~TMenu() override;
    QWidget* Host() const { return m_host; }

private:
    TMenuItem* m_root;
    QWidget* m_host;
};

class TForm;

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    QMenuBar* MenuBar() const;

private:
    friend class TForm;
    TForm* m_form = nullptr; // the window that shows the menu bar
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    // Shows the menu at screen coordinates and returns once it closes.
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
    QMenu* Menu() const;
};
