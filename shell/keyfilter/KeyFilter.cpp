/*
 * Turns a KeyRule into event handlers on a box. Typed keys go through KeyRule::Type, which cases,
 * filters and may replace each key, and shows a balloon when it refuses one. The focus handlers
 * apply Entered on entry and Left on exit. For edits and combo boxes, one HeldText is shared by
 * the key handler and both focus handlers, so exit knows whether entry emptied the box and whether
 * a key was typed since. Each handler wraps the one the box had when attached and calls it after
 * the rule.
 */
#include "KeyFilter.h"

#include "Controls.h"
#include "Dialogs.h"
#include "Format.h"
#include "StdCtrls.h"
#include "Utf8.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Enter and Escape pass before any set is consulted; Backspace passes only when the accepted set
// holds it.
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

// The plain letter of an accented vowel (é and É give E, ü gives U), in the letter case of the
// key; 0 for any other character. Ñ and ñ are letters of their own and have none.
char32_t PlainVowel(char32_t c) {
    // The three arrays pair by index: each string of accented forms belongs to the plain vowel at
    // the same index, so they must stay in step.
    static const std::u32string small[] = {U"áàâäã", U"éèêë", U"íìîï", U"óòôöõ", U"úùûü"};
    static const std::u32string capital[] = {U"ÁÀÂÄÃ", U"ÉÈÊË", U"ÍÌÎÏ", U"ÓÒÔÖÕ", U"ÚÙÛÜ"};
    static const char32_t plain[] = {U'a', U'e', U'i', U'o', U'u'};
    for (size_t v = 0; v < 5; ++v) {
        if (small[v].find(c) != std::u32string::npos)
            return plain[v];
        if (capital[v].find(c) != std::u32string::npos)
            return plain[v] - U'a' + U'A';
    }
    return 0;
}

// What a box emptied on entering held, given back when it is left without a key typed: a click
// to look at a value, or the focus a window hands its first box, must not lose it.
struct HeldText {
    std::string text;
    // held is true only when entering changed the text, so exit restores nothing for a box that
    // entering left alone. typed is set by the key handler.
    bool held = false;
    bool typed = false;
};

void AttachKeys(TControl* control, const KeyRule& rule, const std::shared_ptr<HeldText>& held) {
    // The handler is captured at attach time, so a handler assigned later replaces the rule
    // instead of chaining to it.
    TKeyPressEvent own = control->OnKeyPress;
    control->OnKeyPress = [control, rule, own, held](TObject* sender, char32_t& key) {
        // A zero key is refused: it neither counts as typed nor reaches the box's own handler.
        // held is null for AttachKeyFilter.
        key = rule.Type(control, key);
        if (key != 0 && held)
            held->typed = true;
        if (key != 0 && own)
            own(sender, key);
    };
}

