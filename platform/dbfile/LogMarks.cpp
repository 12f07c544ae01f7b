/*
 * Reads SQLite's on-disk formats byte by byte to tell whose a write-ahead log is. ReadLogContent
 * walks the log as SQLite would replay it, checking the header, then the salts and running
 * checksum frame by frame, and gathers the marks of each committed version of page 1. JudgeLog
 * sets those marks against the file's own page 1 to pick a LogOrigin. OnlyMarksMoved tells whether
 * one page 1 differs from another only where the program's marking writes.
 */
#include "LogMarks.h"

#include <algorithm>
#include <fstream>

namespace {

// Offsets of SQLite's file format: the database header, the log header and a frame's header.
constexpr size_t kChangeCounterAt = 24;
constexpr size_t kUserVersionAt = 60;
constexpr size_t kApplicationIdAt = 68;
constexpr size_t kLogHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr uint32_t kLogMagic = 0x377f0682; // its last bit: checksums of big-endian words

uint32_t LittleEndian(const unsigned char* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

// The log's running checksum over `size` bytes (a multiple of 8), continued from `sum`.
void Checksum(bool bigEndian, const unsigned char* data, size_t size, uint32_t sum[2]) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint32_t x0 = bigEndian ? BigEndian(data + i) : LittleEndian(data + i);
        const uint32_t x1 = bigEndian ? BigEndian(data + i + 4) : LittleEndian(data + i + 4);
        // Each word feeds both sums, the second using the first's new value. The pair runs on from
        // the log header through every frame, so one bad frame fails every later check.
        sum[0] += x0 + sum[1];
        sum[1] += x1 + sum[0];
    }
}

bool ValidPageSize(uint32_t size) {
    // A power of two from 512 to 65536: 4096 passes, while 3072 fails because 3072 & 3071 is 2048,
    // not 0.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

uint32_t BigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool OnlyMarksMoved(const unsigned char* before, size_t size, const std::vector<unsigned char>& after) {
    if (after.size() != size)
        return false;
    // The ranges the marking may change, in ascending order: each pass compares from the end of
    // the last range to the start of this one, and the bytes after the last range are compared at
    // the end.
    constexpr size_t kMoved[][2] = {{kChangeCounterAt, kChangeCounterAt + 4},
                                    {kUserVersionAt, kUserVersionAt + 4},
                                    {kApplicationIdAt, kApplicationIdAt + 4},
                                    {92, 100}};
    size_t from = 0;
    for (const auto& moved : kMoved) {
        if (!std::equal(before + from, before + moved[0], after.begin() + std::ptrdiff_t(from)))
            return false;
        from = moved[1];
    }
    return std::equal(before + from, before + size, after.begin() + std::ptrdiff_t(from));
}

DatabaseMark MarkOfHeader(const unsigned char* header) {
    return {BigEndian(header + kApplicationIdAt), BigEndian(header + kUserVersionAt),
            BigEndian(header + kChangeCounterAt)};
}

uint32_t PageSizeOfHeader(const unsigned char* header, size_t size) {
    static const char kMagic[] = "SQLite format 3";
    // The magic is 16 bytes, the string's terminating NUL included, as SQLite's header stores it.
    if (size < 100 || !std::equal(kMagic, kMagic + 16, header))
        return 0;
    const uint32_t pageSize = uint32_t(header[16]) << 8 | header[17];
    // The two-byte field cannot hold 65536, so SQLite stores 1 for it.
    return pageSize == 1 ? 65536 : pageSize;
}

LogContent ReadLogContent(const std::string& logPath) {
    LogContent content;
    std::ifstream in(logPath, std::ios::binary);
    unsigned char header[kLogHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), kLogHeaderSize))
        return content;
    const uint32_t magic = BigEndian(header);
    // The low bit of the magic only picks the byte order of the checksum, so it is masked off
    // before the comparison.
    if ((magic & ~1u) != kLogMagic || !ValidPageSize(BigEndian(header + 8)))
        return content;
    const bool bigEndian = magic & 1;
    uint32_t sum[2] = {0, 0};
    Checksum(bigEndian, header, 24, sum);
    if (sum[0] != BigEndian(header + 24) || sum[1] != BigEndian(header + 28))
        return content;
    content.readable = true;
    content.pageSize = BigEndian(header + 8);
    std::vector<unsigned char> frame(kFrameHeaderSize + content.pageSize);
    const unsigned char* page = frame.data() + kFrameHeaderSize;
    std::vector<DatabaseMark> uncommitted;
    // The versions of page 1 are kept whole only until one carries an identity.
    std::vector<std::vector<unsigned char>> uncommittedPages;
    std::vector<unsigned char> lastPageOne;
    bool identitySeen = false;
    for (size_t frames = 0;; ++frames) {
        if (!in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size())))
            break;
        // A frame of an earlier use of the file (other salts) or torn ends what SQLite replays.
        if (!std::equal(frame.begin() + 8, frame.begin() + 16, header + 16))
            break;
        Checksum(bigEndian, frame.data(), 8, sum);
        Checksum(bigEndian, page, content.pageSize, sum);
        if (sum[0] != BigEndian(frame.data() + 16) || sum[1] != BigEndian(frame.data() + 20))
            break;
        // Versions of page 1 stay uncommitted until a commit frame; those in frames after the last
        // commit never reach content.pageOne.
        if (BigEndian(frame.data()) == 1) {
            uncommitted.push_back(MarkOfHeader(page));
            if (!identitySeen)
                uncommittedPages.emplace_back(page, page + content.pageSize);
        }
        if (BigEndian(frame.data() + 4) != 0) { // a commit: the size of the database after it
            content.committedFrames = frames + 1;
            content.pageOne.insert(content.pageOne.end(), uncommitted.begin(), uncommitted.end());
            uncommitted.clear();
            // Runs only until the first version with an identity. That version, and the unmarked
            // one just before it (from an earlier transaction or this one, kept in lastPageOne),
            // are what JudgeLog compares.
            for (std::vector<unsigned char>& version : uncommittedPages) {
                if (identitySeen)
                    break;
                if (MarkOfHeader(version.data()).identity != 0) {
                    identitySeen = true;
                    content.pageOneBeforeIdentity = std::move(lastPageOne);
                    content.pageOneWithIdentity = std::move(version);
                } else {
                    lastPageOne = std::move(version);
                }
            }
            uncommittedPages.clear();
        }
    }
    return content;
}

