// The opening of a large company database (QUENTHORA_BENCH_DB_MB, 490 MB unless set) while another
// program has it open and its "-wal" holds that program's writes, against the opening with no
// other program and no log. The other program's log is live: the opening checks none of it and
// reads no more of the database than alone.

#include "Db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Folder() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / ("bench_opening_" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string Database() {
    return Folder() + "/ZLQ.sqlite";
}

// The database, made once: rows of 1 KB up to the size asked.
void Make() {
    static bool made = false;
    if (made)
        return;
    made = true;
    const char* mb = std::getenv("QUENTHORA_BENCH_DB_MB");
    const long rows = (mb ? std::atol(mb) : 490) * 1000;
    TSession session;
    session.Open(Database());
    session.Execute("create table documentos (n integer primary key, cuerpo blob)");
    session.Execute("BEGIN");
    session.Execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                    std::to_string(rows) + ") INSERT INTO documentos SELECT x, randomblob(1000) FROM c");
    session.Execute("COMMIT");
}

// Another program: the stock shell writes a row, so the log holds it, and keeps the database open
// while it waits for more input, until the pipe it reads is closed.
class OtherProgram {
public:
    OtherProgram() {
        const std::string mark = Folder() + "/escribio";
        fs::remove(mark);
        int input[2];
        if (::pipe(input) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = "sqlite3", file = Database();
        char* argv[] = {program.data(), file.data(), nullptr};
        if (posix_spawnp(&m_pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        m_input = input[1];
        const std::string script =
            ".timeout 10000\ninsert into documentos (cuerpo) values (randomblob(1000));\n"
            ".shell touch '" +
            mark + "'\n";
        if (m_pid > 0 && ::write(m_input, script.data(), script.size()) == ssize_t(script.size()))
            while (!fs::exists(mark))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~OtherProgram() {
        ::close(m_input);
        int status = 0;
        if (m_pid > 0)
            waitpid(m_pid, &status, 0);
    }
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
};

void TimeOpening(benchmark::State& state) {
    for (auto _ : state) {
        TSession session;
        session.Open(Database());
        state.PauseTiming();
        session.Close();
        state.ResumeTiming();
    }
}

void BM_OpeningAlone(benchmark::State& state) {
    Make();
    TimeOpening(state);
}

void BM_OpeningWhileAnotherProgramHasItOpen(benchmark::State& state) {
    Make();
    const OtherProgram other;
    if (!other.Running() || fs::file_size(Database() + "-wal") == 0)
        state.SkipWithError("the other program's log is empty");
    TimeOpening(state);
}

} // namespace

BENCHMARK(BM_OpeningAlone)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpeningWhileAnotherProgramHasItOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
