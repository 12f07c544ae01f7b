#pragma once
// Whose a rollback journal ("-journal") is. SQLite's rollback journal keeps, for the transaction
// under way, each page as it was before the transaction changed it, and the size the file had then.
// A journal left "hot" (a program killed in the transaction, or a copy of the files taken then) is
// replayed at the next opening, whatever file it lies beside: the file is cut back to the journal's
// size and the journal's pages are written over it. Its format names no database; the page 1 it
// holds, as it was before the transaction, carries the identity and the generation of the database it
// was written on (LogMarks.h), and SQLite's change counter, which every transaction in the rollback
// journal moves by one when it writes page 1.

#include "LogMarks.h"

#include <cstdint>
#include <string>
#include <vector>

// What SQLite would replay from a journal: the records of its segments up to the first one that is
// torn (its checksum) or past the file's size before the transaction, which it leaves out.
struct JournalContent {
    bool readable = false; // a header SQLite replays from; else it replays nothing of it
    uint32_t pageSize = 0;
    uint32_t pagesBefore = 0; // the file's size before the transaction, in pages: it is cut back to it
    size_t pagesReplayed = 0;
    std::vector<unsigned char> pageOne; // page 1 as the journal puts it back; empty when it holds none
};
// `filePageSize` stands for a page size the header leaves at 0 (written by old versions of SQLite).
JournalContent ReadJournalContent(const std::string& journalPath, uint32_t filePageSize);

// Whose the journal is, beside a file `filePages` pages long whose page 1 is `filePageOne` (`size`
// bytes, the page size). It is the file's own, as the file now stands, when its page 1 carries the
// file's identity, generation and change count as they were before the transaction: the same, or,
// once the transaction wrote page 1, the count one further, and the generation too when the
// transaction was the program's marking (which gives the identity to a file that had none): the
// file's own journal put back after exactly one later transaction carries the same. A journal
// of a file new at the time, which would leave the file empty, is the file's own when the file holds
// no table yet, so that nothing is lost by it; a journal that holds no page 1 otherwise cannot be told.
LogOrigin JudgeJournal(const unsigned char* filePageOne, size_t size, uint64_t filePages,
                       const JournalContent& journal);
