#pragma once
// What the stamp journal's tests of every road check alike: the messages of a run that failed on
// its way to the filing, and the recovery at the next opening of the company.

#include "BridgeJournalKinds.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssueJournalKinds.h"
#include "IssueStamping.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <string>

namespace journaltest {

// `said` (every message of the run) names `where` and never the attempt's sealed file, nor a step
// that could not run for want of the stored file as a failure of its own.
inline void ExpectSaysWhere(const std::string& said, const std::string& where) {
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_EQ(said.find("trabajo"), std::string::npos) << said;
    EXPECT_EQ(said.find("CFDAAA010101AAA"), std::string::npos) << said;
    EXPECT_EQ(said.find("La ruta del PDF"), std::string::npos) << said;
    EXPECT_EQ(said.find("no se pudo confirmar el timbre"), std::string::npos) << said;
}

// What the program registers at its start: the recovery's records of every document kind.
inline void RegisterDocumentKinds() {
    IssueJournal::RegisterBuiltInKinds();
    IssueJournal::RegisterBridgeKinds();
}

// The program ends and the company is opened again: its recovery files `filed` documents, the
// first one named `name` ("A1") in its message, with nothing left pending; a second recovery finds
// nothing to do.
inline IssueJournal::TRecovery RecoverOnce(const TIssueCompany& company, size_t filed,
                                           const std::string& name) {
    IssueJournal::EndProgramForTesting();
    RegisterDocumentKinds();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(company);
    const std::string text = IssueJournal::RecoveryMessage(recovery);
    EXPECT_TRUE(recovery.problems.empty()) << text;
    EXPECT_EQ(recovery.filed.size(), filed) << text;
    if (!recovery.filed.empty()) {
        EXPECT_NE(text.find(name + " con UUID " + recovery.filed[0].uuid), std::string::npos) << text;
        EXPECT_TRUE(IssueFiling::ValidUuid(recovery.filed[0].uuid));
    }
    const IssueJournal::TRecovery again = IssueJournal::Recover(company);
    EXPECT_TRUE(again.filed.empty() && again.handedBack.empty() && again.problems.empty());
    return recovery;
}

// The program ends and the next opening finds the service refusing the documents whose stamp it
// left unknown: their folios go back, and the next document of the company may be issued.
inline void EndProgramWithUnknownsRefused(const TIssueCompany& company) {
    IssueJournal::EndProgramForTesting();
    RegisterDocumentKinds();
    const IssueStamping::StampCall call = IssueStamping::Call;
    IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::u16string&) {
        return bstr::FromUtf8("Error 501: no quedan timbres para la serie");
    };
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(company);
    IssueStamping::Call = call;
    EXPECT_TRUE(recovery.problems.empty()) << IssueJournal::RecoveryMessage(recovery);
}

} // namespace journaltest
