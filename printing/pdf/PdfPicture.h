#pragma once
// A picture made ready for the PDF writer: its pixels as the image object holds them (rows of
// red, green and blue from the top) and those bytes deflated at the writer's level, so that a
// picture drawn into many documents is deflated once.
//
// The picture cache keeps such pictures for the life of the process, under a key that names
// where the pixels come from: a file's identity (path, device, inode, size and modification time
// in nanoseconds, so that a changed or replaced file is a new key) and the drawing parameters
// applied to it (the page background's tint and blur), or the pixels' own source bytes. It holds
// at most kCacheBytes; the pictures used longest ago go first.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TBitmap;

struct TPdfPicture {
    int width = 0;
    int height = 0;
    std::string rows;     // width × height × 3 bytes
    std::string deflated; // rows in zlib format, level 9
    size_t hash = 0;      // of rows

    bool Empty() const { return width == 0 || height == 0; }
    // The bitmap's pixels, deflated now.
    static std::shared_ptr<const TPdfPicture> From(const TBitmap& bitmap);
    // Pixels given as rows (width × height × 3 bytes), deflated now.
    static std::shared_ptr<const TPdfPicture> FromRows(int width, int height, std::string rows);
};

namespace PictureCache {

constexpr size_t kCacheBytes = 64u << 20;

// "path|device|inode|size|mtime-ns" of an existing regular file; nothing when it is missing.
std::optional<std::string> FileIdentity(const std::string& path);

// The picture kept under `key`, or the one `make` returns, which is kept under it (also an empty
// one: a source known to give no picture). An exception from `make` keeps nothing.
std::shared_ptr<const TPdfPicture> Get(const std::string& key,
                                       const std::function<std::shared_ptr<const TPdfPicture>()>& make);

// What the cache holds now, and how many pictures it made since the process started.
size_t Bytes();
size_t Made();
void Clear();

} // namespace PictureCache
