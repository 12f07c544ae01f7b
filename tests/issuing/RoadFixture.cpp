/*
 * Builds a quiet road on the recording host once the company is open; Run replaces that road with
 * one made from the given settings.
 */
#include "RoadFixture.h"

#include "Format.h"
#include "JournalChecks.h"

void RoadFixture::SetUp() {
    CompanyRoadFixture::SetUp();
    journaltest::RegisterDocumentKinds();
    IssuerRegimeAndAddress();
    IssueRoadOutput = false;
    Unit8::CurrentFileName = "prueba.txt";
    Unit8::GenerationResult = false;
    road = std::make_unique<TIssueRoad>(Company(), host, Quiet());
}

void RoadFixture::TearDown() {
    IssueRoadOutput = true;
    road.reset();
    CompanyRoadFixture::TearDown();
}

IssueOutcome RoadFixture::Run(const TIssueSnapshot& snapshot, TIssueSettings settings) {
    road = std::make_unique<TIssueRoad>(Company(), host, settings);
    // A loud run or a generation alert may ask the issue question, so a Yes is queued before the
    // road runs.
    if (!settings.silent || settings.generationAlert)
        dialogs.AnswerMessage(ModalResult::Yes);
    return road->Run(snapshot);
}
