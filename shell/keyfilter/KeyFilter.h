#pragma once
// Key rules of the program's text boxes, attached to a box in one line:
//
//   AttachKeyRule(Edit7, KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace).EmptyOnEnter());
//   AttachKeyRule(Edit8, KeyRule::Upper(KeyChars::Letters + KeyChars::Space + KeyChars::Backspace)
//                            .EmptyOnEnter().DefaultWhenEmpty("N/A"));
//   AttachKeyRule(Edit19, KeyRule::Lower(KeyChars::LowerLetters + KeyChars::Digits + U"_-@." +
//                                        KeyChars::Backspace).EmptyOnEnter().DefaultWhenShorter(12, "N/A"));
//
// Typing: the key's letter case is changed first (upper: a-z become A-Z and "ñ" becomes "Ñ";
// lower: the other way round; accented letters keep their case), then the key is refused unless
// the changed character is in the box's accepted set. An accented vowel the set does not hold
// becomes its plain letter in the box's case when the set holds that (é and É give E in an upper
// box, ü gives U): only characters with no plain form are refused, with the balloon. Backspace is a key like
// any other and passes only when the set holds KeyChars::Backspace. Enter and Esc always pass: they put
// nothing into the box and belong to the window's default and cancel buttons.
//
// Focus: a rule may empty the box when the user or the program moves the focus into it (not when
// its window opens or comes back and hands it the focus); a box so emptied gets its text back when
// it is left with no key typed. A rule may also put a text back (or empty the box) when the box is
// left holding fewer characters than a minimum.
//
// Attaching keeps the handlers the box already has: the rule runs first, then the box's own
// OnKeyPress (not for a refused key), OnEnter and OnExit. Assign a box's own handlers before
// attaching its rule, or they replace the rule.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class TControl;
class TEdit;
class TComboBox;
class TLabel;

// Character sets to build accepted sets from; join them with `+`.
namespace KeyChars {
inline const std::u32string Letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ"; // capitals and Ñ
inline const std::u32string LowerLetters = U"abcdefghijklmnopqrstuvwxyz";
inline const std::u32string Digits = U"0123456789";
inline const std::u32string Space = U" ";
inline const std::u32string Backspace = U"\b";
} // namespace KeyChars

enum class LetterCase : unsigned char { Keep, Upper, Lower };

class KeyRule {
public:
    KeyRule() = default;
    KeyRule(LetterCase letterCase, std::u32string accepted);
    // The usual boxes: letters upper-cased (names, addresses, codes).
    static KeyRule Upper(std::u32string accepted) { return {LetterCase::Upper, std::move(accepted)}; }
    // E-mail boxes and user names: letters lower-cased.
    static KeyRule Lower(std::u32string accepted) { return {LetterCase::Lower, std::move(accepted)}; }
    // Free-text boxes: every key passes, letters upper-cased, accented ones included (é becomes É).
    static KeyRule UpperAny();

    // The box empties itself when it receives the focus.
    KeyRule& EmptyOnEnter();
    // The box empties itself when it receives the focus holding one of these texts (a default
    // such as "0.00" or "N/A"); any other text stays.
    KeyRule& EmptyOnEnterWhenHolding(std::vector<std::string> texts);
    // A "." is accepted only while the box holds none (numbers with one decimal point).
    KeyRule& OneDot();
    // Left empty, the box shows `text` again.
    KeyRule& DefaultWhenEmpty(std::string text) { return DefaultWhenShorter(1, std::move(text)); }
    // Left with fewer than `minLength` characters, the box shows `text` (which may be empty).
    KeyRule& DefaultWhenShorter(int minLength, std::string text);
    // Left with fewer than `minLength` characters, the box is emptied.
    KeyRule& EmptyWhenShorter(int minLength) { return DefaultWhenShorter(minLength, ""); }

    // The character that goes into the box for a typed key, or 0 when the key is refused.
    char32_t Filter(char32_t key) const;
    // The same for a box that holds `text` now.
    char32_t Filter(char32_t key, const std::string& text) const;
    // Filter for a key typed into `box`: a refused key, and in a masked box (passwords, where the
    // user cannot see it) a changed one, shows the balloon hint over the box naming the accepted
    // characters. Every box with a rule types through here.
    char32_t Type(TControl* box, char32_t key) const;
    // The accepted characters in words, for the hint: "letras A-Z, Ñ, dígitos 0-9 y espacio".
    std::string Describe() const;
    // The box's text after it received the focus holding `text`.
    std::string Entered(const std::string& text) const;
    // The box's text after it was left holding `text`. Length counts characters, not bytes.
    std::string Left(const std::string& text) const;

    LetterCase Case() const { return m_case; }
    const std::u32string& Accepted() const { return m_accepted; }

private:
    LetterCase m_case = LetterCase::Keep;
    std::u32string m_accepted;
    bool m_acceptAll = false;
    bool m_emptyOnEnter = false;
    bool m_oneDot = false;
    std::vector<std::string> m_emptyTexts; // empty: any text
    int m_minLength = 0;
    std::string m_exitText;
};

// Typing rule and focus rules on a text box or an editable combo box.
void AttachKeyRule(TEdit* box, const KeyRule& rule);
void AttachKeyRule(TComboBox* box, const KeyRule& rule);
// Only the typing rule, for any other control that takes keys (memos, grids); the focus rules of
// the rule are not used.
void AttachKeyFilter(TControl* control, const KeyRule& rule);

// The colour rule of validation: every label that a check may colour turns black first, then the
// label of each bad box turns red.
//
//   LabelMarks marks({Label1, Label2, Label3});
//   marks.Check(Label1, !Edit1->Text().empty());
//   marks.Check(Label2, Edit2->Text().size() >= 12);
//   if (!marks.AllGood()) { ...summary message...; return; }
class LabelMarks {
public:
    // Colours every given label black.
    LabelMarks(std::initializer_list<TLabel*> labels);
    // Colours `label` red when `good` is false; answers `good`.
    bool Check(TLabel* label, bool good);
    // No check so far found a bad box.
    bool AllGood() const { return m_bad == 0; }
    int BadCount() const { return m_bad; }

private:
    int m_bad = 0;
};
