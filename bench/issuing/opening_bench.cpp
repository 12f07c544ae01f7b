// The recovery that every opening of a company runs, with nothing to recover, at 0 and at 100,000
// issued documents (each one's XML, PDF, print copy and TXT export, made as empty files): its cost
// must not grow with the documents issued. The kinds and steps the program registers at its start
// are registered, and a first recovery has prepared the tables and taken the owner lock, as the
// program's first opening does.

#include "BridgeJournalKinds.h"
#include "IssueJournal.h"
#include "IssueJournalKinds.h"
#include "RoadBench.h"
#include "StoredDocumentPath.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool MakeEmpty(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// The files of `documents` issued documents, empty: what a recovery that lists the folders reads.
bool MakeIssued(const std::string& home, int documents) {
    const std::string rfc = roadbench::kKey;
    const fs::path xml = StoredDocumentPath::IssuedFolder(home, rfc);
    const fs::path pdf = fs::path(home) / "pdfexped" / rfc;
    const fs::path copy = fs::path(home) / "xmlImpresion" / rfc;
    const fs::path txt = fs::path(home) / "txtexped";
    for (const fs::path& folder : {xml, pdf, copy, txt})
        fs::create_directories(folder);
    for (int i = 1; i <= documents; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "6F1D2C3B-0000-4000-8000-%012d", i);
        const std::string name = "A" + std::to_string(i) + "-" + uuid;
        if (!MakeEmpty(xml / (name + ".xml")) || !MakeEmpty(pdf / (name + ".pdf")) ||
            !MakeEmpty(copy / (name + ".xml")) || !MakeEmpty(txt / (rfc + "A" + std::to_string(i) + ".txt")))
            return false;
    }
    return true;
}

void BM_OpeningRecovery(benchmark::State& state) {
    IssueJournal::RegisterBuiltInKinds();
    IssueJournal::RegisterBridgeKinds();
    roadbench::CompanyFolder s;
    if (!MakeIssued(s.home.Path(), int(state.range(0)))) {
        state.SkipWithError("the issued documents' files could not be made");
        return;
    }
    const TIssueCompany company = s.Company();
    IssueJournal::Recover(company);
    for (auto _ : state) {
        const IssueJournal::TRecovery recovery = IssueJournal::Recover(company);
        if (!IssueJournal::RecoveryMessage(recovery).empty()) {
            state.SkipWithError("the opening found something to recover");
            return;
        }
    }
}
BENCHMARK(BM_OpeningRecovery)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
BENCHMARK_MAIN();
