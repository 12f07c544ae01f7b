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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The program ends and the company is opened again as the chooser opens it: the recovery's message,
// when it has one, is shown (RecoverOpenCompany).
inline void OpenAgain() {
    IssueJournal::EndProgramForTesting();
    RegisterDocumentKinds();
    IssueJournal::RecoverOpenCompany();
}

// What the next opening says of a document whose road left `made` ("el código QR") to make, and
// nothing to the user.
inline std::string FinishedByTheOpening(const std::string& name, const std::string& uuid,
                                        const std::string& xml, const std::string& made) {
    return "Se terminaron documentos que una sesión anterior no terminó:\n- " + name + " con UUID " + uuid +
           " (archivo " + xml + "): se hizo " + made;
}

// What the next opening says of a document whose press made neither its QR picture nor its PDF (the
// company's layout gave none), so that its user was never asked whether to see and print it.
inline std::string QrAndPdfMadeByTheOpening(const std::string& name, const std::string& uuid,
                                            const std::string& xml) {
    return "Se terminaron documentos que una sesión anterior no terminó:\n- " + name + " con UUID " + uuid +
           " (archivo " + xml +
           "): se hicieron el código QR y el PDF\nQueda por hacer lo que necesita a una persona; hágalo "
           "desde el reporte mensual:\n- " +
           name + ": verlo e imprimirlo";
}

// The messages of a press whose QR picture could not be written, from `at` on: the report of it, which
// begins with `lead` ("La factura A1 fue timbrada con UUID …"), then the question whether to print.
inline void ExpectQrFailureToldBefore(const std::vector<std::string>& said, size_t at,
                                      const std::string& lead, const std::string& question) {
    ASSERT_EQ(said.size(), at + 2) << ::testing::PrintToString(said);
    EXPECT_EQ(said[at].rfind(lead + ", pero:\n- no se pudo escribir el código QR: ", 0), 0u) << said[at];
    EXPECT_TRUE(said[at].ends_with("\n- lo que falta se intentará de nuevo al abrir la empresa")) << said[at];
    EXPECT_EQ(said[at + 1], question);
}

// A PDF a press made, with its time set back an hour so that writing it again would show.
struct TPdfAsMade {
    std::string path;
    std::string bytes;
    std::filesystem::file_time_type time;
};
inline TPdfAsMade PdfAsMade(const std::string& path) {
    namespace fs = std::filesystem;
    TPdfAsMade pdf{path, {}, {}};
    EXPECT_TRUE(fs::exists(path)) << path;
    std::ifstream in(path, std::ios::binary);
    pdf.bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    pdf.time = fs::last_write_time(path, ec) - std::chrono::hours(1);
    fs::last_write_time(path, pdf.time, ec);
    return pdf;
}
// It is as the press left it: the same bytes and time.
inline void ExpectUntouched(const TPdfAsMade& pdf) {
    std::ifstream in(pdf.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes == pdf.bytes) << pdf.path << " was written again";
    std::error_code ec;
    EXPECT_EQ(std::filesystem::last_write_time(pdf.path, ec), pdf.time) << pdf.path;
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
