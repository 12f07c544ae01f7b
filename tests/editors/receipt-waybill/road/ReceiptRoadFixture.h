/*
 * Sets up tests of TReceiptRoad on a company prepared in the test's own temporary home. SetUp
 * builds the editor fixture and prepares the program folder there. It then makes that folder
 * current, starts a stamping client from its Lib folder and routes IssueStamping::Call through it,
 * fills in the issuer's data and January 2026, and prepares the company. Each Run builds a fresh
 * road over Company() and the recording host, with one Yes answer queued. TearDown puts the real
 * stamping call back and releases the road, the client and the folder change in that order. The
 * Sql, Row and Table helpers read the same session the road writes to.
 */
#pragma once
// The receipt's road on an open company of its own, as the invoice road's tests have it: the
// program folder is the test's folder and the current folder, with a copy of the stamping client,
// the issuer's certificate and key, the main office with its address and the series A. The fee
// receipt of ReceiptSample.h is the starting point of every case.

#include "EditorFixture.h"

#include "ReceiptRoad.h"
#include "ReceiptSample.h"
#include "ReceiptSnapshot.h"
#include "RoadSupport.h"

#include "FileContents.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "ShellCommand.h"
#include "TQuery.h"
#include "TableCatalogue.h"

#include <fstream>
#include <memory>
#include <set>
#include <string>

// Records what the road asks of its window. red holds the labels marked since the last
// LabelsBlack, the counters count each call, and previewed keeps the last PDF path shown.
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
    // true adds to busyOn and false to busyOff, so a balanced run leaves the two equal.
    void SetBusy(bool busy) override { ++(busy ? busyOn : busyOff); }
    void ClearDocument() override { ++cleared; }
    void Minimize() override { ++minimized; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
    void ResetPaymentForm() override { ++paymentReset; }
};

using receipttest::TReceiptBoxes;

class ReceiptRoadFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The program folder is prepared before the current folder moves to it and before the
        // client is built from its Lib folder.
        roadtest::PrepareProgramFolder(home.Path());
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        Data->emisorRFC = kClave;
        Data->emisorNombre = "EMPRESA DE PRUEBA SA DE CV";
        Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
        Data->emisorDomicilio = {"AV. REFORMA",      "",      "100", "JUAREZ", "06600", "", "CUAUHTEMOC",
                                 "DISTRITO FEDERAL", "MEXICO"};
        Data->mesActual = {1, 2026};
        roadtest::PrepareCompany(session, kClave);
    }
    void TearDown() override {
        // The real call is put back before the client it pointed to is released. The road goes
        // first, then the client, then the folder change.
        IssueStamping::Call = IssueStamping::ClientCall;
        road.reset();
        client.reset();
        here.reset();
        EditorFixture::TearDown();
    }

    // Settings with output off and no sleep function.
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

    TIssueCompany Company() { return roadtest::CompanyOf(session, home.Path(), kClave); }

    // Runs the road; the issue question is answered Yes, and so is the PDF question when asked.
    TReceiptRoad::Outcome Run(const TReceiptSnapshot& snapshot, TReceiptSettings settings = Quiet()) {
        // Each Run replaces any earlier road with a new one over a freshly read company.
        road = std::make_unique<TReceiptRoad>(Company(), host, settings);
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
    // Quoted catalogue name of a company table for kClave, by default for month 1 of 2000. base
    // must name a table the catalogue finds, since the result is dereferenced unchecked.
    std::string Table(const std::string& base, int month = 1, int year = 2000) const {
        return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kClave, month, year));
    }
    // The where clause defaults to "1", and rows come in rowid order, so the result is the first
    // inserted row that matches.
    std::string Row(const std::string& columns, const std::string& table, const std::string& where = "1") {
        return Sql("select " + columns + " from " + table + " where " + where + " order by rowid");
    }

    // ok is true only when the command started and succeeded; the output is returned either way.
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
        // Binary mode writes the text without changing line endings.
        std::ofstream(path, std::ios::binary) << text;
    }

    RecordingReceiptHost host;
    std::unique_ptr<TReceiptRoad> road;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
};
