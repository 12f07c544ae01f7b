#include "KeyFilter.h"

#include "Dialogs.h"
#include "Forms.h"
#include "ScriptedDialogs.h"
#include "StdCtrls.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

namespace {

// The kinds of boxes the windows use.
const KeyRule kName = KeyRule::Upper(KeyChars::Letters + KeyChars::Space + KeyChars::Backspace);
const KeyRule kDigits = KeyRule::Upper(KeyChars::Digits + KeyChars::Backspace);
const KeyRule kRfc = KeyRule::Upper(KeyChars::Letters + KeyChars::Digits + U"&" + KeyChars::Backspace);
const KeyRule kMail =
    KeyRule::Lower(KeyChars::LowerLetters + KeyChars::Digits + U"_-@." + KeyChars::Backspace);
const KeyRule kNothing = KeyRule::Upper(U"");
const KeyRule kFree = KeyRule::UpperAny();

struct KeyCase {
    const char* box;
    const KeyRule* rule;
    char32_t typed;
    char32_t expected; // 0: refused
};

TEST(KeyRuleTest, TypedKeysAreChangedAcceptedOrRefusedPerBoxKind) {
    const KeyCase cases[] = {
        {"name", &kName, U'a', U'A'},
        {"name", &kName, U'Z', U'Z'},
        {"name", &kName, U'ñ', U'Ñ'},
        {"name", &kName, U'Ñ', U'Ñ'},
        {"name", &kName, U' ', U' '},
        {"name", &kName, 8, 8},
        {"name", &kName, U'1', 0},
        // An accented vowel the box does not take becomes its plain letter in the box's case.
        {"name", &kName, U'é', U'E'},
        {"name", &kName, U'É', U'E'},
        {"name", &kName, U'á', U'A'},
        {"name", &kName, U'ü', U'U'},
        {"name", &kName, U'Ü', U'U'},
        {"name", &kName, U'ó', U'O'},
        {"name", &kName, U'í', U'I'},
        {"name", &kName, U'ç', 0}, // no plain vowel: refused
        {"name", &kName, U'€', 0},
        {"name", &kName, U'.', 0},
        {"name", &kName, 13, 13}, // Enter and Esc belong to the window's buttons
        {"name", &kName, 27, 27},
        {"digits", &kDigits, U'7', U'7'},
        {"digits", &kDigits, U'a', 0},
        {"digits", &kDigits, U'-', 0},
        {"digits", &kDigits, 8, 8},
        {"rfc", &kRfc, U'&', U'&'},
        {"rfc", &kRfc, U'x', U'X'},
        {"rfc", &kRfc, U' ', 0},
        {"mail", &kMail, U'A', U'a'},
        {"mail", &kMail, U'Ñ', 0}, // lower-cased to ñ, which an address may not hold
        {"mail", &kMail, U'@', U'@'},
        {"mail", &kMail, U'.', U'.'},
        {"mail", &kMail, U'_', U'_'},
        {"mail", &kMail, U'+', 0},
        {"mail", &kMail, U'É', U'e'},
        {"digits", &kDigits, U'é', 0}, // its plain letter is not in the set either
        {"nothing", &kNothing, U'A', 0},
        {"nothing", &kNothing, 8, 0}, // Backspace passes only when the set holds it
        {"free text", &kFree, U'q', U'Q'},
        {"free text", &kFree, U'ñ', U'Ñ'},
        {"free text", &kFree, U'#', U'#'},
        {"free text", &kFree, U'é', U'É'},
        {"free text", &kFree, U'ü', U'Ü'},
        {"free text", &kFree, U'É', U'É'},
        {"free text", &kFree, 8, 8},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " key " + std::to_string(unsigned(c.typed)));
        EXPECT_EQ(c.rule->Filter(c.typed), c.expected);
    }
}

