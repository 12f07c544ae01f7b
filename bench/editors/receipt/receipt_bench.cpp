// The receipt's issuing road in process, per document: assembly from the fragment library,
// sealing (no pauses), stamping by the test stamping service (a copy of the stamping client in the
// benchmark's program folder), filing under the UUID, the folio, the records and the postings;
// once without and once with its PDF. Beside them, in the same run, the sealing and the stamping
// of the same receipt alone: what the road adds is the rest.

#include "ReceiptRoad.h"
#include "ReceiptSample.h"
#include "RoadBench.h"

#include <benchmark/benchmark.h>

namespace {

// The user of a run without a window: Yes to the issue question, No to the PDF's.
class Answers : public roadbench::SilentDialogs {
public:
    ModalResult MessageBox(const std::string&, const std::string& text, MsgIcon,
                           MsgButtons buttons) override {
        if (buttons != MsgButtons::YesNo)
            return ModalResult::Ok;
        return text.rfind("Está a punto", 0) == 0 ? ModalResult::Yes : ModalResult::No;
    }
};

struct Setup : roadbench::CompanyFolder {
    TReceiptHost host;
    Answers answers;

    Setup() { SetDialogService(&answers); }

    TReceiptRoad Road(bool pdf) {
        TReceiptSettings settings;
        settings.output = pdf;
        settings.sleep = nullptr;
        return TReceiptRoad(Company(), host, settings);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void RunRoad(benchmark::State& state, bool pdf) {
    TReceiptRoad road = Shared().Road(pdf);
    roadbench::IssueEach(state, road, receipttest::Computed(receipttest::Fee()),
                         TReceiptRoad::Outcome::Issued, "a receipt was not issued and filed");
}

void BM_ReceiptRoad(benchmark::State& state) {
    RunRoad(state, false);
}
BENCHMARK(BM_ReceiptRoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ReceiptRoadWithPdf(benchmark::State& state) {
    RunRoad(state, true);
}
BENCHMARK(BM_ReceiptRoadWithPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SealAndStamp(benchmark::State& state) {
    Setup& s = Shared();
    TReceiptRoad road = s.Road(false);
    if (road.Run(receipttest::Computed(receipttest::Fee())) != TReceiptRoad::Outcome::Issued) {
        state.SkipWithError("the road does not issue");
        return;
    }
    roadbench::SealAndStampEach(state, s, road.LastRun(), "A", TReceiptRoad::SealPlan().minimumSeal,
                                "the receipt does not seal");
}
BENCHMARK(BM_SealAndStamp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
