/*
 * These tests drive the advanced-settings window and the AdvancedSettings readers in a program
 * folder the fixture owns. Saving writes the window's keys to the company's settings file and
 * leaves other sections as they were. The tax regime goes to a separate file keyed by company. A
 * fixed clock gives the default authorisation date, and a manual timer clock decides when the
 * window's close timer fires. Open returns the global Form35, so comparing it with nullptr tells
 * whether the window has closed.
 */
#include "AdvancedSettings.h"
#include "SettingsFixture.h"
#include "Unit35.h"

#include "DateTime.h"

namespace {

class AdvancedTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        home.MakeFolder("db");
        // "Now" is pinned so the date picker's default and the stored fautorizacion are known.
        // TearDown clears it before the fixture's teardown.
        SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
    }
    void TearDown() override {
        SetClockForTesting(nullptr);
        SettingsFixture::TearDown();
    }
    // The window closes itself through its timer: the test moves the timers' clock.
    VclTesting::ManualClock clock;
    std::string File() const { return AdvancedSettings::FilePath(home.Path(), kClave); }
    // The regime file depends only on the program folder, so companies share it under their own
    // keys.
    std::string RegimenFile() const { return RegimenFiscalFile::FilePath(home.Path()); }
    TForm35* Open() {
        ShowForm35();
        return Form35;
    }
};

// With no file, every control is empty and the regime list has 15 entries. Saving writes the eight
// keys: unticked boxes as "0", empty texts as "", and the date as day/month/year without padding.
TEST_F(AdvancedTest, WithoutFileWindowStartsEmptyAndSaveCreatesTheEightKeys) {
    TForm35* form = Open();
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->CheckBox2->Checked());
    EXPECT_FALSE(form->CheckBox5->Checked());
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(form->Edit2->Text(), "");
    EXPECT_EQ(form->Edit3->Text(), "");
    EXPECT_EQ(form->DateTimePicker1->Date(), EncodeDate(2026, 3, 15));
    EXPECT_EQ(form->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(form->ComboBox2->Items().Count(), 15);

    dialogs.AnswerMessage(ModalResult::No);
    form->Action1->Execute();
    EXPECT_EQ(Value(File(), "DONAT", "donataria"), "0");
    EXPECT_EQ(Value(File(), "DONAT", "nautorizacion"), "");
    EXPECT_EQ(Value(File(), "DONAT", "fautorizacion"), "15/3/2026");
    EXPECT_EQ(Value(File(), "VIEWCONFIG", "uses"), "0");
    EXPECT_EQ(Value(File(), "VIEWCONFIG", "template"), "");
    EXPECT_EQ(Value(File(), "VIEWCONFIG", "invoiceFormat"), "");
    EXPECT_EQ(Value(File(), "VIEWCONFIG", "precision"), "0");
    EXPECT_EQ(Value(File(), "VIEWCONFIG", "sufijo"), ""); // no currency chosen
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora");
    EXPECT_EQ(dialogs.Messages()[0].text, "configuración guardada ¿Desea cerrar esta ventana?");
    EXPECT_EQ(dialogs.Messages()[0].buttons, MsgButtons::YesNo);
    // No leaves the window open; the empty regime is stored as well.
    EXPECT_FALSE(form->Timer1->Enabled());
    clock.Advance(10000);
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form35, form);
    EXPECT_EQ(Value(RegimenFile(), "RegimenFiscal", kClave), "");
}

