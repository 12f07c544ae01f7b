// Openings of one database at the same moment, each a process of its own, beside a "-wal" that is
// not the database's own. An opening that checks the log holds SQLite's shared lock on the file, as
// a running program does: the other one waits for its verdict and makes its own, never takes it for
// a running program (SQLite would replay the log meanwhile), so both refuse the log, whichever comes
// first, and both files stay byte for byte, with no "-shm" made beside them.

#include "LeftoverLogFixture.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRefused = 6;

// The opening in a process of its own, once `start` (a pipe) is closed when given: it writes what
// it said in `report` and exits 0 when it opened the database, kRefused when it refused it.
pid_t StartOpening(const std::string& path, const std::string& report, const int* start = nullptr) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (start) {
        ::close(start[1]);
        char c = 0;
        while (::read(start[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    int code = 0;
    std::string said = "abierta";
    try {
        TSession opening;
        opening.Open(path);
        opening.Close();
    } catch (const EDamagedDatabase& e) {
        said = e.what();
        code = kRefused;
    } catch (const std::exception& e) {
        said = e.what();
        code = 7;
    }
    std::ofstream(report) << said;
    ::_exit(code);
}

int ExitCode(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process holding SQLite's shared lock on the database file (a read lock on the bytes the unix
// VFS uses for it), or 0.
pid_t SharedLockHolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000 + 2;
    lock.l_len = 510;
    const pid_t holder = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? lock.l_pid : 0;
    ::close(fd);
    return holder;
}

// Whether the process `pid` holds a lock of `kind` ("POSIX": SQLite's on the database; "FLOCK": the
// turn on its log) on the file at `path`, as the kernel lists them.
bool HoldsLock(pid_t pid, const std::string& path, const std::string& kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::ifstream list("/proc/locks");
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string number, type, advisory, mode, holder, file;
        if ((words >> number >> type >> advisory >> mode >> holder >> file) && type == kind &&
            holder == std::to_string(pid) && file.size() > inode.size() &&
            file.compare(file.size() - inode.size(), inode.size(), inode) == 0)
            return true;
    }
    return false;
}

// A program with the database open, its log live, in a process of its own until Quit.
class RunningProgram {
public:
    RunningProgram(const std::string& path, int from, int to) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_quit) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_quit[1]);
            TSession program;
            program.Open(path);
            Documents(program, from, to);
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            while (::read(m_quit[0], &c, 1) < 0 && errno == EINTR) {
            }
            program.Close();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_quit[0]);
        char c = 0;
        m_ready = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~RunningProgram() { Quit(); }
    bool Ready() const { return m_ready; }
    int Quit() {
        if (m_pid <= 0)
            return -1;
        ::close(m_quit[1]);
        const int code = ExitCode(m_pid);
        m_pid = 0;
        return code;
    }

private:
    pid_t m_pid = 0;
    int m_quit[2] = {-1, -1};
    bool m_ready = false;
};

} // namespace

class OpeningsAtOnceTest : public LeftoverLogTest {
protected:
    std::string Report(int n) const { return Path() + ".apertura-" + std::to_string(n); }

    // Both openings refused the log for `says`, and the files are as they were.
    void ExpectBothRefused(const Files& files, int first, int second, const std::string& says) {
        const std::string refusal = "La base de datos " + Path() + " no se abrió: el archivo " + Path() +
                                    "-wal que tiene al lado " + says;
        EXPECT_EQ(first, kRefused);
        EXPECT_EQ(second, kRefused);
        for (int n : {1, 2}) {
            const std::string said = Bytes(Report(n));
            EXPECT_EQ(said.rfind(refusal, 0), 0u) << "opening " << n << ": " << said;
        }
        EXPECT_EQ(Bytes(Path()), files.db);
        EXPECT_EQ(Bytes(Path() + "-wal"), files.wal);
        EXPECT_FALSE(fs::exists(Path() + "-shm"));
    }
};

