#pragma once
// Actions: one command with its caption, hint, state and handler, shown by any number of menu
// items and tool-bar buttons at once. Changing an action changes all of them.

#include "Controls.h"

#include <string>
#include <vector>

class QAction;
class QIcon;
class TActionList;
class TImageList;
class TMenuItem;

class TAction : public TComponent {
public:
    explicit TAction(TActionList* list);
    ~TAction() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    const std::string& ShortCut() const { return m_shortCut; }
    void SetShortCut(const std::string& keys);
    TActionList* ActionList() const { return m_list; }

    // Runs OnExecute; false when the action is disabled or has no handler.
    bool Execute();
    TNotifyEvent OnExecute;

    // The layer's parts: the Qt action tool bars show, and the menu items bound to the action.
    QAction* QtAction() const { return m_qaction; }
    QIcon Icon() const;
    void AddClient(TMenuItem* item);
    void RemoveClient(TMenuItem* item);
    void Changed();

private:
    friend class TActionList;
    TActionList* m_list;
    QAction* m_qaction;
    std::vector<TMenuItem*> m_clients;
    std::string m_caption;
    std::string m_hint;
    std::string m_shortCut;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    int m_imageIndex = -1;
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);
    int ActionCount() const { return int(m_actions.size()); }
    TAction* Actions(int index) const { return m_actions.at(size_t(index)); }
    // A new action of the list with its component name and caption.
    TAction* Add(const std::string& name, const std::string& caption);

private:
    friend class TAction;
    TImageList* m_images = nullptr;
    std::vector<TAction*> m_actions;
};

// A tool bar: a row of buttons made from actions, usually aligned to the top of its window.
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TWinControl* parent);
    void AddAction(TAction* action);
    void AddSeparator();
    // Captions under the pictures, or pictures alone.
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool on);
    void SetButtonSize(int width, int height);
    int ButtonCount() const;
    // A bar stuck to the left or right side stacks its buttons from the top down.
    void SetAlign(TAlign align) override;

private:
    bool m_showCaptions = false;
};
