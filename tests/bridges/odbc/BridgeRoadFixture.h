#pragma once
// The ODBC bridge's road on its test company: the program folder prepared as the issuing road's
// tests prepare it (stylesheet, layouts, certificate and key, a copy of the stamping client with
// series A, B and C and its clock at the test's issue time), series B of tipo 2 and C of tipo 3.

#include "BridgeFixture.h"
#include "BridgeRoad.h"
#include "IssueJournal.h"
#include "IssueStamping.h"
#include "IssuedChecks.h"
#include "IssuedFigures.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "RoadSupport.h"
#include "TQuery.h"
#include "TableCatalogue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

class RecordingHost : public BridgeODBC::TBridgeHost {
public:
    int busyOn = 0, busyOff = 0, cleared = 0, reloaded = 0, minimized = 0;
    std::string previewed;
    std::function<void()> whileBusy;
    void SetBusy(bool busy) override {
        ++(busy ? busyOn : busyOff);
        if (busy && whileBusy)
            whileBusy();
    }
    void ClearSale() override { ++cleared; }
    void ReloadSeries() override { ++reloaded; }
    void Minimize() override { ++minimized; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
};

class BridgeRoadTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        SetClockForTesting([] { return EncodeDate(2026, 12, 13) + 0.5; });
        roadtest::PrepareProgramFolder(home.Path());
        issuedcheck::WriteText(
            home.File("Lib/TimbradoZLQ.ini"),
            "[Series]\nA=100000000\nB=1000000\nC=1000000\n[Prueba]\nReloj=2026-12-13T12:00:30\n");
        here = std::make_unique<CurrentFolder>(home.Path());
        client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        AddSeries("B", 1, 2);
        AddSeries("C", 1, 3);
    }
    void TearDown() override {
        // Every document the case issued follows the CFDI schema and adds up.
        issuedcheck::ExpectIssuedDocumentsValid(home.Path());
        issuedcheck::ExpectIssuedDocumentsAddUp(home.Path());
        IssueStamping::Call = IssueStamping::ClientCall;
        client.reset();
        here.reset();
        SetClockForTesting(nullptr);
        BridgeFixture::TearDown();
    }

    void AddSeries(const std::string& serie, int folio, int tipo) {
        Exec("insert into " + Table("dbseries") +
             " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('MATRIZ', '" + serie +
             "', 1, 1, " + std::to_string(folio) + ", 1, 1, " + std::to_string(tipo) + ")");
    }

    std::string Table(const std::string& base, int month = 1, int year = 2000) const {
        return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kClave, month, year));
    }
    void Exec(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    std::string Row(const std::string& expression, const std::string& table, const std::string& where = "1") {
        TQuery q(session);
        q.SQL.Add("select " + expression + " from " + table + " where " + where);
        OpenGuard open(q);
        return q.Eof() ? std::string("<none>") : q.Fields[0].AsString();
    }
    int Count(const std::string& table) { return std::stoi(Row("count(*)", table)); }
    // The sealed files of the attempts under way, in the program's work folder.
    std::vector<std::string> SealedFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(IssueJournal::WorkFolder(home.Path()), ec))
            if (e.path().extension() == ".xml")
                out.push_back(e.path().string());
        return out;
    }

    // Loads the sale under the series and runs the road, answering Yes to the question and No to
    // the preview when it comes.
    BridgeODBC::BridgeOutcome Issue(const std::string& saleKey, const std::string& serieItem = "A->1",
                                    const std::string& type = "ingreso", bool previewAnswered = true) {
        BridgeODBC::ExpectedVoucherType = type;
        loader = std::make_unique<BridgeODBC::TSaleLoader>();
        loader->ReadSettings(home.Path(), kClave);
        loader->LoadSale(saleKey, Company(), "MATRIZ");
        dialogs.AnswerMessage(ModalResult::Yes);
        if (previewAnswered)
            dialogs.AnswerMessage(ModalResult::No);
        input.serieItem = serieItem;
        input.branchText = "MATRIZ";
        input.branchesListed = true;
        road = std::make_unique<BridgeODBC::TBridgeRoad>(Company(), host);
        pauses.clear();
        road->sleep = [this](int ms) { pauses.push_back(ms); };
        return road->Run(*loader, input);
    }

    RecordingHost host;
    BridgeODBC::TBridgeRoadInput input;
    std::unique_ptr<BridgeODBC::TSaleLoader> loader;
    std::unique_ptr<BridgeODBC::TBridgeRoad> road;
    std::vector<int> pauses; // the sealing's pauses of the last run
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
};

} // namespace
