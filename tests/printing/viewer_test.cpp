// TCFDViewer gathers the rendering's inputs from its callers: the additional description of the
// registered dialog (printed once, then consumed), the program folder's layout files, the logo and
// QR files; a PDF path equal to the XML is refused.

#include "CFDViewer.h"
#include "RenderFixture.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace {

class FakeDescription : public TDescripcionAdicional {
public:
    bool DescriptionActive() const override { return active; }
    std::vector<std::string> DescriptionLines() const override { return lines; }
    void ConsumeDescription() override {
        active = false;
        lines.clear();
        ++consumed;
    }
    bool active = true;
    std::vector<std::string> lines = {"primera línea adicional", "segunda"};
    int consumed = 0;
};

} // namespace

class ViewerTest : public RenderTest {
protected:
    // The fixture's folder is the program folder in use (QUENTHORA_HOME): it gets the build's layout
    // files, which the viewer reads from there. The build's program folder itself is only read, so
    // that the stamping service, which keeps its ledger in the program folder, writes nothing there.
    void SetUp() override {
        for (const char* name : {"invoiceFormat.xml", "templates.xml"})
            std::filesystem::copy_file(std::string(QUENTHORA_BIN_DIR) + "/" + name, Folder().File(name));
    }
    void TearDown() override { DescAdiF = nullptr; }
};

TEST_F(ViewerTest, PrintsTheDialogsDescriptionOnceAndConsumesIt) {
    const std::string xml = StampedFile({});
    FakeDescription dialog;
    DescAdiF = &dialog;
    TCFDViewer viewer(xml, document, nullptr);
    viewer.GeneratePdf();
    const std::string pdf = render::PdfPathForXml(xml);
    ASSERT_TRUE(SoundPdf(pdf));
    std::string text;
    for (const std::string& line : Lines(pdf, 1))
        text += line + "\n";
    EXPECT_NE(text.find("PRIMERA LÍNEA ADICIONAL"), std::string::npos) << text;
    EXPECT_EQ(dialog.consumed, 1);
    EXPECT_FALSE(document.Active());

    viewer.GeneratePdf(); // nothing left to print
    text.clear();
    for (const std::string& line : Lines(pdf, 1))
        text += line + "\n";
    EXPECT_EQ(text.find("PRIMERA"), std::string::npos);
    EXPECT_EQ(dialog.consumed, 1);
}

TEST_F(ViewerTest, TemplateRenderingNeverOverwritesTheXml) {
    const std::string xml = StampedFile({});
    const std::string before = ReadTextFile(xml);
    TCFDViewer viewer(xml, document, nullptr);
    EXPECT_THROW(viewer.GeneratePdfFromTemplate(xml, std::string(QUENTHORA_BIN_DIR) + "/templates.xml",
                                                std::string(QUENTHORA_BIN_DIR) + "/invoiceFormat.xml"),
                 Exception);
    EXPECT_EQ(ReadTextFile(xml), before);
    EXPECT_EQ(viewer.AmountInWords(1, 1, Currency::FromDouble(1234.56), "PESOS"),
              "MIL DOSCIENTOS TREINTA Y CUATRO  PESOS 56/100");
}
