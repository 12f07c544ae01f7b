#pragma once
// A file's whole contents: read at once, and replaced safely (the bytes go to a new file beside the
// target, which is then renamed into place, so a reader never sees a half-written file and a failed
// write leaves the old file whole).

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Files larger than this are not read whole: documents, keys and attachments are far smaller, and a
// device or a growing file must not fill the memory.
inline constexpr std::size_t kFileContentsLimit = std::size_t(64) << 20;

// The file's bytes, or nothing (errno set) when it cannot be opened or read, is not a regular file
// (a folder, a device such as /dev/zero, a FIFO) or holds more than `limit` bytes (EFBIG). A file
// over the limit costs no memory: it is refused at its size, or as soon as it grows past it.
std::optional<std::string> ReadFileContents(const std::string& path, std::size_t limit = kFileContentsLimit);

// `mode` sets the new file's permissions; without it the file keeps the permissions of the file it
// replaces, or gets the usual ones (0666 less the umask) when there was none. `sync` puts the data
// on disk before the rename. On failure returns false with errno set, leaving no temporary file.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt, bool sync = false);

// The same as ReplaceFileContents (the usual permissions), but never over another file, whoever
// makes that name meanwhile: false with errno EEXIST when the name is taken.
bool WriteNewFileContents(const std::string& path, std::string_view bytes, bool sync = false);

// Removes the passing files ReplaceFileContents left in `folder` when their writer was killed (no
// process of that number runs on this machine any more); the number of files removed. `kept`, when
// given, gets the process numbers of the passing files left because a process of that number runs.
int RemovePassingFilesOfGoneWriters(const std::string& folder, std::set<pid_t>* kept = nullptr);

// Whether no process of that number runs on this machine; one of another user counts as running.
bool ProcessGone(pid_t pid);

// Writes all of `bytes` to the open file, going on after interruptions; false (errno set) when a
// write fails.
bool WriteAll(int fd, std::string_view bytes);

// Puts the folder's entries (names made, renamed or removed in it) on disk; false (errno set) when
// it cannot be opened or synced.
bool SyncFolder(const std::string& folder);

// Moves `from` to `to` unless `to` exists: never over another file, whoever makes that name
// meanwhile. False with errno set when it was not moved (EEXIST when the name is taken).
bool MoveWithoutReplacing(const std::string& from, const std::string& to);

// Moves the regular file `from` to `to`, over another file with `replace`, else never over one
// (MoveWithoutReplacing), and onto another file system too: there its bytes are written whole and
// synced under `to` (through a passing file beside it), then `from` is removed. False with errno set
// when it was not moved (EEXIST: without `replace`, the name is taken).
bool MoveFile(const std::string& from, const std::string& to, bool replace);

// Writes `bytes` under `path` for good: into `passing` (a name of the caller's own beside it, made
// exclusively), synced, linked to `path` (never over another file) and the folder synced. The same
// bytes already under `path` count as written. False with errno set otherwise (EEXIST: another file
// holds the name); the passing file is removed either way.
bool WriteNewFileDurably(const std::string& path, const std::string& passing, std::string_view bytes);
