/*
 * Checks that StampChainOf builds the stamp's chain from the attributes of the TimbreFiscalDigital
 * start tag alone. The fields come in the order version, UUID, FechaTimbrado, selloCFD,
 * noCertificadoSAT, between doubled bars at each end. Each case pairs a document with its expected
 * chain and a name that a failed check prints.
 */
#include "StampChain.h"

#include <gtest/gtest.h>

namespace {

struct ChainCase {
    const char* name;
    std::string xml;
    std::string chain;
};

TEST(StampChainTest, ReadsTheStampStartTagOnly) {
    const std::string tfd =
        "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
        "xsi:schemaLocation=\"http://www.sat.gob.mx/TimbreFiscalDigital "
        "http://www.sat.gob.mx/sitio_internet/TimbreFiscalDigital/TimbreFiscalDigital.xsd\" "
        "selloCFD=\"abc+/=\" FechaTimbrado=\"2012-08-15T10:11:12\" "
        "UUID=\"6F4E1E3A-0000-4000-8000-000000000001\" noCertificadoSAT=\"20001000000100003992\" "
        "version=\"1.0\" selloSAT=\"zzz\"/>";
    // The order in the chain does not follow the tag. selloCFD comes first in the text but fourth
    // here, and selloSAT and schemaLocation are not part of the chain.
    const std::string expected = "||1.0|6F4E1E3A-0000-4000-8000-000000000001|2012-08-15T10:11:12|abc+/=|"
                                 "20001000000100003992||";
    const ChainCase cases[] = {
        {"stamped document, the document's own version ignored",
         "<cfdi:Comprobante version=\"3.2\" UUID=\"x\"><cfdi:Complemento>" + tfd +
             "</cfdi:Complemento></cfdi:Comprobante>",
         expected},
        {"single quotes and blanks around '='",
         "<tfd:TimbreFiscalDigital version = '1.0' UUID='U' FechaTimbrado='F' selloCFD='S' "
         "noCertificadoSAT='N'/>",
         "||1.0|U|F|S|N||"},
        {"attributes after the tag are not the stamp's",
         "<tfd:TimbreFiscalDigital version=\"1.0\"/><x UUID=\"other\"/>", "||1.0||||||"},
        {"no stamp", "<cfdi:Comprobante version=\"3.2\"/>", "||||||||"},
        {"unterminated value", "<tfd:TimbreFiscalDigital version=\"1.0", "||||||||"},
    };
    // A missing stamp, or a value with no closing quote, leaves all five fields empty: eight bars
    // in a row.
    for (const ChainCase& c : cases)
        EXPECT_EQ(StampChainOf(c.xml), c.chain) << c.name;
}

} // namespace
