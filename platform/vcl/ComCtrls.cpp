/*
 * Wraps Qt widgets as tab pages, a tab strip, a date and time picker, a month calendar, a progress
 * bar, a spin box and a tree view. Changes made from code are kept from raising OnChange in two
 * ways: an m_setting flag that the signal handlers check, or a QSignalBlocker on the widget. Dates
 * cross to Qt as TDateTime, a count of days from 30 December 1899 whose fraction is the time of
 * day. A tree view keeps its TTreeNode objects in vectors of unique pointers that mirror the
 * QTreeWidgetItems, and nodes are found from items by walking the whole tree.
 */
#include "ComCtrls.h"

#include "Exceptions.h"
#include "ImgList.h"
#include "VclPrivate.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Day 0 of TDateTime.
const QDate kEpoch(1899, 12, 30);

QDateTime ToQt(TDateTime value) {
    // The whole days and the fraction are split with floor, so 2.75 gives 1 January 1900 at 18:00,
    // and -0.25 gives day -1, 29 December 1899, also at 18:00.
    const double days = std::floor(value);
    const double fraction = value - days;
    const int ms = int(std::llround(fraction * 86400000.0));
    // A fraction that rounds up to a full day would wrap QTime back to 00:00 of the same date, so
    // it is held at 23:59:59.999.
    return QDateTime(kEpoch.addDays(qint64(days)), QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

TDateTime FromQt(const QDateTime& value) {
    const double days = double(kEpoch.daysTo(value.date()));
    // The inverse of ToQt: 1 January 1900 at 18:00 gives 2 + 0.75.
    return days + value.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TPageControl* pageControl)
    : TWinControl(pageControl, new QWidget, false), m_pageControl(pageControl) {
    // Placed once the sheet is whole, so that the page control takes it for a page.
    if (pageControl)
        SetParent(pageControl);
}

// UpdateTab refreshes both the text and the visibility of the tab.
void TTabSheet::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->UpdateTab(this);
}

void TTabSheet::SetTabVisible(bool visible) {
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->UpdateTab(this);
}

// The position among the pages in the order they were adopted; -1 when the sheet has no page
// control or is not among its pages.
int TTabSheet::PageIndex() const {
    if (!m_pageControl)
        return -1;
    auto& pages = m_pageControl->m_pages;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

TPageControl::TPageControl(TWinControl* parent) : TWinControl(parent, new QTabWidget) {
    SetBounds(Left(), Top(), 289, 193);
    // Changes made from code set m_setting, so only a switch made by the user raises OnChange.
    QObject::connect(Tabs(), &QTabWidget::currentChanged, Bridge(), [this] {
        if (!m_setting)
            Fire(OnChange);
    });
}

TPageControl::~TPageControl() {
    // The tab widget outlives this part of the object and turns pages while its pages go.
    QObject::disconnect(Tabs(), &QTabWidget::currentChanged, Bridge(), nullptr);
}

QTabWidget* TPageControl::Tabs() const {
    return static_cast<QTabWidget*>(Widget());
}

// Children that are not sheets are placed like any other child; sheets become tabs.
void TPageControl::AdoptChild(TControl* child) {
    auto* page = dynamic_cast<TTabSheet*>(child);
    if (!page) {
        TWinControl::AdoptChild(child);
        return;
    }
    // Adding a tab can change the current index, which must not reach OnChange.
    m_setting = true;
    m_pages.push_back(page);
    Tabs()->addTab(page->Widget(), vcl::Q(page->Caption()));
    m_setting = false;
}

void TPageControl::ReleaseChild(TControl* child) {
    auto it = std::find(m_pages.begin(), m_pages.end(), child);
    if (it == m_pages.end())
        return;
    m_setting = true;
    // The tab is looked up only while the sheet still has a widget; m_setting keeps the change of
    // the current tab caused by the removal from raising OnChange.
    if (child->Widget()) {
        const int index = Tabs()->indexOf(child->Widget());
        if (index >= 0)
            Tabs()->removeTab(index);
    }
    m_pages.erase(it);
    m_setting = false;
}

void TPageControl::UpdateTab(TTabSheet* page) {
    const int index = Tabs()->indexOf(page->Widget());
    // A sheet whose widget is not among the tabs is left alone.
    if (index < 0)
        return;
    m_setting = true;
    Tabs()->setTabText(index, vcl::Q(page->Caption()));
    Tabs()->setTabVisible(index, page->TabVisible());
    m_setting = false;
}

TTabSheet* TPageControl::ActivePage() const {
    // Null when there are no tabs or the current widget belongs to no TTabSheet.
    return dynamic_cast<TTabSheet*>(TControl::FromWidget(Tabs()->currentWidget()));
}

void TPageControl::SetActivePage(TTabSheet* page) {
    m_setting = true;
    // A null page changes nothing.
    if (page)
        Tabs()->setCurrentWidget(page->Widget());
    m_setting = false;
}

int TPageControl::ActivePageIndex() const {
    TTabSheet* page = ActivePage();
    return page ? page->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    // An index outside 0 to PageCount() - 1 is ignored.
    if (index >= 0 && index < PageCount())
        SetActivePage(m_pages[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------

namespace {
// A TStrings view over the tab bar's labels, so a TTabControl's tabs are read and changed like any
// list of lines.
class TabStrings : public TStrings {
public:
    explicit TabStrings(QTabBar* bar) : m_bar(bar) {}
    int Count() const override { return m_bar->count(); }
    std::string Strings(int index) const override { return vcl::S(m_bar->tabText(Check(index))); }
    void SetStrings(int index, const std::string& s) override { m_bar->setTabText(Check(index), vcl::Q(s)); }
    void Insert(int index, const std::string& s) override {
        // Inserting, deleting and clearing can move the current tab; the blocker keeps that from
        // raising OnChange.
        const QSignalBlocker block(m_bar);
        // Qt appends the tab when the index is out of range.
        m_bar->insertTab(index, vcl::Q(s));
    }
    void Delete(int index) override {
        const QSignalBlocker block(m_bar);
        m_bar->removeTab(Check(index));
    }
    void Clear() override {
        const QSignalBlocker block(m_bar);
        // Removes the first tab until none are left.
        while (m_bar->count())
            m_bar->removeTab(0);
    }

private:
    // Throws an Exception that names the index when it is outside 0 to Count() - 1.
    int Check(int index) const {
        if (index < 0 || index >= m_bar->count())
            throw Exception("Índice de lista fuera de límites (" + std::to_string(index) + ")");
        return index;
    }
    QTabBar* m_bar;
};
} // namespace

TTabControl::TTabControl(TWinControl* parent) : TWinControl(parent, new QWidget) {
    // The bar is a child of a plain widget; HandleResize places it along the top or bottom edge.
    m_bar = new QTabBar(Widget());
    m_bar->setExpanding(false);
    m_tabs = std::make_unique<TabStrings>(m_bar);
    SetBounds(Left(), Top(), 289, 193);
    QObject::connect(m_bar, &QTabBar::currentChanged, Bridge(), [this] {
        if (!m_setting)
            Fire(OnChange);
    });
}

TTabControl::~TTabControl() = default;

int TTabControl::TabIndex() const {
    return m_bar->currentIndex();
}

void TTabControl::SetTabIndex(int index) {
    // Selecting from code does not raise OnChange.
    m_setting = true;
    m_bar->setCurrentIndex(index);
    m_setting = false;
}

void TTabControl::SetTabPosition(TTabPosition position) {
    m_position = position;
    m_bar->setShape(position == TTabPosition::tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    // The bar is placed again for its new edge.
    HandleResize();
}

int TTabControl::TabHeight() const {
    return m_bar->sizeHint().height();
}

void TTabControl::HandleResize() {
    const int height = TabHeight();
    // The bar spans the full width at its preferred height; at the bottom, a 193-high control with
    // a 24-high bar puts it at y 169.
    m_bar->setGeometry(0, m_position == TTabPosition::tpBottom ? Height() - height : 0, Width(), height);
    TWinControl::HandleResize();
}

// ---------------------------------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TWinControl* parent) : TWinControl(parent, new QDateTimeEdit) {
    auto* edit = static_cast<QDateTimeEdit*>(Widget());
    edit->setLocale(vcl::CalendarLocale());
    edit->setCalendarPopup(true);
    // Day, month and year until SetFormat or SetKind chooses another format.
    edit->setDisplayFormat("d/M/yyyy");
    edit->setDateTime(QDateTime::currentDateTime());
    SetBounds(Left(), Top(), 186, 21);
    // Only changes made in the widget reach OnChange, since every setter below blocks the widget's
    // signals.
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, Bridge(), [this] { Fire(OnChange); });
}

void TDateTimePicker::SetKind(TDateTimeKind kind) {
    m_kind = kind;
    // The calendar popup is offered only for dates.
    static_cast<QDateTimeEdit*>(Widget())->setCalendarPopup(kind == TDateTimeKind::dtkDate);
    ApplyFormat();
}

void TDateTimePicker::SetFormat(const std::string& format) {
    m_format = format;
    ApplyFormat();
}

void TDateTimePicker::ApplyFormat() {
    auto* edit = static_cast<QDateTimeEdit*>(Widget());
    if (m_format.empty()) {
        // An empty format falls back to the default for the kind: d/M/yyyy for dates, hh:mm:ss for
        // times.
        edit->setDisplayFormat(m_kind == TDateTimeKind::dtkDate ? "d/M/yyyy" : "hh:mm:ss");
        return;
    }
    // Qt reads the same letters and quoted text; only the AM/PM mark is spelled differently.
    QString format = vcl::Q(m_format);
    // "hh:mm tt" becomes "hh:mm AP".
    format.replace("tt", "AP");
    edit->setDisplayFormat(format);
}

TDateTime TDateTimePicker::MinDate() const {
    // The limit has no time of day, so the result is a whole day number.
    return FromQt(QDateTime(static_cast<QDateTimeEdit*>(Widget())->minimumDate(), QTime(0, 0)));
}

void TDateTimePicker::SetMinDate(TDateTime value) {
    auto* edit = static_cast<QDateTimeEdit*>(Widget());
    // Narrowing the range can move the current value, and the blocker keeps that from raising
    // OnChange.
    const QSignalBlocker block(edit);
    edit->setMinimumDate(ToQt(value).date());
}

TDateTime TDateTimePicker::MaxDate() const {
    return FromQt(QDateTime(static_cast<QDateTimeEdit*>(Widget())->maximumDate(), QTime(0, 0)));
}

void TDateTimePicker::SetMaxDate(TDateTime value) {
    auto* edit = static_cast<QDateTimeEdit*>(Widget());
    const QSignalBlocker block(edit);
    edit->setMaximumDate(ToQt(value).date());
}

TDateTime TDateTimePicker::DateTime() const {
    return FromQt(static_cast<QDateTimeEdit*>(Widget())->dateTime());
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    auto* edit = static_cast<QDateTimeEdit*>(Widget());
    const QSignalBlocker block(edit);
    edit->setDateTime(ToQt(value));
}

TDateTime TDateTimePicker::Date() const {
    // The whole days only: 45000.5 gives 45000.
    return std::floor(DateTime());
}

void TDateTimePicker::SetDate(TDateTime value) {
    const TDateTime now = DateTime();
    // Keeps the current time of day: a current value of 45000.25 with SetDate(45010.9) gives
    // 45010.25.
    SetDateTime(std::floor(value) + (now - std::floor(now)));
}

TDateTime TDateTimePicker::Time() const {
    const TDateTime v = DateTime();
    // The fraction of the day only: 45000.5 gives 0.5.
    return v - std::floor(v);
}

void TDateTimePicker::SetTime(TDateTime value) {
    // Keeps the date and takes only the fraction of value: with a date of 45000, SetTime(3.5)
    // gives 45000.5.
    SetDateTime(Date() + (value - std::floor(value)));
}

TMonthCalendar::TMonthCalendar(TWinControl* parent) : TWinControl(parent, new QCalendarWidget) {
    auto* cal = static_cast<QCalendarWidget*>(Widget());
    cal->setLocale(vcl::CalendarLocale());
    cal->setGridVisible(true);
    SetBounds(Left(), Top(), 225, 160);
    // A single click raises OnClick; activating a day, by double click or Enter, raises
    // OnDblClick.
    QObject::connect(cal, &QCalendarWidget::clicked, Bridge(), [this] { Fire(OnClick); });
    QObject::connect(cal, &QCalendarWidget::activated, Bridge(), [this] { Fire(OnDblClick); });
}

void TMonthCalendar::SetAutoSize(bool on) {
    m_autoSize = on;
    Fit();
}

void TMonthCalendar::ApplyFont() {
    TWinControl::ApplyFont();
    // A new font changes the calendar's preferred size, so it is fitted again.
    Fit();
}

void TMonthCalendar::Fit() {
    if (!m_autoSize)
        return;
    // Only with AutoSize on does the control take the widget's preferred size.
    const QSize content = Widget()->sizeHint();
    SetBounds(Left(), Top(), content.width(), content.height());
}

TDateTime TMonthCalendar::Date() const {
    // The selected day, with no time of day.
    return FromQt(QDateTime(static_cast<QCalendarWidget*>(Widget())->selectedDate(), QTime(0, 0)));
}

void TMonthCalendar::SetDate(TDateTime value) {
    auto* cal = static_cast<QCalendarWidget*>(Widget());
    // Selecting from code raises neither event.
    const QSignalBlocker block(cal);
    cal->setSelectedDate(ToQt(value).date());
}

// ---------------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TWinControl* parent) : TWinControl(parent, new QProgressBar) {
    static_cast<QProgressBar*>(Widget())->setTextVisible(false);
    Apply();
    SetBounds(Left(), Top(), 150, 17);
}

void TProgressBar::Apply() {
    auto* bar = static_cast<QProgressBar*>(Widget());
    // A range with no width, with Max not above Min, is shown as an empty 0 to 1 bar; Qt would
    // show a busy animation for 0 to 0.
    if (m_max > m_min) {
        bar->setRange(m_min, m_max);
        bar->setValue(m_position);
    } else {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
}

int TProgressBar::Min() const {
    return m_min;
}
int TProgressBar::Max() const {
    return m_max;
}
void TProgressBar::SetMin(int value) {
    // Max is raised to keep Min <= Max, and Position is clamped into the range: with 0 to 100 at
    // 50, SetMin(70) gives 70 to 100 at 70.
    m_min = value;
    m_max = std::max(m_max, value);
    m_position = std::clamp(m_position, m_min, m_max);
    Apply();
}
void TProgressBar::SetMax(int value) {
    m_max = value;
    // Min is lowered to keep Min <= Max: with a Min of 0, SetMax(-5) gives -5 to -5 at -5.
    m_min = std::min(m_min, value);
    m_position = std::clamp(m_position, m_min, m_max);
    Apply();
}
int TProgressBar::Position() const {
    return m_position;
}
void TProgressBar::SetPosition(int value) {
    // Values outside Min to Max are clamped.
    m_position = std::clamp(value, m_min, m_max);
    Apply();
}

// ---------------------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(TWinControl* parent) : TWinControl(parent, new QSpinBox) {
    auto* spin = static_cast<QSpinBox*>(Widget());
    // Every int except the lowest.
    spin->setRange(-2147483647, 2147483647);
    SetBounds(Left(), Top(), 121, 22);
    QObject::connect(spin, &QSpinBox::valueChanged, Bridge(), [this] {
        if (!m_setting)
            Fire(OnChange);
    });
}

int TSpinEdit::Value() const {
    return static_cast<QSpinBox*>(Widget())->value();
}

void TSpinEdit::SetValue(int value) {
    // The widget clamps to its range, so OnChange is raised here only when the value really
    // changed: setting a value that clamps to the current one raises nothing.
    const int before = Value();
    m_setting = true;
    static_cast<QSpinBox*>(Widget())->setValue(value);
    m_setting = false;
    if (Value() != before && OnChange)
        OnChange(this);
}

int TSpinEdit::MinValue() const {
    return static_cast<QSpinBox*>(Widget())->minimum();
}
int TSpinEdit::MaxValue() const {
    return static_cast<QSpinBox*>(Widget())->maximum();
}
void TSpinEdit::SetMinValue(int value) {
    static_cast<QSpinBox*>(Widget())->setMinimum(value);
}
void TSpinEdit::SetMaxValue(int value) {
    static_cast<QSpinBox*>(Widget())->setMaximum(value);
}
int TSpinEdit::Increment() const {
    return static_cast<QSpinBox*>(Widget())->singleStep();
}
void TSpinEdit::SetIncrement(int value) {
    static_cast<QSpinBox*>(Widget())->setSingleStep(value);
}

bool TSpinEdit::HandleKeyPress(char32_t& key) {
    TWinControl::HandleKeyPress(key);
    // The limit applies to typing only: a value set by the arrows or in code may be longer, so the
    // spin range, not the length, bounds what the box can hold.
    const QLineEdit* edit = Widget()->findChild<QLineEdit*>();
    // Only printable characters, 0x20 and above, are counted. The selected text is subtracted
    // because a typed character replaces it: with a limit of 3, "123" with one digit selected
    // still takes a key.
    if (m_maxLength > 0 && key >= 0x20 && edit &&
        edit->text().size() - edit->selectedText().size() >= m_maxLength)
        key = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------

std::string TTreeNode::Text() const {
    // A node shows its text in the tree's single column.
    return vcl::S(m_item->text(0));
}

void TTreeNode::SetText(const std::string& text) {
    m_item->setText(0, vcl::Q(text));
}

void TTreeNode::SetImageIndex(int index) {
    m_imageIndex = index;
    // The index is kept even without an image list; the icon is set only when one is attached.
    if (m_tree->Images())
        m_item->setIcon(0, m_tree->Images()->Icon(index));
}

int TTreeNode::Index() const {
    // The position among its siblings, the top-level nodes for a node without a parent; -1 when it
    // is not found.
    const auto& list = m_parent ? m_parent->m_children : m_tree->m_nodes.m_top;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

bool TTreeNode::Expanded() const {
    return m_item->isExpanded();
}

void TTreeNode::Expand(bool recurse) {
    m_item->setExpanded(true);
    if (recurse)
        for (auto& c : m_children)
            c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    m_item->setExpanded(false);
    if (recurse)
        for (auto& c : m_children)
            c->Collapse(true);
}

bool TTreeNode::Selected() const {
    return m_tree->Selected() == this;
}

void TTreeNode::DeleteChildren() {
    // Each Delete removes the last child from m_children, which ends the loop.
    while (!m_children.empty())
        m_children.back()->Delete();
}

void TTreeNode::Delete() {
    // Children go first, so the node list stays in step with the items deleted below it.
    DeleteChildren();
    auto& list = m_parent ? m_parent->m_children : m_tree->m_nodes.m_top;
    // The item is copied out because the node is freed when self goes out of scope at the end of
    // the function.
    QTreeWidgetItem* item = m_item;
    // Deleting the current item changes the current item; the blocker keeps OnChange from seeing a
    // node that is half deleted.
    const QSignalBlocker block(m_tree->Tree());
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<TTreeNode> self = std::move(*it);
    list.erase(it);
    delete item;
}

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, const std::string& text) {
    // A null parent makes a top-level item; the item is appended after its siblings.
    auto* item = parent ? new QTreeWidgetItem(parent->m_item) : new QTreeWidgetItem(m_tree->Tree());
    item->setText(0, vcl::Q(text));
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(m_tree, parent, item));
    TTreeNode* raw = node.get();
    (parent ? parent->m_children : m_top).push_back(std::move(node));
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    // A new node placed beside sibling, under the same parent; a null sibling adds it at the top
    // level.
    return Insert(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return Insert(parent, text);
}

void TTreeNodes::Clear() {
    // The nodes are freed first, then the items, while the blocker keeps the change of the current
    // item from raising OnChange.
    const QSignalBlocker block(m_tree->Tree());
    m_top.clear();
    m_tree->Tree()->clear();
}

namespace {
// Declared here because Count and Item use it before its definition below.
void Walk(const std::vector<std::unique_ptr<TTreeNode>>& list, std::vector<TTreeNode*>& out);
}

int TTreeNodes::Count() const {
    std::vector<TTreeNode*> all;
    // Counts every node at every depth by walking the whole tree on each call.
    Walk(m_top, all);
    return int(all.size());
}

TTreeNode* TTreeNodes::Item(int index) const {
    std::vector<TTreeNode*> all;
    // Numbers nodes depth first, parent before children: A with children B and C, followed by D,
    // gives A 0, B 1, C 2 and D 3. An index out of range throws std::out_of_range.
    Walk(m_top, all);
    return all.at(size_t(index));
}

namespace {
void WalkNode(TTreeNode* node, std::vector<TTreeNode*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->Count(); ++i)
        WalkNode(node->Item(i), out);
}
void Walk(const std::vector<std::unique_ptr<TTreeNode>>& list, std::vector<TTreeNode*>& out) {
    for (const auto& n : list)
        WalkNode(n.get(), out);
}
} // namespace

TTreeView::TTreeView(TWinControl* parent) : TWinControl(parent, new QTreeWidget), m_nodes(this) {
    Tree()->setHeaderHidden(true);
    Tree()->setColumnCount(1);
    SetBounds(Left(), Top(), 121, 97);
    QObject::connect(Tree(), &QTreeWidget::currentItemChanged, Bridge(), [this](QTreeWidgetItem* item) {
        // Changes made from code set m_setting and are not reported; the node passed may be null
        // when no item is current.
        if (m_setting || !OnChange)
            return;
        TTreeNode* node = NodeOf(item);
        vcl::Fire(this, [this, node] { OnChange(this, node); });
    });
    QObject::connect(Tree(), &QTreeWidget::itemClicked, Bridge(), [this] { Fire(OnClick); });
}

TTreeView::~TTreeView() {
    // Freeing the nodes while the widget still lives must not raise currentItemChanged into a
    // control being destroyed.
    const QSignalBlocker block(Tree());
    m_nodes.m_top.clear();
}

QTreeWidget* TTreeView::Tree() const {
    return static_cast<QTreeWidget*>(Widget());
}

// Finds the node of an item by a linear search over all nodes; null for a null item or one that no
// node holds.
TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* item) const {
    if (!item)
        return nullptr;
    std::vector<TTreeNode*> all;
    Walk(m_nodes.m_top, all);
    for (TTreeNode* n : all)
        if (n->m_item == item)
            return n;
    return nullptr;
}

TTreeNode* TTreeView::Selected() const {
    return NodeOf(Tree()->currentItem());
}

void TTreeView::SetSelected(TTreeNode* node) {
    m_setting = true;
    // A null node clears the current item; selecting from code does not raise OnChange.
    Tree()->setCurrentItem(node ? node->m_item : nullptr);
    m_setting = false;
}
