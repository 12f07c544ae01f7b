// Sealing throughput of the fiscal core at 1 to 1000 concepts, against a fair floor measured in the
// same run: for every document the floor parses the text, applies the compiled cadena stylesheet,
// signs the cadena (RSA 2048, SHA-1) and encodes the seal in Base64, straight over libxml2, libxslt
// and OpenSSL; the sealer does all of that and writes the sealed file. At the end of the run a
// table gives, per size, the median floor time over the median sealer time (1.0: the sealer costs
// nothing beyond the floor), and a second one the same from the two taking turns on each document.

#include "IssuerIdentity.h"
#include "RsaPrivateKey.h"
#include "Signer.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const int kSizes[] = {1, 10, 100, 1000};

std::string Concept(int i) {
    return "    <cfdi:Concepto cantidad=\"" + std::to_string(i) +
           "\" unidad=\"PIEZA\" noIdentificacion=\"SKU-" + std::to_string(1000 + i) +
           "\" descripcion=\"Artículo de prueba número " + std::to_string(i) +
           " con descripción larga\" valorUnitario=\"125.50\" importe=\"125.50\"/>\n";
}

std::string Invoice(int concepts, const std::string& noCertificado) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" serie=\"A\" "
        "folio=\"1\" "
        "fecha=\"2026-12-13T10:15:00\" sello=\"\" formaDePago=\"Pago en una sola exhibición\" "
        "noCertificado=\"" +
        noCertificado +
        "\" certificado=\"\" subTotal=\"1000.00\" total=\"1160.00\" tipoDeComprobante=\"ingreso\" "
        "metodoDePago=\"01\" LugarExpedicion=\"Querétaro, Qro.\">\n"
        "  <cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"EMPRESA DE PRUEBA SA DE CV\">\n"
        "    <cfdi:DomicilioFiscal calle=\"Av. Constituyentes\" noExterior=\"12\" colonia=\"Centro\" "
        "municipio=\"Querétaro\" estado=\"Querétaro\" pais=\"México\" codigoPostal=\"76000\"/>\n"
        "    <cfdi:RegimenFiscal Regimen=\"Régimen General de Ley Personas Morales\"/>\n"
        "  </cfdi:Emisor>\n"
        "  <cfdi:Receptor rfc=\"XAXX010101000\" nombre=\"PÚBLICO EN GENERAL\"/>\n"
        "  <cfdi:Conceptos>\n";
    for (int i = 1; i <= concepts; ++i)
        text += Concept(i);
    text += "  </cfdi:Conceptos>\n"
            "  <cfdi:Impuestos totalImpuestosTrasladados=\"160.00\">\n"
            "    <cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"160.00\"/>"
            "</cfdi:Traslados>\n"
            "  </cfdi:Impuestos>\n"
            "</cfdi:Comprobante>\n";
    return text;
}

// One set-up for every benchmark: a key, a certificate, the program's "ostring.xsl" in a temporary
// current folder, and the invoices of every size.
struct Setup {
    TempFolder tmp;
    IssuerIdentity id;
    std::unique_ptr<CurrentFolder> here;
    std::map<int, std::string> texts;

