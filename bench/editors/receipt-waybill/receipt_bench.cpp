// The receipt's issuing road in process, per document: assembly from the fragment library,
// sealing (no pauses), stamping by the test stamping service (a copy of the stamping client in the
// benchmark's program folder), filing under the UUID, the folio, the records and the postings;
// once without and once with its PDF. Beside them, in the same run, the sealing and the stamping
// of the same receipt alone: what the road adds is the rest.

#include "DialogService.h"
#include "IssueStamping.h"
#include "ReceiptRoad.h"
#include "ReceiptSample.h"
#include "RoadSupport.h"
#include "Signer.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kKey = "AAA010101AAA";

// The user of a run without a window: Yes to the issue question, No to the PDF's.
class Answers : public DialogService {
public:
    ModalResult MessageBox(const std::string&, const std::string& text, MsgIcon,
                           MsgButtons buttons) override {
        if (buttons != MsgButtons::YesNo)
            return ModalResult::Ok;
        return text.rfind("Está a punto", 0) == 0 ? ModalResult::Yes : ModalResult::No;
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
    TReceiptHost host;
    Answers answers;

    Setup() {
        SetDialogService(&answers);
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        // The service's own clock: the receipts carry the time of their run.
        roadtest::PrepareProgramFolder(home.Path(), "");
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        roadtest::PrepareCompany(session, kKey);
    }

    TReceiptRoad Road(bool pdf) {
        TReceiptSettings settings;
        settings.output = pdf;
        settings.sleep = nullptr;
        return TReceiptRoad(roadtest::CompanyOf(session, home.Path(), kKey), host, settings);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void RunRoad(benchmark::State& state, bool pdf) {
    Setup& s = Shared();
    TReceiptRoad road = s.Road(pdf);
    const TReceiptSnapshot snapshot = receipttest::Computed(receipttest::Fee());
    for (auto _ : state)
        if (road.Run(snapshot) != TReceiptRoad::Outcome::Issued || !road.FilingProblems().empty()) {
            state.SkipWithError("a receipt was not issued and filed");
            return;
        }
    state.SetItemsProcessed(state.iterations());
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
        if (signer.Sign(0) != SignerOk || signer.Sello.size() < TReceiptRoad::SealPlan().minimumSeal) {
            state.SkipWithError("the receipt does not seal");
            return;
        }
        const IssueStamping::TStampOutcome stamp =
            IssueStamping::StampDocument(company, "A", sealed, run.addenda);
        if (!stamp.error.empty()) {
            state.SkipWithError(stamp.error.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealAndStamp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
