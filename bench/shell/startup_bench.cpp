// From exec to the splash window: the program started in a program folder of its own, ended by
// QUENTHORA_STARTUP_PROBE when its first window (the splash) has painted itself, beside two
// windows of the splash's size started and ended the same way: a bare Qt 6 window, and the same
// window with one line of text linked with every library the program links at load time (what
// the program pays before any work of its own). Each round starts one of each, in turn, so that
// all see the same machine; the time of a round is the program's, and the counters give the means
// and the program's ratios to both. Goal: at most 1.3 × the bare window.

#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kProgram = std::string(QUENTHORA_BIN_DIR) + "/quenthora";
const std::string kBare = QUENTHORA_BARE_WINDOW;
const std::string kText = QUENTHORA_TEXT_WINDOW;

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

// The names of the libraries the loader maps for `program`, as ldd lists them.
std::set<std::string> LoadedLibraries(const std::string& program) {
    std::set<std::string> names;
    if (FILE* out = popen(("ldd '" + program + "'").c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, out)) {
            std::string name = line;
            name.erase(0, name.find_first_not_of(" \t"));
            name = name.substr(0, name.find_first_of(" \t\n"));
            if (!name.empty())
                names.insert(name);
        }
        pclose(out);
    }
    return names;
}

void BM_StartupToSplash(benchmark::State& state) {
    // The text window is a floor only while it loads what the program loads.
    const std::set<std::string> programLibraries = LoadedLibraries(kProgram);
    const std::set<std::string> textLibraries = LoadedLibraries(kText);
    if (programLibraries.empty() || programLibraries != textLibraries) {
        std::string differ;
        for (const std::string& name : programLibraries)
            if (!textLibraries.count(name))
                differ += " +" + name;
        for (const std::string& name : textLibraries)
            if (!programLibraries.count(name))
                differ += " -" + name;
        state.SkipWithError(("the text window does not load the program's libraries:" + differ).c_str());
        return;
    }
    TempFolder home;
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "QUENTHORA_STARTUP_PROBE=1",
                                            "QUENTHORA_HOME=" + home.Path(), "LC_ALL=C.UTF-8",
                                            "XDG_RUNTIME_DIR=" + home.MakeFolder("run")};
    for (const char* keep : {"PATH", "HOME", "TZ"})
        if (const char* value = std::getenv(keep))
            environment.push_back(std::string(keep) + "=" + value);
    // All must reach their window before anything is timed; the first starts also fill the caches.
    for (int i = 0; i < 2; ++i)
        if (Run(kProgram, environment) < 0 || Run(kBare, environment) < 0 || Run(kText, environment) < 0) {
            state.SkipWithError("the program or a floor window did not show a window");
            return;
        }
    double program = 0, bare = 0, text = 0;
    for (auto _ : state) {
        const double b = Run(kBare, environment);
        const double t = Run(kText, environment);
        const double p = Run(kProgram, environment);
        if (b < 0 || t < 0 || p < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        bare += b;
        text += t;
        program += p;
        state.SetIterationTime(p);
    }
    const double n = double(state.iterations());
    state.counters["program_ms"] = program / n * 1e3;
    state.counters["bare_window_ms"] = bare / n * 1e3;
    state.counters["text_window_ms"] = text / n * 1e3;
    state.counters["ratio"] = program / bare;
    state.counters["text_ratio"] = text / bare;
    state.counters["over_text"] = program / text;
}
BENCHMARK(BM_StartupToSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