LogOrigin JudgeLog(const unsigned char* filePageOne, size_t size, const LogContent& log) {
    if (!log.readable || log.committedFrames == 0)
        return LogOrigin::Nothing;
    // A page size other than the file's means another database; so does a file page 1 that is no
    // SQLite header, since it gives 0.
    if (log.pageSize != PageSizeOfHeader(filePageOne, size))
        return LogOrigin::OtherDatabase;
    DatabaseMark file = MarkOfHeader(filePageOne);
    const bool fileMarked = file.identity != 0;
    if (file.identity == 0 && !log.pageOneWithIdentity.empty()) {
        // When the first version with an identity is also the log's first page 1, it is compared
        // with the file's own page 1.
        const bool first = log.pageOneBeforeIdentity.empty();
        if (!OnlyMarksMoved(first ? filePageOne : log.pageOneBeforeIdentity.data(),
                            first ? size : log.pageOneBeforeIdentity.size(), log.pageOneWithIdentity))
            return LogOrigin::OtherDatabase;
        // The identity given in the log is the file's own once replayed.
        file.identity = MarkOfHeader(log.pageOneWithIdentity.data()).identity;
    }
    std::vector<uint32_t> generations;
    bool pageOneUnmarked = false;
    for (const DatabaseMark& mark : log.pageOne) {
        pageOneUnmarked = pageOneUnmarked || mark.identity == 0;
        // A page 1 not yet marked is that of a database before its first opening by the program.
        if (mark.identity != 0 && mark.identity != file.identity)
            return LogOrigin::OtherDatabase;
        if (mark.identity == file.identity)
            generations.push_back(mark.generation);
    }
    // A page 1 without the identity beside a file that carries one: the log's database never had it.
    if (generations.empty())
        return fileMarked && pageOneUnmarked ? LogOrigin::OtherDatabase : LogOrigin::Unmarked;
    // With a file at generation 7, a log carrying 8, 9 is Own (the first is 7+1), and so is one
    // carrying 5, 6, 7 (7 is among them). A log carrying 4, 5 is OlderThanFile, and one carrying
    // 10, 11 is FileOlderThanLog.
    if (generations.front() == file.generation + 1 ||
        std::find(generations.begin(), generations.end(), file.generation) != generations.end())
        return LogOrigin::Own;
    return file.generation > generations.back() ? LogOrigin::OlderThanFile : LogOrigin::FileOlderThanLog;
}
