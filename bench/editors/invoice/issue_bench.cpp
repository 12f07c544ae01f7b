// The issuing road in process, per document: assembly from the fragment library, sealing, stamping
// by the test stamping service (a copy of the stamping client in the benchmark's program folder),
// filing under the UUID, the folio, the records and the postings. Beside it, in the same run, the
// sealing and the stamping of the same document alone: what the road adds is the rest.

#include "IssueRoad.h"
#include "RoadBench.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
