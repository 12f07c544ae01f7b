#pragma once
// Whose a write-ahead log ("-wal") is, told from the marks that the program keeps in the header of
// its databases: an identity (PRAGMA application_id, random, written once) and a generation
// (PRAGMA user_version, moved at each opening, each new log, each checkpoint and each closing; see
// DatabaseGeneration.h). The log's format names no database: SQLite replays any log of the same
// page size into any file. Page 1 holds both marks, so every version of page 1 that a log carries
// says which database and which generation it was written in.

#include <cstdint>
#include <string>
#include <vector>

struct DatabaseMark {
    uint32_t identity = 0;
    uint32_t generation = 0;
    // SQLite's own count of the transactions written into the file in its rollback journal (one each);
    // written ahead, only those that write page 1 move it.
    uint32_t changes = 0;
};

// A number as SQLite's files keep them, most significant byte first.
uint32_t BigEndian(const unsigned char* p);

// The marks of a database's page 1 (the file's first 100 bytes at least). A database page size of
// 0 means the bytes are no SQLite header.
DatabaseMark MarkOfHeader(const unsigned char* header);
uint32_t PageSizeOfHeader(const unsigned char* header, size_t size);
// `after` is page 1 `before` (`size` bytes) with nothing changed but what the program's marking
// writes: the change counter, the generation, the identity and the version of SQLite that wrote them.
bool OnlyMarksMoved(const unsigned char* before, size_t size, const std::vector<unsigned char>& after);

// What SQLite would replay from a log: its page size, the committed frames (those whose salts and
// running checksum are sound, up to the last commit), and the marks of the versions of page 1 among
// them, in the log's order. For a file that carries no identity yet, the first version of page 1
// that carries one, and the version it followed in the log (empty when it is the log's first).
struct LogContent {
    bool readable = false; // a sound header; else SQLite replays nothing of it
    uint32_t pageSize = 0;
    size_t committedFrames = 0;
    std::vector<DatabaseMark> pageOne;
    std::vector<unsigned char> pageOneBeforeIdentity, pageOneWithIdentity;
};
LogContent ReadLogContent(const std::string& logPath);

enum class LogOrigin {
    Nothing,         // nothing in it would be replayed
    Own,             // the database's own, newer than the file or as new
    Unmarked,        // it carries no page 1 at all, or only unmarked ones beside an unmarked file
    OtherDatabase,   // of another database (another identity or page size)
    OlderThanFile,   // the database's own, from before changes the file already holds
    FileOlderThanLog // written after the file's state: the file is an older copy
};

// Whose the log is, beside a file whose page 1 is `filePageOne` (`size` bytes, the page size when it
// is a database). A log is the database's own when the first page 1 it carries is one generation
// past the file's, or when the file's generation is one of those the log carries (a checkpoint
// already copied part of it). Beside a file without an identity, a log whose page 1 carries one is
// the file's own only when that identity was given to this very page 1 (the program's first
// opening of it, killed before the identity reached the file); any other is another database's.
// Beside a file that carries an identity, a log whose versions of page 1 carry none is another
// database's too (one the program never marked): the file's page 1 has carried it since.
LogOrigin JudgeLog(const unsigned char* filePageOne, size_t size, const LogContent& log);
