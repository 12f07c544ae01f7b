#include "RollbackJournal.h"

#include <fstream>

namespace {

// SQLite's rollback journal: a header at the start of each segment, sector-aligned, then records of a
// page number, the page and a checksum.
constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr size_t kHeaderSize = 28;
constexpr uint32_t kAllRecords = 0xffffffff; // written without syncs: every record up to the end
// The page that holds the byte range of SQLite's locks, never written.
constexpr uint64_t kPendingByte = 0x40000000;

bool ValidSize(uint32_t size, uint32_t least, uint32_t most) {
    return size >= least && size <= most && (size & (size - 1)) == 0;
}

// The checksum of a record: the segment's nonce plus every 200th byte of the page, from its end.
uint32_t RecordChecksum(uint32_t nonce, const unsigned char* page, uint32_t pageSize) {
    uint32_t sum = nonce;
    for (int64_t i = int64_t(pageSize) - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// The table of tables on page 1 is an empty leaf: the file holds no table.
bool HoldsNoTable(const unsigned char* pageOne, size_t size) {
    constexpr size_t kTreeHeaderAt = 100;
    constexpr unsigned char kTableLeaf = 0x0d;
    return size > kTreeHeaderAt + 5 && pageOne[kTreeHeaderAt] == kTableLeaf &&
           pageOne[kTreeHeaderAt + 3] == 0 && pageOne[kTreeHeaderAt + 4] == 0;
}

} // namespace

JournalContent ReadJournalContent(const std::string& journalPath, uint32_t filePageSize) {
    JournalContent content;
    std::ifstream in(journalPath, std::ios::binary | std::ios::ate);
    if (!in)
        return content;
    const uint64_t journalSize = uint64_t(in.tellg());
    const auto readAt = [&](uint64_t offset, unsigned char* to, size_t size) {
        in.seekg(std::streamoff(offset));
        return bool(in.read(reinterpret_cast<char*>(to), std::streamsize(size)));
    };
    uint64_t offset = 0, sectorSize = 0;
    std::vector<unsigned char> record;
    for (bool first = true;; first = false) {
        // Each segment starts at the sector after the last one.
        if (sectorSize != 0)
            offset = (offset + sectorSize - 1) / sectorSize * sectorSize;
        unsigned char header[kHeaderSize];
        if (!readAt(offset, header, kHeaderSize) || !std::equal(kMagic, kMagic + 8, header))
            break;
        uint32_t records = BigEndian(header + 8);
        const uint32_t nonce = BigEndian(header + 12);
        if (first) {
            sectorSize = BigEndian(header + 20);
            content.pageSize = BigEndian(header + 24) != 0 ? BigEndian(header + 24) : filePageSize;
            if (!ValidSize(uint32_t(sectorSize), 32, 65536) || !ValidSize(content.pageSize, 512, 65536) ||
                journalSize < sectorSize)
                break;
            content.readable = true;
            content.pagesBefore = BigEndian(header + 16);
            record.resize(content.pageSize + 8);
        }
        offset += sectorSize;
        if (records == kAllRecords)
            records = offset < journalSize ? uint32_t((journalSize - offset) / record.size()) : 0;
        const uint64_t lockPage = kPendingByte / content.pageSize + 1;
        for (uint32_t r = 0; r < records; ++r, offset += record.size()) {
            if (!readAt(offset, record.data(), record.size()))
                return content;
            const uint32_t page = BigEndian(record.data());
            const unsigned char* data = record.data() + 4;
            if (page == 0 || page == lockPage)
                return content;
            if (page > content.pagesBefore)
                continue;
            if (BigEndian(data + content.pageSize) != RecordChecksum(nonce, data, content.pageSize))
                return content;
            ++content.pagesReplayed;
            if (page == 1)
                content.pageOne.assign(data, data + content.pageSize);
        }
    }
    return content;
}

LogOrigin JudgeJournal(const unsigned char* filePageOne, size_t size, uint64_t filePages,
                       const JournalContent& journal) {
    if (!journal.readable)
        return LogOrigin::Nothing;
    if (journal.pageSize != PageSizeOfHeader(filePageOne, size))
        return LogOrigin::OtherDatabase;
    if (journal.pageOne.empty()) {
        if (journal.pagesBefore == 0)
            return HoldsNoTable(filePageOne, size) ? LogOrigin::Own : LogOrigin::Unmarked;
        // Nothing to put back, and the file as long as it was: SQLite writes nothing.
        if (journal.pagesReplayed == 0 && journal.pagesBefore == filePages)
            return LogOrigin::Nothing;
        return LogOrigin::Unmarked;
    }
    const DatabaseMark before = MarkOfHeader(journal.pageOne.data()), file = MarkOfHeader(filePageOne);
    const std::vector<unsigned char> fileOne(filePageOne, filePageOne + size);
    // The program's marking, page 1 written: the identity given, the generation moved, nothing else.
    const bool marking = file.generation == before.generation + 1 && file.changes == before.changes + 1 &&
                         OnlyMarksMoved(journal.pageOne.data(), journal.pageOne.size(), fileOne);
    if (before.identity != file.identity)
        return before.identity == 0 && marking ? LogOrigin::Own : LogOrigin::OtherDatabase;
    if (marking || (file.generation == before.generation &&
                    (file.changes == before.changes || file.changes == before.changes + 1)))
        return LogOrigin::Own;
    if (file.generation < before.generation ||
        (file.generation == before.generation && file.changes < before.changes))
        return LogOrigin::FileOlderThanLog;
    return LogOrigin::OlderThanFile;
}
