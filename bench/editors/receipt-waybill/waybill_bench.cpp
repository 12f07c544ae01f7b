// The waybill's issuing road in process, per document: assembly from the fragment builders,
// sealing (10 x 25 without pauses), stamping by the test stamping service (a copy of the stamping
// client in the benchmark's program folder), filing under the UUID, the folio, the records and the
// postings; once without and once with its PDF. Beside them, in the same run, the sealing and the
// stamping of the same waybill alone: what the road adds is the rest.

#include "DialogService.h"
#include "IssueSealing.h"
#include "IssueStamping.h"
#include "RoadSupport.h"
#include "Signer.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "WaybillRoad.h"
#include "WaybillSample.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kKey = "AAA010101AAA";

// The user of the run: Yes to the issue question, No to the PDF's preview, every box silent.
class Answers : public DialogService {
public:
    ModalResult MessageBox(const std::string&, const std::string& text, MsgIcon, MsgButtons) override {
        return text.rfind("Está apunto", 0) == 0 ? ModalResult::Yes : ModalResult::No;
    }
    bool InputBox(const std::string&, const std::string&, std::string&, bool) override { return false; }
    bool OpenFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SaveFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    ModalResult ShowModal(TForm&) override { return ModalResult::Cancel; }
    bool ShellOpen(const std::string&) override { return false; }
};

struct Setup {
    TempFolder home;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
    TSession session;
    TWaybillHost host;
    Answers answers;

    Setup() {
        SetDialogService(&answers);
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        roadtest::PrepareProgramFolder(home.Path(), "");
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        roadtest::PrepareCompany(session, kKey);
        waybilltest::PrepareWaybillSeries(session, kKey, home.Path());
        // The service's own clock: the waybills carry the time of their run.
        std::ofstream(home.File("Lib/TimbradoZLQ.ini")) << "[Series]\nA=100000000\nCP=100000000\n";
    }

    TWaybillRoad Road(bool pdf) {
        TWaybillSettings settings;
        settings.output = pdf;
        return TWaybillRoad(roadtest::CompanyOf(session, home.Path(), kKey), host, settings);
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
    Setup& s = Shared();
    TWaybillRoad road = s.Road(pdf);
    const TWaybillSnapshot snapshot = Sample();
    for (auto _ : state)
        if (road.Run(snapshot) != TWaybillRoad::Outcome::Issued || !road.FilingProblems().empty()) {
            state.SkipWithError("a waybill was not issued and filed");
            return;
        }
    state.SetItemsProcessed(state.iterations());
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
    const TIssueRun& run = road.LastRun();
    const std::string sealed = s.home.File("sealed.xml");
    const TIssueCompany company = roadtest::CompanyOf(s.session, s.home.Path(), kKey);
    for (auto _ : state) {
        TSigner signer;
        signer.SetCertificateFile(run.branch.certificateFile);
        signer.SetKeyFile(run.branch.keyFile);
        signer.SetKeyPassword(run.branch.keyPassword);
        signer.SetXmlFile(sealed);
        signer.SetXmlText(run.document);
        if (signer.Sign(0) != SignerOk || signer.Sello.size() < IssueSealing::TSealPlan().minimumSeal) {
            state.SkipWithError("the waybill does not seal");
            return;
        }
        const IssueStamping::TStampOutcome stamp =
            IssueStamping::StampDocument(company, "CP", sealed, run.addenda);
        if (!stamp.error.empty()) {
            state.SkipWithError(stamp.error.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaybillSealAndStamp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
