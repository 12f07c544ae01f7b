// The outputs of a receipt whose program stopped after its stamp or after its rows: the recovery
// makes the PDF, the TXT export and the QR bitmap the road would have made.

#include "ReceiptRoadFixture.h"
#include "StoppedRoad.h"

#include <gtest/gtest.h>

using stoppedroad::StopAt;

class RecoveredReceiptOutputsTest : public ReceiptRoadFixture,
                                    public ::testing::WithParamInterface<StopAt> {};

TEST_P(RecoveredReceiptOutputsTest, TheRecoveryMakesTheOutputsOfTheReceiptIssuedWithoutAFault) {
    TReceiptSettings settings = Quiet();
    settings.output = true;
    settings.txt = {true, true, ""};
    std::string uuid;
    const std::string text = stoppedroad::IssueStopAndRecover(
        GetParam(), session, Company(),
        [&] {
            road = std::make_unique<TReceiptRoad>(Company(), host, settings);
            dialogs.AnswerMessage(ModalResult::Yes); // the issue question
            dialogs.AnswerMessage(ModalResult::No);  // the print question
            ASSERT_EQ(road->Run(Computed(Fee())), TReceiptRoad::Outcome::Issued)
                << ::testing::PrintToString(Textos());
            EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
            uuid = road->LastRun().uuid;
        },
        {"pdfexped/AAA010101AAA/A1-", "txtexped/CFDAAA010101AAAA1.txt",
         "txtexped/DetalleCFDAAA010101AAAA1.txt", "certikey/CFDAAA010101AAA.bmp"});
    EXPECT_NE(text.find("A1 con UUID " + uuid), std::string::npos) << text;
    EXPECT_NE(text.find("verlo e imprimirlo"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stops, RecoveredReceiptOutputsTest, ::testing::Values(StopAt::Stamp, StopAt::Rows));
