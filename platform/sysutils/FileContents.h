#pragma once
// A file's whole contents: read at once, and replaced safely (the bytes go to a new file beside the
// target, which is then renamed into place, so a reader never sees a half-written file and a failed
// write leaves the old file whole).

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileContents(const std::string& path);

// `mode` sets the new file's permissions; without it the file keeps the permissions of the file it
// replaces, or gets the usual ones (0666 less the umask) when there was none. `sync` puts the data
// on disk before the rename. On failure returns false with errno set, leaving no temporary file.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt, bool sync = false);
