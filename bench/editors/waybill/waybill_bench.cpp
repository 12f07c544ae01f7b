// The waybill's issuing road in process, per document: assembly from the fragment builders,
// sealing (10 x 25 without pauses), stamping by the test stamping service (a copy of the stamping
// client in the benchmark's program folder), filing under the UUID, the folio, the records and the
// postings; once without and once with its PDF. Beside them, in the same run, the sealing and the
// stamping of the same waybill alone: what the road adds is the rest.

#include "IssueSealing.h"
#include "RoadBench.h"
#include "WaybillRoad.h"
#include "WaybillSample.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// The user of the run: Yes to the issue question, No to the PDF's preview, every box silent.
class Answers : public roadbench::SilentDialogs {
public:
    ModalResult MessageBox(const std::string&, const std::string& text, MsgIcon, MsgButtons) override {
        return text.rfind("Está apunto", 0) == 0 ? ModalResult::Yes : ModalResult::No;
    }
};

struct Setup : roadbench::CompanyFolder {
    TWaybillHost host;
    Answers answers;

    Setup() {
        SetDialogService(&answers);
        waybilltest::PrepareWaybillSeries(session, roadbench::kKey, home.Path());
        // The service's own clock: the waybills carry the time of their run.
        std::ofstream(home.File("Lib/TimbradoZLQ.ini")) << "[Series]\nA=100000000\nCP=100000000\n";
    }

    TWaybillRoad Road(bool pdf) {
        TWaybillSettings settings;
        settings.output = pdf;
        return TWaybillRoad(Company(), host, settings);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

TWaybillSnapshot Sample() {
    TWaybillSnapshot s = waybilltest::Cash();
    waybilltest::FiveTransportDetails(s);
    return s;
}

void RunRoad(benchmark::State& state, bool pdf) {
    TWaybillRoad road = Shared().Road(pdf);
    roadbench::IssueEach(state, road, Sample(), TWaybillRoad::Outcome::Issued,
                         "a waybill was not issued and filed");
}

void BM_WaybillRoad(benchmark::State& state) {
    RunRoad(state, false);
}
BENCHMARK(BM_WaybillRoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WaybillRoadWithPdf(benchmark::State& state) {
    RunRoad(state, true);
}
BENCHMARK(BM_WaybillRoadWithPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WaybillSealAndStamp(benchmark::State& state) {
    Setup& s = Shared();
    TWaybillRoad road = s.Road(false);
    if (road.Run(Sample()) != TWaybillRoad::Outcome::Issued) {
        state.SkipWithError("the road does not issue");
        return;
    }
    roadbench::SealAndStampEach(state, s, road.LastRun(), "CP", IssueSealing::TSealPlan().minimumSeal,
                                "the waybill does not seal");
}
BENCHMARK(BM_WaybillSealAndStamp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
