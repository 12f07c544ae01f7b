/*
 * Tests BuildQrBitmap and QrTotal. Each case writes a stamped CFDI 3.2 to a temp file, and
 * BuildQrBitmap reads it, returns the stamp's UUID through its out parameter and writes a bitmap.
 * When zbarimg is installed, the bitmap's decoded QR text must equal the text ExpectedText builds
 * from both RFCs, the total as QrTotal lays it out, and the UUID. Further cases check that a
 * second document overwrites the bitmap and how QrTotal pads and rounds. They also check that a
 * bad total, an unparsable document or an unwritable path throws before any bitmap exists.
 */
#include "QrBitmap.h"

#include "Exceptions.h"
#include "TempFolder.h"
#include "XMLError.h"

#include "../outside/qrcode/QrImage.h"

#include <gtest/gtest.h>

namespace {

// Default stamp UUID for both helpers, so the value BuildQrBitmap reports can be compared with the
// one embedded in the document.
const std::string kUuid = "6C1A4D2E-93B7-4F5A-8C0D-2B7E91F3A456";

// A stamped CFDI 3.2 as the program files it: subTotal before total, the issuer's RFC with "Ñ"
// and "&", the stamp complement at the end.
std::string StampedCfdi(const std::string& total, const std::string& uuid = kUuid) {
    // Only total and the UUID vary between calls; everything else stays fixed so the expected QR
    // text depends on nothing else. The RFC's "&" is written as an entity, as well-formed XML
    // requires.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"3.2\" serie=\"A\" folio=\"7\" "
           "fecha=\"2026-12-01T10:00:00\" sello=\"abc\" noCertificado=\"20001000000300022815\" "
           "certificado=\"xyz\" "
           "subTotal=\"1000.00\" total=\"" +
           total +
           "\" tipoDeComprobante=\"ingreso\">\n"
           "  <cfdi:Emisor rfc=\"A\xC3\x91&amp;010101AB1\" nombre=\"COMPA\xC3\x91\xC3\x8D"
           "A\"/>\n"
           "  <cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"P\xC3\x9A"
           "BLICO EN GENERAL\"/>\n"
           "  <cfdi:Conceptos><cfdi:Concepto cantidad=\"1\" descripcion=\"x\" valorUnitario=\"1\" "
           "importe=\"1\"/>"
           "</cfdi:Conceptos>\n"
           "  <cfdi:Complemento><tfd:TimbreFiscalDigital "
           "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
           "version=\"1.0\" UUID=\"" +
           uuid +
           "\" FechaTimbrado=\"2026-12-01T10:01:00\" selloCFD=\"abc\" "
           "noCertificadoSAT=\"20001000000100005761\" selloSAT=\"def\"/></cfdi:Complemento>\n"
           "</cfdi:Comprobante>\n";
}

// The fields come in a fixed order: re is the issuer RFC, rr the receiver RFC, tt the laid-out
// total and id the UUID. For total "1160.00", tt is "0000001160.000000".
std::string ExpectedText(const std::string& tt, const std::string& uuid = kUuid) {
    // "Ñ" as the byte D1; the RFC's "&" as the document's text has it.
    return "?re=A\xD1&amp;010101AB1&rr=XAXX010101000&tt=" + tt + "&id=" + uuid;
}

} // namespace

