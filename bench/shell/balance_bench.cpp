// The stamp balance the company opening asks for: 1 to 16 series of a service that takes 200 ms to
// answer each, asked at once. Goal: the whole query about one wait of the service (200 ms) whatever
// the number of series; the counter "turno_max_ms" is the longest the caller went without its turn
// (the window's events), which the query gives every 40 ms or so. The tests check what is asked and
// when the wait ends, over a clock of their own; the times are measured here.

#include "StampBalance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void BM_SeriesAskedAtOnce(benchmark::State& state) {
    std::vector<std::string> series;
    for (int64_t i = 0; i < state.range(0); ++i)
        series.push_back("S" + std::to_string(i));
    const ConsultaSaldo slow = [](const std::string&, const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return std::string("101abc5 timbres");
    };
    Clock::duration longest{};
    for (auto _ : state) {
        Clock::time_point turn = Clock::now();
        const auto replies =
            ConsultaALaVez(series, "ABC010101XY1", slow, Clock::now() + std::chrono::seconds(30), [&] {
                const Clock::time_point now = Clock::now();
                longest = std::max(longest, now - turn);
                turn = now;
            });
        // Checked before it counts: every series answered with its balance.
        if (!ConsultaTimbres(series, "", RespuestasDadas(replies)).sinRespuesta.empty()) {
            state.SkipWithError("a series did not answer");
            return;
        }
    }
    state.counters["turno_max_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}
BENCHMARK(BM_SeriesAskedAtOnce)
    ->RangeMultiplier(4)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