TEST_F(AdvancedTest, SavedOptionsComeBackInTheWindowAndTheReaders) {
    // Sections the window does not own, kept to check they survive the save.
    WriteTextFile(File(), "[ADDFIELD]\nAditional2=Pedido\nsee=1\n[TXT]\nactivo=1\n");
    TForm35* form = Open();
    form->CheckBox1->SetChecked(true);
    form->Edit1->SetText("AB-1");
    form->DateTimePicker1->SetDate(EncodeDate(2012, 5, 31));
    form->CheckBox2->SetChecked(true);
    dialogs.AnswerFile(home.File("mi template.xml"));
    form->SpeedButton1->Click();
    dialogs.AnswerFile(home.File("formato.xml"));
    form->SpeedButton2->Click();
    form->CheckBox5->SetChecked(true);
    // Index 1 is the "MN" suffix.
    form->ComboBox1->SetItemIndex(1);
    form->ComboBox2->SetText("ARRENDAMIENTO");
    dialogs.AnswerMessage(ModalResult::Yes);
    form->Action1->Execute();
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(Data->regimenFiscal, "ARRENDAMIENTO");
    EXPECT_EQ(Value(RegimenFile(), "RegimenFiscal", kClave), "ARRENDAMIENTO");
    // Yes closes the window when its 200 ms timer runs out.
    clock.Advance(199);
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form35, form);
    clock.Advance(1);
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form35, nullptr);

    // Sections this window does not own stay as they were.
    EXPECT_EQ(Value(File(), "ADDFIELD", "Aditional2"), "Pedido");
    EXPECT_EQ(Value(File(), "TXT", "activo"), "1");

    const AdvancedSettings s =
        AdvancedSettings::Read(home.Path(), kClave, AdvancedSettings::NoAuthorizationDate());
    EXPECT_TRUE(s.donataria);
    EXPECT_TRUE(s.IsDonee());
    EXPECT_EQ(s.nautorizacion, "AB-1");
    EXPECT_EQ(s.fautorizacion, EncodeDate(2012, 5, 31));
    EXPECT_TRUE(s.uses);
    EXPECT_EQ(s.templateFile, home.File("mi template.xml"));
    EXPECT_EQ(s.invoiceFormat, home.File("formato.xml"));
    EXPECT_TRUE(s.precision);
    EXPECT_EQ(s.sufijo, "MN");
    // Aditional2 fills aditional[1], so entry n lands at index n - 1. see comes from ADDFIELD, and
    // services keeps its default.
    EXPECT_EQ(s.aditional[0], "");
    EXPECT_EQ(s.aditional[1], "Pedido");
    EXPECT_TRUE(s.see);
    EXPECT_FALSE(s.services);

    // A new window loads each saved value back into its control.
    form = Open();
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(form->Edit1->Text(), "AB-1");
    EXPECT_EQ(form->DateTimePicker1->Date(), EncodeDate(2012, 5, 31));
    EXPECT_TRUE(form->CheckBox2->Checked());
    EXPECT_EQ(form->Edit2->Text(), home.File("mi template.xml"));
    EXPECT_EQ(form->Edit3->Text(), home.File("formato.xml"));
    EXPECT_TRUE(form->CheckBox5->Checked());
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 1);
    EXPECT_EQ(form->ComboBox2->Text(), "ARRENDAMIENTO");
}

// Without a file, the suffix defaults to "MXN". IsDonee needs both the donataria flag and an
// authorisation date, so a file with no fautorizacion, read with NoAuthorizationDate, is not a
// donee.
TEST_F(AdvancedTest, ReadersTakeTheirDefaults) {
    // No file: the defaults, with the caller's authorisation date.
    AdvancedSettings none =
        AdvancedSettings::Read(home.Path(), kClave, AdvancedSettings::NoAuthorizationDate());
    EXPECT_FALSE(AdvancedSettings::FileExists(home.Path(), kClave));
    EXPECT_EQ(none.sufijo, "MXN");
    EXPECT_FALSE(none.IsDonee());
    // A donee without an authorisation date is no donee for the editors.
    WriteTextFile(File(), "[DONAT]\ndonataria=1\nnautorizacion=123\n");
    AdvancedSettings s = AdvancedSettings::Read(home.Path(), kClave, AdvancedSettings::NoAuthorizationDate());
    EXPECT_TRUE(s.donataria);
    EXPECT_FALSE(s.IsDonee());
    EXPECT_EQ(s.sufijo, "MXN");
    EXPECT_FALSE(s.uses);
}

