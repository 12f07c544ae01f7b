/*
 * Implements the standard controls over Qt widgets. Each control wraps the widget its constructor
 * creates, reached through Widget(), forwards its setters to that widget, and turns the widget's
 * signals into the control's events through Fire on its Bridge() object. Text typed into one-line
 * boxes passes an EntryValidator, while memo text is cleaned after each change; both refuse
 * control characters and show a tip under the box. The item lists of combo and list boxes are
 * TStrings views over the Qt widgets. Changes made in code are kept from firing the user's events
 * by signal blockers or flags such as m_setting.
 */
#include "StdCtrls.h"

#include "ControlCharacters.h"

#include "Exceptions.h"
#include "Forms.h"
#include "VclPrivate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>
#include <QValidator>

namespace {

// Gives only the horizontal part; callers add the vertical flag. taLeftJustify and any unlisted
// value map to left.
Qt::Alignment HAlign(TAlignment a) {
    switch (a) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// An unchecked cast: callers pass the widget that their control's constructor created.
template <class W> W* As(QWidget* w) {
    return static_cast<W*>(w);
}

// What the user types or pastes into a one-line box: no control character (the box refuses the
// edit and says so over the box) and, with a MaxLength, no more characters than that. Text set in
// code is kept whole (QLineEdit's own limit would cut it). An edit that shortens an over-long text
// is allowed.
class EntryValidator : public QValidator {
public:
    EntryValidator(QLineEdit* edit, int maxLength)
        : QValidator(edit), m_edit(edit), m_max(maxLength), m_current(int(edit->text().size())) {
        // The line edit's own text already holds the proposed text while it is being validated,
        // so the length before the edit is tracked here.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_current = int(text.size()); });
    }
    State validate(QString& input, int&) const override {
        const std::string text = vcl::S(input);
        // The control-character test comes first. A paste holding one control character is refused
        // whole, not trimmed.
        if (const size_t at = ControlCharacters::Find(text); at != std::string::npos) {
            ShowRefusal(ControlCharacters::Describe(text, at));
            return Invalid;
        }
        // A MaxLength of 0 means no length limit. With a maximum of 10: typing into a 10-character
        // text proposes 11, which is over 10 and over 10 already there, so it is Invalid. With 12
        // characters set in code, deleting one proposes 11, and 11 is no more than 12, so it is
        // Acceptable.
        if (m_max == 0 || input.size() <= m_max || input.size() <= m_current)
            return Acceptable;
        return Invalid;
    }

private:
    void ShowRefusal(const std::string& what) const {
        // The tip appears just under the box's bottom-left corner and lasts 3000 ms.
        QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())),
                           vcl::Q("<b>Texto no aceptado</b><br>Contiene un " + what +
                                  "; la casilla no acepta caracteres de control."),
                           m_edit, QRect(), 3000);
    }

    QLineEdit* m_edit;
    int m_max;
    int m_current;
};

} // namespace

TForm* GetParentForm(const TControl* control) {
    // The search starts at the control itself and climbs through Parent(); it returns null when no
    // ancestor is a TForm.
    for (const TControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<TForm*>(const_cast<TControl*>(c)))
            return form;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, new QLineEdit) {
    SetBounds(Left(), Top(), 121, 21);
    // Until SetMaxLength is called, the validator only refuses control characters.
    LineEdit()->setValidator(new EntryValidator(LineEdit(), 0));
    QObject::connect(LineEdit(), &QLineEdit::textChanged, Bridge(), [this] {
        // The flag hides the signal that SetText causes; SetText fires OnChange itself instead.
        if (!m_settingText)
            Fire(OnChange);
    });
}

QLineEdit* TEdit::LineEdit() const {
    return As<QLineEdit>(Widget());
}

std::string TEdit::Text() const {
    return vcl::S(LineEdit()->text());
}