// The first opening stopped while it holds the file's shared lock for its check: the second waits
// for it, and once the first goes on and refuses, refuses too.
TEST_F(OpeningsAtOnceTest, AnOpeningStoppedInItsCheckIsWaitedForNotTakenForARunningProgram) {
    const Files foreign = OtherFoldersVacuumedLog(Bytes(Path()), 10000);
    int stoppedRuns = 0;
    for (int attempt = 0; attempt < 100 && stoppedRuns < 3; ++attempt) {
        foreign.PutAt(Path());
        const pid_t first = StartOpening(Path(), Report(1));
        ASSERT_GT(first, 0);
        bool stopped = false;
        for (int status = 0;;) {
            if (SharedLockHolder(Path()) == first) {
                ::kill(first, SIGSTOP);
                ::waitpid(first, &status, WUNTRACED);
                stopped = WIFSTOPPED(status) && SharedLockHolder(Path()) == first;
                if (!stopped)
                    ::kill(first, SIGCONT);
                break;
            }
            if (::waitpid(first, &status, WNOHANG) == first)
                break;
        }
        if (!stopped) { // caught past its check, or not at all: another try
            ExitCode(first);
            continue;
        }
        SCOPED_TRACE("stopped run " + std::to_string(++stoppedRuns));
        const pid_t second = StartOpening(Path(), Report(2));
        ASSERT_GT(second, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(first, SIGCONT);
        const int firstCode = ExitCode(first);
        ExpectBothRefused(foreign, firstCode, ExitCode(second), "es de otra base de datos");
    }
    EXPECT_EQ(stoppedRuns, 3);
}

// Two openings started together, round after round, beside another folder's log and beside an older
// copy of the database's own log.
TEST_F(OpeningsAtOnceTest, TwoOpeningsAtOnceBothRefuseALogNotTheDatabasesOwn) {
    const Files foreign = OtherFoldersVacuumedLog(Bytes(Path()), 6000);
    Files older;
    session.Open(Path());
    Documents(session, 50, 900);
    older.wal = Bytes(Path() + "-wal");
    Documents(session, 900, 1000);
    session.Close();
    older.db = Bytes(Path());

    const struct {
        const char* name;
        const Files& files;
        const char* says;
    } cases[] = {
        {"another folder's vacuumed log", foreign, "es de otra base de datos"},
        {"an older copy of its own log", older, "es una copia anterior del suyo"},
    };
    for (const auto& c : cases) {
        for (int round = 1; round <= 10; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            c.files.PutAt(Path());
            int start[2];
            ASSERT_EQ(::pipe(start), 0);
            const pid_t first = StartOpening(Path(), Report(1), start);
            const pid_t second = StartOpening(Path(), Report(2), start);
            ::close(start[0]);
            ::close(start[1]);
            ASSERT_GT(first, 0);
            ASSERT_GT(second, 0);
            const int firstCode = ExitCode(first);
            ExpectBothRefused(c.files, firstCode, ExitCode(second), c.says);
        }
    }
}

// Beside a running program the log is that program's, live: an opening stopped anywhere in its
// opening (holding the file's shared lock, as a check does) keeps no turn, and the openings after it
// open at once rather than wait for it and refuse.
TEST_F(OpeningsAtOnceTest, AnOpeningStoppedBesideARunningProgramKeepsNoOtherWaiting) {
    RunningProgram program(Path(), 50, 60);
    ASSERT_TRUE(program.Ready());
    ASSERT_GT(fs::file_size(Path() + "-wal"), 0u);
    int stoppedRuns = 0;
    for (int attempt = 0; attempt < 100 && stoppedRuns < 3; ++attempt) {
        const pid_t first = StartOpening(Path(), Report(1));
        ASSERT_GT(first, 0);
        bool stopped = false;
        for (int status = 0;;) {
            if (HoldsLock(first, Path(), "POSIX") || HoldsLock(first, Path() + "-wal", "FLOCK")) {
                ::kill(first, SIGSTOP);
                ::waitpid(first, &status, WUNTRACED);
                stopped = WIFSTOPPED(status);
                break;
            }
            if (::waitpid(first, &status, WNOHANG) == first)
                break;
        }
        if (!stopped) {
            ExitCode(first);
            continue;
        }
        SCOPED_TRACE("stopped run " + std::to_string(++stoppedRuns));
        const bool turnKept = HoldsLock(first, Path() + "-wal", "FLOCK");
        // The openings after it end while it stays stopped: none waits for it.
        const pid_t second = StartOpening(Path(), Report(2));
        const pid_t third = StartOpening(Path(), Report(3));
        ASSERT_GT(second, 0);
        ASSERT_GT(third, 0);
        const int secondCode = ExitCode(second), thirdCode = ExitCode(third);
        ::kill(first, SIGCONT);
        EXPECT_FALSE(turnKept);
        for (const auto& [n, code] : {std::pair{1, ExitCode(first)}, {2, secondCode}, {3, thirdCode}})
            EXPECT_EQ(code, 0) << "opening " << n << ": " << Bytes(Report(n));
    }
    EXPECT_EQ(stoppedRuns, 3);
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_EQ(CountDocuments(), 60);
}