// "MXN" selects entry 0 and "MN" entry 1; an unknown or empty suffix leaves no entry selected.
// Each form is deleted so Open builds a fresh one that reads the rewritten file.
TEST_F(AdvancedTest, StoredSuffixSelectsItsEntry) {
    const struct {
        const char* stored;
        int index;
    } cases[] = {{"MXN", 0}, {"MN", 1}, {"USD", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteTextFile(File(), std::string("[VIEWCONFIG]\nsufijo=") + c.stored + "\n");
        TForm35* form = Open();
        EXPECT_EQ(form->ComboBox1->ItemIndex(), c.index);
        delete form;
    }
}

// With CheckBox2 unticked, neither file button opens a dialog. Once ticked, SpeedButton2 asks for
// the print layout, and cancelling leaves Edit3 empty.
TEST_F(AdvancedTest, FileButtonsWorkOnlyWhileOwnLayoutIsTicked) {
    TForm35* form = Open();
    form->SpeedButton1->Click();
    form->SpeedButton2->Click();
    EXPECT_TRUE(dialogs.Calls().empty());

    form->CheckBox2->SetChecked(true);
    dialogs.AnswerFile(std::nullopt); // cancelled: the box keeps its text
    form->SpeedButton2->Click();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::OpenFile);
    EXPECT_EQ(dialogs.Calls()[0].caption, "Seleccione el formato de impresion a usar");
    EXPECT_EQ(form->Edit3->Text(), "");
}

TEST_F(AdvancedTest, TypingInAuthorisationNumberAndRegime) {
    TForm35* form = Open();
    Activate(form);
    form->Edit1->SetFocus();
    // The number box upper-cases, ñ included, and drops "#".
    VclTesting::Type(form->Edit1, "ab-1#ñ");
    EXPECT_EQ(form->Edit1->Text(), "AB-1Ñ");

    // A regime typed by hand, outside the list, is saved and used as typed, upper-cased with its
    // accents.
    form->ComboBox2->SetFocus();
    VclTesting::Type(form->ComboBox2, "régimen #9");
    EXPECT_EQ(form->ComboBox2->Text(), "RÉGIMEN #9");
    dialogs.AnswerMessage(ModalResult::No);
    form->Action1->Execute();
    EXPECT_EQ(Data->regimenFiscal, "RÉGIMEN #9");
    EXPECT_EQ(Value(RegimenFile(), "RegimenFiscal", kClave), "RÉGIMEN #9");
}

// Saving changes only this company's key; BBB010101BBB keeps INTERESES. Hiding and showing the
// window reads the regime from the file again, so the value saved behind its back appears.
TEST_F(AdvancedTest, StoredRegimeIsShownAndOtherCompaniesKeepTheirs) {
    WriteTextFile(RegimenFile(), "[RegimenFiscal]\nBBB010101BBB=INTERESES\nAAA010101AAA=DIVIDENDOS\n");
    TForm35* form = Open();
    EXPECT_EQ(form->ComboBox2->Text(), "DIVIDENDOS");
    form->ComboBox2->SetText("INTERESES");
    dialogs.AnswerMessage(ModalResult::No);
    form->Action1->Execute();
    EXPECT_EQ(Value(RegimenFile(), "RegimenFiscal", "BBB010101BBB"), "INTERESES");
    EXPECT_EQ(Value(RegimenFile(), "RegimenFiscal", kClave), "INTERESES");
    // Shown again from the file when the window is shown.
    RegimenFiscalFile::Save(home.Path(), kClave, "DIVIDENDOS");
    form->Hide();
    form->Show();
    EXPECT_EQ(form->ComboBox2->Text(), "DIVIDENDOS");
}

} // namespace
