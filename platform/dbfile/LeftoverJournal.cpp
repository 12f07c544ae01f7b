#include "LeftoverJournal.h"

#include "EDatabaseError.h"
#include "LockProbe.h"
#include "LogRefusal.h"
#include "RollbackJournal.h"
#include "RunningProgram.h"

#include <filesystem>

bool CheckLeftoverJournal(const SqliteEngine& engine, const std::string& databasePath) {
    const std::string journal = databasePath + "-journal";
    std::error_code ec;
    if (std::filesystem::file_size(journal, ec) == 0 || ec)
        return false;
    // Beside no file, or an empty one, SQLite replays nothing: it removes the journal (and the opening
    // makes the file anew). That loses nothing only when the journal's transaction began on an empty
    // file too; one that began on a file with pages is no change of this one.
    if (const auto size = std::filesystem::file_size(databasePath, ec); ec || size == 0) {
        const bool exists = !ec;
        if (const JournalContent content = ReadJournalContent(journal, 0);
            content.readable && content.pagesBefore != 0)
            throw EDamagedDatabase(JournalBesideEmptyFile(databasePath, journal, exists),
                                   "rollback journal of " + std::to_string(content.pagesBefore) +
                                       " pages beside " + (exists ? "an empty file" : "no file"));
        return false;
    }
    sqlite3_int64 fileSize = 0;
    LockProbe::PageOne pageOne;
    JournalContent content;
    {
        LockProbe probe(engine, databasePath);
        // Without the file, or without its lock, the session's own opening says why.
        if (!probe.Share())
            return false;
        // Under the shared lock no program can replay the journal nor write a new one unless it holds
        // the reserved lock: read before and after, so that neither file moved meanwhile. SQLite
        // replays nothing into an empty file: it removes the journal.
        if (probe.Reserved() || (fileSize = probe.FileSize()) <= 0)
            return false;
        pageOne = probe.ReadPageOne();
        content = ReadJournalContent(journal, pageOne.pageSize);
        // What was seen before the lock may have been a transaction's that has ended since (its
        // journal removed, or its header zeroed), or one still going on: neither is a leftover.
        if (!content.readable || probe.Reserved())
            return false;
        // A program that holds the file written ahead writes no rollback journal, and SQLite can replay
        // none while it runs: it would once the program ends, over what the program wrote last, which
        // the file as it lies now does not show.
        if (RunningProgramHolds(databasePath, databasePath + "-wal"))
            throw EDamagedDatabase(JournalBesideRunningProgram(databasePath, journal),
                                   "rollback journal beside a program writing ahead");
    }
    const uint32_t pageSize = pageOne.pageSize;
    if (pageSize == 0)
        throw EDamagedDatabase(NoHeaderRefusal(databasePath, journal),
                               pageOne.read == SQLITE_OK ? "bad header" : "short read");
    const LogOrigin origin = JudgeJournal(pageOne.bytes.data(), pageOne.bytes.size(),
                                          (uint64_t(fileSize) + pageSize - 1) / pageSize, content);
    if (origin == LogOrigin::Nothing)
        return false;
    if (origin == LogOrigin::Own)
        return true;
    const DatabaseMark mark = MarkOfHeader(pageOne.bytes.data());
    throw EDamagedDatabase(LogRefusal(databasePath, journal, origin, LogKind::Rollback),
                           "rollback journal; identity " + std::to_string(mark.identity) + ", generation " +
                               std::to_string(mark.generation) + ", changes " + std::to_string(mark.changes));
}
