#pragma once
// The stamp balances and the stamps given, in "TimbradoZLQ.sqlite" beside the library.
//
// A balance belongs to an issuer RFC and a series, the series by its key (SerieKey: "a" is "A"). It
// starts at the series' count from the settings the first time a stamp is taken from it, and goes
// down by one in the same transaction that records the stamp, so a stamp is never given without
// being counted.
//
// Each stamp keeps the digest of the sealed text it was given and the stamped text it gave: the
// same sealed text asked again gets that stamp back, whether the caller lost the reply or asks
// twice at once, and no second stamp is spent on it. The ledger is written ahead (WAL) with one
// synchronous commit per stamp.

#include "Exceptions.h"

#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

typedef struct sqlite3 sqlite3;
class DatabaseFile;

namespace stamping {

inline constexpr const char* kLedgerFileName = "TimbradoZLQ.sqlite";
// How long one request waits for the ledger that another program (or another user's) holds without
// writing it. A ledger busy for a few seconds is no reason to answer with an error of the service,
// which leaves the caller not knowing whether the document was stamped; a longer wait is the
// caller's, who asks again a few times while its user waits, so one request never keeps a user
// waiting long.
inline constexpr int kLedgerBusyTimeoutMs = 8000;
// How long one request waits in all while others keep writing the ledger: requests that stamp one
// after another (several programs, or requests of one program, at once), each commit synced, can
// keep the last one waiting longer than kLedgerBusyTimeoutMs on a busy machine, and the ledger is no
// less usable for it.
inline constexpr int kLedgerLongestWaitMs = 60000;
// How long a query of the stamps left waits in all for the ledger, however others keep writing it:
// it spends no stamp and leaves nothing unknown, while its caller (the program's company opening)
// stops waiting for the service well before a minute, and then cannot tell why it had no answer. A
// ledger still busy then is told as busy.
inline constexpr int kLedgerQueryWaitMs = kLedgerBusyTimeoutMs;

// The ledger cannot be used at all (not readable or writable by this user, not a database,
// damaged): nothing could be stamped or looked up through it, whatever the request.
class LedgerUnusable : public Exception {
public:
    using Exception::Exception;
};

// The ledger file was replaced by another while a connection used it (a copy restored, a new
// installation in the folder): the engine writes nothing into a file moved away, and the call may
// be made again on the file now in its place.
class LedgerReplaced : public Exception {
public:
    using Exception::Exception;
};

class StampLedger {
public:
    ~StampLedger();

    StampLedger(const StampLedger&) = delete;
    StampLedger& operator=(const StampLedger&) = delete;

    // The ledger of the folder (created when absent) lent for one call and given back when the lease
    // ends. The process keeps one open from one call to the next, whichever thread makes it (callers
    // may start a thread per request): opening it again for every stamp would make its log again and
    // sync the folder each time. Opened anew when the folder differs, the ledger file was replaced,
    // or the process is a fork's child; a caller that finds it lent (another thread at the same
    // moment) gets one of its own for the call.
    //
    // All the connections a process has open at once are on one file: a file put in the ledger's
    // place is opened only once every lease of the file before it has ended. The engine shares its
    // log index ("-shm", mapped in memory) among the connections of one file alone, so a connection
    // to the new file beside one to the old would take the index for its own and cut it short under
    // the other (SIGBUS).
    //
    // When the library is unloaded or the program ends, the ledger kept is closed and its log copied
    // into it, so the file alone holds every stamp; a lease still out then (a request left running)
    // closes its ledger when it ends. Throws LedgerUnusable, or Exception (busy, disk full, ...).
    //
    // `longestWaitMs`: how long each wait of the lease for the ledger lasts in all while others keep
    // writing it (kLedgerLongestWaitMs for a stamp, kLedgerQueryWaitMs for a query).
    class Lease {
    public:
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        StampLedger& operator*() const { return *m_ledger; }
        StampLedger* operator->() const { return m_ledger.get(); }

    private:
        friend class StampLedger;
        Lease(std::unique_ptr<StampLedger> ledger, std::string folder);
        std::unique_ptr<StampLedger> m_ledger;
        std::string m_folder;
        // The process that took it: a fork's child leaves its parent's connections alone.
        pid_t m_pid = 0;
    };
    static Lease Lend(const std::string& folder, int longestWaitMs = kLedgerLongestWaitMs);

    // The stamps left; nullopt when the series has no balance row yet.
    std::optional<long long> Balance(const std::string& rfc, const std::string& serie);

    // The stamped text given earlier to this issuer for the sealed text of digest `requestDigest`.
    std::optional<std::string> StampedFor(const std::string& rfc, const std::string& requestDigest);

    enum class Take : unsigned char { Taken, NoneLeft, Earlier };
    // Takes one stamp and records it under its UUID with the sealed text's digest and the stamped
    // text; `start` is the balance of a series not seen before. When the sealed text was stamped
    // meanwhile, nothing is taken and `earlier` receives that stamped text. Throws Exception when
    // the ledger cannot be written.
    Take TakeStamp(const std::string& rfc, const std::string& serie, long long start, const std::string& uuid,
                   const std::string& stampedAt, const std::string& requestDigest, const std::string& stamped,
                   std::string& earlier);

    // Stamps given to the issuer under the series (for checks).
    long long StampsGiven(const std::string& rfc, const std::string& serie);

    // Records the confirmation of a stamp given to this issuer and series; false for an unknown one.
    bool Confirm(const std::string& rfc, const std::string& serie, const std::string& uuid,
                 const std::string& confirmedAt);

private:
    friend struct KeptCloser;

    // Opens the folder's ledger file (creating it when absent) and nothing more: no page of it is
    // read. A leftover log beside it is checked first, as beside every database file of the program
    // (DatabaseFile.h), which may wait for another opening's check. Throws LedgerUnusable, or
    // Exception.
    explicit StampLedger(const std::string& folder);
    // Makes the connection ready: a log beside it replayed only when it is the ledger's own, written
    // ahead, its tables made. May wait for another program.
    void MakeReady();
    // Closes the connection; `checkpoint`: copies its log into the file first, which the engine
    // does (and then removes the log) only when no other connection has the file open.
    void Close(bool checkpoint);

    void Exec(const char* sql);
    void MakeTables();
    bool HasColumn(const char* table, const char* column);
    // Whether the ledger file of the folder is still the one this connection opened.
    bool IsLedgerOf(const std::string& folder) const;

    std::unique_ptr<DatabaseFile> m_file;
    sqlite3* m_db = nullptr; // m_file's
    bool m_ready = false;
    // The file opened, to tell when the name has come to stand for another file.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

} // namespace stamping
