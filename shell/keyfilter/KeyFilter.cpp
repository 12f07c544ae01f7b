#include "KeyFilter.h"

#include "Controls.h"
#include "StdCtrls.h"

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kEnter = 13;
constexpr char32_t kEscape = 27;

char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    if (c == U'ñ')
        return U'Ñ';
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    if (c == U'Ñ')
        return U'ñ';
    return c;
}

// Characters of a UTF-8 text: every byte that does not continue a sequence starts one.
int CharCount(const std::string& text) {
    int n = 0;
    for (unsigned char b : text)
        if ((b & 0xC0) != 0x80)
            ++n;
    return n;
}

void AttachKeys(TControl* control, const KeyRule& rule) {
    TKeyPressEvent own = control->OnKeyPress;
    control->OnKeyPress = [rule, own](TObject* sender, char32_t& key) {
        key = rule.Filter(key);
        if (key != 0 && own)
            own(sender, key);
    };
}

template <class Box> void AttachFocus(Box* box, const KeyRule& rule) {
    TNotifyEvent ownEnter = box->OnEnter;
    box->OnEnter = [box, rule, ownEnter](TObject* sender) {
        const std::string text = box->Text();
        const std::string entered = rule.Entered(text);
        if (entered != text)
            box->SetText(entered);
        if (ownEnter)
            ownEnter(sender);
    };
    TNotifyEvent ownExit = box->OnExit;
    box->OnExit = [box, rule, ownExit](TObject* sender) {
        const std::string text = box->Text();
        const std::string left = rule.Left(text);
        if (left != text)
            box->SetText(left);
        if (ownExit)
            ownExit(sender);
    };
}

} // namespace

KeyRule::KeyRule(LetterCase letterCase, std::u32string accepted)
    : m_case(letterCase), m_accepted(std::move(accepted)) {}

KeyRule KeyRule::UpperAny() {
    KeyRule rule(LetterCase::Upper, {});
    rule.m_acceptAll = true;
    return rule;
}

KeyRule& KeyRule::EmptyOnEnter() {
    m_emptyOnEnter = true;
    return *this;
}

KeyRule& KeyRule::DefaultWhenShorter(int minLength, std::string text) {
    m_minLength = minLength;
    m_exitText = std::move(text);
    return *this;
}

char32_t KeyRule::Filter(char32_t key) const {
    if (key == kEnter || key == kEscape)
        return key;
    if (m_acceptAll)
        return m_case == LetterCase::Upper ? ToUpper(key) : m_case == LetterCase::Lower ? ToLower(key) : key;
    if (key == kBackspace)
        return m_accepted.find(kBackspace) != std::u32string::npos ? key : 0;
    if (m_case == LetterCase::Upper)
        key = ToUpper(key);
    else if (m_case == LetterCase::Lower)
        key = ToLower(key);
    return m_accepted.find(key) != std::u32string::npos ? key : 0;
}

std::string KeyRule::Entered(const std::string& text) const {
    return m_emptyOnEnter ? std::string() : text;
}

std::string KeyRule::Left(const std::string& text) const {
    return CharCount(text) < m_minLength ? m_exitText : text;
}

void AttachKeyRule(TEdit* box, const KeyRule& rule) {
    AttachKeys(box, rule);
    AttachFocus(box, rule);
}

void AttachKeyRule(TComboBox* box, const KeyRule& rule) {
    AttachKeys(box, rule);
    AttachFocus(box, rule);
}

void AttachKeyFilter(TControl* control, const KeyRule& rule) {
    AttachKeys(control, rule);
}

LabelMarks::LabelMarks(std::initializer_list<TLabel*> labels) {
    for (TLabel* label : labels)
        label->Font().SetColor(clBlack);
}

bool LabelMarks::Check(TLabel* label, bool good) {
    if (!good) {
        label->Font().SetColor(clRed);
        ++m_bad;
    }
    return good;
}
