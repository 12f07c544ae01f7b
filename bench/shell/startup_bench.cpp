// From exec to the splash window: the program started in a program folder of its own, ended by
// QUENTHORA_STARTUP_PROBE when its first window (the splash) has painted itself, beside a bare Qt 6
// window of the splash's size started and ended the same way. Each round starts one of each, in
// turn, so that both see the same machine; the time of a round is the program's, and the counters
// give both means and their ratio. Goal: at most 1.3 × the bare window.

#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kProgram = std::string(QUENTHORA_BIN_DIR) + "/quenthora";
const std::string kBare = QUENTHORA_BARE_WINDOW;

// Seconds from spawning `program` until it ended; negative when it did not end with exit code 0.
double Run(const std::string& program, const std::vector<std::string>& environment) {
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, env.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartupToSplash(benchmark::State& state) {
    TempFolder home;
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "QUENTHORA_STARTUP_PROBE=1",
                                            "QUENTHORA_HOME=" + home.Path(), "LC_ALL=C.UTF-8",
                                            "XDG_RUNTIME_DIR=" + home.MakeFolder("run")};
    for (const char* keep : {"PATH", "HOME", "TZ"})
        if (const char* value = std::getenv(keep))
            environment.push_back(std::string(keep) + "=" + value);
    // Both must reach their window before anything is timed; the first starts also fill the caches.
    for (int i = 0; i < 2; ++i)
        if (Run(kProgram, environment) < 0 || Run(kBare, environment) < 0) {
            state.SkipWithError("the program or the bare window did not show a window");
            return;
        }
    double program = 0, bare = 0;
    for (auto _ : state) {
        const double b = Run(kBare, environment);
        const double p = Run(kProgram, environment);
        if (b < 0 || p < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        bare += b;
        program += p;
        state.SetIterationTime(p);
    }
    const double n = double(state.iterations());
    state.counters["program_ms"] = program / n * 1e3;
    state.counters["bare_window_ms"] = bare / n * 1e3;
    state.counters["ratio"] = program / bare;
}
BENCHMARK(BM_StartupToSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
