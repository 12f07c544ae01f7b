#include "PrinterSettings.h"
#include "SettingsFixture.h"
#include "Unit26.h"

#include "Exceptions.h"

namespace {

// The fixture gives a temporary home, a recorded dialog service and file helpers. This class adds
// only the settings path and a way to open the window.
class PrintersTest : public SettingsFixture {
protected:
    // The tests seed this file by hand to start the window or the reader from known values.
    std::string File() const { return PrinterSettings::FilePath(home.Path()); }
    // Returns the global rather than a new pointer, so a test can compare the same global later to
    // see whether the window closed or stayed.
    TForm26* Open() {
        ShowForm26();
        return Form26;
    }
};

// Keys only override the defaults they name. In the second file, driver=2 turns EscPos off and
// port becomes COM3, while the absent interlineado and alto keep 12 and 116.
TEST_F(PrintersTest, ReaderDefaultsWithoutFileAndForMissingKeys) {
    PrinterSettings none = PrinterSettings::Read(home.Path());
    EXPECT_FALSE(none.always);
    EXPECT_TRUE(none.EscPos());
    EXPECT_EQ(none.port, "LPT1");
    EXPECT_EQ(none.interlineado, 12);
    EXPECT_EQ(none.alto, 116);
    EXPECT_EQ(none.ancho, 116);

    // The file names driver, port and always only; interlineado, alto and ancho are left out on
    // purpose.
    WriteTextFile(File(), "[Miniprinter]\ndriver=2\nport=COM3\n[Printer]\nalways=1\n");
    PrinterSettings some = PrinterSettings::Read(home.Path());
    EXPECT_TRUE(some.always);
    EXPECT_FALSE(some.EscPos());
    EXPECT_EQ(some.port, "COM3");
    EXPECT_EQ(some.interlineado, 12);
    EXPECT_EQ(some.alto, 116);
}

// A full save writes alto and ancho as 210 even though the window has no box for them. So a file
// written here differs from the reader's built-in 116.
TEST_F(PrintersTest, WithoutFileWindowShowsDesignedValuesAndFullSaveWritesSixKeysAndCloses) {
    TForm26* form = Open();
    EXPECT_TRUE(form->RadioButton1->Checked());
    EXPECT_EQ(form->Edit1->Text(), "LPT1");
    EXPECT_EQ(form->Edit2->Text(), "12");
    EXPECT_FALSE(form->CheckBox1->Checked());

    form->RadioButton2->SetChecked(true);
    form->Edit1->SetText("COM2");
    form->Edit2->SetText("20");
    form->CheckBox1->SetChecked(true);
    form->Action1->Execute();
    // Events are processed before Form26 is checked, so a close that follows the save has taken
    // effect.
    VclTesting::ProcessEvents();

    EXPECT_EQ(Value(File(), "Miniprinter", "driver"), "2");
    EXPECT_EQ(Value(File(), "Miniprinter", "port"), "COM2");
    EXPECT_EQ(Value(File(), "Miniprinter", "interlineado"), "20");
    EXPECT_EQ(Value(File(), "Miniprinter", "alto"), "210");
    EXPECT_EQ(Value(File(), "Miniprinter", "ancho"), "210");
    EXPECT_EQ(Value(File(), "Printer", "always"), "1");
    // A full save shows exactly one box, with a warning icon, and its caption differs from the
    // Enter path's.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Printers");
    EXPECT_EQ(dialogs.Messages()[0].text, "Configuración Guardada");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(Form26, nullptr);

    PrinterSettings read = PrinterSettings::Read(home.Path());
    EXPECT_EQ(read.alto, 210);
    EXPECT_EQ(read.interlineado, 20);
}

// Enter in the port box writes only driver, port and always. The line advance typed into Edit2 is
// dropped, and the window stays open instead of closing as the full save does.
TEST_F(PrintersTest, EnterInThePortBoxSavesDriverPortAndAlwaysOnly) {
    TForm26* form = Open();
    Activate(form);
    form->Edit1->SetFocus();
    form->Edit1->SetText("COM1");
    form->Edit2->SetText("30"); // not saved by Enter
    // The key only reaches Edit1's handler because the window was activated and the box focused
    // first.
    VclTesting::Key(form->Edit1, VK_RETURN);

    EXPECT_EQ(Value(File(), "Miniprinter", "driver"), "1");
    EXPECT_EQ(Value(File(), "Miniprinter", "port"), "COM1");
    EXPECT_EQ(Value(File(), "Printer", "always"), "0");
    EXPECT_EQ(Value(File(), "Miniprinter", "interlineado"), "<none>");
    EXPECT_EQ(Value(File(), "Miniprinter", "alto"), "<none>");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Printers");
    EXPECT_EQ(Form26, form); // stays open

    // The keys Enter skipped fall back to the reader's defaults: 12, 116 and 116.
    PrinterSettings read = PrinterSettings::Read(home.Path());
    EXPECT_EQ(read.interlineado, 12);
    EXPECT_EQ(read.alto, 116);
    EXPECT_EQ(read.ancho, 116);
}

// Each iteration closes the window and clears the recorded dialogs. The next Open then builds a
// new window, and no earlier message box is counted twice.
TEST_F(PrintersTest, PortTakesLinuxDevicePathsAndQueueNames) {
    for (const char* port : {"LPT1", "COM2", "/dev/usb/lp0", "/dev/ttyUSB0", "TM-T20II_Cocina"}) {
        SCOPED_TRACE(port);
        TForm26* form = Open();
        Activate(form);
        form->Edit1->SetFocus();
        form->Edit1->SetText("");
        VclTesting::Type(form->Edit1, port); // typed, so the box's limit applies
        VclTesting::Key(form->Edit1, VK_RETURN);
        EXPECT_EQ(Value(File(), "Miniprinter", "port"), port);
        EXPECT_EQ(PrinterSettings::Read(home.Path()).port, port);
        // The close takes effect only once events are processed, before Open is called again.
        form->Close();
        VclTesting::ProcessEvents();
        dialogs.ClearCalls();
    }
    // The help speaks of this system's ports and queues, not of a Windows driver.
    TForm26* form = Open();
    // The help label is checked for a device path of this system and for the absence of the word
    // "Windows".
    EXPECT_EQ(form->Label1->Caption().find("Windows"), std::string::npos);
    EXPECT_NE(form->Label1->Caption().find("/dev/usb/lp0"), std::string::npos);
}

// BitBtn1 saves like Enter: always becomes 1, but the 99 typed as line advance is not written, so
// the file keeps interlineado=25 and alto=210.
TEST_F(PrintersTest, PartialSaveKeepsTheOtherKeys) {
    WriteTextFile(File(), "[Miniprinter]\ndriver=1\nport=LPT1\ninterlineado=25\nalto=210\nancho=210\n"
                          "[Printer]\nalways=0\n");
    TForm26* form = Open();
    form->CheckBox1->SetChecked(true);
    form->Edit2->SetText("99");
    form->BitBtn1->Click();
    EXPECT_EQ(Value(File(), "Printer", "always"), "1");
    EXPECT_EQ(Value(File(), "Miniprinter", "interlineado"), "25");
    EXPECT_EQ(Value(File(), "Miniprinter", "alto"), "210");
}

// Only driver "1" selects the ESC/POS button. Every other value tried, 0 and 7 as well as 2,
// selects printing with a driver.
TEST_F(PrintersTest, DriverOtherThanOneShowsPrintingWithDriver) {
    const struct {
        const char* driver;
        bool escPos;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}, {"7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        WriteTextFile(File(), std::string("[Miniprinter]\ndriver=") + c.driver +
                                  "\nport=COM4\ninterlineado=15\n"
                                  "[Printer]\nalways=1\n");
        TForm26* form = Open();
        EXPECT_EQ(form->RadioButton1->Checked(), c.escPos);
        EXPECT_EQ(form->RadioButton2->Checked(), !c.escPos);
        EXPECT_EQ(form->Edit1->Text(), "COM4");
        EXPECT_EQ(form->Edit2->Text(), "15");
        EXPECT_TRUE(form->CheckBox1->Checked());
        // The window is deleted directly, before the next case rewrites the file and opens a new
        // window that reads it.
        delete form;
    }
}

