// generaPDF loaded with dlopen from the program folder's Lib, as the issuing roads call it: the
// receipt layout, a waybill's title, a personalisation's elements placed on every page and on the
// last one with the values of the document's addenda, and a failure that leaves no file.

#include "BmpFile.h"
#include "RenderFixture.h"
#include "TempFolder.h"
#include "bstr.h"

#include <dlfcn.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// TMPDIR pointed at a folder of its own while the object lives.
struct ScopedTmpDir {
    TempFolder folder;
    const char* saved = std::getenv("TMPDIR");
    std::string savedValue = saved ? saved : "";
    ScopedTmpDir() { setenv("TMPDIR", folder.Path().c_str(), 1); }
    ~ScopedTmpDir() {
        if (saved)
            setenv("TMPDIR", savedValue.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

using GeneraPdf = void (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*);

const char* const kClave = "AAA010101AAA";

class ViewerLibraryTest : public RenderTest {
protected:
    void SetUp() override {
        library = dlopen((std::string(QUENTHORA_BIN_DIR) + "/Lib/libViewer.so").c_str(), RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        generaPDF = reinterpret_cast<GeneraPdf>(dlsym(library, "generaPDF"));
        ASSERT_NE(generaPDF, nullptr);
        for (const char* file : {"templates.xml", "invoiceFormat.xml"})
            fs::copy_file(std::string(QUENTHORA_BIN_DIR) + "/" + file, Program() + file);
    }
    void TearDown() override {
        if (library)
            dlclose(library);
    }
    std::string Program() const { return Folder().Path() + "/"; }
    // The call with system strings, as the callers make it.
    void Generate(const std::string& xml, const std::string& pdf, const std::string& option) {
        bstr::Owned folder(Program()), x(xml), p(pdf), o(option), key(kClave);
        generaPDF(folder.Get(), x.Get(), p.Get(), o.Get(), key.Get());
    }
    std::string PdfFor(const std::string& name) const {
        return Program() + "pdfexped/AAA010101AAA/" + name + ".pdf";
    }
    static std::string AllText(const std::string& pdf) {
        std::string text;
        for (int page = 1; page <= PageCount(pdf); ++page)
            for (const std::string& line : Lines(pdf, page))
                text += line + "\n";
        return text;
    }

    void* library = nullptr;
    GeneraPdf generaPDF = nullptr;
};

TEST_F(ViewerLibraryTest, ReceiptGetsTheReceiptLayoutWithLogoQrAndStampChain) {
    StampedDocument doc;
    doc.concepts = {{"Honorarios por asesoría", "1000.00"}};
    doc.subTotal = "1000.00";
    doc.traslados = {{"IVA", "16.00", "160.00"}};
    doc.retenciones = {{"ISR", "", "100.00"}, {"IVA", "", "106.67"}};
    doc.total = "953.33";
    const std::string xml = StampedFile(doc, "R1");
    fs::create_directories(Program() + "db");
    const std::string pdf = PdfFor("R1");
    // A temporary folder of this test alone, so that other programs' files do not count below.
    const ScopedTmpDir tmp;
    // Pictures drawn on the first page: the template's and the QR code; with a logo, one more.
    const auto pictures = [&pdf] {
        const std::string page = PageContents(pdf).at(0);
        size_t count = 0;
        for (size_t from = 0; (from = page.find(" Do", from)) != std::string::npos; ++from)
            ++count;
        return count;
    };
    Generate(xml, pdf, "");
    ASSERT_TRUE(SoundPdf(pdf));
    const size_t withoutLogo = pictures();
    WriteTextFile(Program() + "db/" + kClave + "dimage.bmp",
                  Bmp24(120, 60, std::string(120 * 60 * 3, '\x33')));
    Generate(xml, pdf, "");
    ASSERT_TRUE(SoundPdf(pdf));
    KeepCopy(pdf);
    const std::string text = AllText(pdf);
    EXPECT_NE(text.find("ISR Retenido $ 100.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Honorarios por asesoría"), std::string::npos);
    // The stamp chain of the document itself: its UUID follows the version.
    const std::string xmlText = ReadTextFile(xml);
    const size_t at = xmlText.find("UUID=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string uuid = xmlText.substr(at + 6, 36);
    std::string joined;
    for (const PdfWord& w : Words(pdf))
        joined += w.text;
    EXPECT_NE(joined.find("||1.0|" + uuid), std::string::npos);
    EXPECT_EQ(pictures(), withoutLogo + 1);
    // The QR code's private file is gone.
    EXPECT_TRUE(fs::is_empty(tmp.folder.Path()));
}

TEST_F(ViewerLibraryTest, WaybillIsTitledCartaPorteWhateverTheCurrencyOption) {
    StampedDocument doc;
    doc.tipo = "traslado";
    const std::string xml = StampedFile(doc, "T1");
    const std::string pdf = PdfFor("T1");
    Generate(xml, pdf, "USD Dolar Estadounidense");
    ASSERT_TRUE(SoundPdf(pdf));
    KeepCopy(pdf);
    EXPECT_NE(AllText(pdf).find("CARTA PORTE"), std::string::npos) << AllText(pdf);

    // An invoice right after it is no waybill.
    const std::string invoice = StampedFile({}, "F1");
    Generate(invoice, PdfFor("F1"), "USD Dolar Estadounidense");
    ASSERT_TRUE(SoundPdf(PdfFor("F1")));
    EXPECT_EQ(AllText(PdfFor("F1")).find("CARTA PORTE"), std::string::npos);
}

TEST_F(ViewerLibraryTest, PersonalisationPlacesAddendaValuesOnEveryPageAndTheLastOne) {
    StampedDocument doc;
    doc.concepts.clear();
    for (int i = 1; i <= 40; ++i)
        doc.concepts.push_back({"Artículo " + std::to_string(i), "2.50"});
    doc.traslados = {{"IVA", "16.00", "16.00"}};
    doc.addenda = "<addenda:Addenda xmlns:addenda=\"http://www.quenthora.mx/cfd/addenda\">"
                  "<addenda:CamposAdicionales><addenda:CampoAdicional titulo=\"Pedido\" valor=\"PED-4471\" "
                  "id=\"pedido\"/></addenda:CamposAdicionales>"
                  "<addenda:Leyendas><addenda:Leyenda valor=\"Gracias por su compra\" id=\"gracias\"/>"
                  "</addenda:Leyendas>"
                  "<addenda:Firmas><addenda:Firma nombre=\"JUAN PEREZ\" id=\"f1\" titulo=\"Autorizo\" "
                  "cargo=\"Gerente\" area=\"Ventas\"/></addenda:Firmas></addenda:Addenda>";
    const std::string copy = StampedFile(doc, "P1");
    fs::create_directories(Program() + "Personalizaciones/Sucursal");
    WriteTextFile(Program() + "Personalizaciones/Sucursal/Sucursal.xml",
                  "<personalizacion><allPages>"
                  "<campoAdicional id=\"pedido\" x=\"400\" y=\"100\" size=\"10\" fuente=\"Courier\"/>"
                  "<etiqueta id=\"sinValor\" default=\"ETIQUETA FIJA\" x=\"50\" y=\"60\" size=\"8\"/>"
                  "<otro id=\"pedido\"/>"
                  "</allPages><lastPage>"
                  "<leyenda id=\"gracias\" x=\"100\" y=\"700\" width=\"300\" alineacion=\"R\" size=\"9\"/>"
                  "<firma id=\"f1\" campo=\"cargo\" x=\"350\" y=\"600\" width=\"150\" height=\"30\"/>"
                  "</lastPage></personalizacion>");
    const std::string pdf = PdfFor("P1");
    Generate(copy, pdf, "Sucursal");
    ASSERT_TRUE(SoundPdf(pdf));
    KeepCopy(pdf);
    const int pages = PageCount(pdf);
    ASSERT_GE(pages, 2);
    const auto words = Words(pdf);
    for (int page = 1; page <= pages; ++page) {
        const PdfWord pedido = Find(words, "PED-4471", page);
        EXPECT_EQ(pedido.page, page);
        EXPECT_NEAR(pedido.xMin, 400, 1) << page;
        EXPECT_NEAR(pedido.yMax, 110, 3) << page;
        EXPECT_EQ(Find(words, "FIJA", page).page, page);
        EXPECT_EQ(Find(words, "Gracias", page).page == page, page == pages) << page;
        EXPECT_EQ(Find(words, "Gerente", page).page == page, page == pages) << page;
    }
    // Right-aligned in 100 .. 400; the signature's value centred under its line 350 .. 500.
    // (the writer measures every font with one table, a little wider than Helvetica)
    EXPECT_NEAR(Find(words, "compra", pages).xMax, 395, 6);
    const PdfWord cargo = Find(words, "Gerente", pages);
    EXPECT_NEAR((cargo.xMin + cargo.xMax) / 2, 425, 4);
    EXPECT_GT(cargo.yMin, 630);
    EXPECT_EQ(Find(words, "JUAN").page, 0); // campo chose the cargo

    // A name that reaches outside the folder of personalisations is no personalisation.
    const std::string outside = PdfFor("P1-outside");
    fs::create_directories(Program() + "Personalizaciones/Sucursal/x");
    Generate(copy, outside, "../Personalizaciones/Sucursal");
    ASSERT_TRUE(SoundPdf(outside));
    EXPECT_EQ(Find(Words(outside), "PED-4471").page, 0);
}

TEST_F(ViewerLibraryTest, FailureLeavesNoFileAndAnEarlierFileWhole) {
    const std::string missing = PdfFor("N1");
    Generate(Program() + "xmlexped/AAA010101AAA/no-existe.xml", missing, "");
    EXPECT_FALSE(fs::exists(missing));

    const std::string damaged = Program() + "xmlexped/AAA010101AAA/D1.xml";
    fs::create_directories(fs::path(damaged).parent_path());
    WriteTextFile(damaged, "<cfdi:Comprobante total=\"1\"><cfdi:Emisor");
    Generate(damaged, missing, "");
    EXPECT_FALSE(fs::exists(missing));

    // A personalisation with a non-integer position stops the call before anything is written.
    const std::string xml = StampedFile({}, "F2");
    fs::create_directories(Program() + "Personalizaciones/Mala");
    WriteTextFile(Program() + "Personalizaciones/Mala/Mala.xml",
                  "<p><allPages><leyenda id=\"a\" x=\"1O\" y=\"2\"/></allPages></p>");
    const std::string earlier = PdfFor("F2");
    WriteTextFile(earlier, "earlier");
    Generate(xml, earlier, "Mala");
    EXPECT_EQ(ReadTextFile(earlier), "earlier");

    // Null strings are empty texts.
    generaPDF(nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace
