/*
 * Tests the QBX shared library, loaded at run time rather than linked. Qbx opens libQBX.so once
 * and resolves GeneraQBX and GeneraQBXPrueba, and Library hands every test that one instance.
 * SetUp points QUENTHORA_HOME at a fresh temporary folder. Each test then builds a CFDI-like XML
 * with Document and Stamp and calls the entry point through Genera. It checks that the result is
 * empty and inspects the bitmap left in that folder: its width, and its decoded QR text when
 * zbarimg is present.
 */
#include "QBX.h"
#include "QrImage.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

using namespace qrtest;

namespace {

// Used both as the stamp's UUID and as the expected tail after id= in the decoded text.
const std::string kUuid = "6F1B2C3D-1111-2222-3333-444455556666";

struct Qbx {
    // RTLD_NOW resolves every symbol at load, so a broken dependency fails here instead of at the
    // first call. On failure the handle is null and SetUp reports dlerror.
    void* handle = dlopen(QUENTHORA_BIN_DIR "/Lib/libQBX.so", RTLD_NOW);
    // decltype of the header's declaration gives the exact pointer type, so the cast matches
    // QBX.h. Members initialize in declaration order, so handle is already set here; a missing
    // handle or symbol leaves null.
    decltype(&::GeneraQBX) genera =
        handle ? reinterpret_cast<decltype(genera)>(dlsym(handle, "GeneraQBX")) : nullptr;
    decltype(&::GeneraQBXPrueba) prueba =
        handle ? reinterpret_cast<decltype(prueba)>(dlsym(handle, "GeneraQBXPrueba")) : nullptr;
};

const Qbx& Library() {
    // Function-local static: the library is opened on the first call only and never closed, so all
    // tests share it.
    static const Qbx qbx;
    return qbx;
}

// Values are spliced in as given, so callers pass already-escaped text such as &amp;. The
// complement goes just before the closing tag, which lets tests drop the stamp or pass an empty
// Complemento.
std::string Document(const std::string& total, const std::string& issuer, const std::string& receiver,
                     const std::string& complement) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" total=")" +
           total + R"(" subTotal="1000.00">)" + R"(<cfdi:Emisor rfc=")" + issuer + R"(" nombre="E"/>)" +
           R"(<cfdi:Receptor rfc=")" + receiver + R"(" nombre="R"/>)" + complement + "</cfdi:Comprobante>";
}

std::string Stamp(const std::string& uuid) {
    return R"(<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
           R"(version="1.0" UUID=")" +
           uuid + R"(" FechaTimbrado="2026-12-10T09:16:00"/></cfdi:Complemento>)";
}

class QbxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs, so the body never calls through a
        // null pointer.
        ASSERT_TRUE(Library().genera && Library().prueba) << dlerror();
        // The last argument 1 overwrites any value left by the environment; TearDown removes it
        // again.
        setenv("QUENTHORA_HOME", tmp.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("QUENTHORA_HOME"); }

    // Calls GeneraQBX on the document and checks the empty result.
    void Genera(const std::string& xml, int size = 116) {
        // Every call rewrites the same doc.xml, so only the latest document is on disk.
        const std::string path = tmp.File("doc.xml");
        WriteTextFile(path, xml);
        bstr::Owned file(path), result;
        // The one size is passed as both width and height; the string comes back through the out
        // parameter.
        Library().genera(result.Out(), file.Get(), size, size);
        // A failed ASSERT here returns only from Genera, so the calling test still runs its own
        // checks.
        ASSERT_NE(result.Get(), nullptr);
        EXPECT_EQ(result.Text(), "");
    }
    std::string Bitmap() const { return tmp.File("QBX.bmp"); }

    TempFolder tmp;
};

