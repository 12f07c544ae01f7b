/*
 * Measures how far the process's peak resident size rises while a callable runs, using Linux's
 * /proc interface.
 */
#include "PeakMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; -1 when absent.
int64_t StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            int64_t kb = -1;
            fields >> kb;
            // "VmHWM:   1234 kB" gives 1263616.
            return kb < 0 ? -1 : kb * 1024;
        }
    return -1;
}

} // namespace

std::optional<int64_t> PeakMemoryGrowth(const std::function<void()>& work) {
    {
        // Writing 5 resets VmHWM, the peak, to the current resident size; without that reset the
        // measure is unavailable.
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush))
            return std::nullopt;
    }
    const int64_t before = StatusBytes("VmRSS");
    if (before < 0)
        return std::nullopt;
    work();
    const int64_t peak = StatusBytes("VmHWM");
    if (peak < 0)
        return std::nullopt;
    // A peak that stayed at or below the starting size counts as 0.
    return peak > before ? peak - before : 0;
}
