// Rendering a three-page invoice with the program folder's layout files, next to the PDF writer
// alone replaying the same pages' drawing calls (read back from the rendered file) in the same run.
// Goals: under 20 ms a document, at most 5 × the replay.
//
// Then the PDF generation library's generaPDF on the same invoice, stamped, with the company's logo
// and its QR code, warm (the second and later documents of a process), next to the writer alone
// replaying generaPDF's own pages with their pictures. Goal: at most 2.5 × the replay.

#include "BmpFile.h"
#include "CFDRender.h"
#include "CodePage.h"
#include "Graphics.h"
#include "StringList.h"
#include "TempFolder.h"
#include "Viewer.h"
#include "XMLDocument.h"
#include "bstr.h"
#include "tnpdf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// The program folder, where the layout pair, the templates and ostring.xsl are kept.
const std::string kBin = std::string(QUENTHORA_BIN_DIR) + "/";

// Thirty concepts, numbered 1 to 30. Their accented text is UTF-8 here, and Record converts the
// drawn text back from CP1252 to match.
std::string Invoice() {
    std::string concepts;
    for (int i = 1; i <= 30; ++i)
        concepts +=
            "<cfdi:Concepto cantidad=\"1\" unidad=\"PIEZA\" descripcion=\"Artículo de prueba número " +
            std::to_string(i) + "\" valorUnitario=\"10.00\" importe=\"10.00\"/>";
    const std::string seal(344, 'A');
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" "
           "folio=\"7\" "
           "fecha=\"2026-12-13T10:00:00\" sello=\"" +
           seal +
           "\" formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" noCertificado=\"20001000000300022815\" "
           "certificado=\"\" "
           "subTotal=\"300.00\" TipoCambio=\"1\" Moneda=\"MXN\" total=\"348.00\" "
           "tipoDeComprobante=\"ingreso\" "
           "metodoDePago=\"01\" LugarExpedicion=\"CIUDAD DE MÉXICO\">"
           "<cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"EMPRESA DE PRUEBA SA DE CV\"><cfdi:DomicilioFiscal "
           "calle=\"REFORMA\" municipio=\"CUAUHTÉMOC\" estado=\"CIUDAD DE MÉXICO\" pais=\"MÉXICO\" "
           "codigoPostal=\"06600\"/><cfdi:RegimenFiscal Regimen=\"GENERAL\"/></cfdi:Emisor>"
           "<cfdi:Receptor rfc=\"BBB010101BB1\" nombre=\"CLIENTE SA\"/><cfdi:Conceptos>" +
           concepts +
           "</cfdi:Conceptos><cfdi:Impuestos totalImpuestosTrasladados=\"48.00\"><cfdi:Traslados>"
           "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" "
           "importe=\"48.00\"/></cfdi:Traslados></cfdi:Impuestos>"
           "<cfdi:Complemento><tfd:TimbreFiscalDigital "
           "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
           "version=\"1.0\" UUID=\"6F1C3A52-0B7E-4D2C-9E4A-1A2B3C4D5E6F\" "
           "FechaTimbrado=\"2026-12-13T10:00:05\" "
           "selloCFD=\"" +
           seal + "\" noCertificadoSAT=\"20001000000300022323\" selloSAT=\"" + seal +
           "\"/></cfdi:Complemento>"
           // The company colour, as the program's own addenda carries it: the background is tinted.
           "<cfdi:Addenda><quenthora:InfoAddons xmlns:quenthora=\"http://quenthora.mx/addenda\">"
           "<quenthora:facturaQnt><quenthora:colorDocument red=\"0\" green=\"60\" blue=\"160\"/>"
           "</quenthora:facturaQnt></quenthora:InfoAddons></cfdi:Addenda></cfdi:Comprobante>";
}