void TEdit::SetText(const std::string& text) {
    const QString before = LineEdit()->text();
    m_settingText = true;
    LineEdit()->setText(vcl::Q(text));
    m_settingText = false;
    // OnChange runs once, and only when the shown text really changed: setting the same text fires
    // nothing.
    if (LineEdit()->text() != before && OnChange)
        OnChange(this);
}

int TEdit::MaxLength() const {
    return m_maxLength;
}

void TEdit::SetMaxLength(int length) {
    // A negative length counts as 0, that is, no limit. The old validator is deleted before a new
    // one is set, so one validator acts at a time.
    m_maxLength = length > 0 ? length : 0;
    delete LineEdit()->validator();
    LineEdit()->setValidator(new EntryValidator(LineEdit(), m_maxLength));
}

void TEdit::SetPasswordChar(char c) {
    m_passwordChar = c;
    LineEdit()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    // Qt draws its own dot unless the style is told which character to show.
    LineEdit()->setStyleSheet(c ? QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                      .arg(int(static_cast<unsigned char>(c)))
                                : QString());
}

bool TEdit::ReadOnly() const {
    return LineEdit()->isReadOnly();
}

void TEdit::SetReadOnly(bool on) {
    LineEdit()->setReadOnly(on);
}

void TEdit::SelectAll() {
    LineEdit()->selectAll();
}

int TEdit::SelStart() const {
    return LineEdit()->cursorPosition();
}

void TEdit::SetSelStart(int position) {
    LineEdit()->setCursorPosition(position);
}

