#pragma once
// How much a piece of work raises this process's peak of resident memory: the peak is reset first
// (/proc/self/clear_refs), then read back after the work (VmHWM against VmRSS before it).

#include <cstdint>
#include <functional>
#include <optional>

// Bytes the peak grew by while `work` ran; nothing where the system does not let the peak be reset.
std::optional<int64_t> PeakMemoryGrowth(const std::function<void()>& work);
