// The outputs of an ODBC sale whose program stopped after its stamp or after its rows: the recovery
// makes the print copy with the sale's additional data (kept nowhere but in the journal's plan),
// its personalized PDF and the QR bitmap, as the road would have made them.

#include "BridgeRoadFixture.h"
#include "StoppedRoad.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using BridgeODBC::BridgeOutcome;
using stoppedroad::StopAt;

class RecoveredSaleOutputsTest : public BridgeRoadTest, public ::testing::WithParamInterface<StopAt> {};

TEST_P(RecoveredSaleOutputsTest, TheRecoveryMakesThePrintCopyAndPdfOfTheSaleIssuedWithoutAFault) {
    sales->AddPlainSale("P-1");
    sales->AddExtra("P-1", {"campo", "pedido", "Pedido", "PED 44"});
    sales->AddExtra("P-1", {"leyenda", "gracias", "", "Gracias por su compra"});
    sales->AddWords("P-1", "CIENTO DIECISEIS PESOS 00/100 M.N.", "FACTURA");
    fs::create_directories(home.File("Personalizaciones/Sucursal"));
    issuedcheck::WriteText(home.File("Personalizaciones/Sucursal/Sucursal.xml"),
                           "<personalizacion><allPages>"
                           "<campoAdicional id=\"pedido\" x=\"300\" y=\"100\" size=\"10\"/>"
                           "</allPages><lastPage>"
                           "<leyenda id=\"gracias\" x=\"40\" y=\"30\" width=\"300\" size=\"9\"/>"
                           "</lastPage></personalizacion>");
    input.personalization = "Sucursal";
    std::string uuid;
    const std::string text = stoppedroad::IssueStopAndRecover(
        GetParam(), session, Company(),
        [&] {
            ASSERT_EQ(Issue("P-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
            EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
            uuid = road->Issued().uuid;
            EXPECT_NE(issuedcheck::Shell("pdftotext '" + road->PdfPath() + "' -").find("PED 44"),
                      std::string::npos);
        },
        {"pdfexped/AAA010101AAA/A1-", "xmlImpresion/AAA010101AAA/A1-", "certikey/CFDAAA010101AAA.bmp"});
    EXPECT_NE(text.find("A1 con UUID " + uuid), std::string::npos) << text;
    EXPECT_NE(text.find("verlo e imprimirlo"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stops, RecoveredSaleOutputsTest, ::testing::Values(StopAt::Stamp, StopAt::Rows));
