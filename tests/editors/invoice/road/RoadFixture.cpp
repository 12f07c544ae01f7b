/*
 * Builds a test fixture that runs the issuing road against a company of its own. SetUp prepares
 * the program folder and makes it the current folder, loads the stamping client from Lib, points
 * IssueStamping::Call at it, fills the issuer data, prepares the company and builds a quiet road.
 * TearDown restores the normal client call and output, then releases everything in reverse order.
 * Run builds a fresh road for each settings value, and Sql and ExecSql query the fixture's
 * session.
 */
#include "RoadFixture.h"

#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SelloSucursal.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "bstr.h"

#include <dlfcn.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

void RoadFixture::SetUp() {
    EditorFixture::SetUp();
    roadtest::PrepareProgramFolder(home.Path());
    here = std::make_unique<CurrentFolder>(home.Path());
    client = std::make_unique<roadtest::StampingClient>(home.File("Lib"));
    // Every stamping request goes to the Lib copy until TearDown restores ClientCall.
    IssueStamping::Call = client->AsCall();
    IssueRoadOutput = false;
    Data->emisorRFC = kClave;
    Data->emisorNombre = "EMPRESA DE PRUEBA SA DE CV";
    Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
    Data->emisorDomicilio = {"AV. REFORMA",      "",      "100", "JUAREZ", "06600", "", "CUAUHTEMOC",
                             "DISTRITO FEDERAL", "MEXICO"};
    Data->mesActual = {1, 2026};
    Unit8::CurrentFileName = "prueba.txt";
    Unit8::GenerationResult = false;

    roadtest::PrepareCompany(session, kClave);
    // A default road is built with Quiet settings, and Run replaces it.
    road = std::make_unique<TIssueRoad>(Company(), host, Quiet());
}

void RoadFixture::TearDown() {
    IssueStamping::Call = IssueStamping::ClientCall;
    IssueRoadOutput = true;
    road.reset();
    client.reset();
    here.reset();
    EditorFixture::TearDown();
}

TIssueCompany RoadFixture::Company() const {
    return roadtest::CompanyOf(const_cast<TSession&>(session), home.Path(), kClave);
}

IssueOutcome RoadFixture::Run(const TIssueSnapshot& snapshot, TIssueSettings settings) {
    road = std::make_unique<TIssueRoad>(Company(), host, settings);
    // When a run is not silent or its generation alert is on, a Yes answer is queued before the
    // run.
    if (!settings.silent || settings.generationAlert)
        dialogs.AnswerMessage(ModalResult::Yes);
    return road->Run(snapshot);
}

std::string RoadFixture::Sql(const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    OpenGuard open(q);
    return q.Eof() ? std::string("<none>") : q.Fields[0].AsString();
}

std::string RoadFixture::Table(const std::string& base, int month, int year) const {
    // The base name must be catalogued, because FindTable's result is dereferenced without a
    // check.
    return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), kClave, month, year));
}

void RoadFixture::ExecSql(const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ExecSQL();
}
