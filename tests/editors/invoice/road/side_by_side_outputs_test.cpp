// Printed forms of documents issued side by side: two processes on one program folder (this test
// program started twice) make, for documents of one issuer, the issuer's QR bitmap as the filing
// does, then the invoice's PDF, the PDF library's PDF and the driver ticket, all at the same time.
// Each printed form must carry its own document's QR code, and nothing may be left in the
// temporary folder or the current folder.

#include "RoadFixture.h"

#include "FileContents.h"
#include "InvoiceOutput.h"
#include "IssueOutput.h"
#include "IssuePdf.h"
#include "QrBitmap.h"
#include "ShellCommand.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using roadtest::CashSnapshot;

namespace {

constexpr int kPerProcess = 10;

// What a filed document's printed forms need of its run.
struct Filed {
    std::string xmlPath;
    std::string pdfPath;
    std::string uuid;
};

// The documents handed to the processes, one "xml|pdf|uuid" line each.
std::string ListFile(const std::string& folder) {
    return folder + "/documentos.txt";
}

std::vector<Filed> ReadList(const std::string& folder) {
    std::vector<Filed> out;
    std::istringstream lines(ReadFileContents(ListFile(folder)).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find('|'), b = line.rfind('|');
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

std::string LibraryPdf(const std::string& folder, const Filed& run) {
    return folder + "/pdfexped/biblioteca/" + run.uuid + ".pdf";
}

std::string TicketPdf(const std::string& folder, const Filed& run) {
    return folder + "/tickets/" + run.uuid + ".pdf";
}

// The UUIDs of every QR code among the pictures of a PDF.
std::set<std::string> QrIds(const std::string& pdf, const std::string& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::set<std::string> ids;
    if (RunShellCommand("pdfimages -png '" + pdf + "' '" + scratch + "/im'").Succeeded())
        for (const auto& image : fs::directory_iterator(scratch)) {
            const std::string read =
                RunShellCommand("zbarimg -q --raw '" + image.path().string() + "'").output;
            for (size_t at = read.find("&id="); at != std::string::npos; at = read.find("&id=", at + 1))
                ids.insert(read.substr(at + 4, 36));
        }
    fs::remove_all(scratch);
    return ids;
}

class SideBySideOutputsTest : public RoadFixture {
protected:
    // This test program again, as process `process` of the two, over `folder`.
    static pid_t Start(const std::string& folder, int process) {
        return StartThisTestProgram(
            "SideBySideOutputsTest.OneOfTheTwoProcesses", {},
            {"QUENTHORA_SIDE_FOLDER=" + folder, "QUENTHORA_SIDE_PROCESS=" + std::to_string(process)});
    }
};

TEST_F(SideBySideOutputsTest, TwoProcessesPrintEachDocumentWithItsOwnQr) {
    if (!RunShellCommand("command -v zbarimg && command -v pdfimages").Succeeded())
        GTEST_SKIP() << "zbarimg or pdfimages absent";
    std::vector<Filed> runs;
    std::string list;
    for (int i = 0; i < 2 * kPerProcess; ++i) {
        ASSERT_EQ(Run(CashSnapshot()), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
        const TIssueRun& run = road->LastRun();
        runs.push_back({run.xmlPath, run.pdfPath, run.uuid});
        list += run.xmlPath + "|" + run.pdfPath + "|" + run.uuid + "\n";
    }
    ASSERT_TRUE(ReplaceFileContents(ListFile(home.Path()), list));
    fs::create_directories(home.File("tickets"));

    const pid_t first = Start(home.Path(), 0);
    const pid_t second = Start(home.Path(), 1);
    for (const pid_t pid : {first, second}) {
        const int status = WaitForProcess(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const std::string scratch = home.File("imagenes");
    for (const Filed& run : runs) {
        SCOPED_TRACE(run.xmlPath);
        const std::set<std::string> own{run.uuid};
        for (const std::string& pdf :
             {run.pdfPath, LibraryPdf(home.Path(), run), TicketPdf(home.Path(), run)}) {
            ASSERT_TRUE(fs::exists(pdf)) << pdf;
            EXPECT_EQ(QrIds(pdf, scratch), own) << pdf;
        }
    }
    for (const auto& entry : fs::directory_iterator(home.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("~tmpim", 0), 0u) << entry.path();
}

// One of the two processes above: what it makes of its share of the documents.
TEST_F(SideBySideOutputsTest, OneOfTheTwoProcesses) {
    const char* folderSetting = std::getenv("QUENTHORA_SIDE_FOLDER");
    const char* processSetting = std::getenv("QUENTHORA_SIDE_PROCESS");
    if (!folderSetting || !processSetting)
        GTEST_SKIP() << "a process that the side-by-side test starts";
    const std::string folder = folderSetting;
    const int process = std::atoi(processSetting);
    setenv("QUENTHORA_HOME", folder.c_str(), 1);
    CurrentFolder there(folder);
    TIssueCompany company = Company();
    company.programFolder = folder;
    company.companyFolder = folder;
    const std::string printer = folder + "/tickets/impresora-" + std::to_string(process) + ".pdf";
    setenv("QUENTHORA_PRINTER_PDF", printer.c_str(), 1);
    TIssueSettings settings = Quiet();
    settings.output = true;
    PrinterSettings ticket;
    ticket.alto = 150;
    ticket.ancho = 150;
    ticket.interlineado = 14;

    const std::vector<Filed> runs = ReadList(folder);
    ASSERT_EQ(runs.size(), size_t(2 * kPerProcess));
    for (size_t k = size_t(process); k < runs.size(); k += 2) {
        const Filed& run = runs[k];
        SCOPED_TRACE(run.xmlPath);
        // What the filing writes for whatever reads it, rewritten by the other process too.
        std::string uuid;
        BuildQrBitmap(run.xmlPath, folder + "/certikey/CFD" + company.issuerRfc + ".bmp", uuid);
        TIssueRun issued;
        issued.xmlPath = run.xmlPath;
        issued.pdfPath = run.pdfPath;
        issued.uuid = run.uuid;
        PrintOrRender(CashSnapshot(), issued, company, settings, host);
        MailOrOffer(CashSnapshot(), issued, settings, host);
        MakePdfSince(company, {}, run.xmlPath, LibraryPdf(folder, run), "", FileClockNow());
        // The ticket is printed while the question whether to print it again waits.
        dialogs.WhileMessageOpen = [&](const DialogCall&) { fs::copy_file(printer, TicketPdf(folder, run)); };
        dialogs.AnswerMessage(ModalResult::No);
        TXMLDocument document;
        PrintTicket(0, "", document, run.xmlPath, ticket);
    }
    unsetenv("QUENTHORA_PRINTER_PDF");
}

} // namespace