TEST(KeyRuleTest, OneDotAcceptsASinglePointPerBox) {
    const KeyRule number = KeyRule::Upper(KeyChars::Digits + U"." + KeyChars::Backspace).OneDot();
    EXPECT_EQ(number.Filter(U'.', "12"), U'.');
    EXPECT_EQ(number.Filter(U'.', "12.5"), 0u);
    EXPECT_EQ(number.Filter(U'5', "12.5"), U'5');
    // Without the option any number of points passes.
    EXPECT_EQ(kMail.Filter(U'.', "a.b"), U'.');
}

TEST(KeyRuleTest, EmptyOnEnterWhenHoldingOnlyEmptiesItsDefaults) {
    const KeyRule rule = KeyRule(kDigits).EmptyOnEnterWhenHolding({"0", "0.00"});
    EXPECT_EQ(rule.Entered("0.00"), "");
    EXPECT_EQ(rule.Entered("0"), "");
    EXPECT_EQ(rule.Entered("16.00"), "16.00");
}

TEST(KeyRuleTest, HintNamesTheAcceptedCharacters) {
    const std::pair<const KeyRule*, const char*> cases[] = {
        {&kName, "letras A-Z, «Ñ» y espacio"},
        {&kDigits, "dígitos 0-9"},
        {&kRfc, "letras A-Z, dígitos 0-9, «Ñ» y «&»"},
        {&kMail, "letras a-z, dígitos 0-9, «_», «-», «@» y «.»"},
        {&kNothing, "ningún carácter"},
        {&kFree, "cualquier carácter"},
    };
    for (const auto& [rule, words] : cases)
        EXPECT_EQ(rule->Describe(), words);
}

struct FocusCase {
    const char* name;
    KeyRule rule;
    std::string text;
    std::string afterEnter;
    std::string afterLeave; // of `text`
};

TEST(KeyRuleTest, FocusEmptiesAndLeavingPutsDefaultsBack) {
    const FocusCase cases[] = {
        {"plain box keeps its text", kName, "ABC", "ABC", "ABC"},
        {"plain box may be left empty", kName, "", "", ""},
        {"emptied on entering", KeyRule(kName).EmptyOnEnter(), "N/A", "", "N/A"},
        {"empty gets N/A", KeyRule(kName).EmptyOnEnter().DefaultWhenEmpty("N/A"), "", "", "N/A"},
        {"filled keeps its text", KeyRule(kName).DefaultWhenEmpty("MEXICO"), "CHILE", "CHILE", "CHILE"},
        {"price default", KeyRule(kDigits).DefaultWhenEmpty("0.000000"), "", "", "0.000000"},
        {"short mail gets N/A", KeyRule(kMail).DefaultWhenShorter(12, "N/A"), "a@b.com", "a@b.com", "N/A"},
        {"mail of 12 stays", KeyRule(kMail).DefaultWhenShorter(12, "N/A"), "abcd@efg.com", "abcd@efg.com",
         "abcd@efg.com"},
        {"short postal code emptied", KeyRule(kDigits).EmptyWhenShorter(5), "1234", "1234", ""},
        {"postal code of 5 stays", KeyRule(kDigits).EmptyWhenShorter(5), "12345", "12345", "12345"},
        // Length counts characters: "ÑÑÑÑ" is 8 bytes but 4 characters.
        {"characters not bytes", KeyRule(kName).EmptyWhenShorter(5), "ÑÑÑÑ", "ÑÑÑÑ", ""},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.Entered(c.text), c.afterEnter);
        EXPECT_EQ(c.rule.Left(c.text), c.afterLeave);
    }
}

class KeyFilterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->SetClientWidth(300);
        form->SetClientHeight(200);
    }
    void TearDown() override {
        app.reset();
        VclTesting::ProcessEvents();
    }
    void Activate() { ASSERT_TRUE(VclTesting::Activate(form)); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
};

