#pragma once
// A road stopped after its stamp or after its rows, and what the recovery then makes: the company's
// tables are copied aside at that moment and the road goes on to its end, which gives the outputs
// of the document issued without a fault; those outputs are then taken away, the tables put back
// as they were at the stop, the program ends, and the recovery at the next opening must make the
// same outputs again (a PDF compared by its text, every other file byte for byte).

#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssueStamping.h"
#include "IssuedChecks.h"
#include "JournalChecks.h"
#include "OpenGuard.h"
#include "TQuery.h"
#include "TSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace stoppedroad {

enum class StopAt { Stamp, Rows };

inline const char* Name(StopAt at) {
    return at == StopAt::Stamp ? "after its stamp" : "after its rows";
}

// The company's tables, copied aside and put back in place.
class TablesAtStop {
public:
    TablesAtStop(TSession& session, std::string copy) : m_session(session), m_copy(std::move(copy)) {}

    void Take() {
        std::filesystem::remove(m_copy);
        m_session.Execute("vacuum into '" + m_copy + "'");
        m_taken = true;
    }
    bool Taken() const { return m_taken; }

    // Every table gets the rows of the copy; a table made since stays, empty.
    void PutBack() {
        m_session.Execute("attach database '" + m_copy + "' as alto");
        const std::vector<std::string> copied = Tables("alto");
        const std::set<std::string> inCopy(copied.begin(), copied.end());
        m_session.Execute("begin");
        for (const std::string& t : Tables("main")) {
            const std::string q = "\"" + t + "\"";
            m_session.Execute("delete from main." + q);
            if (inCopy.count(t))
                m_session.Execute("insert into main." + q + " select * from alto." + q);
        }
        m_session.Execute("commit");
        m_session.Execute("detach database alto");
        std::filesystem::remove(m_copy);
    }

private:
    std::vector<std::string> Tables(const std::string& schema) {
        std::vector<std::string> out;
        TQuery q(m_session);
        q.SQL.Add("select name from " + schema +
                  ".sqlite_master where type = 'table' and name not like 'sqlite_%'");
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            out.push_back(q.Fields[0].AsString());
        return out;
    }

    TSession& m_session;
    std::string m_copy;
    bool m_taken = false;
};

// The outputs under the program folder: every file of pdfexped, txtexped and xmlImpresion and the
// company's QR bitmap, by path; a PDF by its text.
inline std::map<std::string, std::string> Outputs(const std::string& programFolder, const std::string& rfc) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const char* folder : {"pdfexped", "txtexped", "xmlImpresion"}) {
        const fs::path root = fs::path(programFolder) / folder;
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file())
                continue;
            const std::string path = e.path().string();
            out[fs::relative(e.path(), programFolder).string()] =
                e.path().extension() == ".pdf" ? issuedcheck::Shell("pdftotext -layout '" + path + "' -")
                                               : issuedcheck::ReadText(path);
        }
    }
    const fs::path qr = fs::path(programFolder) / "certikey" / ("CFD" + rfc + ".bmp");
    if (fs::exists(qr))
        out[fs::relative(qr, programFolder).string()] = issuedcheck::ReadText(qr.string());
    return out;
}

// The files of Outputs() go; their folders stay, as a stop leaves them.
inline void RemoveOutputs(const std::string& programFolder, const std::string& rfc) {
    namespace fs = std::filesystem;
    for (const char* folder : {"pdfexped", "txtexped", "xmlImpresion"}) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(fs::path(programFolder) / folder, ec))
            if (e.is_regular_file())
                files.push_back(e.path());
        for (const fs::path& f : files)
            fs::remove(f);
    }
    fs::remove(fs::path(programFolder) / "certikey" / ("CFD" + rfc + ".bmp"));
}

// What else a case compares: files copied at the stop and put back with the tables (the store's
// database), and a description of what they hold, taken after the road and after the recovery.
struct TStoreAtStop {
    std::vector<std::string> files;
    std::function<std::string()> describe;
};

// Issues one document through `issue` with the tables taken at `at`, checks that the road made
// `expected` outputs (paths relative to the program folder, each beginning with one of them) and
// that the recovery makes the same ones, and gives the recovery's message.
inline std::string IssueStopAndRecover(StopAt at, TSession& session, const TIssueCompany& company,
                                       const std::function<void()>& issue,
                                       const std::vector<std::string>& expected,
                                       const TStoreAtStop& store = {}) {
    namespace fs = std::filesystem;
    const std::string& home = company.programFolder;
    const std::string& rfc = company.issuerRfc;
    TablesAtStop tables(session, (fs::path(home) / "alto.sqlite").string());
    std::map<std::string, std::optional<std::string>> storeAtStop;
    const auto take = [&] {
        tables.Take();
        for (const std::string& f : store.files)
            storeAtStop[f] = ReadFileContents(f);
    };
    const IssueStamping::StampCall client = IssueStamping::Call;
    if (at == StopAt::Stamp)
        IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                                  const std::string& issuer, const std::string& serie,
                                  const std::u16string& request) {
            const std::u16string reply = client(test, id, word, issuer, serie, request);
            take();
            return reply;
        };
    else
        IssueFiling::AfterRecordsHook() = take;
    issue();
    IssueStamping::Call = client;
    IssueFiling::AfterRecordsHook() = nullptr;
    EXPECT_TRUE(tables.Taken());
    if (!tables.Taken())
        return {};

    const std::map<std::string, std::string> made = Outputs(home, rfc);
    const std::string stored = store.describe ? store.describe() : std::string();
    for (const std::string& prefix : expected) {
        const auto it = made.lower_bound(prefix);
        EXPECT_TRUE(it != made.end() && it->first.compare(0, prefix.size(), prefix) == 0)
            << prefix << " not among the road's outputs";
    }
    // The stamped file too, when the stop came before it was written.
    const std::string issued = (fs::path(home) / "xmlexped" / rfc).string();
    std::map<std::string, std::string> filed;
    for (const auto& e : fs::directory_iterator(issued))
        filed[e.path().filename().string()] = issuedcheck::ReadText(e.path().string());
    RemoveOutputs(home, rfc);
    if (at == StopAt::Stamp)
        for (const auto& [name, text] : filed)
            fs::remove(fs::path(issued) / name);
    tables.PutBack();
    for (const auto& [file, text] : storeAtStop) {
        fs::remove(file);
        if (text)
            issuedcheck::WriteText(file, *text);
    }

    IssueJournal::EndProgramForTesting();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(company);
    const std::string text = IssueJournal::RecoveryMessage(recovery);
    EXPECT_TRUE(recovery.problems.empty()) << text;
    EXPECT_EQ(recovery.filed.size(), at == StopAt::Stamp ? 1u : 0u) << text;
    EXPECT_EQ(recovery.outputs.size(), 1u) << text;
    EXPECT_EQ(Outputs(home, rfc), made) << text;
    if (store.describe) {
        EXPECT_EQ(store.describe(), stored);
    }
    std::map<std::string, std::string> refiled;
    for (const auto& e : fs::directory_iterator(issued))
        refiled[e.path().filename().string()] = issuedcheck::ReadText(e.path().string());
    EXPECT_EQ(refiled, filed);
    // Nothing is left open: a second recovery finds nothing to do.
    const IssueJournal::TRecovery again = IssueJournal::Recover(company);
    EXPECT_TRUE(again.filed.empty() && again.outputs.empty() && again.problems.empty())
        << IssueJournal::RecoveryMessage(again);
    return text;
}

} // namespace stoppedroad