void TEdit::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    // The text stays vertically centred whatever the horizontal alignment.
    LineEdit()->setAlignment(HAlign(alignment) | Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TWinControl* parent) : TControl(parent, new QLabel) {
    As<QLabel>(Widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const {
    return vcl::S(As<QLabel>(Widget())->text());
}

void TLabel::SetCaption(const std::string& caption) {
    auto* label = As<QLabel>(Widget());
    // Plain text, so any markup in the caption is shown as it is written.
    label->setTextFormat(Qt::PlainText);
    label->setText(vcl::Q(caption));
    Fit();
}

void TLabel::Fit() {
    // Fit does nothing unless AutoSize is on. A wrapping label keeps its width and takes the
    // height that width needs; otherwise width and height both come from sizeHint.
    if (!m_autoSize)
        return;
    auto* label = As<QLabel>(Widget());
    const QSize hint = label->sizeHint();
    if (label->wordWrap())
        SetHeight(label->heightForWidth(Width()));
    else
        SetBounds(Left(), Top(), hint.width(), hint.height());
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    auto* label = As<QLabel>(Widget());
    // The label may be null here, and the check covers it. With AutoSize and no wrapping, the
    // bounds never shrink below the text: a hint of 60×15 turns SetBounds(x, y, 40, 20) into
    // 60×20.
    if (m_autoSize && label && !label->wordWrap()) {
        const QSize hint = label->sizeHint();
        width = std::max(width, hint.width());
        height = std::max(height, hint.height());
    }
    TControl::SetBounds(left, top, width, height);
}

void TLabel::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    As<QLabel>(Widget())->setAlignment(HAlign(alignment) | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool on) {
    m_autoSize = on;
    Fit();
}

bool TLabel::WordWrap() const {
    return As<QLabel>(Widget())->wordWrap();
}

void TLabel::SetWordWrap(bool on) {
    As<QLabel>(Widget())->setWordWrap(on);
    Fit();
}

void TLabel::SetTransparent(bool on) {
    m_transparent = on;
    // The background is filled only when the label is not transparent and has a colour of its own.
    Widget()->setAutoFillBackground(!on && Color() != clDefault);
}

void TLabel::ApplyFont() {
    TControl::ApplyFont();
    // A new font can change the text's size, so the label is fitted again.
    Fit();
}

// ---------------------------------------------------------------------------------------------
// Buttons

TButton::TButton(TWinControl* parent) : TWinControl(parent, new QPushButton) {
    SetBounds(Left(), Top(), 75, 25);
    Connect();
}

TButton::TButton(TWinControl* parent, QWidget* widget) : TWinControl(parent, widget) {
    SetBounds(Left(), Top(), 75, 25);
    Connect();
}

void TButton::Connect() {
    auto* b = As<QPushButton>(Widget());
    // With autoDefault off, a button does not become the one Enter presses just because it has
    // focus; only SetDefault makes it default.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, Bridge(), [this] { vcl::Fire(this, [this] { Click(); }); });
}

std::string TButton::Caption() const {
    return vcl::S(As<QPushButton>(Widget())->text());
}

void TButton::SetCaption(const std::string& caption) {
    As<QPushButton>(Widget())->setText(vcl::Q(caption));
}

void TButton::SetDefault(bool on) {
    m_default = on;
    As<QPushButton>(Widget())->setDefault(on);
    // Turning the role on takes it for this button. Turning it off clears the form's default only
    // when this button held it, so another default button keeps its role.
    if (TForm* form = GetParentForm(this))
        form->SetDefaultControl(on ? this
                                   : (form->DefaultControl() == this ? nullptr : form->DefaultControl()));
}

void TButton::SetCancel(bool on) {
    m_cancel = on;
    // The same rule applies to the form's cancel control.
    if (TForm* form = GetParentForm(this))
        form->SetCancelControl(on ? this : (form->CancelControl() == this ? nullptr : form->CancelControl()));
}

void TButton::Click() {
    if (m_modalResult != ModalResult::None)
        if (TForm* form = GetParentForm(this))
            form->SetModalResult(m_modalResult);
    TControl::Click();
}

TBitBtn::TBitBtn(TWinControl* parent) : TButton(parent, new QPushButton) {}

void TBitBtn::GlyphChanged() {
    auto* b = As<QPushButton>(Widget());
    b->setIcon(m_glyph.Empty() ? QIcon() : QIcon(QPixmap::fromImage(m_glyph.Image())));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    m_kind = kind;
    struct KindInfo {
        const char* caption;
        ModalResult result;
    };
    // The table is indexed by the TBitBtnKind value, so its order must follow the enum's. bkClose
    // has the result None, so it sets no result.
    static const KindInfo kinds[] = {{"", ModalResult::None},           {"Aceptar", ModalResult::Ok},
                                     {"Cancelar", ModalResult::Cancel}, {"&Sí", ModalResult::Yes},
                                     {"&No", ModalResult::No},          {"&Cerrar", ModalResult::None},
                                     {"Anular", ModalResult::Abort},    {"&Reintentar", ModalResult::Retry},
                                     {"&Omitir", ModalResult::Ignore}};
    const KindInfo& k = kinds[size_t(kind)];
    // A custom kind keeps the caption and result it already has.
    if (kind == TBitBtnKind::bkCustom)
        return;
    SetCaption(k.caption);
    SetModalResult(k.result);
    // OK and Yes become the form's default button; Cancel and No become its cancel button.
    if (kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes)
        SetDefault(true);
    if (kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo)
        SetCancel(true);
}

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, new QToolButton) {
    auto* b = As<QToolButton>(Widget());
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Never takes focus, so clicking it leaves focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    SetBounds(Left(), Top(), 23, 22);
    QObject::connect(b, &QToolButton::clicked, Bridge(), [this] { vcl::Fire(this, [this] { Click(); }); });
}

std::string TSpeedButton::Caption() const {
    return vcl::S(As<QToolButton>(Widget())->text());
}

void TSpeedButton::SetCaption(const std::string& caption) {
    As<QToolButton>(Widget())->setText(vcl::Q(caption));
}

void TSpeedButton::GlyphChanged() {
    As<QToolButton>(Widget())->setIcon(m_glyph.Empty() ? QIcon()
                                                       : QIcon(QPixmap::fromImage(m_glyph.Image())));
}

bool TSpeedButton::Flat() const {
    return As<QToolButton>(Widget())->autoRaise();
}

void TSpeedButton::SetFlat(bool on) {
    As<QToolButton>(Widget())->setAutoRaise(on);
}

void TSpeedButton::SetGroupIndex(int index) {
    m_groupIndex = index;
    // A nonzero group index makes the button a toggle. SetDown has no effect on a button that is
    // not checkable.
    As<QToolButton>(Widget())->setCheckable(index != 0);
}

bool TSpeedButton::Down() const {
    return As<QToolButton>(Widget())->isChecked();
}

void TSpeedButton::SetDown(bool down) {
    As<QToolButton>(Widget())->setChecked(down);
}

// ---------------------------------------------------------------------------------------------
// Check box and radio button

TCheckBox::TCheckBox(TWinControl* parent) : TWinControl(parent, new QCheckBox) {
    SetBounds(Left(), Top(), 97, 17);
    // `clicked` comes from the user only; a change in code runs OnClick from SetChecked.
    QObject::connect(As<QCheckBox>(Widget()), &QCheckBox::clicked, Bridge(), [this] { Fire(OnClick); });
}

std::string TCheckBox::Caption() const {
    return vcl::S(As<QCheckBox>(Widget())->text());
}

void TCheckBox::SetCaption(const std::string& caption) {
    As<QCheckBox>(Widget())->setText(vcl::Q(caption));
}

bool TCheckBox::Checked() const {
    return As<QCheckBox>(Widget())->isChecked();
}

void TCheckBox::SetChecked(bool checked) {
    // No change means no Click, so OnClick runs only when the state really flips.
    if (checked == Checked())
        return;
    As<QCheckBox>(Widget())->setChecked(checked);
    Click();
}

void TCheckBox::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    // Left justification puts the text left of the box by laying the widget out right to left.
    Widget()->setLayoutDirection(alignment == TAlignment::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TWinControl* parent) : TWinControl(parent, new QRadioButton) {
    SetBounds(Left(), Top(), 113, 17);
    QObject::connect(As<QRadioButton>(Widget()), &QRadioButton::clicked, Bridge(), [this] { Fire(OnClick); });
}

std::string TRadioButton::Caption() const {
    return vcl::S(As<QRadioButton>(Widget())->text());
}

void TRadioButton::SetCaption(const std::string& caption) {
    As<QRadioButton>(Widget())->setText(vcl::Q(caption));
}

bool TRadioButton::Checked() const {
    return As<QRadioButton>(Widget())->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
    auto* b = As<QRadioButton>(Widget());
    if (checked == b->isChecked())
        return;
    if (!checked) {
        // Qt keeps one button of a group checked; code may clear them all here.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        return;
    }
    // Qt unchecks the other buttons of the group; Click runs only for this one.
    b->setChecked(true);
    Click();
}

// ---------------------------------------------------------------------------------------------
// Combo box and list box

namespace {

// Every change is made under a QSignalBlocker, so editing the list in code fires no event. A bad
// index throws Exception rather than reaching Qt.
class ComboItems : public TStrings {
public:
    explicit ComboItems(QComboBox* box) : m_box(box) {}
    int Count() const override { return m_box->count(); }
    std::string Strings(int index) const override { return vcl::S(m_box->itemText(Check(index))); }
    void SetStrings(int index, const std::string& s) override {
        const QSignalBlocker block(m_box);
        m_box->setItemText(Check(index), vcl::Q(s));
    }
    void Insert(int index, const std::string& s) override {
        const QSignalBlocker block(m_box);
        // The typed text is saved and put back afterwards, because setCurrentIndex would replace
        // it with the chosen item.
        const QString text = m_box->isEditable() ? m_box->currentText() : QString();
        const int current = m_box->currentIndex();
        m_box->insertItem(index, vcl::Q(s));
        // A list keeps what was chosen; an item added to an empty box is not chosen by itself.
        m_box->setCurrentIndex(current < 0 ? -1 : (index <= current ? current + 1 : current));
        if (m_box->isEditable())
            m_box->setEditText(text);
    }
    void Delete(int index) override {
        const QSignalBlocker block(m_box);
        m_box->removeItem(Check(index));
    }
    void Clear() override {
        const QSignalBlocker block(m_box);
        // Clearing the items keeps what the user typed.
        const QString text = m_box->isEditable() ? m_box->currentText() : QString();
        m_box->clear();
        if (m_box->isEditable())
            m_box->setEditText(text);
    }

private:
    int Check(int index) const {
        if (index < 0 || index >= m_box->count())
            throw Exception("Índice de lista fuera de límites (" + std::to_string(index) + ")");
        return index;
    }
    QComboBox* m_box;
};

class ListItems : public TStrings {
public:
    explicit ListItems(QListWidget* list) : m_list(list) {}
    int Count() const override { return m_list->count(); }
    std::string Strings(int index) const override { return vcl::S(Item(index)->text()); }
    void SetStrings(int index, const std::string& s) override { Item(index)->setText(vcl::Q(s)); }
    void Insert(int index, const std::string& s) override {
        const QSignalBlocker block(m_list);
        m_list->insertItem(index, vcl::Q(s));
    }
    void Delete(int index) override {
        const QSignalBlocker block(m_list);
        // takeItem hands the item back to the caller, so it is deleted here.
        delete m_list->takeItem(Row(index));
    }
    void Clear() override {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }

private:
    int Row(int index) const {
        if (index < 0 || index >= m_list->count())
            throw Exception("Índice de lista fuera de límites (" + std::to_string(index) + ")");
        return index;
    }
    QListWidgetItem* Item(int index) const { return m_list->item(Row(index)); }
    QListWidget* m_list;
};

// A combo box whose chosen item is never only partly readable: when the box is too narrow for it,
// hovering shows the whole text as a tip (unless the program gave the box a hint of its own), and
// the drop-down list is as wide as its widest item.
class WholeTextCombo : public QComboBox {
public:
    bool TextCut() const {
        // Compares the text's width in pixels with the edit field that the style draws inside the
        // box.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().horizontalAdvance(currentText()) > field.width();
    }

    void showPopup() override {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
        // Leaves room for the frame on both sides, a scroll bar and 16 more pixels. The list is
        // never narrower than the box.
        const int margins = 2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
        view()->setMinimumWidth(std::max(width(), widest + margins));
        QComboBox::showPopup();
    }

protected:
    // Tooltip events are answered by Tip first; everything else goes to QComboBox.
    bool event(QEvent* e) override { return Tip(e) || QComboBox::event(e); }
    // The box's own text field (a box the user types in) asks for its tip here.
    bool eventFilter(QObject* watched, QEvent* e) override {
        return (watched == lineEdit() && Tip(e)) || QComboBox::eventFilter(watched, e);
    }

private:
    bool Tip(QEvent* e) {
        // Returns false, and leaves the event to Qt, when the box has its own tooltip or its text
        // fits.
        if (e->type() != QEvent::ToolTip || !toolTip().isEmpty() || !TextCut())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), currentText(), this);
        return true;
    }
};

} // namespace

