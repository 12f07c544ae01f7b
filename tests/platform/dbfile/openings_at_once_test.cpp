// Openings of one database at the same moment, each a process of its own, beside a "-wal" that is
// not the database's own. An opening that checks the log holds SQLite's shared lock on the file, as
// a running program does: the other one waits for its verdict and makes its own, never takes it for
// a running program (SQLite would replay the log meanwhile), so both refuse the log, whichever comes
// first, and both files stay byte for byte, with no "-shm" made beside them.

#include "LeftoverLogFixture.h"

#include "KilledTransaction.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

// The turn on the log held by the test, as an opening stopped in its check holds it: an opening that
// waits for it waits LogCheckTurn's 30 seconds and refuses, which none beside a running program does.
class HeldTurn {
public:
    explicit HeldTurn(const std::string& log) : m_fd(::open(log.c_str(), O_RDONLY | O_CLOEXEC)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldTurn() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;
    bool Held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// Whether some process holds a lock of its open file on `bytes` bytes of `path` from `start`.
bool FileLocked(const std::string& path, off_t start, off_t bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = bytes;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Stops `pid` and says true once it is stopped in a state `wanted` says is the one sought; a process
// that ends first, or keeps out of it, is waited for and false said.
template <typename Wanted> bool StopWhen(pid_t pid, Wanted wanted) {
    for (int status = 0;;) {
        if (wanted()) {
            ::kill(pid, SIGSTOP);
            ::waitpid(pid, &status, WUNTRACED);
            if (WIFSTOPPED(status) && wanted())
                return true;
            ::kill(pid, SIGCONT);
            ExitCode(pid);
            return false;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
    }
}

// Whether the process `pid` has a descriptor of the file at `path` open, besides the one numbered
// `inherited` that it took from this process.
bool HasOpen(pid_t pid, const std::string& path, int inherited) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fd.path().filename() != std::to_string(inherited) && fs::read_symlink(fd.path(), ec) == path)
            return true;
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
    // A second opening started beside the `first`, stopped in its check, which then goes on: the exit
    // codes of both, the first's first.
    std::pair<int, int> SecondBesideStopped(pid_t first) const {
        const pid_t second = StartOpening(Path(), Report(2));
        EXPECT_GT(second, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(first, SIGCONT);
        const int firstCode = ExitCode(first);
        return {firstCode, second > 0 ? ExitCode(second) : -1};
    }

    // Both openings refused the log (`log`: "-wal" or "-journal") for `says`, and the files are as
    // they were.
    void ExpectBothRefused(const Files& files, int first, int second, const std::string& says,
                           const std::string& log = "-wal") {
        const std::string refusal = "La base de datos " + Path() + " no se abrió: el archivo " + Path() +
                                    log + " que tiene al lado " + says;
        EXPECT_EQ(first, kRefused);
        EXPECT_EQ(second, kRefused);
        for (int n : {1, 2}) {
            const std::string said = Bytes(Report(n));
            EXPECT_EQ(said.rfind(refusal, 0), 0u) << "opening " << n << ": " << said;
        }
        EXPECT_EQ(Bytes(Path()), files.db);
        EXPECT_EQ(Bytes(Path() + "-wal"), files.wal);
        EXPECT_TRUE(Bytes(Path() + "-journal") == files.journal) << "its -journal was written";
        EXPECT_FALSE(fs::exists(Path() + "-shm"));
    }

    // Two openings started together beside `files`, both refusing `log` for `says`.
    void BothAtOnce(const Files& files, const std::string& says, const std::string& log = "-wal") {
        files.PutAt(Path());
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        const pid_t first = StartOpening(Path(), Report(1), start);
        const pid_t second = StartOpening(Path(), Report(2), start);
        ::close(start[0]);
        ::close(start[1]);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        const int firstCode = ExitCode(first);
        ExpectBothRefused(files, firstCode, ExitCode(second), says, log);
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
        const auto [firstCode, secondCode] = SecondBesideStopped(first);
        ExpectBothRefused(foreign, firstCode, secondCode, "es de otra base de datos");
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
            BothAtOnce(c.files, c.says);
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
        int secondCode = -1, thirdCode = -1;
        {
            // The turn held meanwhile, as by another opening stopped in its check: neither the second
            // nor the third takes it, nor waits for it.
            const HeldTurn turn(Path() + "-wal");
            EXPECT_TRUE(turn.Held() || turnKept);
            const pid_t second = StartOpening(Path(), Report(2));
            const pid_t third = StartOpening(Path(), Report(3));
            ASSERT_GT(second, 0);
            ASSERT_GT(third, 0);
            secondCode = ExitCode(second);
            thirdCode = ExitCode(third);
        }
        ::kill(first, SIGCONT);
        EXPECT_FALSE(turnKept);
        for (const auto& [n, code] : {std::pair{1, ExitCode(first)}, {2, secondCode}, {3, thirdCode}})
            EXPECT_EQ(code, 0) << "opening " << n << ": " << Bytes(Report(n));
    }
    EXPECT_EQ(stoppedRuns, 3);
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_EQ(CountDocuments(), 60);
}

// A reader of the file (SQLite's rollback journal holds the file's shared lock while it reads) keeps
// an opening from checking the database's own leftover log for a while: the opening waits for it
// with the turn let go, so that one stopped in that wait keeps no other waiting.
TEST_F(OpeningsAtOnceTest, AnOpeningWaitingOutAReaderHoldsNoTurnMeanwhile) {
    session.Open(Path());
    Documents(session, 50, 60);
    const Files killed = Files::Of(Path());
    session.Close();
    const std::string log = Path() + "-wal";
    int stoppedRuns = 0;
    for (int attempt = 0; attempt < 10 && stoppedRuns < 3; ++attempt) {
        killed.PutAt(Path());
        // The reader, in this process: a read lock on the bytes of SQLite's shared lock.
        const int reader = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct flock shared = {};
        shared.l_type = F_RDLCK;
        shared.l_whence = SEEK_SET;
        shared.l_start = 0x40000000 + 2;
        shared.l_len = 510;
        ASSERT_EQ(::fcntl(reader, F_SETLK, &shared), 0);
        const pid_t first = StartOpening(Path(), Report(1));
        ASSERT_GT(first, 0);
        // Caught after it met the reader (its own descriptor of the file open), between two tries: neither
        // the turn nor the file's shared lock held. Asked through the reader's own descriptor, which
        // stays open: closing one of the file would let go of the reader's lock.
        const auto holdsShared = [&] {
            struct flock test = shared;
            test.l_type = F_WRLCK;
            return ::fcntl(reader, F_GETLK, &test) == 0 && test.l_type != F_UNLCK && test.l_pid == first;
        };
        const bool stopped = StopWhen(
            first, [&] { return HasOpen(first, Path(), reader) && !holdsShared() && HeldTurn(log).Held(); });
        ::close(reader); // the reader is done
        if (!stopped)
            continue;
        SCOPED_TRACE("stopped run " + std::to_string(++stoppedRuns));
        const pid_t second = StartOpening(Path(), Report(2));
        ASSERT_GT(second, 0);
        const int secondCode = ExitCode(second);
        ::kill(first, SIGCONT);
        for (const auto& [n, code] : {std::pair{1, ExitCode(first)}, {2, secondCode}})
            EXPECT_EQ(code, 0) << "opening " << n << ": " << Bytes(Report(n));
        EXPECT_EQ(CountDocuments(), 60);
    }
    EXPECT_EQ(stoppedRuns, 3);
}

// An opening that reads the database with a leftover log it has not judged yet (beside a database
// without marks its whole structure tells) holds the "-shm" locks that a running program holds:
// another opening meanwhile does not take it for one, but waits for its verdict and refuses too.
TEST_F(OpeningsAtOnceTest, AnOpeningReadingWithALogUnderCheckIsNotTakenForARunningProgram) {
    const Files broken = UnmarkedFileWithBreakingLog();
    const std::string refusal = "La base de datos " + Path() + " no se abrió: leída con el archivo " +
                                Path() + "-wal que tiene al lado, SQLite encuentra su estructura rota";
    int stoppedRuns = 0;
    for (int attempt = 0; attempt < 100 && stoppedRuns < 3; ++attempt) {
        broken.PutAt(Path());
        const pid_t first = StartOpening(Path(), Report(1));
        ASSERT_GT(first, 0);
        // Caught while its connection reads the file with the log: the log's mark and the "-shm"
        // locks held.
        if (!StopWhen(first, [&] {
                return FileLocked(Path() + "-wal", 0, 1) && FileLocked(Path() + "-shm", 120, 9);
            }))
            continue;
        SCOPED_TRACE("stopped run " + std::to_string(++stoppedRuns));
        const auto [firstCode, secondCode] = SecondBesideStopped(first);
        for (const auto& [n, code] : {std::pair{1, firstCode}, {2, secondCode}}) {
            EXPECT_EQ(code, kRefused) << "opening " << n;
            EXPECT_EQ(Bytes(Report(n)).rfind(refusal, 0), 0u) << "opening " << n << ": " << Bytes(Report(n));
        }
        EXPECT_EQ(Bytes(Path()), broken.db);
        EXPECT_EQ(Bytes(Path() + "-wal"), broken.wal);
    }
    EXPECT_EQ(stoppedRuns, 3);
}

// A hot "-journal" beside a database that a running program holds in write-ahead mode is none of its
// own (a program writing ahead writes none), and SQLite cannot replay it while the program runs: it
// would replay it once the program ends, over what the program's last checkpoint wrote. Judged against
// the file as it lies on disk, without the program's log, a journal that only cuts the file back to
// its size then passed for harmless, and the opening waited for the program and failed as "ocupada",
// naming no journal. It refuses the journal at once, whenever the program ends, and the program's
// documents stay.
TEST_F(OpeningsAtOnceTest, AJournalBesideARunningProgramIsRefusedNotReplayedOnceItEnds) {
    // What a program writing without syncs leaves when it is killed right after it began its journal:
    // the header alone, with the file's size then and no page to put back.
    const uint32_t pages = uint32_t(fs::file_size(Path()) / 4096);
    std::string journal(512, '\0');
    const unsigned char header[] = {0xd9,
                                    0xd5,
                                    0x05,
                                    0xf9,
                                    0x20,
                                    0xa1,
                                    0x63,
                                    0xd7,
                                    0xff,
                                    0xff,
                                    0xff,
                                    0xff,
                                    0,
                                    0,
                                    0,
                                    1,
                                    uint8_t(pages >> 24),
                                    uint8_t(pages >> 16),
                                    uint8_t(pages >> 8),
                                    uint8_t(pages),
                                    0,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    16,
                                    0};
    journal.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
    RunningProgram program(Path(), 50, 400);
    ASSERT_TRUE(program.Ready());
    std::ofstream(Path() + "-journal", std::ios::binary) << journal;

    const pid_t opening = StartOpening(Path(), Report(1));
    ASSERT_GT(opening, 0);
    // The program ends once the opening has the file open (in its check, or waiting for the file to
    // replay the journal), or once the opening ended.
    int status = 0;
    bool ended = false;
    while (!HasOpen(opening, Path(), -1) && !(ended = ::waitpid(opening, &status, WNOHANG) == opening)) {
    }
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_EQ(ended ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : ExitCode(opening), kRefused);
    EXPECT_EQ(
        Bytes(Report(1)).rfind("La base de datos " + Path() + " no se abrió: el archivo " + Path() +
                                   "-journal que tiene al lado no es suyo: otro programa la tiene abierta",
                               0),
        0u)
        << Bytes(Report(1));
    EXPECT_TRUE(Bytes(Path() + "-journal") == journal) << "the -journal was replayed";
    fs::remove(Path() + "-journal");
    EXPECT_EQ(CountDocuments(), 400);
}

// A "-journal" whose transaction has ended (its header zeroed, as SQLite leaves one it keeps) is no
// leftover, beside a running program too: the opening opens. Seen before the lock and gone, or zeroed,
// once the lock was had, it was refused as a running program's journal, and first stamps taken together
// on a fresh ledger failed with it.
TEST_F(OpeningsAtOnceTest, AJournalWhoseTransactionEndedIsNoLeftoverBesideARunningProgram) {
    RunningProgram program(Path(), 50, 60);
    ASSERT_TRUE(program.Ready());
    std::ofstream(Path() + "-journal", std::ios::binary) << std::string(512, '\0');
    const pid_t opening = StartOpening(Path(), Report(1));
    ASSERT_GT(opening, 0);
    EXPECT_EQ(ExitCode(opening), 0) << Bytes(Report(1));
    EXPECT_EQ(program.Quit(), 0);
    fs::remove(Path() + "-journal");
    EXPECT_EQ(CountDocuments(), 60);
}

// Two openings at once, round after round, beside another database's hot journal: alone, and beside
// the database's own log left by a killed program. Both refuse the journal, and neither file moves.
TEST_F(OpeningsAtOnceTest, TwoOpeningsAtOnceBothRefuseAnotherDatabasesJournal) {
    const std::string scratch = Path() + ".otra-carpeta";
    fs::create_directories(scratch);
    Files alone = Files::Of(Path());
    alone.journal = ForeignJournal(scratch, true);
    ASSERT_FALSE(alone.journal.empty());
    session.Open(Path());
    Documents(session, 50, 60);
    Files withOwnLog = Files::Of(Path()); // as a program killed now leaves them
    session.Close();
    withOwnLog.hasShm = false;
    withOwnLog.journal = alone.journal;
    ASSERT_FALSE(withOwnLog.wal.empty());

    const RefusedCase cases[] = {
        {"another database's journal", alone, "es de otra base de datos"},
        {"that journal beside the database's own log", withOwnLog, "es de otra base de datos"},
    };
    for (const auto& c : cases) {
        for (int round = 1; round <= 5; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            BothAtOnce(c.files, c.says, "-journal");
        }
    }
}
