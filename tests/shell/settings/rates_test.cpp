/*
 * Checks the four exchange rates: USD and EUR under [DivisasVenta] and [DivisasCompra], read by
 * ExchangeRates and edited in the Form5 window. Edit1 and Edit3 hold the USD and EUR sale rates,
 * Edit2 and Edit4 the USD and EUR purchase rates. NormalizeRateText turns what a box holds into
 * six decimals when the box is left. Focusing a box empties it for a new rate. A save writes each
 * rate rounded to four decimals, without trailing zeros.
 */
#include "ExchangeRates.h"
#include "SettingsFixture.h"
#include "Unit5.h"

#include "Exceptions.h"

namespace {

// Like the printer fixture, this adds only the rates path, a way to seed the file and a way to
// open the window.
class RatesTest : public SettingsFixture {
protected:
    std::string File() const { return ExchangeRates::FilePath(home.Path()); }
    void WriteRates(const std::string& text) { WriteTextFile(File(), text); }
    // Returns the global Form5, which the tests later compare with nullptr to see whether the
    // window closed.
    TForm5* Open() {
        ShowForm5();
        return Form5;
    }
};

// A missing file and a missing key both read as 1.0. Present keys are taken as written, for
// example 13.25 and 12.9.
TEST_F(RatesTest, ReaderGivesOneForMissingFileAndMissingKeys) {
    EXPECT_FALSE(ExchangeRates::FileExists(home.Path()));
    ExchangeRates none = ExchangeRates::Read(home.Path());
    EXPECT_EQ(none.ventaUSD, 1.0);
    EXPECT_EQ(none.compraEUR, 1.0);

    WriteRates("[DivisasVenta]\nUSD=13.25\nEUR=17.5\n[DivisasCompra]\nUSD=12.9\n");
    ExchangeRates some = ExchangeRates::Read(home.Path());
    EXPECT_EQ(some.ventaUSD, 13.25);
    EXPECT_EQ(some.ventaEUR, 17.5);
    EXPECT_EQ(some.compraUSD, 12.9);
    EXPECT_EQ(some.compraEUR, 1.0);
}

// Text is rounded to six decimals. For example, 0.1234567 becomes 0.123457, and 1234567890 keeps
// every digit before the point. An empty box or a lone point shows 0.000000, while "1a" throws
// EConvertError.
TEST_F(RatesTest, RateBoxTextWhenLeft) {
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"", "0.000000"},          {".", "0.000000"},
        {"13", "13.000000"},       {"13.", "13.000000"},
        {".5", "0.500000"},        {"13.123456", "13.123456"},
        {"0.1234567", "0.123457"}, {"1234567890", "1234567890.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormalizeRateText(c.typed), c.shown);
    }
    EXPECT_THROW(NormalizeRateText("1a"), EConvertError);
}

// Without a file the boxes show "0.0", not the reader's 1.0. Saving then writes 0 under all four
// keys, and the window stays open after its single warning box.
TEST_F(RatesTest, WithoutFileBoxesShowZeroAndSaveCreatesAllFourKeys) {
    TForm5* form = Open();
    for (TEdit* e : {form->Edit1, form->Edit2, form->Edit3, form->Edit4})
        EXPECT_EQ(e->Text(), "0.0");
    form->Action1->Execute();
    EXPECT_EQ(Value(File(), "DivisasVenta", "USD"), "0");
    EXPECT_EQ(Value(File(), "DivisasVenta", "EUR"), "0");
    EXPECT_EQ(Value(File(), "DivisasCompra", "USD"), "0");
    EXPECT_EQ(Value(File(), "DivisasCompra", "EUR"), "0");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Divisas");
    EXPECT_EQ(dialogs.Messages()[0].text, "Configuración Guardada");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(Form5, form); // stays open
}

// 13.123456 is kept whole in the box, written as 13.1235, and shown again after reopening as
// 13.123500. A lone "." left in Edit4 becomes 0.000000 and is written as 0.
TEST_F(RatesTest, TypedRateIsStoredWithFourDecimalsAndShownWithSix) {
    TForm5* form = Open();
    Activate(form);
    form->Edit2->SetFocus();
    EXPECT_EQ(form->Edit2->Text(), "");           // entering empties the box
    VclTesting::Type(form->Edit2, "13.1a2.3456"); // letters and a second point are refused
    EXPECT_EQ(form->Edit2->Text(), "13.123456");
    // Edit2 already holds normalized text, so leaving it changes nothing.
    form->Edit4->SetFocus();
    EXPECT_EQ(form->Edit2->Text(), "13.123456");
    VclTesting::Type(form->Edit4, ".");
    form->Edit1->SetFocus();
    EXPECT_EQ(form->Edit4->Text(), "0.000000");
    // SetText bypasses focus, so these boxes keep the text as given. The save still writes 18.25
    // for the sale EUR rate.
    form->Edit1->SetText("17.5");
    form->Edit3->SetText("18.25");
    form->Action1->Execute();
    EXPECT_EQ(Value(File(), "DivisasCompra", "USD"), "13.1235");
    // The euro purchase price saved here is the one every reader obtains.
    EXPECT_EQ(Value(File(), "DivisasCompra", "EUR"), "0");
    EXPECT_EQ(ExchangeRates::Read(home.Path()).compraUSD, 13.1235);
    EXPECT_EQ(ExchangeRates::Read(home.Path()).ventaEUR, 18.25);

    // The window is closed and reopened so the boxes are filled from the file rather than from
    // what was typed.
    form->Close();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form5, nullptr);
    form = Open();
    EXPECT_EQ(form->Edit2->Text(), "13.123500");
    EXPECT_EQ(form->Edit1->Text(), "17.500000");
    EXPECT_EQ(form->Edit3->Text(), "18.250000");
}

