#pragma once
// The issuing road on an open company of its own: the program folder is the test's folder and the
// current folder, with the cadena stylesheet, a copy of the stamping client in Lib/ (its own
// settings, ledger and service seal, its clock fixed at the test's issue time), the issuer's
// certificate and key in certikey, the main office with its address and the series A.

#include "EditorFixture.h"

#include "IssueRoad.h"
#include "IssueSnapshot.h"
#include "IssueStamping.h"
#include "IssuerIdentity.h"

#include <memory>
#include <string>

namespace roadtest {

inline constexpr const char* kReceptorRfc = "BBB010101BB1";
// The issuer's certificate number.
inline constexpr const char* kCertificateNumber = "20001000000300022815";

// A cash invoice of one concept, 2 x 50.00 with 16% VAT, as the editor would hand it over.
TIssueSnapshot CashSnapshot();

// The stamping client copy of a program folder, called as the road calls the client.
class StampingClient {
public:
    explicit StampingClient(const std::string& libFolder);
    ~StampingClient();
    StampingClient(const StampingClient&) = delete;
    StampingClient& operator=(const StampingClient&) = delete;
    std::u16string Call(bool test, const std::string& id, const std::string& word, const std::string& rfc,
                        const std::string& serie, const std::u16string& request) const;

private:
    using StampFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*);
    void* m_library = nullptr;
    StampFn m_consume = nullptr;
    StampFn m_test = nullptr;
};

// The issuer identity of the company (made once per process): valid through 2026 and 2027.
const IssuerIdentity& Issuer();

// Prepares a program folder for the road (used by the fixture and the benchmark).
void PrepareProgramFolder(const std::string& folder);

} // namespace roadtest

// Records what the road asks of its window.
class RecordingHost : public TIssueHost {
public:
    int cleared = 0;
    int busyOn = 0;
    int busyOff = 0;
    bool rfcRed = false;
    bool addressRed = false;
    std::string previewed;
    std::string mailed;
    void MarkRfcLabel() override { rfcRed = true; }
    void MarkAddressLabel() override { addressRed = true; }
    void SetBusy(bool busy) override { ++(busy ? busyOn : busyOff); }
    void ClearDocument() override { ++cleared; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
    void ShowMail(const std::string& address, const std::string&, const std::string& xml) override {
        mailed = address + " " + xml;
    }
};

class RoadFixture : public EditorFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    TIssueCompany Company() const;
    // Runs the road on a snapshot without a window; the issue question, when asked, is answered Yes.
    IssueOutcome Run(const TIssueSnapshot& snapshot, TIssueSettings settings = Quiet());
    static TIssueSettings Quiet() {
        TIssueSettings s;
        s.silent = true;
        s.output = false;
        return s;
    }

    std::string Sql(const std::string& sql); // first column of the first row, as text
    std::string Table(const std::string& base, int month = 1, int year = 2000) const;
    void ExecSql(const std::string& sql);

    RecordingHost host;
    std::unique_ptr<TIssueRoad> road;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
};
