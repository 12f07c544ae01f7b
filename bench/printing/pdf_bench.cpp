// Writing a three-page invoice-like PDF with two pictures (a 768 × 1020 page background and a
// 210 × 210 QR-like code) with compression on, against the floor measured in the same run: zlib at
// level 9 over the same page operators and picture rows. Goal: at most twice the floor.

#include "BmpFile.h"
#include "Graphics.h"
#include "StringList.h"
#include "TempFolder.h"
#include "tnpdf.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <regex>
#include <vector>

namespace {

// A background of soft gradients with a few flat blocks, as a scanned letterhead.
std::string Background(int width, int height) {
    std::string rows;
    rows.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 96 + y / 85) % 5 == 0;
            rows.push_back(char(block ? 30 : 200 + (x * 55) / width));
            rows.push_back(char(block ? 60 : 210 + (y * 45) / height));
            rows.push_back(char(block ? 120 : 235 + ((x ^ y) & 7)));
        }
    }
    return rows;
}

// Black and white modules of 6 pixels, as a printed QR code.
std::string Modules(int size) {
    std::string rows;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const unsigned cell = unsigned(x / 6) * 2654435761u ^ unsigned(y / 6) * 40503u;
            rows.append(3, (cell >> 7) & 1 ? '\0' : '\xFF');
        }
    return rows;
}

struct Setup {
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
    TPicture background;
    TPicture code;
    TStringList memo;

    Setup() {
        here = std::make_unique<CurrentFolder>(tmp.Path());
        WriteTextFile(tmp.File("background.bmp"), Bmp24(768, 1020, Background(768, 1020)));
        WriteTextFile(tmp.File("code.bmp"), Bmp24(210, 210, Modules(210)));
        background.LoadFromFile(tmp.File("background.bmp"));
        code.LoadFromFile(tmp.File("code.bmp"));
        for (int i = 0; i < 6; ++i)
            memo.Add("Cadena original del complemento de certificación digital del SAT, renglón " +
                     std::to_string(i + 1));
    }

    // Three pages as the renderer draws an invoice: header band, 45 concept rows, totals, seals.
    void Draw(TPrintPDF& pdf) const {
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                pdf.NewPage();
            if (page == 1)
                pdf.DrawPicture(0, 0, background);
            pdf.FillRect(30, 30, 552, 40, 0, 51, 102);
            pdf.Font.Index = 1;
            pdf.Font.Size = 14;
            pdf.TextOutAligned(582, 55, "FACTURA A-1234", "R", "255,255,255");
            pdf.Font.Index = 0;
            pdf.Font.Size = 8;
            for (int row = 0; row < 45; ++row) {
                const int y = 100 + row * 12;
                pdf.TextOutRGB(36, y, std::to_string(row + 1), 0, 0, 0);
                pdf.TextOutRGB(70, y, "Artículo de prueba número " + std::to_string(row + 1), 0, 0, 0);
                pdf.TextOutAligned(500, y, "1,250.00", "R", "0,0,0");
                pdf.TextOutAligned(582, y, "12,500.00", "R", "0,0,0");
                pdf.DrawLine(30, y + 3, 582, y + 3);
            }
            pdf.MemoOut(36, 660, memo, "9");
            if (page == 3)
                pdf.DrawPicture(430, 560, code);
        }
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_WriteThreePagesWithTwoPictures(benchmark::State& state) {
    Setup& s = Shared();
    TPrintPDF pdf(nullptr);
    pdf.FileName = s.tmp.File("invoice.pdf");
    pdf.Compress = true;
    for (auto _ : state) {
        pdf.BeginDoc();
        s.Draw(pdf);
        pdf.EndDoc();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteThreePagesWithTwoPictures)->Unit(benchmark::kMillisecond);

// The data of stream object `object` of a file the writer made (its /Length direct or indirect).
std::string Stream(const std::string& file, int object) {
    const size_t at = file.find("\n" + std::to_string(object) + " 0 obj\r\n");
    const size_t data = file.find("stream\r\n", at) + 8;
    const std::string dictionary = file.substr(at, data - at);
    std::smatch m;
    std::regex_search(dictionary, m, std::regex("/Length ([0-9]+)( 0 R)?"));
    size_t length = std::stoul(m[1]);
    if (m[2].matched) {
        const size_t lengthObject = file.find("\n" + m[1].str() + " 0 obj\r\n");
        length = std::stoul(file.substr(file.find("\r\n", lengthObject + 1) + 2));
    }
    return file.substr(data, length);
}

// The same page operators and picture rows, from the uncompressed file of the same drawing: the
// content streams of the three pages (objects 2, 4, 6) and the two pictures (25, 26).
std::vector<std::string> Buffers() {
    Setup& s = Shared();
    TPrintPDF pdf(nullptr);
    pdf.FileName = s.tmp.File("plain.pdf");
    pdf.Compress = false;
    pdf.BeginDoc();
    s.Draw(pdf);
    pdf.EndDoc();
    const std::string file = ReadTextFile(pdf.FileName);
    std::vector<std::string> buffers;
    for (int object : {2, 4, 6, 25, 26})
        buffers.push_back(Stream(file, object));
    return buffers;
}

void BM_Floor_Zlib9OverTheSameData(benchmark::State& state) {
    const std::vector<std::string> buffers = Buffers();
    if (buffers[3].size() != 768 * 1020 * 3 || buffers[4].size() != 210 * 210 * 3) {
        state.SkipWithError("the pictures' rows were not found");
        return;
    }
    size_t bytes = 0;
    for (const std::string& b : buffers)
        bytes += b.size();
    std::string out;
    for (auto _ : state) {
        for (const std::string& b : buffers) {
            uLongf size = compressBound(uLong(b.size()));
            out.resize(size);
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(b.data()),
                      uLong(b.size()), Z_BEST_COMPRESSION);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(buffers.size()) + " buffers, " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_Floor_Zlib9OverTheSameData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