TComboBox::TComboBox(TWinControl* parent) : TWinControl(parent, new WholeTextCombo) {
    auto* box = Combo();
    // Editable by default (a drop-down the user may type in). NoInsert keeps Enter from adding the
    // typed text as a new item.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    m_items = std::make_unique<ComboItems>(box);
    SetBounds(Left(), Top(), 145, 21);
    // `activated` is the user's choice only; changes made in code run no OnChange.
    QObject::connect(box, &QComboBox::activated, Bridge(), [this] {
        // OnChange runs before OnSelect.
        Fire(OnChange);
        Fire(OnSelect);
    });
    ConnectEdit();
}

TComboBox::~TComboBox() = default;

QComboBox* TComboBox::Combo() const {
    return As<QComboBox>(Widget());
}

void TComboBox::ConnectEdit() {
    // Called again each time a style makes the box editable, since the line edit may then be a new
    // one. The validator is added only when the edit has none.
    if (QLineEdit* edit = Combo()->lineEdit()) {
        edit->installEventFilter(Combo());
        // 32767 stands for no limit.
        edit->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
        if (!edit->validator())
            edit->setValidator(new EntryValidator(edit, 0));
        QObject::connect(edit, &QLineEdit::textEdited, Bridge(), [this] { Fire(OnChange); });
    }
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    if (style == m_style)
        return;
    m_style = style;
    auto* box = Combo();
    const QSignalBlocker block(box);
    // The chosen item is kept across the switch between typing and pick-only.
    const int index = box->currentIndex();
    box->setEditable(style != TComboBoxStyle::csDropDownList);
    box->setCurrentIndex(index);
    if (box->isEditable()) {
        box->setInsertPolicy(QComboBox::NoInsert);
        ConnectEdit();
    }
}

