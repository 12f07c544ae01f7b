// The outputs of a waybill whose program stopped after its stamp or after its rows: the recovery
// makes the PDF and the QR bitmap the road would have made; a waybill printed as a ticket gets its
// QR bitmap, and the ticket is left to the user.

#include "StoppedRoad.h"
#include "WaybillRoadFixture.h"

#include <gtest/gtest.h>

using stoppedroad::StopAt;

class RecoveredWaybillOutputsTest : public WaybillRoadFixture,
                                    public ::testing::WithParamInterface<std::tuple<bool, StopAt>> {};

TEST_P(RecoveredWaybillOutputsTest, TheRecoveryMakesTheOutputsOfTheWaybillIssuedWithoutAFault) {
    const auto& [ticket, at] = GetParam();
    TWaybillSettings settings;
    TWaybillSnapshot s = waybilltest::Cash();
    s.ticketAlways = ticket;
    s.miniprinterDriver = 1;
    s.miniprinterPort = home.File("ticket.prn");
    std::string uuid;
    const std::string text = stoppedroad::IssueStopAndRecover(
        at, session, Company(),
        [&] {
            road = std::make_unique<TWaybillRoad>(Company(), host, settings);
            dialogs.AnswerMessage(ModalResult::Yes); // the issue question
            dialogs.AnswerMessage(ModalResult::No);  // the print question, or the ticket again
            ASSERT_EQ(road->Run(s), TWaybillRoad::Outcome::Issued) << ::testing::PrintToString(Textos());
            EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
            uuid = road->LastRun().uuid;
        },
        ticket ? std::vector<std::string>{"certikey/CFDAAA010101AAA.bmp"}
               : std::vector<std::string>{"pdfexped/AAA010101AAA/CP1-", "certikey/CFDAAA010101AAA.bmp"});
    EXPECT_NE(text.find("CP1 con UUID " + uuid), std::string::npos) << text;
    EXPECT_NE(text.find(ticket ? "imprimir el ticket" : "verlo e imprimirlo"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stops, RecoveredWaybillOutputsTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(StopAt::Stamp, StopAt::Rows)));
