#pragma once
// The waybill's road on an open company of its own, as the invoice road's tests have it: the
// program folder is the test's folder and the current folder, with a copy of the stamping client,
// the issuer's certificate and key, the main office with its address, and the transfer series CP
// (type 3) from folio 1. Every case starts from the cash waybill of one freight concept.

#include "WaybillFixture.h"

#include "RoadSupport.h"
#include "WaybillRoad.h"
#include "WaybillSample.h"
#include "WaybillSnapshot.h"

#include "FileContents.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "ShellCommand.h"
#include "TQuery.h"
#include "TableCatalogue.h"

#include <fstream>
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

class WaybillRoadFixture : public WaybillFixture {
protected:
    void SetUp() override {
        WaybillFixture::SetUp();
        roadtest::PrepareProgramFolder(home.Path());
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        Data->emisorRFC = kClave;
        Data->emisorNombre = "EMPRESA DE PRUEBA SA DE CV";
        Data->mesActual = {1, 2026};
        roadtest::PrepareCompany(session, kClave);
        waybilltest::PrepareWaybillSeries(session, kClave, home.Path());
    }
    void TearDown() override {
        IssueStamping::Call = IssueStamping::ClientCall;
        road.reset();
        client.reset();
        here.reset();
        WaybillFixture::TearDown();
    }

    // No printed form: the PDF library and the ticket are tried in their own cases.
    static TWaybillSettings Quiet() {
        TWaybillSettings s;
        s.output = false;
        return s;
    }

    TIssueCompany Company() { return roadtest::CompanyOf(session, home.Path(), kClave); }

    // Runs the road; the issue question is answered Yes.
    TWaybillRoad::Outcome Run(const TWaybillSnapshot& snapshot, TWaybillSettings settings = Quiet()) {
        road = std::make_unique<TWaybillRoad>(Company(), host, settings);
        dialogs.AnswerMessage(ModalResult::Yes);
        return road->Run(snapshot);
    }

    std::string Sql(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        OpenGuard open(q);
        return q.Eof() ? std::string("<none>") : q.Fields[0].AsString();
    }
    void ExecSql(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    std::string Table(const std::string& base, int month = 1, int year = 2000) const {
        return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kClave, month, year));
    }
    std::string Row(const std::string& columns, const std::string& table, const std::string& where = "1") {
        return Sql("select " + columns + " from " + table + " where " + where + " order by rowid");
    }

    static std::string Shell(const std::string& command, bool* ok = nullptr) {
        const ShellCommandResult r = RunShellCommand(command);
        if (ok)
            *ok = r.started && r.Succeeded();
        return r.output;
    }
    static std::string ReadText(const std::string& path) {
        return ReadFileContents(path).value_or("<missing>");
    }
    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    RecordingWaybillHost host;
    std::unique_ptr<TWaybillRoad> road;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
};