TEST(QrBitmapTest, BitmapDecodesToTheDocumentsQrText) {
    // zbarimg is the only decoder the test uses, so without it the image cannot be checked and the
    // test is skipped rather than failed.
    if (!qrtest::HaveZbar())
        GTEST_SKIP() << "zbarimg absent";
    TempFolder tmp;
    // Each total is paired with the tt expected in the QR text: ten integer digits and six
    // decimals, zero-padded. For example, "1234.5" gives "0000001234.500000", and the largest
    // value fills all sixteen digits.
    const struct {
        const char* total;
        const char* tt;
    } cases[] = {
        {"0", "0000000000.000000"},
        {"1160.00", "0000001160.000000"},
        {"9999999999.999999", "9999999999.999999"},
        {"1234.5", "0000001234.500000"},
        {"0.000001", "0000000000.000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Every iteration reuses the same two paths, so each case overwrites the previous document
        // and bitmap.
        const std::string xml = tmp.File("stamped.xml");
        // The program names the bitmap after the issuer's RFC, which may hold "Ñ" and "&".
        const std::string bmp = tmp.File("CFDA\xC3\x91&010101AB1.bmp");
        WriteTextFile(xml, StampedCfdi(c.total));
        std::string uuid;
        // uuid is an out parameter that BuildQrBitmap fills from the stamp's UUID attribute.
        BuildQrBitmap(xml, bmp, uuid);
        EXPECT_EQ(uuid, kUuid);
        const auto image = qrtest::ReadBmp(bmp);
        ASSERT_TRUE(image);
        // The bitmap must be 119 by 119 pixels for every case, from "0" to the sixteen-digit
        // total.
        EXPECT_EQ(image->width, 119);
        EXPECT_EQ(image->height, 119);
        // A failed decode gives "" through value_or, which turns it into a plain mismatch instead
        // of an exception. The decoded text passes through Latin1FromDecoded because the expected
        // text holds the RFC's letter as a single byte.
        EXPECT_EQ(qrtest::Latin1FromDecoded(qrtest::DecodeWithZbar(bmp).value_or("")), ExpectedText(c.tt));
    }
}

TEST(QrBitmapTest, SecondDocumentOfAnIssuerReplacesTheBitmap) {
    if (!qrtest::HaveZbar())
        GTEST_SKIP() << "zbarimg absent";
    TempFolder tmp;
    // Both documents target one bitmap path, as two documents of the same issuer would.
    const std::string bmp = tmp.File("CFDA.bmp");
    const std::string second = "0F0E0D0C-0B0A-4908-8706-050403020100";
    WriteTextFile(tmp.File("1.xml"), StampedCfdi("10"));
    WriteTextFile(tmp.File("2.xml"), StampedCfdi("20", second));
    std::string uuid;
    BuildQrBitmap(tmp.File("1.xml"), bmp, uuid);
    // The second call must overwrite both the bitmap and uuid, so the checks below see only the
    // second document's total of 20 and its UUID.
    BuildQrBitmap(tmp.File("2.xml"), bmp, uuid);
    EXPECT_EQ(uuid, second);
    EXPECT_EQ(qrtest::DecodeWithZbar(bmp).value_or(""), ExpectedText("0000000020.000000", second));
}

// QrTotal alone: blanks and leading zeros are dropped and exponent notation is read. Rounding to
// six decimals goes half away from zero, so 0.9999995 carries into the integer part. A negative
// value keeps its sign ahead of the ten padded digits.
TEST(QrBitmapTest, TotalLayoutKeepsTheDigitsOfTheText) {
    const struct {
        const char* total;
        const char* tt;
    } cases[] = {
        {"123.5", "0000000123.500000"},
        {"0.000001", "0000000000.000001"},
        {"9999999999.999999", "9999999999.999999"},
        {"1.0000005", "0000000001.000001"}, // half away from zero at the sixth decimal
        {"1.00000049", "0000000001.000000"},
        {"0.9999995", "0000000001.000000"},
        {"00042", "0000000042.000000"},
        {" 7.25 ", "0000000007.250000"},
        {"1E3", "0000001000.000000"},
        {"-5", "-0000000005.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(QrTotal(c.total), c.tt);
    }
}

TEST(QrBitmapTest, TotalThatIsNoNumberIsRaisedBeforeDrawing) {
    TempFolder tmp;
    const std::string bmp = tmp.File("CFDA.bmp");
    // Empty text, letters and a thousands separator must all raise EConvertError, with no bitmap
    // created and uuid left as it was.
    for (const char* total : {"", "abc", "1,160.00"}) {
        SCOPED_TRACE(total);
        WriteTextFile(tmp.File("bad.xml"), StampedCfdi(total));
        std::string uuid = "unchanged";
        EXPECT_THROW(BuildQrBitmap(tmp.File("bad.xml"), bmp, uuid), EConvertError);
        EXPECT_FALSE(FileExists(bmp));
        EXPECT_EQ(uuid, "unchanged");
    }
}

TEST(QrBitmapTest, UnreadableDocumentOrBitmapPathIsRaised) {
    TempFolder tmp;
    std::string uuid;
    // An unclosed start tag must fail with EXMLDocError, while a missing file only has to raise
    // some Exception.
    WriteTextFile(tmp.File("broken.xml"), "<cfdi:Comprobante total=\"1\"");
    EXPECT_THROW(BuildQrBitmap(tmp.File("broken.xml"), tmp.File("a.bmp"), uuid), EXMLDocError);
    EXPECT_THROW(BuildQrBitmap(tmp.File("missing.xml"), tmp.File("a.bmp"), uuid), Exception);
    // Neither failure may create the bitmap.
    EXPECT_FALSE(FileExists(tmp.File("a.bmp")));

    // A bitmap that cannot be written must not leave the caller printing an older one.
    WriteTextFile(tmp.File("ok.xml"), StampedCfdi("1"));
    // The bitmap's folder does not exist, so the write fails and must throw rather than return
    // quietly.
    EXPECT_THROW(BuildQrBitmap(tmp.File("ok.xml"), tmp.File("no-such-folder/a.bmp"), uuid), Exception);
}
