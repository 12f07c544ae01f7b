// The printer set to a PDF file: the canvas measures in printer pixels, EndDoc writes the page and
// Abort leaves nothing behind.

#include "Printers.h"
#include "ShellCommand.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUENTHORA_PRINTER_PDF", pdf.c_str(), 1); }
    void TearDown() override {
        if (Printer()->Printing())
            Printer()->Abort();
        unsetenv("QUENTHORA_PRINTER_PDF");
    }
    TempFolder tmp;
    std::string pdf = tmp.File("page.pdf");
};

TEST_F(PrinterTest, DocumentIsWrittenOnEndDocInPrinterPixels) {
    TPrinter& printer = *Printer();
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageWidth(), 612);
    printer.Canvas().Font().SetName("Times New Roman");
    printer.Canvas().Font().SetSize(10);
    // Ten capital M of a 10-point serif font at 72 pixels per inch (89 points), not at the
    // screen's 96.
    EXPECT_NEAR(printer.Canvas().TextWidth(std::string(10, 'M')), 89, 1);
    printer.Canvas().TextOut(0, 1, "Hola impresora");
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    const ShellCommandResult text = RunShellCommand("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.output.find("Hola impresora"), std::string::npos) << text.output;
}

TEST_F(PrinterTest, AbortLeavesNoDocument) {
    TPrinter& printer = *Printer();
    printer.BeginDoc();
    printer.Canvas().TextOut(0, 1, "a medias");
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(FileExists(pdf));
}

} // namespace
