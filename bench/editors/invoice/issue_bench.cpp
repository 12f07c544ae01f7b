// The issuing road in process, per document: assembly from the fragment library, sealing, stamping
// by the test stamping service (a copy of the stamping client in the benchmark's program folder),
// filing under the UUID, the folio, the records and the postings. Beside it, in the same run, the
// sealing and the stamping of the same document alone: what the road adds is the rest. And the
// schema check every road makes before it seals, beside the sealing of the same 28-concept invoice
// in the same run; the run ends with the check's cost as a share of the sealing's. And the road
// among 0 and 20,000 documents filed before it (the look for a filed document of each folio it
// takes), with the look's first and later costs at 20,000.

#include "FiledFolios.h"
#include "InvoiceRoad.h"
#include "RoadBench.h"
#include "SchemaCheck.h"
#include "Signer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

struct Setup : roadbench::CompanyFolder {
    TIssueHost host;

    TIssueRoad Road() {
        TIssueSettings settings;
        settings.silent = true;
        settings.output = false;
        return TIssueRoad(Company(), host, settings);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_IssueRoad(benchmark::State& state) {
    TIssueRoad road = Shared().Road();
    roadbench::IssueEach(state, road, roadtest::CashSnapshot(), IssueOutcome::Issued,
                         "a document was not issued and filed");
}
BENCHMARK(BM_IssueRoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Exactly 100 documents, for counting the system calls of a run (strace -f -c); one document
// gives what the set-up costs.
BENCHMARK(BM_IssueRoad)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_IssueRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// `count` documents of serie B filed in the issuer's folder of `programFolder` (their names; the
// road's serie A takes no folio of theirs, so none is read).
void FileDocumentsOfSerieB(const std::string& programFolder, int count) {
    const std::string issued = programFolder + "/xmlexped/" + roadbench::kKey;
    std::filesystem::create_directories(issued);
    for (int i = 1; i <= count; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08X-0000-4000-8000-%012X", i, i);
        WriteTextFile(issued + "/B" + std::to_string(i) + "-" + uuid + ".xml", "<cfdi:Comprobante/>");
    }
}

bool g_amongFiledRan = false;

void BM_IssueRoadAmongFiled(benchmark::State& state) {
    g_amongFiledRan = true;
    static int filed = 0;
    if (filed < state.range(0)) {
        FileDocumentsOfSerieB(Shared().home.Path(), int(state.range(0)));
        filed = int(state.range(0));
    }
    TIssueRoad road = Shared().Road();
    roadbench::IssueEach(state, road, roadtest::CashSnapshot(), IssueOutcome::Issued,
                         "a document was not issued and filed");
}
BENCHMARK(BM_IssueRoadAmongFiled)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The look at a folder of 20,000 filed documents: the first of a process lists the folder, the
// next ones follow its changes.
double g_firstLookMs = 0;
double g_nextLookMs = 0;

void LookAmong20000() {
    TempFolder folder;
    FileDocumentsOfSerieB(folder.Path(), 20000);
    const auto look = [&](int folio) {
        const auto start = std::chrono::steady_clock::now();
        FiledFolios::Find(folder.Path(), roadbench::kKey, "A", folio);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    g_firstLookMs = look(1);
    double next = 0;
    for (int folio = 2; folio <= 1001; ++folio)
        next += look(folio);
    g_nextLookMs = next / 1000;
}

void BM_SealAndStamp(benchmark::State& state) {
    Setup& s = Shared();
    TIssueRoad road = s.Road();
    if (road.Run(roadtest::CashSnapshot()) != IssueOutcome::Issued) {
        state.SkipWithError("the road does not issue");
        return;
    }
    roadbench::SealAndStampEach(state, s, road.LastRun(), "A", TIssueRoad::kMinimumSeal,
                                "the document does not seal");
}
BENCHMARK(BM_SealAndStamp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The road's document of 28 concepts, assembled once by a run of the road, and its seal material.
struct TDocument28 {
    std::string document;
    TBranchData branch;
};

const TDocument28& InvoiceOf28() {
    static const TDocument28 run = [] {
        TIssueSnapshot s = roadtest::CashSnapshot();
        const TIssueConcept one = s.concepts.front();
        s.concepts.clear();
        for (int i = 1; i <= 28; ++i) {
            TIssueConcept c = one;
            c.descripcion = "TORNILLO DE ACERO INOXIDABLE NUMERO " + std::to_string(i) + " CAJA DE 100";
            s.concepts.push_back(c);
        }
        s.totals.subtotal = 2800;
        s.totals.iva = 448;
        s.totals.total = 3248;
        TIssueRoad road = Shared().Road();
        road.Run(s);
        return TDocument28{road.LastRun().document, road.LastRun().branch};
    }();
    return run;
}

// Mean nanoseconds of the sealing and of the check, each taken in turn on the same document.
double g_sealNs = 0;
double g_checkNs = 0;

void BM_Seal28(benchmark::State& state) {
    const TDocument28& run = InvoiceOf28();
    const std::string sealed = Shared().home.File("sealed28.xml");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TSigner signer;
        signer.SetCertificateFile(run.branch.certificateFile);
        signer.SetKeyFile(run.branch.keyFile);
        signer.SetKeyPassword(run.branch.keyPassword);
        signer.SetXmlFile(sealed);
        signer.SetXmlText(run.document);
        if (run.document.empty() || signer.Sign(0) != SignerOk ||
            signer.Sello.size() < TIssueRoad::kMinimumSeal) {
            state.SkipWithError("the 28-concept invoice does not seal");
            return;
        }
        total += double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    g_sealNs = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seal28)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SchemaCheck28(benchmark::State& state) {
    const TDocument28& run = InvoiceOf28();
    const std::string folder = Shared().home.Path();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!IssueValidation::CheckDocument(folder, run.document).valid) {
            state.SkipWithError("the 28-concept invoice does not pass the schema");
            return;
        }
        total += double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    g_checkNs = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SchemaCheck28)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_amongFiledRan) {
        LookAmong20000();
        std::printf(
            "look for a filed document among 20,000: first %.3f ms (lists the folder), next %.4f ms\n",
            g_firstLookMs, g_nextLookMs);
    }
    if (g_sealNs > 0 && g_checkNs > 0)
        std::printf(
            "schema check of a 28-concept invoice: %.3f ms, sealing it: %.3f ms, check / sealing: %.1f%%\n",
            g_checkNs / 1e6, g_sealNs / 1e6, 100.0 * g_checkNs / g_sealNs);
    return 0;
}