// pages holds one list of replayable calls per page of the recorded file. pictures is keyed by the
// file's image resource names (such as Im1), which Record looks up when it meets a Do.
struct Setup {
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
    std::string xml;
    TXMLDocument document;
    std::map<std::string, TPicture> pictures; // the rendered file's images by name
    // The rendered pages as writer calls.
    std::vector<std::vector<std::function<void(TPrintPDF&)>>> pages;

    // The order matters: the invoice must exist before Render, and Record reads pdfexped/A7.pdf,
    // the file that the render writes there.
    Setup() {
        std::filesystem::copy_file(kBin + "ostring.xsl", tmp.File("ostring.xsl"));
        here = std::make_unique<CurrentFolder>(tmp.Path());
        xml = tmp.MakeFolder("xmlexped") + "/A7.xml";
        tmp.MakeFolder("pdfexped");
        WriteTextFile(xml, Invoice());
        Render();
        Record(tmp.Path() + "/pdfexped/A7.pdf");
    }

    // An empty setup, for a caller that records another file.
    explicit Setup(bool) {}

    // Unlike reader_bench, the member document is reused on every call. Each call overwrites
    // pdfexped/A7.pdf.
    void Render() {
        render::RenderContext context;
        context.xmlPath = xml;
        context.document = &document;
        context.programFolder = kBin;
        render::GeneratePdf(context);
    }

