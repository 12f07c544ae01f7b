// An output of a stamped document that does not fit on a full disk says which file it could not
// write and why, in the program's words: the QR picture, the PDF (written here, or not written by the
// PDF library, which says nothing), the TXT export (the invoice's and
// the receipt's writer), the ODBC sale's print copy and the parent record of installments that the
// SAE sale saves. None passes on the system's or the engine's English ("No space left on device",
// "database or disk is full"). (The full disk is a small file system, which needs root to be
// mounted; without it the test is skipped.)

#include "RoadFixture.h"

#include "BridgeRoad.h"
#include "FileContents.h"
#include "FullDisk.h"
#include "IssueFiling.h"
#include "IssuePdf.h"
#include "Pelvora.h"
#include "QrBitmap.h"
#include "bstr.h"
#include "tnpdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUuid = "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

const std::string kStamped =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
    "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" version=\"3.2\" serie=\"A\" folio=\"1\" "
    "total=\"116.00\"><cfdi:Emisor rfc=\"AAA010101AAA\"/><cfdi:Receptor rfc=\"BBB010101BB1\"/>"
    "<cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\"" +
    std::string(kUuid) + "\"/></cfdi:Complemento></cfdi:Comprobante>";

// What `write` threw; empty when it threw nothing.
std::string Thrown(const std::function<void()>& write) {
    try {
        write();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace

using OutputCausesTest = RoadFixture;

TEST_F(OutputCausesTest, AnOutputOnAFullDiskNamesItsFileAndTheCause) {
    const std::string xml = home.File("A1.xml");
    issuedcheck::WriteText(xml, kStamped);
    const std::string full = home.File("lleno");
    struct Case {
        const char* what;
        std::string folder; // the full disk's
        std::function<void()> prepare;
        std::function<void()> write;
        std::string says;
    } cases[] = {
        {"the QR picture",
         full,
         {},
         [&] {
             std::string uuid;
             BuildQrBitmap(xml, full + "/qr.bmp", uuid);
         },
         "No se pudo escribir el código QR en " + full + "/qr.bmp: no queda espacio en el disco"},
        {"the PDF",
         full,
         {},
         [&] {
             TPrintPDF pdf(nullptr);
             pdf.FileName = full + "/A1.pdf";
             pdf.BeginDoc();
             pdf.TextOutRGB(72, 72, std::string(20000, 'x'), 0, 0, 0);
             pdf.EndDoc();
         },
         "No se puede escribir el archivo " + full + "/A1.pdf: no queda espacio en el disco"},
        // The PDF library reports nothing: the road finds no PDF, and the full disk is named.
        {"the PDF the library did not write",
         full,
         {},
         [&] { MakePdfSince(Company(), {}, xml, full + "/A1.pdf", "", FileClockNow()); },
         "no se generó el PDF " + full + "/A1.pdf del documento " + xml + ": no queda espacio en el disco"},
        {"the TXT export",
         full,
         {},
         [&] { IssueFiling::WriteTxtExportFile(full + "/txtexped/CFDA1.txt", std::string(8000, 'x')); },
         // Its folder is made on the full disk first, which takes no room of its own here.
         "No se pudo escribir " + full + "/txtexped/CFDA1.txt: no queda espacio en el disco"},
        {"the ODBC sale's print copy",
         home.File("xmlImpresion"),
         {},
         [&] {
             BridgeODBC::TIssuedSale issued;
             issued.serie = "A";
             issued.folio = 1;
             issued.uuid = kUuid;
             BridgeODBC::WritePrintCopy(Company(), issued, kStamped, std::string(8000, 'x'));
         },
         home.File("xmlImpresion/CFD") + kClave + "A1.xml: no queda espacio en el disco"},
        {"the SAE sale's parent record", full,
         [&] {
             const bstr::Owned rfc(kClave);
             const bstr::Owned folder(full);
             createTableComprobantePadre(rfc.Get(), folder.Get());
         },
         [&] {
             const bstr::Owned rfc(kClave);
             const bstr::Owned folder(full);
             TComprobantePadre record;
             record.nParcialidad = bstr::Alloc("5");
             record.total = bstr::Alloc("1160.00");
             record.fecha = bstr::Alloc("2026-12-13");
             record.serie = bstr::Alloc("A");
             record.folio = bstr::Alloc("1");
             record.uuid = bstr::Alloc(std::string(kUuid) + std::string(20000, 'x'));
             saveComprobantePadre(rfc.Get(), folder.Get(), &record);
         },
         "el disco está lleno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullDisk disk(c.folder);
        if (!disk.Mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        if (c.prepare)
            c.prepare();
        disk.Fill();
        const std::string said = Thrown(c.write);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        for (const char* english : {"No space", "disk is full", "database or", "Cannot"})
            EXPECT_EQ(said.find(english), std::string::npos) << said;
    }
}

// The ODBC sale's print copy is written beside the issued documents' copies and then given its UUID
// name in the RFC's folder, which may be another disk: it lands there all the same, with the addenda,
// and a full disk there is said in the program's words, never as a system error's number.
TEST_F(OutputCausesTest, TheOdbcPrintCopyLandsInTheRfcsFolderOnAnotherDisk) {
    const std::string rfcFolder = home.File("xmlImpresion/") + kClave;
    FullDisk other(rfcFolder, "1m");
    if (!other.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    BridgeODBC::TIssuedSale issued;
    issued.serie = "A";
    issued.folio = 1;
    issued.uuid = kUuid;
    const std::string addenda = "<cfdi:Addenda>CAJA 3</cfdi:Addenda>";
    const std::string first = home.File("xmlImpresion/CFD") + kClave + "A1.xml";
    const std::string target = rfcFolder + "/A1-" + kUuid + ".xml";
    std::string path;
    EXPECT_EQ(Thrown([&] { path = BridgeODBC::WritePrintCopy(Company(), issued, kStamped, addenda); }), "");
    EXPECT_EQ(path, target);
    const std::string copy = ReadFileContents(target).value_or("");
    EXPECT_NE(copy.find(addenda + "</cfdi:Comprobante>"), std::string::npos) << copy;
    EXPECT_FALSE(fs::exists(first));

    // The same copy again (a road stopped after the move) is found there; another is never written
    // over it.
    EXPECT_EQ(BridgeODBC::WritePrintCopy(Company(), issued, kStamped, addenda), target);
    fs::remove(target);
    other.Fill();
    const std::string said =
        Thrown([&] { BridgeODBC::WritePrintCopy(Company(), issued, kStamped, addenda); });
    EXPECT_NE(said.find("no se pudo dar el nombre " + target + ": no queda espacio en el disco"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("del sistema"), std::string::npos) << said;
    // What could not be moved stays whole where it was written.
    EXPECT_EQ(ReadFileContents(first).value_or(""), copy);
}
