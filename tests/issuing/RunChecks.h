#pragma once
// The published schema and chains over a run of an issuing road, shared by the roads' golden tests.

#include "IssueRun.h"
#include "IssuedChecks.h"
#include "RoadSupport.h"
#include "StampChain.h"
#include "Unit9.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace roadtest {

// The run filed as <serieFolio>-<UUID>.xml and not under the old name; the filed text is the
// stamped one, parses with its namespaces, and its stamp's chain is the one the program keeps.
// Returns the filed text.
inline std::string ExpectFiledUnderUuid(const std::string& home, const TIssueRun& run,
                                        const std::string& serieFolio) {
    const std::string folder = home + "/xmlexped/AAA010101AAA/";
    EXPECT_EQ(run.xmlPath, folder + serieFolio + "-" + run.uuid + ".xml");
    EXPECT_FALSE(std::filesystem::exists(folder + "CFDAAA010101AAA" + serieFolio + ".xml"));
    const std::string filed = issuedcheck::ReadText(run.xmlPath);
    EXPECT_EQ(filed, run.stamped);
    EXPECT_EQ(issuedcheck::Shell("xmllint --noout '" + run.xmlPath + "' 2>&1"), "")
        << "namespaces of the filed file";
    EXPECT_EQ(Data->CadenaOriginalTimbre, StampChainOf(filed));
    return filed;
}

// The QR bitmap the run left reads back with the receptor and the UUID.
inline void ExpectQrReadsBack(const std::string& home, const std::string& receptorRfc, const TIssueRun& run) {
    const std::string qr = issuedcheck::Shell("zbarimg -q --raw '" + home + "/certikey/CFDAAA010101AAA.bmp'");
    EXPECT_NE(qr.find("?re=AAA010101AAA&rr=" + receptorRfc), std::string::npos) << qr;
    EXPECT_NE(qr.find("&id=" + run.uuid), std::string::npos) << qr;
}

// The run's filed text without its addenda validates (as <home>/stamped.xml) and both seals verify
// over the published chains. Returns the stamp's published chain.
inline std::string ExpectRunVerifies(const std::string& home, const TIssueRun& run,
                                     const std::string& filed) {
    const std::string stampedFile = home + "/stamped.xml";
    issuedcheck::WriteText(stampedFile, issuedcheck::WithoutAddenda(filed));
    return issuedcheck::ExpectSealsVerify(
        {home, filed, stampedFile, run.document, run.cadena, run.seal, Issuer().certificateFile});
}

} // namespace roadtest