    Setup() {
        IssuerOptions options;
        options.bits = 2048;
        id = MakeIssuerIdentity(tmp.Path(), options);
        fs::copy_file(std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl", tmp.File("ostring.xsl"));
        for (int size : kSizes)
            texts[size] = Invoice(size, id.certificateNumber);
        here = std::make_unique<CurrentFolder>(tmp.Path());
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

struct StyleFree {
    void operator()(xsltStylesheet* s) const { xsltFreeStylesheet(s); }
};

// The cadena stylesheet applied from the root element, as the sealer applies it.
std::unique_ptr<xsltStylesheet, StyleFree> CompiledCadenaStylesheet() {
    const std::string wrapper =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:import href=\"ostring.xsl\"/>"
        "<xsl:template match=\"/\"><xsl:apply-templates select=\"*\"/></xsl:template>"
        "</xsl:stylesheet>";
    const std::string base = "file://" + fs::current_path().string() + "/start.xsl";
    xmlDoc* doc = xmlReadMemory(wrapper.data(), int(wrapper.size()), base.c_str(), nullptr, 0);
    xsltStylesheet* style = doc ? xsltParseStylesheetDoc(doc) : nullptr;
    if (style == nullptr)
        throw std::runtime_error("the cadena stylesheet does not compile");
    return std::unique_ptr<xsltStylesheet, StyleFree>(style);
}

// Seals each document into a file of its own, as the editors do.
class ProgramSealer {
public:
    ProgramSealer(Setup& s, const std::string& name) : m_s(s), m_folder(s.tmp.MakeFolder(name)) {}
    ~ProgramSealer() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::string operator()(const std::string& text) {
        TSigner signer;
        signer.SetCertificateFile(m_s.id.certificateFile);
        signer.SetKeyFile(m_s.id.keyFile);
        signer.SetKeyPassword(m_s.id.password);
        signer.SetXmlFile(m_folder + "/A" + std::to_string(++m_n) + ".xml");
        signer.SetXmlText(text);
        return signer.Sign(0) == SignerOk ? signer.Sello : std::string();
    }

private:
    Setup& m_s;
    std::string m_folder;
    size_t m_n = 0;
};

std::string FolderName(const char* kind, const benchmark::State& state) {
    return std::string(kind) + "-" + std::to_string(state.range(0)) + "-" +
           std::to_string(state.max_iterations);
}

void BM_Seal(benchmark::State& state) {
    Setup& s = Shared();
    const std::string& text = s.texts.at(int(state.range(0)));
    ProgramSealer seal(s, FolderName("sealed", state));
    if (seal(text).size() != 344) {
        state.SkipWithError("sealing failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(seal(text));
    state.SetLabel(std::to_string(text.size() / 1024) + " KB");
}

// The floor: parse, transform, sign and encode, nothing else.
class FloorSealer {
public:
    explicit FloorSealer(Setup& s)
        : m_style(CompiledCadenaStylesheet()),
          m_key(RsaPrivateKey::FromEncryptedPkcs8File(s.id.keyFile, s.id.password)) {}
    std::string operator()(const std::string& text) const {
        xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        xmlDoc* result = xsltApplyStylesheet(m_style.get(), doc, nullptr);
        xmlChar* out = nullptr;
        int length = 0;
        xsltSaveResultToString(&out, &length, result, m_style.get());
        std::string cadena = "|";
        cadena.append(reinterpret_cast<char*>(out), size_t(length));
        cadena += "||";
        xmlFree(out);
        xmlFreeDoc(result);
        xmlFreeDoc(doc);
        return m_key.SignBase64(cadena, DigestAlgorithm::Sha1);
    }

private:
    std::unique_ptr<xsltStylesheet, StyleFree> m_style;
    RsaPrivateKey m_key;
};

void BM_Floor(benchmark::State& state) {
    Setup& s = Shared();
    const std::string& text = s.texts.at(int(state.range(0)));
    FloorSealer floor(s);
    if (floor(text).size() != 344) {
        state.SkipWithError("floor failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(floor(text));
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The floor and the sealer taking turns on the same document, each timed on its own, so that a
// change in the machine's load between two benchmarks cannot tilt the comparison: the counters
// give each one's mean time and the floor's share of the sealer's. A virtual machine's neighbours
// can stall either one for longer than a whole seal, which moves a ratio of means by a tenth or
// more; the median of the ratios within each turn, where both ran a millisecond apart, is kept
// beside it as the figure that such stalls leave alone, without and with the file below. Beside them, the
// cost of the one thing the sealer must do beyond the floor: writing the document into a new file of its own.
void BM_Paired(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Setup& s = Shared();
    const std::string& text = s.texts.at(int(state.range(0)));
    FloorSealer floor(s);
    ProgramSealer seal(s, FolderName("paired", state));
    if (floor(text).size() != 344 || seal(text).size() != 344) {
        state.SkipWithError("sealing failed");
        return;
    }
    const std::string fileFolder = s.tmp.MakeFolder(FolderName("written", state));
    size_t files = 0;
    const auto writeFile = [&](const std::string& bytes) {
        const std::string path = fileFolder + "/A" + std::to_string(++files) + ".xml";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        return (fd >= 0 && close(fd) == 0 && written) ? path : std::string();
    };
    Clock::duration floorTime{}, sealTime{}, fileTime{};
    std::vector<double> turnRatios, turnRatiosWithFile;
    bool floorFirst = true;
    const auto timed = [&text](auto& sealer, Clock::duration& total) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(sealer(text));
        const auto took = Clock::now() - start;
        total += took;
        return std::chrono::duration<double>(took).count();
    };
    for (auto _ : state) {
        // Each goes first every other time, so neither always finds the caches the other left.
        double floorTurn = 0, sealTurn = 0;
        if (floorFirst) {
            floorTurn = timed(floor, floorTime);
            sealTurn = timed(seal, sealTime);
        } else {
            sealTurn = timed(seal, sealTime);
            floorTurn = timed(floor, floorTime);
        }
        floorFirst = !floorFirst;
        const double fileTurn = timed(writeFile, fileTime);
        turnRatios.push_back(floorTurn / sealTurn);
        turnRatiosWithFile.push_back((floorTurn + fileTurn) / sealTurn);
    }
    const double n = double(state.iterations());
    const double floorMs = std::chrono::duration<double, std::milli>(floorTime).count() / n;
    const double sealMs = std::chrono::duration<double, std::milli>(sealTime).count() / n;
    state.counters["floor_ms"] = floorMs;
    state.counters["sealer_ms"] = sealMs;
    state.counters["ratio"] = floorMs / sealMs;
    state.counters["turn_ratio"] = Median(turnRatios);
    const double fileMs = std::chrono::duration<double, std::milli>(fileTime).count() / n;
    state.counters["file_ms"] = fileMs;
    state.counters["ratio_file"] = (floorMs + fileMs) / sealMs;
    state.counters["turn_ratio_file"] = Median(turnRatiosWithFile);
    std::error_code ignored;
    fs::remove_all(fileFolder, ignored);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : kSizes)
        b->Arg(size);
    // Medians of several runs: one run on a busy machine can be off by a fifth either way.
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Floor)->Apply(Sizes);
BENCHMARK(BM_Seal)->Apply(Sizes);
BENCHMARK(BM_Paired)->Apply(Sizes);

// The console report, then per size the floor's time over the sealer's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_name.function_name == "BM_Paired") {
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    m_paired[run.run_name.args] = {
                        run.counters.at("floor_ms").value,       run.counters.at("sealer_ms").value,
                        run.counters.at("ratio").value,          run.counters.at("file_ms").value,
                        run.counters.at("ratio_file").value,     run.counters.at("turn_ratio").value,
                        run.counters.at("turn_ratio_file").value};
                continue;
            }
            auto& time = m_times[run.run_name.args][run.run_name.function_name];
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                time = {run.GetAdjustedRealTime(), 1}; // the median stands for the size
            else if (run.run_type == Run::RT_Iteration)
                time = {time.first + run.GetAdjustedRealTime(), time.second + 1};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %12s %12s %18s\n", "concepts", "floor ms", "sealer ms", "floor / sealer");
        for (int size : kSizes) {
            auto& times = m_times[std::to_string(size)];
            if (!times.count("BM_Floor") || !times.count("BM_Seal"))
                continue;
            double floor = times["BM_Floor"].first / times["BM_Floor"].second;
            double seal = times["BM_Seal"].first / times["BM_Seal"].second;
            std::printf("%-10d %12.3f %12.3f %18.3f\n", size, floor, seal, floor / seal);
        }
        if (m_paired.empty())
            return;
        std::printf("\nTaking turns (medians of the repetitions):\n");
        std::printf("%-10s %10s %10s %15s %8s %24s %17s %17s\n", "concepts", "floor ms", "sealer ms",
                    "floor / sealer", "file ms", "(floor + file) / sealer", "turns' median", "with the file");
        for (int size : kSizes) {
            auto found = m_paired.find(std::to_string(size));
            if (found != m_paired.end())
                std::printf("%-10d %10.3f %10.3f %15.3f %8.3f %24.3f %17.3f %17.3f\n", size, found->second[0],
                            found->second[1], found->second[2], found->second[3], found->second[4],
                            found->second[5], found->second[6]);
        }
    }

private:
    std::map<std::string, std::map<std::string, std::pair<double, int>>> m_times;
    std::map<std::string, std::array<double, 7>> m_paired;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
