#pragma once
// Whole-file reads of the library's own files (settings, the service's identity); they are written
// with ReplaceFileContents.

#include <optional>
#include <string>

namespace stamping {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> ReadFileText(const std::string& path);

} // namespace stamping
