#pragma once
// What the issuing roads' benchmarks (invoice, receipt, waybill) share: a program folder with a
// copy of the stamping client on the service's own clock (the documents carry the time of their
// run) and an open company; the loop that issues a document per iteration; and the sealing and
// stamping of a run's document alone, beside it: what the road adds is the rest.

#include "DialogService.h"
#include "IssueRun.h"
#include "IssueStamping.h"
#include "RoadSupport.h"
#include "Signer.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace roadbench {

inline constexpr const char* kKey = "AAA010101AAA";

// The user of a run without a window: every box but the message boxes, whose answers each road's
// benchmark gives, stays silent.
using SilentDialogs = CancellingDialogs;

struct CompanyFolder {
    TempFolder home;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
    TSession session;

    CompanyFolder() {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        roadtest::PrepareProgramFolder(home.Path(), "");
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kKey, 1, 2026);
        roadtest::PrepareCompany(session, kKey);
    }

    TIssueCompany Company() { return roadtest::CompanyOf(session, home.Path(), kKey); }
};

// Runs the road on the snapshot once per iteration; a document not issued or not filed stops it.
template <class Road, class Snapshot, class Outcome>
void IssueEach(benchmark::State& state, Road& road, const Snapshot& snapshot, Outcome issued,
               const char* failure) {
    for (auto _ : state)
        if (road.Run(snapshot) != issued || !road.FilingProblems().empty()) {
            state.SkipWithError(failure);
            return;
        }
    state.SetItemsProcessed(state.iterations());
}

// Seals the run's document and stamps it under `serie` once per iteration, as the road does.
inline void SealAndStampEach(benchmark::State& state, CompanyFolder& s, const TIssueRun& run,
                             const std::string& serie, std::size_t minimumSeal, const char* sealFailure) {
    const std::string sealed = s.home.File("sealed.xml");
    const TIssueCompany company = s.Company();
    for (auto _ : state) {
        TSigner signer;
        signer.SetCertificateFile(run.branch.certificateFile);
        signer.SetKeyFile(run.branch.keyFile);
        signer.SetKeyPassword(run.branch.keyPassword);
        signer.SetXmlFile(sealed);
        signer.SetXmlText(run.document);
        if (signer.Sign(0) != SignerOk || signer.Sello.size() < minimumSeal) {
            state.SkipWithError(sealFailure);
            return;
        }
        const IssueStamping::TStampOutcome stamp = IssueStamping::StampRequest(
            company, serie, IssueStamping::RequestBytes(ReadTextFile(sealed)), run.addenda);
        if (!stamp.error.empty()) {
            state.SkipWithError(stamp.error.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace roadbench
