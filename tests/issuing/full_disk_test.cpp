// A stamped invoice whose issued documents' folder does not take it, for each way that folder can
// refuse: a small filesystem that is full, one mounted read-only, a plain file in the folder's
// place. The document waits in pendientes/, the month view copies it from there, the PDF
// re-creation makes its PDF into the place it keeps once it is moved, and no copy is left in
// xmlexped; once the folder has room the next opening moves it there. (The small filesystems need
// root to be mounted; without it those cases are skipped.)

#include "RoadFixture.h"

#include "IssueJournal.h"
#include "StoredDocumentPath.h"
#include "Unit37.h"
#include "Unit7.h"
#include "WindowsToCome.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

class FullDiskTest;

namespace {

struct FullDiskCase {
    const char* what;
    // Makes xmlexped/<RFC> refuse the next file; false when this machine cannot (not root).
    std::function<bool(FullDiskTest& t)> refuse;
    // Gives the folder its room back, as the user does before opening the company again.
    std::function<void(FullDiskTest& t)> makeRoom;
};

} // namespace

class FullDiskTest : public RoadFixture, public ::testing::WithParamInterface<FullDiskCase> {
public:
    std::string Issued() const { return home.File(std::string("xmlexped/") + kClave); }
    std::string Pending() const { return StoredDocumentPath::PendingFolder(home.Path(), kClave); }

    // A small filesystem of its own on the issued documents' folder.
    bool MountSmall(const char* options) {
        fs::create_directories(Issued());
        if (mount("quenthora-full", Issued().c_str(), "tmpfs", 0, options) != 0) {
            std::cerr << "no small filesystem: " << std::strerror(errno) << "\n";
            return false;
        }
        mounted = true;
        return true;
    }
    // Mounts it again read-only, or writable.
    void RemountSmall(bool readOnly) {
        ASSERT_EQ(mount("quenthora-full", Issued().c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                        "size=64k"),
                  0)
            << std::strerror(errno);
    }
    // Fills it until it takes no byte more.
    void Fill() {
        std::ofstream filler(Issued() + "/relleno", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
    }
    void Unmount() {
        if (mounted) {
            EXPECT_EQ(umount(Issued().c_str()), 0) << std::strerror(errno);
        }
        mounted = false;
    }

    // The files of a folder, by name; none when it does not exist.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

protected:
    void TearDown() override {
        FreeAndNil(Form37);
        delete Form7;
        Form7 = nullptr;
        Unmount();
        RoadFixture::TearDown();
    }

    bool mounted = false;
};

TEST_P(FullDiskTest, TheDocumentWaitsInPendientesAndIsFoundThere) {
    const FullDiskCase& c = GetParam();
    if (!c.refuse(*this))
        GTEST_SKIP() << c.what << ": this machine cannot make the folder refuse";
    // Unattended, with the outputs that need no person: the PDF and the TXT export.
    TIssueSettings settings = Quiet();
    settings.output = true;
    settings.txt.summary = true;
    ASSERT_EQ(Run(roadtest::CashSnapshot(), settings), IssueOutcome::Issued);
    const std::string uuid = road->LastRun().uuid;
    const std::string name = "A1-" + uuid;
    ASSERT_EQ(Names(Pending()), std::vector<std::string>{name + ".xml"});
    for (const std::string& file : Names(Issued()))
        EXPECT_EQ(file.find(uuid), std::string::npos) << file;
    const std::string pending = Pending() + "/" + name + ".xml";
    EXPECT_EQ(StoredDocumentPath::Xml(session, {kClave, kClave, "A", "1"}), pending);

    // The month view copies it from where it waits.
    Data->mesActual = {12, 2026};
    ShowForm7();
    int row = -1;
    for (int r = 1; r < Form7->StringGrid1->RowCount(); ++r)
        if (Form7->StringGrid1->Cells(5, r) == "A->1")
            row = r;
    ASSERT_GT(row, 0);
    const std::string copies = home.MakeFolder("copias");
    dialogs.AnswerFile(copies + "/saved.sav");
    Form7->CellCommand(1, row);
    EXPECT_EQ(ReadTextFile(copies + "/" + name + ".xml"), ReadTextFile(pending));

    // The re-creation makes its PDF where it stays once the document is moved.
    const std::string pdf = home.File(std::string("pdfexped/") + kClave + "/" + name + ".pdf");
    std::error_code ec;
    fs::remove(pdf, ec);
    VentanaPorVenir::AbreForm37();
    ASSERT_NE(Form37, nullptr);
    Form37->ComboBox1->SetItemIndex(Form37->ComboBox1->Items().IndexOf("A->1"));
    ASSERT_EQ(Form37->ComboBox1->Text(), "A->1");
    dialogs.ClearCalls();
    Form37->Action2Execute(nullptr);
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().text, "El PDF se ha generado de manera correcta.");
    EXPECT_TRUE(fs::is_regular_file(pdf));
    EXPECT_EQ(Names(Pending()), std::vector<std::string>{name + ".xml"});

    // Room again: the next opening of the company moves it into xmlexped, whole, where it is found,
    // and makes its outputs (the re-created PDF is removed first, so the PDF is the recovery's).
    const std::string text = ReadTextFile(pending);
    fs::remove(pdf);
    c.makeRoom(*this);
    IssueJournal::EndProgramForTesting();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    const std::string said = IssueJournal::RecoveryMessage(recovery);
    EXPECT_TRUE(recovery.problems.empty()) << said;
    EXPECT_TRUE(Names(Pending()).empty()) << said;
    const std::string issued = Issued() + "/" + name + ".xml";
    EXPECT_EQ(ReadTextFile(issued), text) << said;
    EXPECT_EQ(StoredDocumentPath::Xml(session, {kClave, kClave, "A", "1"}), issued);
    EXPECT_TRUE(fs::is_regular_file(pdf)) << said;
    EXPECT_TRUE(fs::is_regular_file(home.File(std::string("txtexped/CFD") + kClave + "A1.txt"))) << said;
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave) + " where estado <> 'devuelto'"),
              "0");
    const IssueJournal::TRecovery again = IssueJournal::Recover(Company());
    EXPECT_TRUE(again.filed.empty() && again.moved.empty() && again.problems.empty())
        << IssueJournal::RecoveryMessage(again);
}

INSTANTIATE_TEST_SUITE_P(Refusals, FullDiskTest,
                         ::testing::Values(FullDiskCase{
                                               "a small filesystem that is full",
                                               [](FullDiskTest& t) {
                                                   if (!t.MountSmall("size=64k"))
                                                       return false;
                                                   t.Fill();
                                                   return true;
                                               },
                                               [](FullDiskTest& t) { fs::remove(t.Issued() + "/relleno"); }},
                                           FullDiskCase{"a small filesystem mounted read-only",
                                                        [](FullDiskTest& t) {
                                                            if (!t.MountSmall("size=64k"))
                                                                return false;
                                                            t.RemountSmall(true);
                                                            return true;
                                                        },
                                                        [](FullDiskTest& t) { t.RemountSmall(false); }},
                                           FullDiskCase{"a plain file in the folder's place",
                                                        [](FullDiskTest& t) {
                                                            fs::remove_all(t.Issued());
                                                            std::ofstream(t.Issued()) << "no es una carpeta";
                                                            return true;
                                                        },
                                                        [](FullDiskTest& t) {
                                                            fs::remove(t.Issued());
                                                            fs::create_directories(t.Issued());
                                                        }}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });
