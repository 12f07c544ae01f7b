// The TXT bridge on a program folder whose disk fills up: the whole program folder lies on a small
// filesystem of its own, filled while sales wait in the drop folder, at several amounts of room
// left. A disk that takes no write is no fault of the file: its sale waits, the message names the
// folder and why, no log is left empty, and once there is room again every sale is invoiced once.
// (The small filesystem needs root to be mounted; without it the cases are skipped.)

#include "DropFolderCycle.h"
#include "DropFolderFixture.h"
#include "ExceptionLog.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "TxtSample.h"
#include "UnattendedInvoiceEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The tests' folders are made under TMPDIR: for these suites, a small filesystem mounted once for
// the process (files made once for all the tests may lie there) and detached when it ends.
class SmallDisk : public ::testing::Environment {
public:
    static inline std::string mountPoint;
    static inline std::string previousTmp;
    static inline bool hadTmp = false;

    // True when the folders are made on the small filesystem from now on.
    static bool Use() {
        if (mountPoint.empty()) {
            char pattern[] = "/tmp/quenthora-disco-XXXXXX";
            if (!mkdtemp(pattern))
                return false;
            if (mount("quenthora-disco", pattern, "tmpfs", 0, "size=32m") != 0) {
                std::cerr << "no small filesystem: " << std::strerror(errno) << "\n";
                ::rmdir(pattern);
                return false;
            }
            mountPoint = pattern;
        }
        const char* tmp = std::getenv("TMPDIR");
        hadTmp = tmp != nullptr;
        previousTmp = tmp ? tmp : "";
        setenv("TMPDIR", mountPoint.c_str(), 1);
        return true;
    }
    static void Leave() {
        if (mountPoint.empty())
            return;
        if (hadTmp)
            setenv("TMPDIR", previousTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    void TearDown() override {
        if (mountPoint.empty())
            return;
        // Detached: the program's owner lock stays open in it until the process ends.
        EXPECT_EQ(umount2(mountPoint.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        ::rmdir(mountPoint.c_str());
        mountPoint.clear();
    }
};

[[maybe_unused]] ::testing::Environment* const smallDisk = ::testing::AddGlobalTestEnvironment(new SmallDisk);

} // namespace

class TxtFullDisk : public DropFolderFixture<BridgeTXT::TEditorFactura> {
public:
    static void SetUpTestSuite() { SmallDisk::Use(); }
    static void TearDownTestSuite() { SmallDisk::Leave(); }

protected:
    void SetUp() override {
        if (SmallDisk::mountPoint.empty())
            GTEST_SKIP() << "this machine cannot mount a small filesystem";
        ASSERT_EQ(home.Path().rfind(SmallDisk::mountPoint, 0), 0u) << home.Path();
        DropFolderFixture::SetUp();
        IssueRoadOutput = true; // each invoice gets its PDF, as in the running program
    }
    void TearDown() override {
        if (SmallDisk::mountPoint.empty())
            return;
        fs::remove(Relleno());
        DropFolderFixture::TearDown();
    }

    std::string Relleno() const { return home.File("relleno"); }
    void Suelta(const std::string& name, const std::string& idVenta) {
        std::ofstream(drop + "/" + name, std::ios::binary) << txttest::Venta(idVenta);
    }
    // Fills the disk until `libres` bytes are left (none: until it takes no byte more).
    void Llena(long libres) {
        struct statvfs disco {};
        ASSERT_EQ(::statvfs(home.Path().c_str(), &disco), 0);
        const long total = long(disco.f_bavail * disco.f_frsize) - libres;
        const int fd = ::open(Relleno().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        if (total > 0) {
            ASSERT_EQ(::posix_fallocate(fd, 0, total), 0);
        }
        if (libres == 0) {
            const std::string bloque(512, 'x');
            while (::write(fd, bloque.data(), bloque.size()) > 0) {
            }
        }
        ::close(fd);
    }
    Names En(const std::string& folder) {
        Names names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(folder), ec))
            if (e.path().filename().string().rfind("excepcion-", 0) != 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Log(const std::string& name) {
        return ReadFileContents(ExceptionLog::ExceptionLogPath(name)).value_or("");
    }
    // The logs of excepciones/ that were left empty.
    Names LogsVacios() {
        Names names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File("excepciones"), ec))
            if (e.is_regular_file() && e.file_size() == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
    // The stamped documents filed, wherever they wait.
    size_t Archivados() {
        size_t n = 0;
        for (const std::string& carpeta :
             {std::string("xmlexped/") + kClave, std::string("pendientes/") + kClave}) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(home.File(carpeta), ec))
                n += e.path().extension() == ".xml";
        }
        return n;
    }
};

// Bytes left free on the small filesystem once it is filled.
class TxtFullDiskTest : public TxtFullDisk, public ::testing::WithParamInterface<long> {};

TEST_P(TxtFullDiskTest, TheSaleWaitsForRoomAndIsInvoicedOnce) {
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    ASSERT_EQ(Cuenta("select count(*) from Facturaa"), 1) << ::testing::PrintToString(Textos());

    Suelta("GENERAR2.txt", "V2");
    Suelta("GENERAR3.txt", "V3");
    Llena(GetParam());
    dialogs.ClearCalls();
    Ciclo();
    const Names dichos = Textos();
    // A file the full disk stopped is named with the folder that took no write.
    for (const std::string& texto : dichos) {
        EXPECT_EQ(texto.rfind("¡No se pudo facturar el archivo GENERAR", 0), 0u) << texto;
        EXPECT_NE(texto.find("la carpeta " + home.Path()), std::string::npos) << texto;
        EXPECT_NE(texto.find("no admite escritura"), std::string::npos) << texto;
    }
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(LogsVacios(), Names{});
    EXPECT_EQ(activa, dichos.empty());

    // Room again: automatic invoicing turned on again finishes every sale, once.
    fs::remove(Relleno());
    activa = true;
    dialogs.ClearCalls();
    Ciclo();
    IssueJournal::EndProgramForTesting();
    Ciclo();
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt", "GENERAR3.txt"}));
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 3);
    // A claim may stay open only for a sale invoiced already (closed by the next program's bridge).
    EXPECT_EQ(
        Cuenta("select count(*) from FacturaaTomas where idventa not in (select idventa from Facturaa)"), 0);
    EXPECT_EQ(Archivados(), 3u);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 3);
    EXPECT_EQ(LogsVacios(), Names{});
}

INSTANTIATE_TEST_SUITE_P(RoomLeft, TxtFullDiskTest, ::testing::Values(0L, 8L * 1024, 48L * 1024, 160L * 1024),
                         [](const ::testing::TestParamInfo<long>& info) {
                             return std::to_string(info.param / 1024) + "KB";
                         });

// The disk fills up after the stamp, once the records are in, as the document's outputs are made:
// the log that could not take the road's report of it gets that report once there is room, not the
// failure to write it. The sale is invoiced once.
TEST_F(TxtFullDisk, AReportTheFullDiskDidNotTakeReachesTheLogOnceThereIsRoom) {
    struct Llenado {
        explicit Llenado(std::function<void()> llena) { IssueFiling::AfterRecordsHook() = std::move(llena); }
        ~Llenado() { IssueFiling::AfterRecordsHook() = nullptr; }
    };
    Suelta("GENERAR1.txt", "V1");
    {
        const Llenado llenado([this] { Llena(0); });
        Ciclo();
    }
    ASSERT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    // Stopped by the disk, not by the file.
    for (const std::string& texto : Textos())
        EXPECT_EQ(texto.rfind("¡No se pudo facturar el archivo GENERAR1.txt: la carpeta " + home.Path(), 0),
                  0u)
            << texto;

    fs::remove(Relleno());
    activa = true;
    dialogs.ClearCalls();
    Ciclo();
    const std::string log = Log("GENERAR1.txt");
    EXPECT_NE(log.find("La factura A1 fue timbrada con UUID"), std::string::npos) << log;
    EXPECT_EQ(log.find("No se pudo escribir " + ExceptionLog::ExceptionLogPath("GENERAR1.txt")),
              std::string::npos)
        << log;
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), Names{"GENERAR1.txt"}) << log;
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 1);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Archivados(), 1u);
    EXPECT_EQ(LogsVacios(), Names{});
}

// A log line the full disk does not take leaves no empty log and no line cut short: a new log is
// not made, an earlier one keeps what it said.
TEST_F(TxtFullDisk, ALogLineThatDoesNotFitLeavesTheLogAsItWas) {
    ExceptionLog::AppendExceptionLog("primera línea", "GENERAR1.txt");
    const std::string antes = ReadFileContents(ExceptionLog::ExceptionLogPath("GENERAR1.txt")).value_or("");
    ASSERT_EQ(antes, "primera línea\n");
    Llena(0);
    const std::string larga(64 * 1024, 'l');
    EXPECT_THROW(ExceptionLog::AppendExceptionLog(larga, "GENERAR1.txt"), Exception);
    EXPECT_EQ(ReadFileContents(ExceptionLog::ExceptionLogPath("GENERAR1.txt")).value_or(""), antes);
    EXPECT_THROW(ExceptionLog::AppendExceptionLog(larga, "GENERAR2.txt"), Exception);
    EXPECT_FALSE(fs::exists(ExceptionLog::ExceptionLogPath("GENERAR2.txt")));
    EXPECT_EQ(LogsVacios(), Names{});
}

// The disk check names the folder and why, and finds nothing on a folder with room.
TEST(TxtDiskCheck, NamesTheFolderThatTakesNoWrite) {
    EXPECT_EQ(BridgeTXT::ProblemaDeDisco(fs::temp_directory_path().string()), "");
    EXPECT_EQ(BridgeTXT::ProblemaDeDisco("/no/existe/carpeta"), "");
    const std::string mensaje =
        BridgeTXT::MensajeDisco("GENERAR7.txt", "la carpeta /p/db no admite escritura: x", "/p/trabajotxt/1");
    EXPECT_EQ(mensaje.rfind("¡No se pudo facturar el archivo GENERAR7.txt: la carpeta /p/db", 0), 0u)
        << mensaje;
    EXPECT_NE(mensaje.find("queda en /p/trabajotxt/1"), std::string::npos) << mensaje;
    EXPECT_NE(mensaje.find("¡Facturacion automatica detenida!"), std::string::npos) << mensaje;
}
