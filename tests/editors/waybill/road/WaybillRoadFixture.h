#pragma once
// The waybill's road on an open company of its own, as the invoice road's tests have it: the
// program folder is the test's folder and the current folder, with a copy of the stamping client,
// the issuer's certificate and key, the main office with its address, and the transfer series CP
// (type 3) from folio 1. Every case starts from the cash waybill of one freight concept.

#include "CompanyRoadFixture.h"
#include "WaybillFixture.h"

#include "RoadSupport.h"
#include "WaybillRoad.h"
#include "WaybillSample.h"
#include "WaybillSnapshot.h"

#include "Format.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class RecordingWaybillHost : public TWaybillHost {
public:
    std::set<WaybillLabel> red;
    int busyOn = 0;
    int busyOff = 0;
    int cleared = 0;
    int endSteps = 0;
    int minimized = 0;
    std::string previewed;
    void LabelsBlack() override { red.clear(); }
    void MarkLabel(WaybillLabel l) override { red.insert(l); }
    void SetBusy(bool busy) override { ++(busy ? busyOn : busyOff); }
    void ClearDocument() override { ++cleared; }
    void Minimize() override { ++minimized; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
    void ResetPaymentForm() override { ++endSteps; }
};

class WaybillRoadFixture : public CompanyRoadFixture<WaybillFixture> {
protected:
    void SetUp() override {
        CompanyRoadFixture::SetUp();
        // The company's regime and fiscal address, which every CFDI carries.
        IssuerRegimeAndAddress();
        waybilltest::PrepareWaybillSeries(session, kClave, home.Path());
    }
    void TearDown() override {
        road.reset();
        CompanyRoadFixture::TearDown();
    }

    // No printed form: the PDF library and the ticket are tried in their own cases.
    static TWaybillSettings Quiet() {
        TWaybillSettings s;
        s.output = false;
        return s;
    }

    // The capture walk on the window: receptor, five transport details, two concepts.
    TForm39* Captured() {
        TForm39* f = Form39 ? Form39 : AbreCarta();
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = waybilltest::Cash().receptor;
        f->ShowReceptorAddress();
        Detalles(f->BitBtn4, "PUEBLA", "VERACRUZ");
        Detalles(f->BitBtn5, "JUAN PEREZ");
        Detalles(f->BitBtn6, "ABC-123-X");
        Detalles(f->BitBtn7, "TARIMAS", "500 KG");
        Agrega(f, "FLETE PUEBLA - VERACRUZ", "1", "60");
        Agrega(f, "TARIMA", "2", "20");
        return f;
    }

    // Runs the road; the issue question is answered Yes.
    TWaybillRoad::Outcome Run(const TWaybillSnapshot& snapshot, TWaybillSettings settings = Quiet()) {
        road = std::make_unique<TWaybillRoad>(Company(), host, settings);
        dialogs.AnswerMessage(ModalResult::Yes);
        return road->Run(snapshot);
    }

    RecordingWaybillHost host;
    std::unique_ptr<TWaybillRoad> road;
};
