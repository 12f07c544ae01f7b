#pragma once
// The standard controls: edit boxes, labels, buttons, check boxes, radio buttons, combo boxes,
// list boxes, memos, group boxes and static texts.
//
// Changes made in code raise these events, which the windows rely on: setting Checked of a check
// box or radio button runs OnClick; setting ItemIndex or Text of a combo box runs no OnChange; an
// edit box's OnChange runs on every change of its text, also one made in code.

#include "Controls.h"
#include "DialogService.h"
#include "Graphics.h"

#include <memory>
#include <string>

class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QGroupBox;

class TEdit : public TWinControl {
public:
    explicit TEdit(TWinControl* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    // In characters; 0 is no limit.
    int MaxLength() const;
    void SetMaxLength(int length);
    // A character other than 0 hides what is typed.
    char PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(char c);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    void SelectAll();
    void Clear() { SetText(""); }
    int SelStart() const;
    void SetSelStart(int position);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const;

private:
    char m_passwordChar = 0;
    int m_maxLength = 0;
    bool m_settingText = false;
    TAlignment m_alignment = TAlignment::taLeftJustify;
};

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    // A label with AutoSize fits its caption (the default).
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const;
    void SetWordWrap(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // With AutoSize the label never gets narrower or lower than its caption.
    void SetBounds(int left, int top, int width, int height) override;

private:
    void ApplyFont() override;
    void Fit();
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_autoSize = true;
    bool m_transparent = true;
};

class TButton : public TWinControl {
public:
    explicit TButton(TWinControl* parent);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Enter anywhere in the window presses a Default button, Esc a Cancel button.
    bool Default() const { return m_default; }
    void SetDefault(bool on);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on);
    // Pressing the button closes its modal window with this result.
    ModalResult GetModalResult() const { return m_modalResult; }
    void SetModalResult(ModalResult result) { m_modalResult = result; }

    void Click() override;

protected:
    TButton(TWinControl* parent, QWidget* widget);

private:
    void Connect();
    bool m_default = false;
    bool m_cancel = false;
    ModalResult m_modalResult = ModalResult::None;
};

enum class TBitBtnKind : uint8_t {
    bkCustom,
    bkOK,
    bkCancel,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TWinControl* parent);
    TBitmap& Glyph() { return m_glyph; }
    // Call after changing Glyph().
    void GlyphChanged();
    TBitBtnKind Kind() const { return m_kind; }
    // A kind gives the button its usual caption and modal result.
    void SetKind(TBitBtnKind kind);

private:
    TBitmap m_glyph;
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
};

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TBitmap& Glyph() { return m_glyph; }
    void GlyphChanged();
    bool Flat() const;
    void SetFlat(bool on);
    // A button with a GroupIndex stays down when pressed.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const;
    void SetDown(bool down);

private:
    TBitmap m_glyph;
    int m_groupIndex = 0;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Checked() const;
    // A change made in code runs OnClick, as the user's click would.
    void SetChecked(bool checked);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

private:
    TAlignment m_alignment = TAlignment::taRightJustify;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Checked() const;
    // Checking in code unchecks the other radio buttons of the same parent and runs OnClick;
    // unchecking in code runs nothing.
    void SetChecked(bool checked);
};

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TWinControl* parent);
    ~TComboBox() override;

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    TStrings& Items() { return *m_items; }
    const TStrings& Items() const { return *m_items; }
    int ItemIndex() const;
    // Runs no OnChange.
    void SetItemIndex(int index);
    std::string Text() const;
    // Runs no OnChange. A drop-down list selects the item with that text, or none.
    void SetText(const std::string& text);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    int DropDownCount() const;
    void SetDropDownCount(int count);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool on);
    void Clear();

    // The user chose an item or typed in the box.
    TNotifyEvent OnChange;
    // The user chose an item from the list.
    TNotifyEvent OnSelect;

    QComboBox* Combo() const;

private:
    void ConnectEdit();
    std::unique_ptr<TStrings> m_items;
    TComboBoxStyle m_style = TComboBoxStyle::csDropDown;
    int m_maxLength = 0;
    bool m_sorted = false;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TWinControl* parent);
    ~TListBox() override;
    TStrings& Items() { return *m_items; }
    const TStrings& Items() const { return *m_items; }
    int ItemIndex() const;
    // Runs no OnClick.
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    int SelCount() const;
    void Clear() { m_items->Clear(); }

    QListWidget* List() const;

private:
    std::unique_ptr<TStrings> m_items;
    bool m_setting = false;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TWinControl* parent);
    ~TMemo() override;
    TStrings& Lines() { return *m_lines; }
    const TStrings& Lines() const { return *m_lines; }
    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool WordWrap() const;
    void SetWordWrap(bool on);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    // In characters; 0 is no limit. Typing stops at the limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

    bool HandleKeyPress(char32_t& key) override;
    QPlainTextEdit* Editor() const;

private:
    friend class MemoLines;
    void ChangedInCode(const std::string& before);
    std::unique_ptr<TStrings> m_lines;
    TScrollStyle m_scrollBars = TScrollStyle::ssNone;
    int m_maxLength = 0;
    bool m_setting = false;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
};

enum class TStaticBorderStyle : uint8_t { sbsNone, sbsSingle, sbsSunken };

// A text that wraps into the lines the control has room for (a path breaks after its "/").
class TStaticText : public TWinControl {
public:
    explicit TStaticText(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TStaticBorderStyle BorderStyle() const { return m_border; }
    void SetBorderStyle(TStaticBorderStyle style);

private:
    std::string m_caption;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TStaticBorderStyle m_border = TStaticBorderStyle::sbsNone;
};

// The window a control sits in, or nullptr.
class TForm* GetParentForm(const TControl* control);
