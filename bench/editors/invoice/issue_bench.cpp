// The issuing road in process, per document: assembly from the fragment library, sealing, stamping
// by the test stamping service (a copy of the stamping client in the benchmark's program folder),
// filing under the UUID, the folio, the records and the postings. Beside it, in the same run, the
// sealing and the stamping of the same document alone: what the road adds is the rest.

#include "IssueRoad.h"
#include "IssueStamping.h"
#include "RoadSupport.h"
#include "Signer.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kKey = "AAA010101AAA";

struct Setup {
    TempFolder home;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
    TSession session;
    TIssueHost host;

    Setup() {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        // The service's own clock: the documents carry the time of their run.
        roadtest::PrepareProgramFolder(home.Path(), "");
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        roadtest::PrepareCompany(session, kKey);
    }

    TIssueRoad Road() {
        TIssueSettings settings;
        settings.silent = true;
        settings.output = false;
        return TIssueRoad(roadtest::CompanyOf(session, home.Path(), kKey), host, settings);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_IssueRoad(benchmark::State& state) {
    Setup& s = Shared();
    TIssueRoad road = s.Road();
    const TIssueSnapshot snapshot = roadtest::CashSnapshot();
    for (auto _ : state)
        if (road.Run(snapshot) != IssueOutcome::Issued || !road.FilingProblems().empty()) {
            state.SkipWithError("a document was not issued and filed");
            return;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IssueRoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SealAndStamp(benchmark::State& state) {
    Setup& s = Shared();
    TIssueRoad road = s.Road();
    if (road.Run(roadtest::CashSnapshot()) != IssueOutcome::Issued) {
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
        if (signer.Sign(0) != SignerOk || signer.Sello.size() < TIssueRoad::kMinimumSeal) {
            state.SkipWithError("the document does not seal");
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
