#pragma once

#include <filesystem>
#include <string>

// True for an existing regular file; a path that cannot be looked at counts as missing.
inline bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