    // The page operators of the rendered file, uncompressed by qpdf, turned back into calls.
    void Record(const std::string& rendered) {
        // plain.pdf is overwritten by each Record call.
        const std::string plain = tmp.File("plain.pdf");
        // --qdf writes the streams uncompressed, each page's content marked with "%% Contents for
        // page", which the loop below searches for. Disabling object streams keeps the image
        // dictionaries as plain text for the regex. The paths are single-quoted for the shell.
        const std::string command = "qpdf --qdf --object-streams=disable '" + rendered + "' '" + plain + "'";
        // Thrown from the Setup constructor, this escapes the first call of Shared() or Library().
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("qpdf failed");
        const std::string pdf = ReadTextFile(plain);
        // The images as the file holds them (tinted), uncompressed by qpdf.
        const std::regex image(
            "/Height ([0-9]+)\\s+/Name /(Im[0-9]+)\\s+/Subtype /Image\\s+/Type /XObject\\s+"
            "/Width ([0-9]+)[^>]*>>\\s*stream\n");
        for (std::sregex_iterator it(pdf.begin(), pdf.end(), image), end; it != end; ++it) {
            const int width = std::stoi((*it)[3]), height = std::stoi((*it)[1]);
            // width·height·3 bytes are taken as RGB rows; a 210 × 210 picture takes 132,300.
            // operator[] creates the named picture on first sight.
            pictures[(*it)[2]].Bitmap().SetRgbRows(
                width, height, pdf.substr(size_t(it->position() + it->length()), size_t(width) * height * 3));
        }
        // Searching again from at + 1 moves on to the next page's marker; each marker opens a new
        // list of calls.
        for (size_t at = pdf.find("%% Contents for page"); at != std::string::npos;
             at = pdf.find("%% Contents for page", at + 1)) {
            // The +7 skips "stream\n"; the content runs up to the next "endstream".
            const size_t start = pdf.find("stream\n", at) + 7;
            std::istringstream lines(pdf.substr(start, pdf.find("endstream", start) - start));
            auto& calls = pages.emplace_back();
            std::string line;
            // The text, font, colour and picture position state starts over with each page and
            // carries across that page's lines, as the PDF operators leave it.
            int x = 0, y = 0, size = 0, index = 1, px = 0, py = 0;
            uint8_t rgb[3] = {0, 0, 0};
            std::string step;
            TStringList memo;
            bool inMemo = false;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::istringstream words(line);
                std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
                if (w.empty())
                    continue;
                // A six-word line ending in BT sets the fill colour: words 1 to 3 are components
                // from 0 to 1, scaled and rounded, so 0.2 becomes 51 and 0.5 becomes 128.
                if (w.size() == 6 && w[5] == "BT") {
                    for (int i = 0; i < 3; ++i)
                        rgb[i] = uint8_t(std::stod(w[1 + i]) * 255 + 0.5);
                } else if (w.size() == 1 && w[0] == "BT") {
                    inMemo = true;
                    memo.Clear();
                } else if (w.size() == 3 && w[2] == "Tf") {
                    index = std::stoi(w[0].substr(2)) - 1;
                    size = std::stoi(w[1]);
                } else if (w.size() == 3 && w[2] == "Td") {
                    // x is kept as it is; y is flipped to 792 minus the file's y, so 737 becomes
                    // 55.
                    x = std::stoi(w[0]);
                    y = 792 - std::stoi(w[1]);
                } else if (w.back() == "Tj") {
                    // The text between the first '(' and the last ')', with each backslash dropped
                    // and the character after it kept, so "\(" gives "(".
                    const size_t open = line.find('('), close = line.rfind(')');
                    std::string text;
                    for (size_t i = open + 1; i < close; ++i)
                        text += line[i] == '\\' ? line[++i] : line[i];
                    text = AnsiToUtf8Cp1252(text);
                    if (inMemo) {
                        memo.Add(text);
                    } else {
                        // Captured by value, so each call keeps the font, position and colour that
                        // were current at its Tj.
                        calls.push_back([=](TPrintPDF& p) {
                            p.Font.Index = uint8_t(index);
                            p.Font.Size = size;
                            p.TextOutRGB(x, y, text, rgb[0], rgb[1], rgb[2]);
                        });
                    }
                } else if (w.size() == 4 && w[3] == "TD") {
                    // The second word without its first character (so "-9" gives "9") becomes
                    // MemoOut's line step.
                    step = w[1].substr(1);
                } else if (w.size() == 1 && w[0] == "ET" && inMemo) {
                    inMemo = false;
                    // One MemoOut per block, at the last Td position, with a copy of the collected
                    // lines.
                    calls.push_back([=](TPrintPDF& p) {
                        p.Font.Index = uint8_t(index);
                        p.Font.Size = size;
                        p.MemoOut(x, y, memo, step);
                    });
                } else if (w.size() == 5 && w[4] == "re") {
                    // The rectangle's y is flipped and its height negated. It is replayed filled
                    // in black, since no colour is taken for it.
                    const int rx = std::stoi(w[0]), ry = 792 - std::stoi(w[1]), rw = std::stoi(w[2]),
                              rh = -std::stoi(w[3]);
                    calls.push_back([=](TPrintPDF& p) { p.FillRect(rx, ry, rw, rh, 0, 0, 0); });
                } else if (w.size() == 7 && w[6] == "cm") {
                    px = std::stoi(w[4]);
                    // The matrix's translation gives the corner. The top is 792 minus ty minus the
                    // height (w[3]), so ty 100 with height 70 gives 622.
                    py = 792 - std::stoi(w[5]) - std::stoi(w[3]);
                } else if (w.size() == 2 && w[1] == "Do") {
                    // at() throws for a name the regex did not find. The call keeps a reference
                    // into the map; std::map keeps its elements in place when more are inserted,
                    // and the map lives as long as its Setup.
                    const TPicture& picture = pictures.at(w[0].substr(1));
                    calls.push_back([&picture, px, py](TPrintPDF& p) { p.DrawPicture(px, py, picture); });
                }
            }
        }
    }
};

// Rendered and recorded once, on first use by either invoice benchmark.
Setup& Shared() {
    static Setup setup;
    return setup;
}

// The pages counter comes from the recording made in the constructor, not from the timed renders.
void BM_RenderThreePageInvoice(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state)
        s.Render();
    state.counters["pages"] = double(s.pages.size());
}
BENCHMARK(BM_RenderThreePageInvoice)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new writer on each iteration, writing replay.pdf with its default compression; NewPage goes
// between recorded pages, in their order.
void Replay(benchmark::State& state, Setup& s) {
    for (auto _ : state) {
        TPrintPDF pdf(nullptr);
        pdf.FileName = s.tmp.File("replay.pdf");
        pdf.BeginDoc();
        for (size_t page = 0; page < s.pages.size(); ++page) {
            if (page > 0)
                pdf.NewPage();
            for (const auto& call : s.pages[page])
                call(pdf);
        }
        pdf.EndDoc();
    }
    state.counters["pages"] = double(s.pages.size());
}