TEST_F(KeyFilterWindowTest, AttachedRuleFiltersTypingAndRunsTheBoxsOwnHandlers) {
    auto* name = new TEdit(form);
    auto* mail = new TEdit(form);
    mail->SetTop(40);
    mail->SetText("N/A");
    std::u32string seen;
    int ownEnters = 0, ownExits = 0;
    name->OnKeyPress = [&](TObject*, char32_t& key) { seen += key; };
    mail->OnEnter = [&](TObject*) { ++ownEnters; };
    mail->OnExit = [&](TObject*) { ++ownExits; };
    AttachKeyRule(name, kName);
    AttachKeyRule(mail, KeyRule(kMail).EmptyOnEnter().DefaultWhenShorter(12, "N/A"));
    Activate();

    name->SetFocus();
    VclTesting::Type(name, "peña 1-x");
    EXPECT_EQ(name->Text(), "PEÑA X");
    // The box's own handler saw only the accepted keys, already changed.
    EXPECT_EQ(seen, U"PEÑA X");
    VclTesting::Key(name, VK_BACK);
    EXPECT_EQ(name->Text(), "PEÑA ");

    mail->SetFocus();
    EXPECT_EQ(mail->Text(), "");
    VclTesting::Type(mail, "Ventas@Ejemplo.MX");
    EXPECT_EQ(mail->Text(), "ventas@ejemplo.mx");
    name->SetFocus();
    EXPECT_EQ(mail->Text(), "ventas@ejemplo.mx");

    mail->SetFocus();
    VclTesting::Type(mail, "a@b.mx");
    name->SetFocus();
    EXPECT_EQ(mail->Text(), "N/A");
    EXPECT_EQ(ownEnters, 2);
    EXPECT_EQ(ownExits, 2);
}

TEST_F(KeyFilterWindowTest, BoxEmptiedOnEnteringGetsItsTextBackWhenLeftUntouched) {
    auto* street = new TEdit(form);
    street->SetText("AV JUAREZ 10");
    auto* other = new TEdit(form);
    other->SetTop(40);
    AttachKeyRule(street, KeyRule(kName).EmptyOnEnter());
    Activate();
    // The window handed it the focus when it opened: the stored text shows.
    EXPECT_EQ(street->Text(), "AV JUAREZ 10");
    VclTesting::Click(other);
    VclTesting::Click(street);
    EXPECT_EQ(street->Text(), "");
    VclTesting::Click(other);
    EXPECT_EQ(street->Text(), "AV JUAREZ 10");
    // A key typed makes the new text the box's own, even one erased again.
    VclTesting::Click(street);
    VclTesting::Type(street, "x");
    VclTesting::Key(street, VK_BACK);
    VclTesting::Click(other);
    EXPECT_EQ(street->Text(), "");
}

TEST_F(KeyFilterWindowTest, AccentedVowelBecomesItsPlainLetterAndOtherRefusedKeysAreToldInABalloon) {
    auto* city = new TEdit(form);
    AttachKeyRule(city, kName);
    Activate();
    city->SetFocus();
    // "Café de Córdoba", "México", "Güero": every word stays whole, no balloon.
    VclTesting::Type(city, "Café de Córdoba México Güero");
    EXPECT_EQ(city->Text(), "CAFE DE CORDOBA MEXICO GUERO");
    EXPECT_EQ(VclTesting::ShownBalloon(), "");
    // Ñ is a letter of its own.
    VclTesting::Type(city, " ñoño");
    EXPECT_EQ(city->Text(), "CAFE DE CORDOBA MEXICO GUERO ÑOÑO");
    // A character with no plain form is refused with the balloon.
    VclTesting::Type(city, "ç");
    EXPECT_EQ(city->Text(), "CAFE DE CORDOBA MEXICO GUERO ÑOÑO");
    EXPECT_EQ(VclTesting::ShownBalloon(),
              "<b>Carácter no aceptado: «ç»</b><br>Esta casilla acepta letras A-Z, «Ñ» y espacio.");
    // Accepted keys, changed in plain sight, need no balloon: one of the window's own stays.
    TBalloonHint own(nullptr);
    own.Description = "antes";
    own.ShowHint(city);
    VclTesting::Type(city, "éz");
    EXPECT_EQ(VclTesting::ShownBalloon(), "antes");
}