int TComboBox::ItemIndex() const {
    auto* box = Combo();
    const int index = box->currentIndex();
    // What is typed in the box selects the item only while it matches it.
    if (box->isEditable() && index >= 0 && box->itemText(index) != box->currentText())
        return -1;
    return index;
}

void TComboBox::SetItemIndex(int index) {
    auto* box = Combo();
    const QSignalBlocker block(box);
    // An index out of range clears the choice.
    if (index < -1 || index >= box->count())
        index = -1;
    box->setCurrentIndex(index);
    if (box->isEditable())
        box->setEditText(index >= 0 ? box->itemText(index) : QString());
}

std::string TComboBox::Text() const {
    return vcl::S(Combo()->currentText());
}

void TComboBox::SetText(const std::string& text) {
    auto* box = Combo();
    const QSignalBlocker block(box);
    const QString t = vcl::Q(text);
    if (box->isEditable()) {
        // MatchFixedString ignores case, so the exact comparison chooses only an item spelt the
        // same way. Setting "dos" against "Dos" shows "dos", and ItemIndex then gives −1.
        const int index = box->findText(t, Qt::MatchFixedString);
        if (index >= 0 && box->itemText(index) == t)
            box->setCurrentIndex(index);
        // The text is cut to MaxLength because code bypasses the edit's own limit here.
        box->setEditText(m_maxLength > 0 ? t.left(m_maxLength) : t);
    } else {
        // In a pick-only box a text with no matching item clears the choice.
        box->setCurrentIndex(box->findText(t, Qt::MatchFixedString));
    }
}

