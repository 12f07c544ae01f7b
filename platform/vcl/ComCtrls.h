#pragma once
// Page controls and tab sheets, tab controls, date pickers, month calendars, progress bars, tree
// views and spin edits.

#include "Controls.h"
#include "DateTime.h"

#include <memory>
#include <string>
#include <vector>

class QTabWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TPageControl* pageControl);
    std::string Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    // A hidden sheet keeps its controls but shows no tab.
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    TPageControl* PageControl() const { return m_pageControl; }
    int PageIndex() const;

private:
    TPageControl* m_pageControl;
    std::string m_caption;
    bool m_tabVisible = true;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TWinControl* parent);
    ~TPageControl() override;
    int PageCount() const { return int(m_pages.size()); }
    TTabSheet* Pages(int index) const { return m_pages.at(size_t(index)); }
    TTabSheet* ActivePage() const;
    // Runs no OnChange.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The user turned to another page.
    TNotifyEvent OnChange;

protected:
    void AdoptChild(TControl* child) override;
    void ReleaseChild(TControl* child) override;

private:
    friend class TTabSheet;
    void UpdateTab(TTabSheet* page);
    QTabWidget* Tabs() const;
    std::vector<TTabSheet*> m_pages;
    bool m_setting = false;
};

// A row of tabs over one area; the program changes the area's contents when the tab changes.
enum class TTabPosition : uint8_t { tpTop, tpBottom };

class TTabControl : public TWinControl {
public:
    explicit TTabControl(TWinControl* parent);
    ~TTabControl() override;
    TStrings& Tabs() { return *m_tabs; }
    int TabIndex() const;
    // Runs no OnChange.
    void SetTabIndex(int index);
    // The tabs along the top or the bottom edge.
    TTabPosition TabPosition() const { return m_position; }
    void SetTabPosition(TTabPosition position);
    // The height the row of tabs takes.
    int TabHeight() const;
    TNotifyEvent OnChange;
    void HandleResize() override;

private:
    QTabBar* m_bar;
    std::unique_ptr<TStrings> m_tabs;
    TTabPosition m_position = TTabPosition::tpTop;
    bool m_setting = false;
};

enum class TDateTimeKind : uint8_t { dtkDate, dtkTime };

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TWinControl* parent);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    // The whole value; Date() drops the time of day, Time() the day.
    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);
    TDateTime Date() const;
    void SetDate(TDateTime value);
    TDateTime Time() const;
    void SetTime(TDateTime value);
    // Display format in the picker's own letters (d, M, y, h, H, m, s, tt; text in single quotes);
    // empty shows the kind's default.
    std::string Format() const { return m_format; }
    void SetFormat(const std::string& format);
    // Earliest date the user can choose.
    TDateTime MinDate() const;
    void SetMinDate(TDateTime value);
    // Latest date the user can choose.
    TDateTime MaxDate() const;
    void SetMaxDate(TDateTime value);
    // The user changed the value. Changes made in code run nothing.
    TNotifyEvent OnChange;

private:
    void ApplyFormat();
    TDateTimeKind m_kind = TDateTimeKind::dtkDate;
    std::string m_format;
};

class TMonthCalendar : public TWinControl {
public:
    explicit TMonthCalendar(TWinControl* parent);
    TDateTime Date() const;
    void SetDate(TDateTime value);
    // With AutoSize the calendar takes the size its month needs, and takes it again when its font
    // changes.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);

protected:
    void ApplyFont() override;

private:
    void Fit();
    bool m_autoSize = false;
};

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TWinControl* parent);
    int Min() const;
    int Max() const;
    void SetMin(int value);
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int Step() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    void StepIt() { SetPosition(Position() + m_step); }

private:
    // An empty range (Max equal to Min) shows an empty bar, not Qt's busy indicator.
    void Apply();
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
};

class TSpinEdit : public TWinControl {
public:
    explicit TSpinEdit(TWinControl* parent);
    int Value() const;
    void SetValue(int value);
    int MinValue() const;
    int MaxValue() const;
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int Increment() const;
    void SetIncrement(int value);
    // Characters the user may type into the box; 0 is no limit. The arrows and code still set
    // values with more digits.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }
    // Runs on every change of the value, also one made in code.
    TNotifyEvent OnChange;

    bool HandleKeyPress(char32_t& key) override;

private:
    bool m_setting = false;
    int m_maxLength = 0;
};

class TTreeView;

class TTreeNode {
public:
    std::string Text() const;
    void SetText(const std::string& text);
    void* Data() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TTreeNode* Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    TTreeNode* Item(int index) const { return m_children.at(size_t(index)).get(); }
    int Index() const;
    bool Expanded() const;
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void DeleteChildren();
    // Frees the node and its children.
    void Delete();

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeView* tree, TTreeNode* parent, QTreeWidgetItem* item)
        : m_tree(tree), m_parent(parent), m_item(item) {}
    TTreeView* m_tree;
    TTreeNode* m_parent;
    QTreeWidgetItem* m_item;
    std::vector<std::unique_ptr<TTreeNode>> m_children;
    void* m_data = nullptr;
    int m_imageIndex = -1;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* tree) : m_tree(tree) {}
    // A new last node beside `sibling` (at the top level when it is null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();
    // Every node at every depth, counted and indexed depth first.
    int Count() const;
    TTreeNode* Item(int index) const;
    int TopCount() const { return int(m_top.size()); }
    TTreeNode* Top(int index) const { return m_top.at(size_t(index)).get(); }

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* Insert(TTreeNode* parent, const std::string& text);
    TTreeView* m_tree;
    std::vector<std::unique_ptr<TTreeNode>> m_top;
};

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TWinControl* parent);
    ~TTreeView() override;
    TTreeNodes& Items() { return m_nodes; }
    TTreeNode* Selected() const;
    // Runs no OnChange.
    void SetSelected(TTreeNode* node);
    class TImageList* Images() const {
        return m_images;
    }
    void SetImages(class TImageList* images) { m_images = images; }
    bool ReadOnly() const { return true; }
    // The selection moved to another node (by the user).
    std::function<void(TObject* Sender, TTreeNode* Node)> OnChange;

    QTreeWidget* Tree() const;
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;

private:
    friend class TTreeNode;
    TTreeNodes m_nodes;
    class TImageList* m_images = nullptr;
    bool m_setting = false;
};