// Both the Cancel action and Escape close the window without writing anything or showing any box.
TEST_F(PrintersTest, CancelAndEscapeCloseWithoutWriting) {
    TForm26* form = Open();
    form->Edit1->SetText("COM9");
    form->Action2->Execute();
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form26, nullptr);

    form = Open();
    Activate(form);
    form->Edit1->SetFocus();
    VclTesting::Key(form->Edit1, VK_ESCAPE);
    VclTesting::ProcessEvents();
    EXPECT_EQ(Form26, nullptr);
    // Checked after both closes, so neither path created the file.
    EXPECT_FALSE(PrinterSettings::FileExists(home.Path()));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A line advance that is not a number writes no key at all: driver and port keep their old values too.
TEST_F(PrintersTest, BadLineAdvanceWritesNothingAndKeepsTheWindowOpen) {
    WriteTextFile(File(), "[Miniprinter]\ndriver=1\nport=LPT1\ninterlineado=12\n");
    TForm26* form = Open();
    form->RadioButton2->SetChecked(true);
    form->Edit1->SetText("COM1");
    form->Edit2->SetText("1a");
    // The conversion error leaves Execute, so no message is shown and the window is not closed.
    EXPECT_THROW(form->Action1->Execute(), EConvertError);
    EXPECT_EQ(Value(File(), "Miniprinter", "driver"), "1");
    EXPECT_EQ(Value(File(), "Miniprinter", "port"), "LPT1");
    EXPECT_EQ(Value(File(), "Printer", "always"), "<none>");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Form26, form);
}

} // namespace

namespace {

// Each fault the helper finds in GroupBox1 is reported as a separate failure. The port box holds
// text first, so the check covers a filled box.
TEST_F(PrintersTest, EveryCaptionOfTheGroupIsWholeAndClearOfTheBoxes) {
    TForm26* form = Open();
    form->Edit1->SetText("COM4");
    for (const std::string& fault : VclTesting::UnreadableParts(form->GroupBox1))
        ADD_FAILURE() << fault;
}

} // namespace