TEST_F(QbxTest, BitmapHoldsTheTextOfTheDocument) {
    if (!HaveZbar())
        GTEST_SKIP() << "zbarimg absent";
    const struct {
        std::string total, issuer, receiver, text;
    } cases[] = {
        {"1160.00", "XYZ010101A12", "XAXX010101000",
         "?re=XYZ010101A12&rr=XAXX010101000&tt=1160.00&id=" + kUuid},
        {"1160", "XYZ010101A12", "XAXX010101000", "?re=XYZ010101A12&rr=XAXX010101000&tt=1160&id=" + kUuid},
        // Ñ as its Windows-1252 byte; an RFC's "&" as the XML text writes it.
        {"1160.00", "AÑ&amp;010101AB1", "B&amp;Ñ010101CD2",
         "?re=A\xD1&amp;010101AB1&rr=B&amp;\xD1"
         "010101CD2&tt=1160.00&id=" +
             kUuid},
    };
    // Each case writes QBX.bmp again into the same folder, so each check reads this case's bitmap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Genera(Document(c.total, c.issuer, c.receiver, Stamp(kUuid)));
        const auto bmp = ReadBmp(Bitmap());
        ASSERT_TRUE(bmp);
        // 116 is Genera's default size.
        EXPECT_EQ(bmp->width, 116);
        // The expected texts hold single bytes such as \xD1, so zbar's decoded output is passed
        // through Latin1FromDecoded before comparing.
        EXPECT_EQ(Latin1FromDecoded(DecodeWithZbar(Bitmap()).value_or("")), c.text);
    }
}

TEST_F(QbxTest, SecondCallReplacesTheBitmap) {
    // The first call draws at 116; the second at 210 must replace it, and width 210 proves the
    // file was rewritten.
    Genera(Document("1.00", "XYZ010101A12", "XAXX010101000", Stamp(kUuid)), 116);
    Genera(Document("2.00", "XYZ010101A12", "XAXX010101000", Stamp("AAAAAAAA-1111-2222-3333-444455556666")),
           210);
    const auto bmp = ReadBmp(Bitmap());
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 210);
    if (HaveZbar()) {
        // All ASCII, so the decoded text is compared without Latin1FromDecoded.
        EXPECT_EQ(DecodeWithZbar(Bitmap()).value_or(""),
                  "?re=XYZ010101A12&rr=XAXX010101000&tt=2.00&id=AAAAAAAA-1111-2222-3333-444455556666");
    }
}

// Nothing to draw: the result is still the empty string, nothing escapes, and no bitmap is written.
TEST_F(QbxTest, DocumentWithoutItsPartsLeavesNoBitmap) {
    // No complement, an empty Complemento, a Comprobante with no Emisor or Receptor, and text that
    // is not XML.
    const std::string cases[] = {
        Document("1.00", "XYZ010101A12", "XAXX010101000", ""),
        Document("1.00", "XYZ010101A12", "XAXX010101000", "<cfdi:Complemento/>"),
        R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" total="1">)" + Stamp(kUuid) +
            "</cfdi:Comprobante>",
        "<not xml",
    };
    for (const auto& xml : cases) {
        SCOPED_TRACE(xml);
        Genera(xml);
        // The folder is new for each test, so a leftover bitmap can only come from this case.
        EXPECT_FALSE(FileExists(Bitmap()));
    }
    // A path that was never written; the call must still leave an empty result.
    bstr::Owned missing(tmp.File("missing.xml")), result;
    Library().genera(result.Out(), missing.Get(), 116, 116);
    EXPECT_EQ(result.Text(), "");
    EXPECT_FALSE(FileExists(Bitmap()));
}

TEST_F(QbxTest, TestBitmapAsksThroughTheProgramsDialogs) {
    // Must exist before the call, so the library's message lands in its record.
    ScriptedDialogs dialogs;
    bstr::Owned result;
    Library().prueba(result.Out(), 116, 116);
    EXPECT_EQ(result.Text(), "");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The message is the width and height joined by " - ".
    EXPECT_EQ(dialogs.Messages()[0].text, "116 - 116");
    const std::string path = tmp.File("QBXPrueba.bmp");
    ASSERT_TRUE(FileExists(path));
    if (HaveZbar()) {
        // The expected text carries a single \xF3 byte, hence Latin1FromDecoded.
        EXPECT_EQ(Latin1FromDecoded(DecodeWithZbar(path).value_or("")),
                  "Impresi\xF3n de QBX de prueba, Brenvolt, http://www.quenthora.com.mx");
    }
}

} // namespace