void TComboBox::SetMaxLength(int length) {
    m_maxLength = length;
    if (QLineEdit* edit = Combo()->lineEdit())
        edit->setMaxLength(length > 0 ? length : 32767);
}

int TComboBox::DropDownCount() const {
    return Combo()->maxVisibleItems();
}

void TComboBox::SetDropDownCount(int count) {
    Combo()->setMaxVisibleItems(count);
}

void TComboBox::SetSorted(bool on) {
    m_sorted = on;
    if (on) {
        const QSignalBlocker block(Combo());
        // The items are sorted once, when Sorted is turned on; items added later are not sorted
        // here.
        Combo()->model()->sort(0);
    }
}

void TComboBox::Clear() {
    const QSignalBlocker block(Combo());
    Combo()->clear();
    // Unlike Items()->Clear(), this also empties the typed text.
    if (Combo()->isEditable())
        Combo()->setEditText(QString());
}

TListBox::TListBox(TWinControl* parent) : TWinControl(parent, new QListWidget) {
    m_items = std::make_unique<ListItems>(List());
    SetBounds(Left(), Top(), 121, 97);
    QObject::connect(List(), &QListWidget::currentRowChanged, Bridge(), [this] {
        // Only a row change made by the user fires OnClick; SetItemIndex and SetSelected raise
        // m_setting.
        if (!m_setting)
            Fire(OnClick);
    });
}

TListBox::~TListBox() = default;

QListWidget* TListBox::List() const {
    return As<QListWidget>(Widget());
}

int TListBox::ItemIndex() const {
    return List()->currentRow();
}

void TListBox::SetItemIndex(int index) {
    m_setting = true;
    // An index out of range clears the current row.
    List()->setCurrentRow(index >= 0 && index < List()->count() ? index : -1);
    m_setting = false;
}

