// The issuing road: the CFDI texts it assembles for each kind of invoice, stamped by the test
// stamping service and filed; the rows it writes; its failure table with the scripted dialogs; the
// filing's failures after the stamp; the unattended mode; the test stamping and the TXT export.

#include "RoadFixture.h"

#include "AdvancedSettings.h"
#include "ExchangeRates.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueFiling.h"
#include "ShellCommand.h"
#include "StampChain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using roadtest::CashSnapshot;

namespace {

std::string CfdiDir() {
    return QUENTHORA_CFDI_DIR;
}

bool HaveReferenceData() {
    return fs::exists(CfdiDir() + "/cfdi32-validation.xsd");
}

std::string Shell(const std::string& command, bool* ok = nullptr) {
    const ShellCommandResult r = RunShellCommand(command);
    if (ok)
        *ok = r.started && r.Succeeded();
    return r.output;
}

std::string ReadText(const std::string& path) {
    return ReadFileContents(path).value_or("<missing>");
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    const size_t at = xml.find(element);
    if (at == std::string::npos)
        return {};
    const size_t value = xml.find(" " + name + "=\"", at);
    if (value == std::string::npos)
        return {};
    const size_t start = value + name.size() + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

// Verifies an RSA-SHA1 seal in Base64 over a text with the public key of a DER certificate.
bool OpensslVerifies(const std::string& folder, const std::string& certificate, const std::string& text,
                     const std::string& sealBase64) {
    WriteText(folder + "/chain.txt", text);
    WriteText(folder + "/seal.b64", sealBase64 + "\n");
    bool ok = false;
    Shell("openssl x509 -inform DER -in '" + certificate + "' -pubkey -noout > '" + folder + "/pub.pem' && " +
              "openssl base64 -d -A -in '" + folder + "/seal.b64' -out '" + folder + "/seal.bin' && " +
              "openssl dgst -sha1 -verify '" + folder + "/pub.pem' -signature '" + folder + "/seal.bin' '" +
              folder + "/chain.txt'",
          &ok);
    return ok;
}

struct GoldenCase {
    const char* name;
    std::function<void(TIssueSnapshot&, const std::string& home)> make;
};

void Totals(TIssueSnapshot& s, double subtotal, double iva, double total) {
    s.totals.subtotal = subtotal;
    s.totals.iva = iva;
    s.totals.total = total;
}

const GoldenCase kCases[] = {
    {"cash", [](TIssueSnapshot&, const std::string&) {}},
    {"credit_pagare",
     [](TIssueSnapshot& s, const std::string&) {
         s.credit = true;
         s.showPagare = true;
         s.interest = "2.5";
     }},
    {"credit_note", [](TIssueSnapshot& s, const std::string&) { s.creditNote = true; }},
    {"usd",
     [](TIssueSnapshot& s, const std::string& home) {
         std::ofstream(home + "/divisas.ini") << "[DivisasVenta]\nUSD=13.5\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";
         s.currency = 1;
         s.concepts[0].precio = "43.105";
         s.concepts[0].importe = "86.21";
         Totals(s, 86.21, 13.79, 100);
     }},
    {"installment_parent",
     [](TIssueSnapshot& s, const std::string&) {
         s.paymentForm = 1;
         s.paymentFormText = "PARCIALIDADES";
         s.installments.count = "6";
     }},
    {"installment_2_of_5",
     [](TIssueSnapshot& s, const std::string&) {
         s.paymentForm = 2;
         s.paymentFormText = "PARCIALIDAD X DE Y";
         s.installments = {"0", "2", "5", "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "2026-11-02T10:15:00",
                           "$ 1,160.00"};
     }},
    {"issh",
     [](TIssueSnapshot& s, const std::string&) {
         s.localTax = 0;
         s.localTaxRate = "3";
         s.totals.issh = 3;
         s.totals.localTransferredTotal = 3;
         s.totals.total = 119;
     }},
    {"rsf_isn_local",
     [](TIssueSnapshot& s, const std::string&) {
         s.localTax = 1;
         s.localTaxRate = "4";
         s.totals.rsf = 4;
         s.isn = true;
         s.isnRate = "2";
         s.totals.isn = 2;
         s.localTransferredName = "TURISMO";
         s.localTransferredRate = "1";
         s.totals.localTransferred = 1;
         s.localRetainedName = "ESPECIAL";
         s.localRetainedRate = "0.5";
         s.totals.localRetained = 0.5;
         s.totals.localTransferredTotal = 1;
         s.totals.localRetainedTotal = 6.5;
         s.totals.total = 110.5;
     }},
    {"donee",
     [](TIssueSnapshot&, const std::string& home) {
         AdvancedSettings a;
         a.donataria = true;
         a.nautorizacion = "325-SAT-09-I-E-123";
         a.fautorizacion = EncodeDate(2015, 3, 2);
         a.Write(home, "AAA010101AAA");
     }},
    {"retained_vat",
     [](TIssueSnapshot& s, const std::string&) {
         s.retainIva = true;
         s.totals.retainedIva = 10.67;
         s.totals.total = 105.33;
     }},
    {"detallista", [](TIssueSnapshot& s, const std::string&) { s.orderNumber = "OC7781"; }},
    {"escaped_description",
     [](TIssueSnapshot& s, const std::string&) {
         s.receptorName = "PEREZ & HIJOS";
         s.concepts[0].descripcion = "TORNILLOS & TUERCAS <3/8>";
     }},
};

class GoldenTest : public RoadFixture, public ::testing::WithParamInterface<GoldenCase> {};

} // namespace

TEST_P(GoldenTest, AssembledStampedFiledAndVerified) {
    const GoldenCase& c = GetParam();
    TIssueSnapshot snapshot = CashSnapshot();
    c.make(snapshot, home.Path());
    ASSERT_EQ(Run(snapshot), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    EXPECT_TRUE(Unit8::GenerationResult);

    // The assembled text and the addenda, as written by the fragment library.
    const std::string assembled = run.document + "\n" + run.addenda + "\n";
    const std::string golden = std::string(ROAD_GOLDEN_DIR) + "/" + c.name + ".xml";
    if (std::getenv("QUENTHORA_UPDATE_GOLDEN"))
        WriteText(golden, assembled);
    EXPECT_EQ(assembled, ReadText(golden)) << c.name;

    // Filed under its UUID, holding the stamped document and the addenda.
    ASSERT_TRUE(IssueFiling::ValidUuid(run.uuid)) << run.uuid;
    EXPECT_EQ(run.xmlPath, home.File("xmlexped/AAA010101AAA/A1-" + run.uuid + ".xml"));
    EXPECT_FALSE(fs::exists(home.File("xmlexped/AAA010101AAA/CFDAAA010101AAAA1.xml")));
    const std::string filed = ReadText(run.xmlPath);
    EXPECT_EQ(filed, run.stamped);
    EXPECT_EQ(Shell("xmllint --noout '" + run.xmlPath + "' 2>&1"), "") << "namespaces of the filed file";
    EXPECT_EQ(Data->CadenaOriginalTimbre, StampChainOf(filed));

    // The QR bitmap reads back.
    const std::string qr = Shell("zbarimg -q --raw '" + home.File("certikey/CFDAAA010101AAA.bmp") + "'");
    EXPECT_NE(qr.find("?re=AAA010101AAA&rr=" + snapshot.receptorRfc), std::string::npos) << qr;
    EXPECT_NE(qr.find("&id=" + run.uuid), std::string::npos) << qr;

    if (!HaveReferenceData())
        GTEST_SKIP() << "reference data absent: schema and published chains not checked";
    // The stamped text validates without the addenda (whose wildcard is strict).
    std::string stamped = filed.substr(0, filed.find("<cfdi:Addenda")) + "</cfdi:Comprobante>";
    const std::string stampedFile = home.File("stamped.xml");
    WriteText(stampedFile, stamped);
    bool valid = false;
    const std::string report =
        Shell("xmllint --noout --schema '" + CfdiDir() + "/cfdi32-validation.xsd' '" + stampedFile + "' 2>&1", &valid);
    EXPECT_TRUE(valid) << report;

    // The issuer's seal over the published cadena of the document as assembled.
    const std::string unsealed = home.File("unsealed.xml");
    WriteText(unsealed, run.document);
    const std::string cadena = Shell("xsltproc '" + CfdiDir() + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt' '" +
                                     unsealed + "' 2>/dev/null");
    EXPECT_EQ(cadena, run.cadena);
    EXPECT_EQ(Attribute(filed, "<cfdi:Comprobante", "sello"), run.seal);
    EXPECT_TRUE(OpensslVerifies(home.Path(), roadtest::Issuer().certificateFile, cadena, run.seal));

    // The service's seal over the published chain of the stamp.
    std::string tfd = Shell("xmllint --xpath \"//*[local-name()='TimbreFiscalDigital']\" '" + stampedFile + "'");
    if (tfd.find("xmlns:xsi=") == std::string::npos)
        tfd.insert(tfd.find(' '), " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    WriteText(home.File("tfd.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tfd);
    const std::string chain = Shell("xsltproc '" + CfdiDir() +
                                    "/sat/timbrefiscaldigital/cadenaoriginal_TFD_1_0.xslt' '" + home.File("tfd.xml") +
                                    "' 2>/dev/null");
    EXPECT_EQ(Data->CadenaOriginalTimbre, chain);
    EXPECT_TRUE(OpensslVerifies(home.Path(), home.File("Lib/TimbradoZLQ-sat.cer"), chain,
                                Attribute(filed, "TimbreFiscalDigital", "selloSAT")));
}

INSTANTIATE_TEST_SUITE_P(Invoices, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });
