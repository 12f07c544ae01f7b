#pragma once
// The receipt's road on an open company of its own, as the invoice road's tests have it: the
// program folder is the test's folder and the current folder, with a copy of the stamping client,
// the issuer's certificate and key, the main office with its address and the series A. The fee
// receipt of ReceiptSample.h is the starting point of every case.

#include "CompanyRoadFixture.h"
#include "EditorFixture.h"

#include "ReceiptRoad.h"
#include "ReceiptSample.h"
#include "ReceiptSnapshot.h"
#include "RoadSupport.h"

#include <memory>
#include <set>
#include <string>

class RecordingReceiptHost : public TReceiptHost {
public:
    std::set<ReceiptLabel> red;
    int busyOn = 0;
    int busyOff = 0;
    int cleared = 0;
    int paymentReset = 0;
    int minimized = 0;
    std::string previewed;
    void LabelsBlack() override { red.clear(); }
    void MarkLabel(ReceiptLabel l) override { red.insert(l); }
    void SetBusy(bool busy) override { ++(busy ? busyOn : busyOff); }
    void ClearDocument() override { ++cleared; }
    void Minimize() override { ++minimized; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
    void ResetPaymentForm() override { ++paymentReset; }
};

using receipttest::TReceiptBoxes;

class ReceiptRoadFixture : public CompanyRoadFixture<EditorFixture> {
protected:
    void SetUp() override {
        CompanyRoadFixture::SetUp();
        IssuerRegimeAndAddress();
    }
    void TearDown() override {
        road.reset();
        CompanyRoadFixture::TearDown();
    }

    static TReceiptSettings Quiet() {
        TReceiptSettings s;
        s.output = false;
        s.sleep = nullptr;
        return s;
    }

    static TReceiptSnapshot Fee() { return receipttest::Fee(); }
    static void Compute(TReceiptSnapshot& s, const TReceiptBoxes& b) { receipttest::Compute(s, b); }
    static TReceiptSnapshot Computed(TReceiptSnapshot s, const TReceiptBoxes& b = {}) {
        return receipttest::Computed(std::move(s), b);
    }

    // Runs the road; the issue question is answered Yes, and so is the PDF question when asked.
    TReceiptRoad::Outcome Run(const TReceiptSnapshot& snapshot, TReceiptSettings settings = Quiet()) {
        road = std::make_unique<TReceiptRoad>(Company(), host, settings);
        dialogs.AnswerMessage(ModalResult::Yes);
        return road->Run(snapshot);
    }

    RecordingReceiptHost host;
    std::unique_ptr<TReceiptRoad> road;
};