bool TListBox::Selected(int index) const {
    // item() gives null for a bad index, which reads as not selected.
    QListWidgetItem* item = List()->item(index);
    return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
    if (QListWidgetItem* item = List()->item(index)) {
        m_setting = true;
        item->setSelected(selected);
        m_setting = false;
    }
}

bool TListBox::MultiSelect() const {
    return List()->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TListBox::SetMultiSelect(bool on) {
    List()->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TListBox::SelCount() const {
    return int(List()->selectedItems().size());
}

// ---------------------------------------------------------------------------------------------
// Memo

class MemoLines : public TStrings {
public:
    // Keeps no lines of its own. Each change splits the memo's text, edits the vector and joins it
    // back through TMemo::SetText, so a change fires OnChange at most once, and only when the text
    // differs.
    explicit MemoLines(TMemo* memo) : m_memo(memo) {}
    int Count() const override { return int(Get().size()); }
    std::string Strings(int index) const override { return Get().at(size_t(Check(index))); }
    void SetStrings(int index, const std::string& s) override {
        auto lines = Get();
        lines.at(size_t(Check(index))) = s;
        Put(lines);
    }
    void Insert(int index, const std::string& s) override {
        auto lines = Get();
        // Accepts index == Count, which appends a line.
        if (index < 0 || index > int(lines.size()))
            throw Exception("Índice de lista fuera de límites (" + std::to_string(index) + ")");
        lines.insert(lines.begin() + index, s);
        Put(lines);
    }
    void Delete(int index) override {
        auto lines = Get();
        lines.erase(lines.begin() + Check(index));
        Put(lines);
    }
    void Clear() override { m_memo->SetText(""); }
    std::string Text() const override {
        const std::string t = m_memo->Text();
        // A line list ends with a newline; an empty memo stays empty.
        return t.empty() || t.back() == '\n' ? t : t + "\n";
    }

private:
    int Check(int index) const {
        if (index < 0 || index >= Count())
            throw Exception("Índice de lista fuera de límites (" + std::to_string(index) + ")");
        return index;
    }
    // "a\nb" and "a\nb\n" both give ["a","b"], "a\n\nb" gives ["a","","b"], "\n" gives [""], and
    // "" gives no lines.
    std::vector<std::string> Get() const {
        std::vector<std::string> lines;
        const std::string t = m_memo->Text();
        if (t.empty())
            return lines;
        size_t start = 0;
        while (start <= t.size()) {
            size_t end = t.find('\n', start);
            if (end == std::string::npos) {
                lines.push_back(t.substr(start));
                break;
            }
            lines.push_back(t.substr(start, end - start));
            start = end + 1;
            if (start == t.size())
                break;
        }
        return lines;
    }
    // Lines are joined with "\n" and no newline at the end.
    void Put(const std::vector<std::string>& lines) {
        std::string t;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i)
                t += '\n';
            t += lines[i];
        }
        m_memo->SetText(t);
    }
    TMemo* m_memo;
};

