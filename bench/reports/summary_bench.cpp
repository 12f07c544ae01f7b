// The monthly accounting summary of 5,000 documents (76 pages): its rows and totals built and the
// PDF drawn, next to the PDF writer alone writing the same pages (band picture and texts) in the same run.

#include "Graphics.h"
#include "MonthlySummary.h"
#include "tnpdf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace MonthlySummary;

constexpr int kDocuments = 5000;

// A path in the temporary folder made of the name, the process id and .pdf; with pid 4321,
// Target("bench_summary_") ends in bench_summary_4321.pdf.
std::string Target(const char* name) {
    return (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".pdf")).string();
}

// Every 10th document (i = 0, 10, ...) is an NC credit note, every 25th has state 0 and every 7th
// is in USD at 13.2500; out of 5,000 that is 500, 200 and 715 documents.
std::vector<TDocument> Documents() {
    std::vector<TDocument> documents;
    for (int i = 0; i < kDocuments; ++i) {
        TDocument d;
        d.rfc_fac = "XAXX010101000";
        d.serie = i % 10 == 0 ? "NC" : "A";
        d.folio = i + 1;
        d.fecha = "2026-03-10T10:00:00";
        d.total = std::to_string(1000 + i) + ".00";
        d.imp = "160.00";
        d.state = i % 25 == 0 ? 0 : 1;
        d.lretna = i % 7 == 0 ? "13.2500" : "1";
        d.ltrana = i % 7 == 0 ? "USD" : "MXN";
        d.creditNote = i % 10 == 0;
        d.tipoIVA = "16";
        documents.push_back(d);
    }
    return documents;
}

// The documents are made once outside the loop; each pass builds the summary and writes the PDF
// over the same file.
void BM_MonthlySummary(benchmark::State& state) {
    const std::vector<TDocument> documents = Documents();
    const std::string path = Target("bench_summary_");
    TIssuer issuer;
    issuer.nombre = "EMPRESA DE PRUEBA SA DE CV";
    issuer.rfc = "AAA010101AAA";
    for (auto _ : state)
        WritePdf(Build(documents), issuer, {3, 2026}, "", path);
    // Set once after the loop from the document count, not read from the written file.
    state.counters["pages"] = PageCount(documents.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_MonthlySummary)->Unit(benchmark::kMillisecond);

// The same 76 pages, each with its band picture and nine texts a row, drawn straight with the writer.
void BM_PdfWriterAlone(benchmark::State& state) {
    // Built once here so that only the drawing is timed.
    const TSummary summary = Build(Documents());
    const std::string path = Target("bench_writer_");
    TPicture band;
    band.Assign(HeaderBand());
    for (auto _ : state) {
        // A fresh writer on each pass, writing to the same path.
        TPrintPDF pdf(nullptr);
        pdf.FileName = path;
        pdf.BeginDoc();
        pdf.DrawPicture(3, 59, band);
        pdf.Font.Index = 1;
        pdf.Font.Size = 6;
        int row = 0;
        for (const TLine& l : summary.lines) {
            // Rows start 30 below the band's top at 59 and sit 10 apart: row 3 lands at y = 119.
            const int y = 89 + 10 * row;
            for (const auto& [x, text] : {std::pair<int, const std::string&>{10, l.state},
                                          {40, l.rfc},
                                          {90, l.folio},
                                          {170, l.fecha},
                                          {280, l.amount},
                                          {350, l.rate},
                                          {400, l.vat},
                                          {480, l.transfers},
                                          {540, l.retentions}})
                pdf.TextOutRGB(x, y, text, 0, 0, 0);
            // After kRowsPerPage rows the next page is started and the band drawn again, so each
            // page carries it.
            if (++row == kRowsPerPage) {
                row = 0;
                pdf.NewPage();
                pdf.DrawPicture(3, 59, band);
            }
        }
        pdf.EndDoc();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PdfWriterAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
