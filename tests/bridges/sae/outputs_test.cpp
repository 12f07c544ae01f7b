// The outputs of a SAE sale whose program stopped after its stamp or after its rows: the recovery
// makes the parent record, the PDF and the QR bitmap the road would have made.

#include "SaeRoadFixture.h"
#include "StoppedRoad.h"

#include <gtest/gtest.h>

using stoppedroad::StopAt;

class RecoveredSaeOutputsTest : public SaeRoadTest, public ::testing::WithParamInterface<StopAt> {};

TEST_P(RecoveredSaeOutputsTest, TheRecoveryMakesTheOutputsOfTheSaleIssuedWithoutAFault) {
    std::string uuid;
    const std::string text = stoppedroad::IssueStopAndRecover(
        GetParam(), session, Company(),
        [&] {
            dialogs.AnswerMessage(ModalResult::Yes); // the issue question
            dialogs.AnswerMessage(ModalResult::No);  // the print question
            ASSERT_EQ(Issue(saetest::Sale(), Settings(true)), SaeOutcome::Issued)
                << ::testing::PrintToString(Textos());
            EXPECT_TRUE(sae->FilingProblems().empty()) << ::testing::PrintToString(sae->FilingProblems());
            uuid = sae->LastIssue().uuid;
        },
        {"pdfexped/AAA010101AAA/A1-", "certikey/CFDAAA010101AAA.bmp"},
        {{home.File("parcialidades.db")}, [&] { return ParentRecord(uuid); }});
    EXPECT_NE(ParentRecord(uuid), "<none>");
    EXPECT_NE(text.find("A1 con UUID " + uuid), std::string::npos) << text;
    EXPECT_NE(text.find("verlo e imprimirlo"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stops, RecoveredSaeOutputsTest, ::testing::Values(StopAt::Stamp, StopAt::Rows));
