#pragma once
// What the issuing roads' fixtures (invoice, receipt, waybill) share over their editor's fixture:
// the program folder is the test's folder and the current folder, with a copy of the stamping
// client, the issuer's certificate and key, the main office with its address and the series A; and
// the queries their cases read the company's tables with.

#include "IssueStamping.h"
#include "IssuedChecks.h"
#include "IssuedFigures.h"
#include "RoadSupport.h"

#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "TempFolder.h"
#include "Unit9.h"

#include <memory>
#include <string>
#include <vector>

template <class EditorBase> class CompanyRoadFixture : public EditorBase {
protected:
    using EditorBase::kClave;

    void SetUp() override {
        EditorBase::SetUp();
        roadtest::PrepareProgramFolder(this->home.Path());
        here = std::make_unique<CurrentFolder>(this->home.Path());
        client = std::make_unique<roadtest::StampingClient>(this->home.File("Lib"));
        IssueStamping::Call = client->AsCall();
        Data->emisorRFC = kClave;
        Data->emisorNombre = "EMPRESA DE PRUEBA SA DE CV";
        Data->mesActual = {1, 2026};
        roadtest::PrepareCompany(this->session, kClave);
    }
    // The road of the derived fixture is freed before this runs: it calls the client's copy.
    void TearDown() override {
        // Every document the case issued follows the CFDI schema and adds up.
        issuedcheck::ExpectIssuedDocumentsValid(this->home.Path());
        issuedcheck::ExpectIssuedDocumentsAddUp(this->home.Path());
        IssueStamping::Call = IssueStamping::ClientCall;
        client.reset();
        here.reset();
        EditorBase::TearDown();
    }

    // The issuer's regime and address in the data module, for the documents that carry them.
    static void IssuerRegimeAndAddress() {
        Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
        Data->emisorDomicilio = {"AV. REFORMA",      "",      "100", "JUAREZ", "06600", "", "CUAUHTEMOC",
                                 "DISTRITO FEDERAL", "MEXICO"};
    }

    TIssueCompany Company() { return roadtest::CompanyOf(this->session, this->home.Path(), kClave); }

    // The first column of the first row, as text.
    std::string Sql(const std::string& sql) {
        TQuery q(this->session);
        q.SQL.Add(sql);
        OpenGuard open(q);
        return q.Eof() ? std::string("<none>") : q.Fields[0].AsString();
    }
    void ExecSql(const std::string& sql) {
        TQuery q(this->session);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    std::string Table(const std::string& base, int month = 1, int year = 2000) const {
        return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kClave, month, year));
    }
    std::string Row(const std::string& columns, const std::string& table, const std::string& where = "1") {
        return Sql("select " + columns + " from " + table + " where " + where + " order by rowid");
    }
    // The first column of every row, as texts.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        TQuery q(this->session);
        q.SQL.Add(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.Fields[0].AsString());
        return out;
    }
    // Debit, credit and balance of an account in January 2026's ledger.
    std::string Ledger(const std::string& account) {
        return Row("printf('%.2f/%.2f/%.2f', debe, haber, saldos)", Table("LM", 1, 2026),
                   "cuentas = '" + account + "'");
    }

    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
};
