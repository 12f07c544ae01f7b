#pragma once
// The issuing road on an open company of its own: the program folder is the test's folder and the
// current folder, with the cadena stylesheet, a copy of the stamping client in Lib/ (its own
// settings, ledger and service seal, its clock fixed at the test's issue time), the issuer's
// certificate and key in certikey, the main office with its address and the series A.

#include "CompanyRoadFixture.h"
#include "EditorFixture.h"

#include "InvoiceRoad.h"
#include "InvoiceSnapshot.h"
#include "IssueStamping.h"
#include "RoadSupport.h"

#include <memory>
#include <string>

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

class RoadFixture : public CompanyRoadFixture<EditorFixture> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the road on a snapshot without a window; the issue question, when asked, is answered Yes.
    IssueOutcome Run(const TIssueSnapshot& snapshot, TIssueSettings settings = Quiet());
    static TIssueSettings Quiet() {
        TIssueSettings s;
        s.silent = true;
        s.output = false;
        return s;
    }

    RecordingHost host;
    std::unique_ptr<TIssueRoad> road;
};