template <class Box> void AttachFocus(Box* box, const KeyRule& rule, const std::shared_ptr<HeldText>& held) {
    TNotifyEvent ownEnter = box->OnEnter;
    box->OnEnter = [box, rule, ownEnter, held](TObject* sender) {
        // On every entry the shared record is replaced with the text from before any emptying, and
        // typed is cleared, so exit only judges this focus.
        const std::string text = box->Text();
        // The focus a window gives when it opens shows the stored value, it does not erase it.
        const std::string entered = TControl::EnteringWithItsWindow() ? text : rule.Entered(text);
        *held = HeldText{text, entered != text, false};
        if (entered != text)
            box->SetText(entered);
        if (ownEnter)
            ownEnter(sender);
    };
    TNotifyEvent ownExit = box->OnExit;
    box->OnExit = [box, rule, ownExit, held](TObject* sender) {
        // Restoring comes before the Left rule. A box emptied on entry and left untouched gets its
        // text back first, and only then is the minimum length checked.
        if (held->held && !held->typed && box->Text().empty())
            box->SetText(held->text);
        held->held = false;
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

KeyRule& KeyRule::EmptyOnEnterWhenHolding(std::vector<std::string> texts) {
    m_emptyOnEnter = true;
    m_emptyTexts = std::move(texts);
    return *this;
}

KeyRule& KeyRule::OneDot() {
    m_oneDot = true;
    return *this;
}

KeyRule& KeyRule::DefaultWhenShorter(int minLength, std::string text) {
    m_minLength = minLength;
    m_exitText = std::move(text);
    return *this;
}

// Order matters: Enter and Escape, then free text, then Backspace without casing, then the cased
// key, then the plain vowel. In an upper box holding Letters, é is unchanged by ToUpper and not in
// the set; PlainVowel gives e, and cased gives E, which is accepted.
char32_t KeyRule::Filter(char32_t key) const {
    if (key == kEnter || key == kEscape)
        return key;
    // Free text takes every letter, so accented ones are upper-cased too (é becomes É).
    if (m_acceptAll)
        return m_case == LetterCase::Upper   ? AnsiUpperCase(key)
               : m_case == LetterCase::Lower ? ToLower(key)
                                             : key;
    if (key == kBackspace)
        return m_accepted.find(kBackspace) != std::u32string::npos ? key : 0;
    const auto cased = [this](char32_t c) {
        return m_case == LetterCase::Upper ? ToUpper(c) : m_case == LetterCase::Lower ? ToLower(c) : c;
    };
    key = cased(key);
    if (m_accepted.find(key) != std::u32string::npos)
        return key;
    // A box that does not take an accented vowel takes its plain letter: the word stays whole.
    if (const char32_t plain = PlainVowel(key)) {
        const char32_t typed = cased(plain);
        if (m_accepted.find(typed) != std::u32string::npos)
            return typed;
    }
    return 0;
}

// The dot test uses the text before the key, so with "12.5" in the box a further "." returns 0.
char32_t KeyRule::Filter(char32_t key, const std::string& text) const {
    key = Filter(key);
    if (m_oneDot && key == U'.' && text.find('.') != std::string::npos)
        return 0;
    return key;
}

namespace {

// How a typed character is named in the hint: a blank has no shape of its own.
std::string Shown(char32_t c) {
    if (c == U' ')
        return "espacio";
    if (c == kBackspace)
        return "retroceso";
    std::string shown = "«";
    utf8::Append(shown, c);
    return shown + "»";
}

bool HoldsAll(const std::u32string& set, const std::u32string& part) {
    for (char32_t c : part)
        if (set.find(c) == std::u32string::npos)
            return false;
    return true;
}

void ShowBalloon(TControl* box, const std::string& title, const std::string& text) {
    TBalloonHint balloon(nullptr);
    balloon.Title = title;
    balloon.Description = text;
    balloon.ShowHint(box);
}

} // namespace

std::string KeyRule::Describe() const {
    if (m_acceptAll)
        return "cualquier carácter";
    std::u32string rest = m_accepted;
    std::vector<std::string> parts;
    // A named group is used only when the set holds all its characters; they are then removed so
    // they are not listed one by one.
    const auto take = [&](const std::u32string& group, const char* name) {
        if (!HoldsAll(rest, group))
            return;
        for (char32_t c : group)
            rest.erase(rest.find(c), 1);
        parts.emplace_back(name);
    };
    take(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "letras A-Z");
    take(U"abcdefghijklmnopqrstuvwxyz", "letras a-z");
    take(U"0123456789", "dígitos 0-9");
    // Leftovers are listed in set order, without Backspace. KeyChars::Letters + Space + Backspace
    // gives "letras A-Z, «Ñ» y espacio", since Ñ is not in the A-Z group.
    for (char32_t c : rest) {
        if (c == kBackspace)
            continue;
        parts.push_back(Shown(c));
    }
    if (parts.empty())
        return "ningún carácter";
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        text += (i + 1 == parts.size() ? " y " : ", ") + parts[i];
    return text;
}

char32_t KeyRule::Type(TControl* box, char32_t key) const {
    const char32_t typed = key;
    const auto* edit = dynamic_cast<const TEdit*>(box);
    const auto* combo = dynamic_cast<const TComboBox*>(box);
    // The text matters only for the dot rule; other controls are filtered against an empty text.
    key = Filter(typed, edit ? edit->Text() : combo ? combo->Text() : std::string());
    // An unchanged key shows nothing. A visible change such as a to A shows nothing either; only a
    // masked edit reports changes.
    if (!box || typed == key)
        return key;
    const std::string accepted = "Esta casilla acepta " + Describe() + ".";
    // If the dot alone passes Filter, OneDot refused it, and that gets its own message.
    if (key == 0 && typed == U'.' && Filter(typed) != 0)
        ShowBalloon(box, "Carácter no aceptado: " + Shown(typed), "Esta casilla ya tiene su punto decimal.");
    else if (key == 0)
        ShowBalloon(box, "Carácter no aceptado: " + Shown(typed), accepted);
    else if (edit && edit->PasswordChar() != 0)
        ShowBalloon(box, "Carácter cambiado: " + Shown(typed) + " se escribió " + Shown(key), accepted);
    return key;
}

// With no listed texts, any text empties the box; with a list, only an exact match such as "0.00"
// does.
std::string KeyRule::Entered(const std::string& text) const {
    if (!m_emptyOnEnter)
        return text;
    if (m_emptyTexts.empty())
        return {};
    for (const std::string& t : m_emptyTexts)
        if (t == text)
            return {};
    return text;
}

std::string KeyRule::Left(const std::string& text) const {
    // DefaultWhenEmpty("N/A") sets the minimum to 1, so an empty box of length 0 gets "N/A". With
    // the default minimum of 0, text is always kept.
    return int(utf8::Length(text)) < m_minLength ? m_exitText : text;
}

void AttachKeyRule(TEdit* box, const KeyRule& rule) {
    // One record per box, shared by the three handlers through their copies of the pointer.
    const auto held = std::make_shared<HeldText>();
    AttachKeys(box, rule, held);
    AttachFocus(box, rule, held);
}

void AttachKeyRule(TComboBox* box, const KeyRule& rule) {
    const auto held = std::make_shared<HeldText>();
    AttachKeys(box, rule, held);
    AttachFocus(box, rule, held);
}

void AttachKeyFilter(TControl* control, const KeyRule& rule) {
    AttachKeys(control, rule, nullptr);
}

LabelMarks::LabelMarks(std::initializer_list<TLabel*> labels) {
    for (TLabel* label : labels)
        label->Font().SetColor(clBlack);
}

// m_bad counts every failed call, so a label that fails twice counts twice.
bool LabelMarks::Check(TLabel* label, bool good) {
    if (!good) {
        label->Font().SetColor(clRed);
        ++m_bad;
    }
    return good;
}
