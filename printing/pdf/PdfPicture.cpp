/*
 * Builds pictures for the PDF writer with their pixels deflated at once, and keeps them in one
 * cache for the whole process. Get looks up a key and, on a miss, calls the given maker and stores
 * its result. The cache is a list in use order with a map from each key to its list position,
 * guarded by one mutex, and it drops entries from the list's end until a new one fits in
 * kCacheBytes. Find and Keep lock separately and make runs unlocked, so two threads missing the
 * same key may both make the picture; the later Keep replaces the earlier entry.
 */
#include "PdfPicture.h"

#include "Graphics.h"
#include "ZlibDeflate.h"

#include <sys/stat.h>

#include <list>
#include <mutex>
#include <unordered_map>

std::shared_ptr<const TPdfPicture> TPdfPicture::FromRows(int width, int height, std::string rows) {
    auto picture = std::make_shared<TPdfPicture>();
    picture->width = width;
    picture->height = height;
    picture->hash = std::hash<std::string>{}(rows);
    picture->deflated = ZlibDeflate(rows);
    picture->rows = std::move(rows);
    return picture;
}

std::shared_ptr<const TPdfPicture> TPdfPicture::From(const TBitmap& bitmap) {
    // An empty bitmap gives a picture of size 0 with nothing to deflate.
    if (bitmap.Empty())
        return std::make_shared<TPdfPicture>();
    return FromRows(bitmap.Width(), bitmap.Height(), bitmap.RgbRows());
}

namespace PictureCache {

namespace {

struct Entry {
    std::string key;
    std::shared_ptr<const TPdfPicture> picture;
    // The key, the raw rows and the deflated bytes all count against the limit.
    size_t Bytes() const { return key.size() + picture->rows.size() + picture->deflated.size(); }
};

class Cache {
public:
    std::shared_ptr<const TPdfPicture> Find(const std::string& key) {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        // splice moves the entry to the front without copying, and the iterator held in the map
        // stays valid.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return found->second->picture;
    }

    void Keep(const std::string& key, std::shared_ptr<const TPdfPicture> picture) {
        std::lock_guard lock(m_mutex);
        // This counts every picture handed in, including one that replaces an entry or is too
        // large to keep.
        ++m_made;
        // An entry under the same key leaves first, so its bytes are not counted twice.
        if (const auto found = m_index.find(key); found != m_index.end()) {
            m_bytes -= found->second->Bytes();
            m_entries.erase(found->second);
            m_index.erase(found);
        }
        Entry entry{key, std::move(picture)};
        const size_t bytes = entry.Bytes();
        if (bytes > kCacheBytes)
            return; // larger than the whole cache: used, not kept
        while (m_bytes + bytes > kCacheBytes && !m_entries.empty()) {
            m_bytes -= m_entries.back().Bytes();
            m_index.erase(m_entries.back().key);
            m_entries.pop_back();
        }
        m_entries.push_front(std::move(entry));
        m_index[key] = m_entries.begin();
        m_bytes += bytes;
    }

    size_t Bytes() {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    size_t Made() {
        std::lock_guard lock(m_mutex);
        return m_made;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_index.clear();
        m_bytes = 0;
    }

private:
    std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    size_t m_bytes = 0;
    size_t m_made = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

} // namespace

std::optional<std::string> FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds go into one number, so a rewrite within the same second still makes
    // a new key.
    const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return path + '|' + std::to_string(st.st_dev) + '|' + std::to_string(st.st_ino) + '|' +
           std::to_string(st.st_size) + '|' + std::to_string(mtime);
}

std::shared_ptr<const TPdfPicture> Get(const std::string& key,
                                       const std::function<std::shared_ptr<const TPdfPicture>()>& make) {
    if (auto kept = TheCache().Find(key))
        return kept;
    std::shared_ptr<const TPdfPicture> made = make();
    TheCache().Keep(key, made);
    return made;
}

size_t Bytes() {
    return TheCache().Bytes();
}

size_t Made() {
    return TheCache().Made();
}

void Clear() {
    TheCache().Clear();
}

} // namespace PictureCache