TEST_F(KeyFilterWindowTest, PastedControlCharactersAreRefusedAndTold) {
    auto* name = new TEdit(form);
    name->SetText("ACME");
    auto* memo = new TMemo(form);
    memo->SetTop(40);
    AttachKeyRule(name, kName);
    Activate();
    name->SetFocus();
    // A pasted text with a control character does not go in, and the box says why and where (in
    // the text the box would have held).
    VclTesting::Paste(name, std::string(" S\x01A", 4));
    EXPECT_EQ(name->Text(), "ACME");
    EXPECT_NE(VclTesting::ShownBalloon().find("en la posición 7; la casilla no acepta caracteres de control"),
              std::string::npos)
        << VclTesting::ShownBalloon();
    VclTesting::Paste(name, std::string("\0X", 2));
    EXPECT_EQ(name->Text(), "ACME");
    VclTesting::Paste(name, " SA");
    EXPECT_EQ(name->Text(), "ACME SA");
    // A memo keeps its line breaks and tabs; other control characters are taken out again.
    memo->SetFocus();
    VclTesting::Paste(memo, "UNO\tDOS\nTRES\x7F\x02");
    EXPECT_EQ(memo->Text(), "UNO\tDOS\nTRES");
    EXPECT_NE(VclTesting::ShownBalloon().find("carácter de control DEL"), std::string::npos)
        << VclTesting::ShownBalloon();
    // A character of three bytes that XML refuses goes out whole, its neighbours stay.
    memo->Clear();
    VclTesting::Paste(memo, "A\uFFFFÑ\uFFFEB");
    EXPECT_EQ(memo->Text(), "AÑB");
    EXPECT_NE(VclTesting::ShownBalloon().find("carácter no válido U+FFFF en la posición 2"),
              std::string::npos)
        << VclTesting::ShownBalloon();
}

TEST_F(KeyFilterWindowTest, RefusedKeyNeverReachesTheBox) {
    auto* cp = new TEdit(form);
    int changes = 0;
    cp->OnChange = [&](TObject*) { ++changes; };
    AttachKeyRule(cp, kDigits);
    Activate();
    cp->SetFocus();
    VclTesting::Type(cp, "0a6b1.0-5");
    EXPECT_EQ(cp->Text(), "06105");
    EXPECT_EQ(changes, 5);
}

TEST_F(KeyFilterWindowTest, ComboBoxTakesTheSameRules) {
    auto* combo = new TComboBox(form);
    combo->Items().Add("MATRIZ");
    AttachKeyRule(combo, KeyRule(kName).EmptyWhenShorter(3));
    Activate();
    combo->SetFocus();
    VclTesting::Type(combo, "s1u");
    EXPECT_EQ(combo->Text(), "SU");
    auto* other = new TEdit(form);
    other->SetTop(60);
    other->SetFocus();
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(KeyFilterWindowTest, ValidationTurnsEveryLabelBlackThenBadOnesRed) {
    auto* good = new TLabel(form);
    auto* bad = new TLabel(form);
    auto* other = new TLabel(form);
    good->Font().SetColor(clRed); // red from an earlier failed check
    bad->Font().SetColor(clRed);
    other->Font().SetColor(clBlue); // not ours: left alone
    LabelMarks marks({good, bad});
    EXPECT_TRUE(marks.AllGood());
    EXPECT_TRUE(marks.Check(good, true));
    EXPECT_FALSE(marks.Check(bad, false));
    EXPECT_EQ(good->Font().Color(), clBlack);
    EXPECT_EQ(bad->Font().Color(), clRed);
    EXPECT_EQ(other->Font().Color(), clBlue);
    EXPECT_FALSE(marks.AllGood());
    EXPECT_EQ(marks.BadCount(), 1);
}

} // namespace