void BM_WriterReplayingTheSamePages(benchmark::State& state) {
    Replay(state, Shared());
}
BENCHMARK(BM_WriterReplayingTheSamePages)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program folder for the library: the layout pair, the company's logo, the stamped invoice.
struct LibrarySetup {
    // Appears in the logo's file name and is passed as generaPDF's last argument.
    static constexpr const char* kKey = "AAA010101AAA";
    // The empty Setup: it supplies the temporary folder, Record and the replay lists without
    // rendering anything.
    Setup replay{true};
    std::string folder, xml, pdf;

    // The layout pair and ostring.xsl go into programa/, and ostring.xsl is copied once more into
    // the folder root. The current folder is set only after every file is in place; then one
    // generation is recorded for the replay.
    LibrarySetup() {
        folder = replay.tmp.MakeFolder("programa") + "/";
        for (const char* f : {"templates.xml", "invoiceFormat.xml", "ostring.xsl"})
            std::filesystem::copy_file(kBin + f, folder + f);
        std::filesystem::copy_file(kBin + "ostring.xsl", replay.tmp.File("ostring.xsl"));
        std::filesystem::create_directories(folder + "db");
        std::string rows;
        // 160 × 70 pixels of 3 bytes each, 33,600 bytes: first byte x, second 3y up to 207, third
        // 200.
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 160; ++x)
                rows += {char(x), char(y * 3), char(200)};
        WriteTextFile(folder + "db/" + kKey + "dimage.bmp", Bmp24(160, 70, rows));
        xml = replay.tmp.MakeFolder("xmlexped") + "/A7.xml";
        pdf = replay.tmp.Path() + "/pdfexped/A7.pdf";
        WriteTextFile(xml, Invoice());
        replay.here = std::make_unique<CurrentFolder>(replay.tmp.Path());
        Generate();
        replay.Record(pdf);
    }

    // The old file is removed first, so the exists check after a Generate shows only that call's
    // output. The four strings are allocated and freed on every call. The fourth argument is null.
    void Generate() {
        std::filesystem::remove(pdf);
        // System strings, as the program's callers pass them.
        BSTR f = bstr::Alloc(folder), x = bstr::Alloc(xml), p = bstr::Alloc(pdf), k = bstr::Alloc(kKey);
        generaPDF(f, x, p, nullptr, k);
        for (BSTR s : {f, x, p, k})
            SysFreeString(s);
    }
};

LibrarySetup& Library() {
    static LibrarySetup setup;
    return setup;
}

void BM_GeneraPdfThreePagesWarm(benchmark::State& state) {
    LibrarySetup& s = Library();
    // The constructor already generated once; this second call makes the timed ones the process's
    // later documents.
    s.Generate(); // warm: the process has printed a document before
    // The pages and pictures were recorded from the constructor's file. "At least three pictures"
    // covers the background, the logo and the QR code.
    if (!std::filesystem::exists(s.pdf) || s.replay.pages.size() != 3 || s.replay.pictures.size() < 3) {
        state.SkipWithError("generaPDF did not print three pages with the background, logo and QR code");
        return;
    }
    for (auto _ : state)
        s.Generate();
    state.counters["pages"] = double(s.replay.pages.size());
    state.counters["pictures"] = double(s.replay.pictures.size());
}
BENCHMARK(BM_GeneraPdfThreePagesWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replays the pages recorded from generaPDF's file, with their pictures, through the same Replay
// as the render comparison.
void BM_WriterReplayingGeneraPdf(benchmark::State& state) {
    Replay(state, Library().replay);
}
BENCHMARK(BM_WriterReplayingGeneraPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