// The focus the window gives Edit1 on activation does not empty it, so a save right after opening
// writes back 17.5 unchanged.
TEST_F(RatesTest, StoredRatesSurviveTheOpeningFocusAndABoxLeftUntouched) {
    WriteRates("[DivisasVenta]\nUSD=17.5\nEUR=20\n[DivisasCompra]\nUSD=17.1\nEUR=19.5\n");
    TForm5* form = Open();
    Activate(form); // the window hands its first box the focus
    EXPECT_EQ(form->Edit1->Text(), "17.500000");
    form->Action1->Execute();
    EXPECT_EQ(Value(File(), "DivisasVenta", "USD"), "17.5");

    // A click into a box empties it for a new rate; left with no key typed it shows the rate again.
    VclTesting::Click(form->Edit3);
    EXPECT_EQ(form->Edit3->Text(), "");
    VclTesting::Click(form->Edit2);
    // Leaving an emptied box without typing restores 20.000000, and the later save still writes
    // 20.
    EXPECT_EQ(form->Edit3->Text(), "20.000000");
    VclTesting::Type(form->Edit2, "16.9");
    VclTesting::Click(form->Edit4);
    EXPECT_EQ(form->Edit2->Text(), "16.900000");
    VclTesting::Type(form->Edit4, "19.75");
    form->Action1->Execute();
    // The boxes clicked or never touched keep their stored rates. Only the two that were typed
    // into change.
    EXPECT_EQ(Value(File(), "DivisasVenta", "USD"), "17.5");
    EXPECT_EQ(Value(File(), "DivisasVenta", "EUR"), "20");
    EXPECT_EQ(Value(File(), "DivisasCompra", "USD"), "16.9");
    EXPECT_EQ(Value(File(), "DivisasCompra", "EUR"), "19.75");
}

// Only the purchase EUR key is absent, and its box shows the reader's 1.000000 rather than 0.
TEST_F(RatesTest, MissingEuroPurchaseShowsOne) {
    WriteRates("[DivisasVenta]\nUSD=13.25\nEUR=17.5\n[DivisasCompra]\nUSD=12.9\n");
    TForm5* form = Open();
    EXPECT_EQ(form->Edit1->Text(), "13.250000");
    EXPECT_EQ(form->Edit3->Text(), "17.500000");
    EXPECT_EQ(form->Edit2->Text(), "12.900000");
    EXPECT_EQ(form->Edit4->Text(), "1.000000");
}

// A box left empty (entered, then saved without leaving it) fails the save before any rate is
// written: no rate is new while a later one is old.
TEST_F(RatesTest, FailedConversionWritesNoRate) {
    WriteRates("[DivisasVenta]\nUSD=10\nEUR=20\n[DivisasCompra]\nUSD=30\nEUR=40\n");
    TForm5* form = Open();
    form->Edit1->SetText("11");
    form->Edit3->SetText("21");
    form->Edit2->SetText(""); // USD purchase, the third key written
    form->Edit4->SetText("41");
    // EConvertError leaves Execute before any key changes, including the sale rates edited before
    // the empty box.
    EXPECT_THROW(form->Action1->Execute(), EConvertError);
    EXPECT_EQ(Value(File(), "DivisasVenta", "USD"), "10");
    EXPECT_EQ(Value(File(), "DivisasVenta", "EUR"), "20");
    EXPECT_EQ(Value(File(), "DivisasCompra", "USD"), "30");
    EXPECT_EQ(Value(File(), "DivisasCompra", "EUR"), "40");
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Cancel closes the window and never creates the file, even after a box was edited.
TEST_F(RatesTest, CancelClosesWithoutWriting) {
    TForm5* form = Open();
    form->Edit1->SetText("99");
    form->Action2->Execute();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form5, nullptr);
    EXPECT_FALSE(ExchangeRates::FileExists(home.Path()));
}

} // namespace
