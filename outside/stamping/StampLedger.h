#pragma once
// The stamp balances and the stamps given, in "TimbradoZLQ.sqlite" beside the library.
//
// A balance belongs to an issuer RFC and a series, the series by its key (SerieKey: "a" is "A"). It
// starts at the series' count from the settings the first time a stamp is taken from it, and goes
// down by one in the same transaction that records the stamp, so a stamp is never given without
// being counted.

#include <optional>
#include <string>

typedef struct sqlite3 sqlite3;

namespace stamping {

inline constexpr const char* kLedgerFileName = "TimbradoZLQ.sqlite";

class StampLedger {
public:
    // Opens (creating when absent) the ledger of the folder. Throws Exception.
    explicit StampLedger(const std::string& folder);
    ~StampLedger();
    StampLedger(const StampLedger&) = delete;
    StampLedger& operator=(const StampLedger&) = delete;

    // The stamps left; nullopt when the series has no balance row yet.
    std::optional<long long> Balance(const std::string& rfc, const std::string& serie);

    enum class Take : unsigned char { Taken, NoneLeft };
    // Takes one stamp and records it under its UUID; `start` is the balance of a series not seen
    // before. Throws Exception when the ledger cannot be written.
    Take TakeStamp(const std::string& rfc, const std::string& serie, long long start, const std::string& uuid,
                   const std::string& stampedAt);

    // Records the confirmation of a stamp given to this issuer and series; false for an unknown one.
    bool Confirm(const std::string& rfc, const std::string& serie, const std::string& uuid,
                 const std::string& confirmedAt);

private:
    void Exec(const char* sql);

    sqlite3* m_db = nullptr;
};

} // namespace stamping
