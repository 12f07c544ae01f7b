#pragma once
// Whole-file reads and writes of the library's own files (settings, the service's identity).

#include <optional>
#include <string>

#include <sys/types.h>

namespace stamping {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> ReadFileText(const std::string& path);

// Writes through a temporary file in the same folder that is renamed into place, so a reader never
// sees half a file; the file gets `mode`. False, with the file as it was, when any step fails.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, mode_t mode);

} // namespace stamping