TMemo::TMemo(TWinControl* parent) : TWinControl(parent, new QPlainTextEdit) {
    m_lines = std::make_unique<MemoLines>(this);
    SetBounds(Left(), Top(), 185, 89);
    Editor()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, Bridge(), [this] {
        // Text set in code, and the cleaned text put back below, skip the check.
        if (m_setting)
            return;
        // What the user types or pastes holds no control character (line breaks and tabs are
        // text here): such characters are taken out again, and the memo says so.
        const std::string text = vcl::S(Editor()->toPlainText());
        if (const size_t at = ControlCharacters::Find(text, true); at != std::string::npos) {
            std::string kept = text;
            // Each control character is erased with its full length, and the search starts again
            // from the beginning of what is kept.
            for (size_t i = at; i != std::string::npos; i = ControlCharacters::Find(kept, true))
                kept.erase(i, ControlCharacters::Length(kept, i));
            // The cursor moves back by the removed count in Qt's units, clamped to the text: at
            // position 10 with 2 removed it lands on 8.
            const int position = Editor()->textCursor().position();
            const int removed = int(vcl::Q(text).size() - vcl::Q(kept).size());
            m_setting = true;
            Editor()->setPlainText(vcl::Q(kept));
            m_setting = false;
            QTextCursor cursor = Editor()->textCursor();
            cursor.setPosition(
                std::max(0, std::min(position - removed, int(Editor()->toPlainText().size()))));
            Editor()->setTextCursor(cursor);
            QToolTip::showText(Editor()->mapToGlobal(QPoint(0, Editor()->height())),
                               vcl::Q("<b>Texto no aceptado</b><br>Contenía un " +
                                      ControlCharacters::Describe(text, at) +
                                      "; la casilla no acepta caracteres de control."),
                               Editor(), QRect(), 3000);
        }
        // OnChange runs after the cleaning, whether or not anything was removed.
        Fire(OnChange);
    });
}

TMemo::~TMemo() = default;

QPlainTextEdit* TMemo::Editor() const {
    return As<QPlainTextEdit>(Widget());
}

std::string TMemo::Text() const {
    return vcl::S(Editor()->toPlainText());
}

void TMemo::SetText(const std::string& text) {
    const std::string before = Text();
    m_setting = true;
    Editor()->setPlainText(vcl::Q(text));
    m_setting = false;
    ChangedInCode(before);
}

void TMemo::ChangedInCode(const std::string& before) {
    // OnChange runs only when the text really changed.
    if (Text() != before && OnChange)
        OnChange(this);
}

bool TMemo::ReadOnly() const {
    return Editor()->isReadOnly();
}

void TMemo::SetReadOnly(bool on) {
    Editor()->setReadOnly(on);
}

bool TMemo::WordWrap() const {
    return Editor()->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrap(bool on) {
    Editor()->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    m_scrollBars = style;
    // Each chosen direction scrolls as needed; the other is never shown.
    const bool h = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
    const bool v = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
    Editor()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    Editor()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool TMemo::HandleKeyPress(char32_t& key) {
    TWinControl::HandleKeyPress(key);
    // At MaxLength, a printable key with nothing selected is dropped by setting it to 0. With a
    // selection, typing replaces the selection and is let through.
    if (m_maxLength > 0 && key >= 0x20 && Editor()->toPlainText().size() >= m_maxLength &&
        !Editor()->textCursor().hasSelection())
        key = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent, new QGroupBox) {
    SetBounds(Left(), Top(), 185, 105);
}

std::string TGroupBox::Caption() const {
    return vcl::S(As<QGroupBox>(Widget())->title());
}

void TGroupBox::SetCaption(const std::string& caption) {
    As<QGroupBox>(Widget())->setTitle(vcl::Q(caption));
}

TStaticText::TStaticText(TWinControl* parent) : TWinControl(parent, new QLabel) {
    auto* label = As<QLabel>(Widget());
    label->setTextFormat(Qt::PlainText);
    // A text longer than the control goes on in the lines below, when the control has them.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TStaticText::Caption() const {
    return m_caption;
}

void TStaticText::SetCaption(const std::string& caption) {
    m_caption = caption;
    // A path has no blanks to wrap at: it may break after each "/".
    QString shown = vcl::Q(caption);
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    As<QLabel>(Widget())->setText(shown);
}

void TStaticText::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    As<QLabel>(Widget())->setAlignment(HAlign(alignment) | Qt::AlignTop);
}

void TStaticText::SetBorderStyle(TStaticBorderStyle style) {
    m_border = style;
    auto* label = As<QLabel>(Widget());
    // None has no frame, Single draws a plain box and Sunken draws a sunken panel.
    switch (style) {
    case TStaticBorderStyle::sbsNone:
        label->setFrameStyle(QFrame::NoFrame);
        break;
    case TStaticBorderStyle::sbsSingle:
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
    case TStaticBorderStyle::sbsSunken:
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
}
