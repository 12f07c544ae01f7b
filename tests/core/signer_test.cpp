/*
 * Tests TSigner, which seals and verifies CFDI documents. Prepared stores certificate, key,
 * password, output file and text, and Sign(0) turns the text into a cadena through ostring.xsl in
 * the current folder. Sign then signs the cadena with the key and writes the text with the seal
 * and the certificate's Base64 in the root's empty sello and certificado attributes. Results are
 * compared with the openssl command over the same bytes, and verification is checked against both
 * a certificate file and a certificate text. A key that does not open gives SignerOk plus one
 * dialog message; other failures give SignerUnexpected, a cause in Failure, no message, no file,
 * and Sello and CadenaOriginal unchanged.
 */
#include "CFDReader.h"
#include "CadenaOriginal.h"
#include "HostileDocuments.h"
#include "IssuerIdentity.h"
#include "OtherUser.h"
#include "ReadOnlyFolder.h"
#include "RsaPrivateKey.h"
#include "ScriptedDialogs.h"
#include "ShellCommand.h"
#include "Signer.h"
#include "TempFolder.h"
#include "X509Certificate.h"
#include "XMLError.h"
#include "cadena_fixture.h"
#include "complement_documents.h"

#include "Base64.h"
#include "DialogService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Default party; Party{} on both sides gives issuer and receiver this same RFC and name.
struct Party {
    std::string rfc = "AAA010101AAA";
    std::string nombre = "EMPRESA DE PRUEBA SA DE CV";
};

// A CFDI 3.2 as the fragment library writes it: the Comprobante start tag holds the empty sello
// and certificado attributes. Names and RFCs are given already escaped for XML.
std::string Invoice(const Party& emisor, const Party& receptor, const std::string& noCertificado,
                    const std::string& total = "116.00") {
    // Only the parties, noCertificado and total vary. sello="" and certificado="" are spelled
    // exactly as Filled searches for them, and the default total="116.00" is what the tamper step
    // replaces. Accented values and an escaped "&" make the cadena cover non-ASCII and entity
    // input.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
           "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd\" "
           "version=\"3.2\" serie=\"A\" folio=\"101\" fecha=\"2026-12-13T10:15:00\" sello=\"\" "
           "formaDePago=\"Pago en una sola exhibición\" noCertificado=\"" +
           noCertificado +
           "\" certificado=\"\" "
           "subTotal=\"100.00\" total=\"" +
           total +
           "\" tipoDeComprobante=\"ingreso\" metodoDePago=\"01\" "
           "LugarExpedicion=\"Querétaro, Qro.\">\n"
           "  <cfdi:Emisor rfc=\"" +
           emisor.rfc + "\" nombre=\"" + emisor.nombre +
           "\">\n"
           "    <cfdi:DomicilioFiscal calle=\"Av. Constituyentes\" noExterior=\"12\" colonia=\"Centro\" "
           "municipio=\"Querétaro\" estado=\"Querétaro\" pais=\"México\" codigoPostal=\"76000\"/>\n"
           "    <cfdi:RegimenFiscal Regimen=\"Régimen General de Ley Personas Morales\"/>\n"
           "  </cfdi:Emisor>\n"
           "  <cfdi:Receptor rfc=\"" +
           receptor.rfc + "\" nombre=\"" + receptor.nombre +
           "\">\n"
           "    <cfdi:Domicilio calle=\"Niños Héroes\" pais=\"México\"/>\n"
           "  </cfdi:Receptor>\n"
           "  <cfdi:Conceptos>\n"
           "    <cfdi:Concepto cantidad=\"1\" unidad=\"PIEZA\" descripcion=\"Café &amp; azúcar\" "
           "valorUnitario=\"100.00\" importe=\"100.00\"/>\n"
           "  </cfdi:Conceptos>\n"
           "  <cfdi:Impuestos totalImpuestosTrasladados=\"16.00\">\n"
           "    <cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" "
           "importe=\"16.00\"/></cfdi:Traslados>\n"
           "  </cfdi:Impuestos>\n"
           "</cfdi:Comprobante>\n";
}

std::string RunCommand(const std::string& command) {
    // Only the command's output is returned and its status is dropped, so a failing openssl shows
    // up later as an empty or wrong string in a comparison.
    return RunShellCommand(command).output;
}

// The seal the openssl command makes over the same bytes with the same key.
std::string OpensslSeal(const std::string& keyPem, const std::string& dataFile,
                        const std::string& digest = "sha1") {
    // Single quotes keep paths with blanks whole for the shell. base64 -A writes the signature on
    // one line, the form the sello attribute has.
    return RunCommand("openssl dgst -" + digest + " -sign '" + keyPem + "' '" + dataFile +
                      "' | openssl base64 -A");
}

// keyFile is the encrypted key TSigner is given, and keyPemFile an unencrypted PEM copy for
// openssl. sealLength is the Base64 length of a seal made with the key: 1024 bits give 128 bytes
// and 172 characters, 2048 bits give 256 bytes and 344.
struct Identity {
    std::string name;
    std::string keyFile, keyPemFile, certificateFile, password, number;
    size_t sealLength;
};

// Made once for the whole file: keys of 1024 and 2048 bits made now, and the tax authority's
// published test identities when the reference data is present.
class SignerTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the key generation cost is paid once and every test shares
    // the resulting identities.
    static void SetUpTestSuite() {
        s_keys = new TempFolder();
        // 1024 comes first, so the generated identities sit at indexes 0 and 1 as Generated
        // expects.
        for (int bits : {1024, 2048}) {
            IssuerOptions options;
            options.bits = bits;
            // A fixed number per size, so a document's noCertificado can name it.
            options.certificateNumber = bits == 1024 ? "30001000000400001024" : "30001000000400002048";
            options.keyName = std::to_string(bits) + ".key";
            options.keyPemName = std::to_string(bits) + ".pem";
            options.certificateName = std::to_string(bits) + ".cer";
            options.certificatePemName = std::to_string(bits) + ".cer.pem";
            IssuerIdentity id = MakeIssuerIdentity(s_keys->Path(), options);
            s_identities->push_back({"generated " + std::to_string(bits), id.keyFile, id.keyPemFile,
                                     id.certificateFile, id.password, id.certificateNumber,
                                     bits == 1024 ? 172u : 344u});
        }
        // Each published identity is optional and is added only when its .key file exists under
        // the data folder.
        std::string certs = std::string(QUENTHORA_CFDI_DIR) + "/certs/";
        struct Published {
            std::string base, number;
            size_t sealLength;
        } published[] = {{"ESI920427886-1024/20001000000200000192", "20001000000200000192", 172},
                         {"TCM970625MB1-2048/20001000000300022762", "20001000000300022762", 344}};
        for (const auto& p : published) {
            if (!fs::exists(certs + p.base + ".key"))
                continue;
            std::string pem = s_keys->File(p.number + ".pem");
            // Decrypts the DER PKCS#8 key into a PEM file so OpensslSeal can sign with it.
            RunCommand("openssl pkcs8 -inform DER -in '" + certs + p.base +
                       ".key' -passin pass:12345678a -out '" + pem + "'");
            s_identities->push_back({"published " + p.number, certs + p.base + ".key", pem,
                                     certs + p.base + ".cer", "12345678a", p.number, p.sealLength});
        }
    }
    // Frees the folder of generated keys and empties the identity list after the suite's last
    // test.
    static void TearDownTestSuite() {
        delete s_keys;
        s_identities->clear();
    }

    // Each test gets its own folder holding ostring.xsl, or it is skipped. That folder is made
    // current because the signer reads the stylesheet from there, as ChangedStylesheetIsReadAgain
    // shows.
    void SetUp() override {
        if (!InstallOstring(m_tmp.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        m_here = std::make_unique<CurrentFolder>(m_tmp.Path());
    }

    // Reads the first two entries, which SetUpTestSuite fills with the 1024- and 2048-bit keys
    // before any published one; any bits other than 1024 give the 2048-bit identity.
    static const Identity& Generated(int bits) { return (*s_identities)[bits == 1024 ? 0 : 1]; }

    // A signer ready to seal `text` with `id` into out.xml.
    TSigner Prepared(const Identity& id, const std::string& text) {
        // A fresh signer per call, so no seal, cadena or Failure from an earlier Sign carries
        // over. The output file is out.xml in the test's folder.
        TSigner s;
        s.SetCertificateFile(id.certificateFile);
        s.SetKeyFile(id.keyFile);
        s.SetKeyPassword(id.password);
        s.SetXmlFile(m_tmp.File("out.xml"));
        s.SetXmlText(text);
        return s;
    }

    TempFolder m_tmp;
    std::unique_ptr<CurrentFolder> m_here;
    ScriptedDialogs m_dialogs;
    // Shared by every test of the suite: filled in SetUpTestSuite and released in
    // TearDownTestSuite.
    static TempFolder* s_keys;
    static std::vector<Identity>* s_identities;
};
TempFolder* SignerTest::s_keys = nullptr;
std::vector<Identity>* SignerTest::s_identities = new std::vector<Identity>();

// Builds the exact file Sign should write by inserting each value right after the opening quote of
// the first empty attribute. 7 is the length of sello=" and 13 that of certificado=". Only the
// first occurrence of each is filled, matching what OnlyTheFirstEmptyAttributesAreFilled expects
// from Sign.
std::string Filled(const std::string& text, const std::string& seal, const std::string& certificate) {
    std::string out = text;
    out.insert(out.find("sello=\"\"") + 7, seal);
    out.insert(out.find("certificado=\"\"") + 13, certificate);
    return out;
}

} // namespace

TEST_F(SignerTest, SealEqualsOpensslOverThePublishedCadenaAndVerifies) {
    // Every identity, generated or published, must give a seal equal to openssl's over the same
    // cadena, a published cadena, and a file that differs from the text only in the two filled
    // attributes.
    for (const Identity& id : *s_identities) {
        SCOPED_TRACE(id.name);
        std::string text = Invoice(Party{}, Party{"XAXX010101000", "PUBLICO EN GENERAL"}, id.number);
        TSigner s = Prepared(id, text);
        // A key that does not open also returns SignerOk, so success is only proved together with
        // an empty list of messages.
        ASSERT_EQ(s.Sign(0), SignerOk);
        EXPECT_TRUE(m_dialogs.Messages().empty());

        std::string cadena, sello;
        s.GetCadenaOriginal(cadena);
        s.GetSello(sello);
        EXPECT_TRUE(IsPublishedCadena(cadena, text));

        WriteTextFile(m_tmp.File("cadena.txt"), cadena);
        // openssl signs the cadena as written to a file, so any byte difference in what Sign
        // hashes shows as a different seal.
        EXPECT_EQ(sello, OpensslSeal(id.keyPemFile, m_tmp.File("cadena.txt")));
        EXPECT_EQ(sello.size(), id.sealLength);

        // The file is the given text with the seal and the certificate's Base64 in their attributes.
        std::string certificateText = Base64Encode(ReadTextFile(id.certificateFile));
        EXPECT_EQ(ReadTextFile(m_tmp.File("out.xml")), Filled(text, sello, certificateText));

        // The seal verifies under the certificate file and under the text the document carries.
        TSigner v;
        v.SetXmlFile(m_tmp.File("out.xml"));
        v.SetSealToVerify(sello);
        v.SetCertificateFile(id.certificateFile);
        v.SetCertificateText(certificateText);
        std::string result;
        // The same certificate is given in both forms, so each verify method is checked against
        // its own source.
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "Valido");
        EXPECT_EQ(v.VerifyWithCertificateText(result), SignerOk);
        EXPECT_EQ(result, "Valido");

        // A changed amount is another cadena: the seal no longer fits.
        std::string changed = ReadTextFile(m_tmp.File("out.xml"));
        // 14 is the length of total="116.00"; the replacement has the same length and changes only
        // the amount.
        changed.replace(changed.find("total=\"116.00\""), 14, "total=\"117.00\"");
        WriteTextFile(m_tmp.File("out.xml"), changed);
        // A mismatching seal is still SignerOk; the verdict is carried only by result.
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "No Valido");
        EXPECT_EQ(v.VerifyWithCertificateText(result), SignerOk);
        EXPECT_EQ(result, "No Valido");
    }
}

TEST_F(SignerTest, SpanishLettersAmpersandAndTextOutsideWindows1252SealAsGiven) {
    // expectInCadena is what the cadena must contain after XML unescaping. For example, the text's
    // "A&amp;B010101AAA" must appear as "|A&B010101AAA|".
    struct Case {
        std::string name;
        Party emisor, receptor;
        std::string expectInCadena;
    } cases[] = {
        {"accents and Ñ",
         {"ÑAÑ010101AB1", "PEÑA Y MUÑOZ, S.C."},
         {"MAGR700101ÁB1", "José Ángel Núñez"},
         "PEÑA Y MUÑOZ"},
        {"ampersand",
         {"A&amp;B010101AAA", "Hernández &amp; Cía"},
         {"X&amp;Y0101012B3", "Ñandú &amp; Asociados"},
         "|A&B010101AAA|Hernández & Cía|"},
        // Outside Windows-1252: nothing may turn into "?".
        {"beyond the code page",
         {"AAA010101AAA", "Łódź ✓ Ωmega"},
         {"XAXX010101000", "Ĉiu ☃"},
         "Łódź ✓ Ωmega"},
    };
    const Identity& id = Generated(1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Invoice(c.emisor, c.receptor, id.number);
        TSigner s = Prepared(id, text);
        ASSERT_EQ(s.Sign(0), SignerOk);
        // Sello and CadenaOriginal are public fields holding the last successful result, read
        // directly here instead of through the getters.
        std::string cadena = s.CadenaOriginal;
        EXPECT_TRUE(IsPublishedCadena(cadena, text));
        EXPECT_NE(cadena.find(c.expectInCadena), std::string::npos) << cadena;
        // None of the document's values holds a "?", so one in the cadena would mark a character
        // lost in conversion.
        EXPECT_EQ(cadena.find('?'), std::string::npos);

        std::string written = ReadTextFile(m_tmp.File("out.xml"));
        EXPECT_EQ(written, Filled(text, s.Sello, Base64Encode(ReadTextFile(id.certificateFile))));

        TSigner v;
        v.SetXmlFile(m_tmp.File("out.xml"));
        v.SetCertificateFile(id.certificateFile);
        v.SetSealToVerify(s.Sello);
        std::string result;
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "Valido");
    }
}

TEST_F(SignerTest, KeyThatDoesNotOpenShowsItsMessageAndWritesNothing) {
    const Identity& id = Generated(1024);
    std::string junk = m_tmp.File("junk.key");
    WriteTextFile(junk, "not a key at all");
    // Every key here fails to open: wrong or empty password, a certificate, plain text, or the
    // unencrypted PEM, since only the encrypted key file is accepted. All must be reported alike.
    struct Case {
        std::string name, keyFile, password;
    } cases[] = {{"wrong password", id.keyFile, "12345678b"},
                 {"empty password", id.keyFile, ""},
                 {"certificate given as key", id.certificateFile, id.password},
                 {"unencrypted PEM key", id.keyPemFile, id.password},
                 {"not a key", junk, id.password}};
    // (A key file that cannot be read, a missing one included, is no fault of its password: it is
    // named with its cause, FailuresThatAreNotTheKeySayWhatFailedAndWhere.)
    std::string text = Invoice(Party{}, Party{}, id.number);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.ClearCalls();
        TSigner s = Prepared(id, text);
        s.SetKeyFile(c.keyFile);
        s.SetKeyPassword(c.password);
        // A key that does not open is not SignerUnexpected. Sign returns SignerOk and shows
        // exactly one message under the application's title; it writes nothing and leaves seal and
        // cadena empty.
        EXPECT_EQ(s.Sign(0), SignerOk);
        auto messages = m_dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Error: en la llave verifique el password");
        EXPECT_EQ(messages[0].caption, ApplicationTitle());
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_EQ(s.Sello, "");
        EXPECT_EQ(s.CadenaOriginal, "");

        // CheckKey says the same without a message.
        m_dialogs.ClearCalls();
        std::string check = "x";
        // For a key file it can read, CheckKey returns SignerOk and answers "TRUE" or "FALSE" in
        // its out parameter without showing any message.
        EXPECT_EQ(s.CheckKey(check), SignerOk);
        EXPECT_EQ(check, "FALSE");
        EXPECT_TRUE(m_dialogs.Messages().empty());
    }
    TSigner good = Prepared(id, text);
    std::string check;
    EXPECT_EQ(good.CheckKey(check), SignerOk);
    EXPECT_EQ(check, "TRUE");
}

// A first successful seal supplies the values that every failing case below must leave in place.
TEST_F(SignerTest, FailuresReturnUnexpectedAndKeepTheLastSeal) {
    const Identity& id = Generated(1024);
    std::string text = Invoice(Party{}, Party{}, id.number);
    TSigner s = Prepared(id, text);
    ASSERT_EQ(s.Sign(0), SignerOk);
    const std::string sello = s.Sello, cadena = s.CadenaOriginal;
    ASSERT_FALSE(sello.empty());

    std::string lockedFolder = m_tmp.MakeFolder("locked");
    std::string readOnlyFile = m_tmp.File("readonly.xml");
    WriteTextFile(readOnlyFile, "old");
    // A read-only file and a folder without write permission; both only fail for a user who is not
    // root.
    chmod(readOnlyFile.c_str(), 0444);
    chmod(lockedFolder.c_str(), 0555);
    bool privileged = geteuid() == 0; // root writes anywhere: the permission cases prove nothing then

    // Each change makes Sign fail before writing anything: a missing or invalid stylesheet, text
    // that is not well-formed, an unreadable certificate, or an output path that cannot be created
    // or written.
    struct Case {
        std::string name;
        std::function<void(TSigner&)> change;
        bool needsUnprivileged;
    } cases[] = {
        {"missing ostring.xsl",
         [&](TSigner&) { fs::rename(m_tmp.File("ostring.xsl"), m_tmp.File("aside.xsl")); }, false},
        {"ostring.xsl not a stylesheet", [&](TSigner&) { WriteTextFile(m_tmp.File("ostring.xsl"), "<a/>"); },
         false},
        {"text not well-formed", [](TSigner& t) { t.SetXmlText("<cfdi:Comprobante sello=\"\""); }, false},
        {"certificate file unreadable", [&](TSigner& t) { t.SetCertificateFile(m_tmp.File("missing.cer")); },
         false},
        {"xml file in a missing folder", [&](TSigner& t) { t.SetXmlFile(m_tmp.File("no/such/out.xml")); },
         false},
        {"xml file is a folder", [&](TSigner& t) { t.SetXmlFile(lockedFolder); }, false},
        {"xml file read-only", [&](TSigner& t) { t.SetXmlFile(readOnlyFile); }, true},
        {"xml folder not writable", [&](TSigner& t) { t.SetXmlFile(lockedFolder + "/out.xml"); }, true},
    };
    std::string stylesheet = ReadTextFile(m_tmp.File("ostring.xsl"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // needsUnprivileged cases are skipped when running as root, because the write would
        // succeed.
        if (c.needsUnprivileged && privileged)
            continue;
        // out.xml is removed so the absence check below sees only this call's effect.
        fs::remove(m_tmp.File("out.xml"));
        TSigner t = Prepared(id, text);
        // Preloading the earlier seal and cadena shows that a failing Sign leaves them as they
        // were.
        t.Sello = sello;
        t.CadenaOriginal = cadena;
        c.change(t);
        EXPECT_EQ(t.Sign(0), SignerUnexpected);
        EXPECT_EQ(t.Sello, sello);
        EXPECT_EQ(t.CadenaOriginal, cadena);
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_TRUE(m_dialogs.Messages().empty());
        // Restores the stylesheet that the first two cases move aside or overwrite, so each later
        // case fails only for its own reason.
        WriteTextFile(m_tmp.File("ostring.xsl"), stylesheet);
    }
    // The failed write left the read-only file's content untouched.
    EXPECT_EQ(ReadTextFile(readOnlyFile), "old");
    chmod(lockedFolder.c_str(), 0755);

    // The verify operations fail the same way without the stylesheet or the file.
    TSigner v;
    v.SetCertificateFile(id.certificateFile);
    v.SetSealToVerify(sello);
    v.SetXmlFile(m_tmp.File("missing.xml"));
    std::string result = "x";
    // Unlike Sign, which keeps its last seal, a failing verify clears result to "".
    EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerUnexpected);
    EXPECT_EQ(result, "");
    // Reseals out.xml so the second verify fails only because the stylesheet is gone.
    ASSERT_EQ(s.Sign(0), SignerOk);
    v.SetXmlFile(m_tmp.File("out.xml"));
    fs::remove(m_tmp.File("ostring.xsl"));
    EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerUnexpected);
    EXPECT_EQ(result, "");
}

// A failure that is not the key says what could not be done and where, so the user is not sent to
// check a password when the disk is full; the key's own failure leaves the cause empty.
TEST_F(SignerTest, FailuresThatAreNotTheKeySayWhatFailedAndWhere) {
    const Identity& id = Generated(1024);
    const std::string text = Invoice(Party{}, Party{}, id.number);
    const std::string readOnly = m_tmp.MakeFolder("solo-lectura");
    const std::string aFile = m_tmp.File("archivo");
    WriteTextFile(aFile, "x");
    // Made absolute because the stylesheet's message names it by its absolute path, while the
    // other messages keep the paths as given.
    const std::string stylesheet = fs::absolute(m_tmp.File("ostring.xsl")).string();
    struct Case {
        std::string name;
        std::function<void(TSigner&)> change;
        std::string failure; // empty: none
        // Defaults to SignerUnexpected; only the key-password and success cases expect SignerOk
        // with an empty Failure.
        int32_t status = SignerUnexpected;
    } cases[] = {
        {"disk full", [](TSigner& t) { t.SetXmlFile("/dev/full"); },
         "no se pudo escribir el archivo sellado \"/dev/full\": no queda espacio en el disco"},
        {"read-only folder", [&](TSigner& t) { t.SetXmlFile(readOnly + "/out.xml"); },
         "no se pudo crear el archivo sellado \"" + readOnly + "/out.xml\": permiso denegado"},
        {"missing folder", [&](TSigner& t) { t.SetXmlFile(m_tmp.File("no/out.xml")); },
         "no se pudo crear el archivo sellado \"" + m_tmp.File("no/out.xml") +
             "\": el archivo o su carpeta no existe"},
        {"a file where a folder should be", [&](TSigner& t) { t.SetXmlFile(aFile + "/out.xml"); },
         "no se pudo crear el archivo sellado \"" + aFile +
             "/out.xml\": una parte de la ruta no es una carpeta"},
        {"missing certificate", [&](TSigner& t) { t.SetCertificateFile(m_tmp.File("falta.cer")); },
         "no se pudo leer el certificado \"" + m_tmp.File("falta.cer") +
             "\": el archivo o su carpeta no existe"},
        {"a folder in the certificate's place", [&](TSigner& t) { t.SetCertificateFile(readOnly); },
         "no se pudo leer el certificado \"" + readOnly + "\": la ruta es una carpeta"},
        // A key file that cannot be read is no fault of its password.
        {"missing key", [&](TSigner& t) { t.SetKeyFile(m_tmp.File("falta.key")); },
         "no se pudo leer la llave \"" + m_tmp.File("falta.key") + "\": el archivo o su carpeta no existe"},
        {"a folder in the key's place", [&](TSigner& t) { t.SetKeyFile(readOnly); },
         "no se pudo leer la llave \"" + readOnly + "\": la ruta es una carpeta"},
        {"missing stylesheet",
         [&](TSigner&) { fs::rename(m_tmp.File("ostring.xsl"), m_tmp.File("aside.xsl")); },
         "no se pudo leer la hoja de transformación \"" + stylesheet +
             "\": el archivo o su carpeta no existe"},
        {"text not well-formed", [](TSigner& t) { t.SetXmlText("<cfdi:Comprobante sello=\"\""); },
         "el documento por sellar no es XML bien formado"},
        {"not a CFDI", [](TSigner& t) { t.SetXmlText("<Comprobante sello=\"\" certificado=\"\"/>"); },
         "el documento por sellar no es un CFDI"},
        {"the key's password", [](TSigner& t) { t.SetKeyPassword("otra"); }, "", SignerOk},
        {"sealed", [](TSigner&) {}, "", SignerOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReadOnlyFolder> locked;
        // Only this case locks the folder; it is skipped when ReadOnlyFolder reports that it
        // cannot be used.
        if (c.name == "read-only folder") {
            locked = std::make_unique<ReadOnlyFolder>(readOnly);
            if (!locked->Usable())
                continue;
        }
        TSigner t = Prepared(id, text);
        // A stale Failure proves each Sign call overwrites it, clearing it when there is no
        // failure or the failure is the key's password.
        t.Failure = "of an earlier call";
        c.change(t);
        EXPECT_EQ(t.Sign(0), c.status);
        if (c.failure.empty())
            EXPECT_EQ(t.Failure, "");
        else
            EXPECT_EQ(t.Failure.substr(0, c.failure.size()), c.failure) << t.Failure;
        // Puts the stylesheet back after the case that moved it aside.
        if (fs::exists(m_tmp.File("aside.xsl")))
            fs::rename(m_tmp.File("aside.xsl"), m_tmp.File("ostring.xsl"));
    }
}

// A key or certificate file this user may not read (mode 000, or another user's private file) is
// named with its cause wherever it is used, never taken for a wrong password or for a file that is
// not a certificate.
TEST_F(SignerTest, AKeyOrCertificateThisUserMayNotReadIsNamedWithItsCause) {
    if (!OtherUserAvailable())
        GTEST_SKIP() << "only root can run a piece of the test as another user";
    const Identity& id = Generated(1024);
    const std::string text = Invoice(Party{}, Party{}, id.number);
    const std::string key = m_tmp.File("llave.key");
    const std::string certificate = m_tmp.File("certificado.cer");
    fs::copy_file(id.keyFile, key);
    fs::copy_file(id.certificateFile, certificate);
    // The other user reaches both files, and reads them unless a case takes that away.
    ASSERT_EQ(::chmod(m_tmp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(certificate.c_str(), 0644), 0);
    // Each call builds a fresh signer on the copied key and certificate, so every case starts from
    // the same setup.
    const auto preparedHere = [&] {
        TSigner t = Prepared(id, text);
        t.SetKeyFile(key);
        t.SetCertificateFile(certificate);
        return t;
    };
    const std::string keyCause = "no se pudo leer la llave \"" + key + "\": permiso denegado";
    const std::string certificateCause =
        "no se pudo leer el certificado \"" + certificate + "\": permiso denegado";
    // What an operation gives: its status, the signer's Failure and the messages shown.
    const auto outcome = [this](int32_t status, const TSigner& t) {
        std::string said;
        for (const DialogCall& call : m_dialogs.Messages())
            said += "[" + call.text + "]";
        return std::to_string(status) + "|" + t.Failure + "|" + said;
    };
    const std::string failed = std::to_string(SignerUnexpected) + "|";
    const std::string ok = std::to_string(SignerOk) + "|";
    struct Case {
        // Sealing and CheckKey report an unreadable file as SignerUnexpected with the cause in
        // Failure and no message. The certificate getters instead return SignerOk, an empty
        // Failure and value, and one "Error: " message with the same cause.
        const char* name;
        std::string file;
        std::function<std::string()> work;
        std::string expected;
    } cases[] = {
        {"sealing with the key", key,
         [&] {
             TSigner t = preparedHere();
             return outcome(t.Sign(0), t);
         },
         failed + keyCause + "|"},
        {"checking the key", key,
         [&] {
             TSigner t;
             t.SetKeyFile(key);
             t.SetKeyPassword(id.password);
             std::string answer;
             const int32_t status = t.CheckKey(answer);
             return outcome(status, t) + answer;
         },
         failed + keyCause + "|"},
        {"sealing with the certificate", certificate,
         [&] {
             TSigner t = preparedHere();
             return outcome(t.Sign(0), t);
         },
         failed + certificateCause + "|"},
        {"reading the certificate's number", certificate,
         [&] {
             TSigner t;
             t.SetCertificateFile(certificate);
             std::string number;
             const int32_t status = t.GetCertificateNumber(number);
             return outcome(status, t) + number;
         },
         ok + "|[Error: " + certificateCause + "]"},
        {"reading the certificate's end", certificate,
         [&] {
             TSigner t;
             t.SetCertificateFile(certificate);
             std::string expiry;
             const int32_t status = t.GetCertificateExpiry(expiry);
             return outcome(status, t) + expiry;
         },
         ok + "|[Error: " + certificateCause + "]"},
    };
    for (const Case& c : cases)
        for (const mode_t mode : {mode_t(0000), mode_t(0600)}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            m_dialogs.ClearCalls();
            ASSERT_EQ(::chmod(c.file.c_str(), mode), 0);
            // The work runs as the other user; the file is made readable again before the next
            // case.
            EXPECT_EQ(AsOtherUser(c.work), c.expected);
            ASSERT_EQ(::chmod(c.file.c_str(), 0644), 0);
        }
}

// The files are looked at before the document is read, but what the caller is told follows the
// sealing's order: the document, then the key, then the certificate.
TEST_F(SignerTest, WhenTwoThingsFailTheFirstInSealingOrderDecides) {
    const Identity& id = Generated(1024);
    const std::string text = Invoice(Party{}, Party{}, id.number);
    const auto badKey = [](TSigner& t) { t.SetKeyPassword("otra"); };
    const auto missingCertificate = [&](TSigner& t) { t.SetCertificateFile(m_tmp.File("missing.cer")); };
    const auto junkCertificate = [&](TSigner& t) {
        WriteTextFile(m_tmp.File("junk.cer"), "nada");
        t.SetCertificateFile(m_tmp.File("junk.cer"));
    };
    const auto badText = [](TSigner& t) { t.SetXmlText("<cfdi:Comprobante sello=\"\""); };
    const auto noStylesheet = [&](TSigner&) {
        fs::rename(m_tmp.File("ostring.xsl"), m_tmp.File("aside.xsl"));
    };
    // The two faults are applied in the listed order, but the outcome must be that of the fault
    // that comes first in sealing. A bad key wins over a bad certificate, giving SignerOk and its
    // message; a bad document or missing stylesheet wins over both, giving SignerUnexpected and no
    // message.
    struct Case {
        const char* name;
        std::function<void(TSigner&)> first, second;
        int32_t status;
        const char* message; // nullptr: none
    } cases[] = {
        {"key and missing certificate", badKey, missingCertificate, SignerOk,
         "Error: en la llave verifique el password"},
        {"key and certificate that does not load", badKey, junkCertificate, SignerOk,
         "Error: en la llave verifique el password"},
        {"document and key", badText, badKey, SignerUnexpected, nullptr},
        {"document and certificate that does not load", badText, junkCertificate, SignerUnexpected, nullptr},
        {"stylesheet and key", noStylesheet, badKey, SignerUnexpected, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.ClearCalls();
        fs::remove(m_tmp.File("out.xml"));
        TSigner t = Prepared(id, text);
        c.first(t);
        c.second(t);
        EXPECT_EQ(t.Sign(0), c.status);
        const auto messages = m_dialogs.Messages();
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        // Whichever fault decides, no seal is kept and nothing is written.
        EXPECT_EQ(t.Sello, "");
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        if (fs::exists(m_tmp.File("aside.xsl")))
            fs::rename(m_tmp.File("aside.xsl"), m_tmp.File("ostring.xsl"));
    }
}

TEST_F(SignerTest, CertificateThatDoesNotLoad) {
    const Identity& id = Generated(1024);
    std::string junk = m_tmp.File("junk.cer");
    WriteTextFile(junk, "-----BEGIN CERTIFICATE-----\nnada\n-----END CERTIFICATE-----\n");
    const std::string missing = m_tmp.File("missing.cer");
    // Three certificates that do not load: PEM armour around junk, the key file, and a path that
    // does not exist. The certificate text is a Base64 value the text getters refuse.
    for (std::string file : {junk, id.keyFile, missing}) {
        SCOPED_TRACE(file);
        TSigner s;
        s.SetCertificateFile(file);
        s.SetCertificateText("bm8gY2VydGlmaWNhdGU=");
        std::string number = "x", expiry = "x";
        m_dialogs.ClearCalls();
        EXPECT_EQ(s.GetCertificateNumber(number), SignerOk);
        EXPECT_EQ(s.GetCertificateExpiry(expiry), SignerOk);
        EXPECT_EQ(s.GetCertificateNumberFromText(number), SignerOk);
        EXPECT_EQ(s.GetCertificateExpiryFromText(expiry), SignerOk);
        EXPECT_EQ(number, "");
        EXPECT_EQ(expiry, "");
        auto messages = m_dialogs.Messages();
        // Each of the four getters returns SignerOk, empties its output and shows one message.
        ASSERT_EQ(messages.size(), 4u);
        // A file that cannot be read is named with its cause; the text does not depend on a file.
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].text, file == missing && i < 2
                                            ? "Error: no se pudo leer el certificado \"" + missing +
                                                  "\": el archivo o su carpeta no existe"
                                            : "Error: en Certificado");
    }

    // Verifying under a certificate that does not load.
    std::string text = Invoice(Party{}, Party{}, id.number);
    TSigner s = Prepared(id, text);
    ASSERT_EQ(s.Sign(0), SignerOk);
    TSigner v;
    v.SetXmlFile(m_tmp.File("out.xml"));
    v.SetSealToVerify(s.Sello);
    v.SetCertificateFile(junk);
    // Text that is not Base64; both verify methods must show the same message and leave result
    // empty while still returning SignerOk.
    v.SetCertificateText("%%%");
    m_dialogs.ClearCalls();
    std::string result = "x";
    EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
    EXPECT_EQ(result, "");
    EXPECT_EQ(v.VerifyWithCertificateText(result), SignerOk);
    EXPECT_EQ(result, "");
    auto messages = m_dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Error: Certificado no valido o corrupto");
    EXPECT_EQ(messages[1].text, "Error: Certificado no valido o corrupto");
}

TEST_F(SignerTest, CertificateNumberAndExpiry) {
    // 2030-05-18 13:50:22 UTC is 07:50:22 in Mexico City; 2031-01-01 06:00:00 UTC is local midnight.
    struct Case {
        std::string number;
        std::time_t notAfter;
        std::string expiry;
    } cases[] = {{"20001000000300022815", 1905342622, "18/5/2030 07:50:22"},
                 {"00001000000412345678", 1925013600, "1/1/2031"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        IssuerOptions options;
        options.bits = 1024;
        options.certificateNumber = c.number;
        options.notAfter = c.notAfter;
        // A fresh identity per case, in its own folder, with the case's number and end of
        // validity.
        IssuerIdentity id = MakeIssuerIdentity(m_tmp.MakeFolder(c.number), options);
        TSigner s;
        s.SetCertificateFile(id.certificatePemFile); // PEM reads as well as DER
        // The text form is the DER bytes in Base64, so the file getters and the text getters read
        // the same certificate.
        s.SetCertificateText(Base64Encode(ReadTextFile(id.certificateFile)));
        std::string number, expiry;
        EXPECT_EQ(s.GetCertificateNumber(number), SignerOk);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(s.GetCertificateNumberFromText(number), SignerOk);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(s.GetCertificateExpiry(expiry), SignerOk);
        EXPECT_EQ(expiry, c.expiry);
        EXPECT_EQ(s.GetCertificateExpiryFromText(expiry), SignerOk);
        EXPECT_EQ(expiry, c.expiry);
    }
    EXPECT_TRUE(m_dialogs.Messages().empty());
}

TEST_F(SignerTest, SealShorterThan159CharactersWritesNothing) {
    // 936 bits give 117 signature bytes, 156 Base64 characters; 944 bits give 118 bytes, 160 characters.
    struct Case {
        int bits;
        bool written;
    } cases[] = {{936, false}, {944, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        IssuerOptions options;
        options.bits = c.bits;
        // A one-off identity of the case's size; the Identity wrapper's sealLength of 0 is never
        // read.
        IssuerIdentity made = MakeIssuerIdentity(m_tmp.MakeFolder("k" + std::to_string(c.bits)), options);
        Identity id{"short",
                    made.keyFile,
                    made.keyPemFile,
                    made.certificateFile,
                    made.password,
                    made.certificateNumber,
                    0};
        fs::remove(m_tmp.File("out.xml"));
        TSigner s = Prepared(id, Invoice(Party{}, Party{}, id.number));
        // The short key is a failure said with its cause: no retry makes its seal longer.
        EXPECT_EQ(s.Sign(0), c.written ? SignerOk : SignerUnexpected);
        EXPECT_EQ(FileExists(m_tmp.File("out.xml")), c.written);
        // 160 characters for the 944-bit key; a refused short seal leaves Sello and CadenaOriginal
        // empty.
        EXPECT_EQ(s.Sello.size(), c.written ? 160u : 0u);
        EXPECT_EQ(s.CadenaOriginal.empty(), !c.written);
        EXPECT_EQ(s.Failure, c.written
                                 ? std::string()
                                 : "la llave \"" + made.keyFile +
                                       "\" es demasiado corta (936 bits): su sello tiene 156 caracteres y "
                                       "se necesitan al menos 159; use la llave de su certificado de "
                                       "sello digital");
    }
    EXPECT_TRUE(m_dialogs.Messages().empty());
}

TEST_F(SignerTest, OnlyTheFirstEmptyAttributesAreFilled) {
    const Identity& id = Generated(1024);
    std::string base = Invoice(Party{}, Party{}, id.number);
    // A second pair of empty attributes further on stays empty.
    std::string twice = base;
    // 16 is the length of "<cfdi:Conceptos>"; a Concepto with its own empty pair is placed right
    // after it, after the root's pair.
    twice.replace(
        twice.find("<cfdi:Conceptos>"), 16,
        "<cfdi:Conceptos><cfdi:Concepto cantidad=\"1\" descripcion=\"x\" valorUnitario=\"0\" importe=\"0\" "
        "sello=\"\" certificado=\"\"/>");
    TSigner s = Prepared(id, twice);
    ASSERT_EQ(s.Sign(0), SignerOk);
    std::string written = ReadTextFile(m_tmp.File("out.xml"));
    EXPECT_EQ(written, Filled(twice, s.Sello, Base64Encode(ReadTextFile(id.certificateFile))));
    // The Concepto's pair is still empty in the written file.
    EXPECT_NE(written.find("sello=\"\" certificado=\"\"/>"), std::string::npos);

    // A text without the empty attributes is written as given, not damaged.
    std::string without = base;
    // 9 and 15 are the lengths of sello="" and certificado="" with their trailing blank, so both
    // attributes disappear.
    without.replace(without.find("sello=\"\" "), 9, "");
    without.replace(without.find("certificado=\"\" "), 15, "");
    TSigner t = Prepared(id, without);
    ASSERT_EQ(t.Sign(0), SignerOk);
    // With nothing to fill, Sign still succeeds and writes the text unchanged.
    EXPECT_EQ(ReadTextFile(m_tmp.File("out.xml")), without);
}

TEST_F(SignerTest, SealGoesOnlyIntoTheRootElementsOwnAttributes) {
    const Identity& id = Generated(1024);
    const std::string base = Invoice(Party{}, Party{}, id.number);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Puts the given text between the declaration and the root start tag.
    auto beforeRoot = [&](const std::string& insert) {
        return declaration + insert + base.substr(declaration.size());
    };
    // Inserts attributes at the start of the root tag, ahead of the real sello and certificado.
    auto onRootFirst = [&](const std::string& attributes) {
        std::string text = base;
        return text.replace(text.find("version=\"3.2\""), 0, attributes + " ");
    };
    struct Case {
        // Each case either puts a decoy pair where a plain text search would find it first, or
        // spells the real attributes in a form such a search misses: single quotes, or blanks and
        // a newline around the equals sign.
        std::string name, text;
    } cases[] = {
        {"comment before the root", beforeRoot("<!-- sello=\"\" certificado=\"\" -->\n")},
        {"processing instruction before the root", beforeRoot("<?nota sello=\"\" certificado=\"\"?>\n")},
        {"another attribute's value first", onRootFirst("Leyenda='sello=\"\" certificado=\"\"'")},
        {"attributes of another namespace first",
         onRootFirst("xmlns:x=\"urn:x\" x:sello=\"\" x:certificado=\"\"")},
        {"single quotes and blanks around the equals sign",
         [&] {
             std::string text = base;
             text.replace(text.find("sello=\"\""), 8, "sello = ''");
             return text.replace(text.find("certificado=\"\""), 14, "certificado\n=''");
         }()},
    };
    const std::string certificateText = Base64Encode(ReadTextFile(id.certificateFile));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSigner s = Prepared(id, c.text);
        ASSERT_EQ(s.Sign(0), SignerOk);
        // 172 characters is the full 1024-bit seal.
        ASSERT_EQ(s.Sello.size(), 172u);
        std::string written = ReadTextFile(m_tmp.File("out.xml"));
        TXMLDocument doc;
        doc.LoadFromXML(written);
        EXPECT_EQ(doc.DocumentElement().Attribute("sello"), s.Sello);
        EXPECT_EQ(doc.DocumentElement().Attribute("certificado"), certificateText);
        // Nothing else changed: without the two values the file is the text given.
        written.replace(written.find(s.Sello), s.Sello.size(), "");
        written.replace(written.find(certificateText), certificateText.size(), "");
        EXPECT_EQ(written, c.text);
    }
}

TEST_F(SignerTest, DocumentOutsideTheCfdiNamespaceIsNotSealed) {
    const Identity& id = Generated(1024);
    const std::string base = Invoice(Party{}, Party{}, id.number);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = base;
        // The search resumes after the inserted text, so a replacement that contains from is not
        // replaced again.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        // The root must be Comprobante in the CFDI 3 namespace. Another namespace, the CFD 2 one,
        // another element name or no namespace must all give SignerUnexpected, no file and no
        // seal.
        std::string name, text;
    } cases[] = {
        {"another namespace", replaced("http://www.sat.gob.mx/cfd/3", "urn:otro")},
        {"the namespace of CFD 2", replaced("http://www.sat.gob.mx/cfd/3", "http://www.sat.gob.mx/cfd/2")},
        {"a root that is not Comprobante", replaced("cfdi:Comprobante", "cfdi:Recibo")},
        {"no namespace", "<Comprobante version=\"3.2\" sello=\"\" certificado=\"\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_tmp.File("out.xml"));
        TSigner s = Prepared(id, c.text);
        EXPECT_EQ(s.Sign(0), SignerUnexpected);
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_EQ(s.Sello, "");
        EXPECT_EQ(s.CadenaOriginal, "");
    }
}

TEST_F(SignerTest, OnlyACertificateWithItsNumberIsEmbedded) {
    const Identity& id = Generated(1024);
    // Certificates of the same key whose serials are not the ASCII of digits; read as every second
    // hexadecimal digit they would give the numbers "EDEF" and "1234".
    auto certificateWithSerial = [&](const std::string& serial) {
        std::string file = m_tmp.File(serial + ".cer");
        // Every certificate carries the identity's own key and differs only in its serial, so only
        // the serial can cause a refusal.
        RunCommand("openssl req -new -x509 -key '" + id.keyPemFile + "' -subj /CN=x -days 30 -set_serial " +
                   serial + " -outform DER -out '" + file + "'");
        return file;
    };
    std::string text = m_tmp.File("text.cer");
    WriteTextFile(text, "no soy un certificado");
    struct Case {
        // Only a real certificate, DER or PEM, is accepted. Keys, plain text and the two serials
        // must fail with the "en Certificado" message.
        std::string name, file;
        bool accepted;
    } cases[] = {
        {"encrypted key named as the certificate", id.keyFile, false},
        {"unencrypted key named as the certificate", id.keyPemFile, false},
        {"text", text, false},
        {"serial 0E0D0E0F", certificateWithSerial("0x0E0D0E0F"), false},
        {"serial 01020304", certificateWithSerial("0x01020304"), false},
        {"DER certificate", id.certificateFile, true},
        {"PEM certificate", m_tmp.File("pem.cer"), true},
    };
    // The PEM copy is made after the case list names it but before the loop checks that it exists.
    RunCommand("openssl x509 -inform DER -in '" + id.certificateFile + "' -out '" + m_tmp.File("pem.cer") +
               "'");
    const std::string derText = Base64Encode(ReadTextFile(id.certificateFile));
    const std::string text32 = Invoice(Party{}, Party{}, id.number);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FileExists(c.file));
        fs::remove(m_tmp.File("out.xml"));
        m_dialogs.ClearCalls();
        TSigner s = Prepared(id, text32);
        s.SetCertificateFile(c.file);
        // SignerOk in every case: a certificate problem is reported by message, not by status.
        EXPECT_EQ(s.Sign(0), SignerOk);
        if (c.accepted) {
            EXPECT_TRUE(m_dialogs.Messages().empty());
            TXMLDocument doc;
            doc.LoadFromFile(m_tmp.File("out.xml"));
            // Even when read from the PEM file, the embedded certificado is the Base64 of the DER
            // bytes.
            EXPECT_EQ(doc.DocumentElement().Attribute("certificado"), derText);
            continue;
        }
        auto messages = m_dialogs.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Error: en Certificado");
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_EQ(s.Sello, "");

        // Its number is refused the same way, from the file and from its Base64 text.
        if (c.name.starts_with("serial")) {
            m_dialogs.ClearCalls();
            s.SetCertificateText(Base64Encode(ReadTextFile(c.file)));
            std::string number = "x";
            EXPECT_EQ(s.GetCertificateNumber(number), SignerOk);
            EXPECT_EQ(number, "");
            EXPECT_EQ(s.GetCertificateNumberFromText(number), SignerOk);
            EXPECT_EQ(number, "");
            EXPECT_EQ(m_dialogs.Messages().size(), 2u);
        }
    }
}

// Documents that attack the XML parser, through every entry point of the fiscal core: the sealer,
// both verify operations and the reader. Each is refused with its error, nothing of it expanded.
TEST_F(SignerTest, HostileDocumentsAreRefusedUnexpandedByEveryEntryPoint) {
    const Identity& id = Generated(1024);
    WriteTextFile(m_tmp.File("secret.txt"), "TOP SECRET");
    const std::string documentFile = m_tmp.File("hostile.xml");
    for (const HostileDocument& d : HostileCfdiDocuments(m_tmp.File("secret.txt"))) {
        SCOPED_TRACE(d.name);
        WriteTextFile(documentFile, d.text);

        TSigner sealer = Prepared(id, d.text);
        // Sign must return SignerUnexpected, write no file and keep no seal.
        EXPECT_TRUE(RefusedUnexpanded([&] { EXPECT_EQ(sealer.Sign(0), SignerUnexpected); }));
        EXPECT_FALSE(FileExists(m_tmp.File("out.xml")));
        EXPECT_EQ(sealer.Sello, "");

        TSigner verifier;
        verifier.SetXmlFile(documentFile);
        verifier.SetCertificateFile(id.certificateFile);
        verifier.SetCertificateText(X509Certificate::FromFile(id.certificateFile).Base64());
        // Any seal will do: the document must be refused with SignerUnexpected, not judged No
        // Valido.
        verifier.SetSealToVerify("AAAA");
        // Both verify methods are called through a member pointer with the same setup, and each
        // must clear result.
        for (auto verify : {&TSigner::VerifyWithCertificateFile, &TSigner::VerifyWithCertificateText}) {
            std::string result = "x";
            EXPECT_TRUE(RefusedUnexpanded([&] { EXPECT_EQ((verifier.*verify)(result), SignerUnexpected); }));
            EXPECT_EQ(result, "");
        }

        TXMLDocument component;
        std::string error;
        EXPECT_TRUE(RefusedUnexpanded([&] {
            try {
                TCFDReader reader(documentFile, component);
                ADD_FAILURE() << "the reader accepted it";
            } catch (const EXMLDoctypeError& e) {
                EXPECT_TRUE(d.doctype) << e.what();
                error = e.what();
            } catch (const EXMLDocError& e) {
                EXPECT_FALSE(d.doctype) << e.what();
                error = e.what();
            }
        }));
        EXPECT_NE(error.find(d.doctype ? "DOCTYPE" : "depth"), std::string::npos) << error;
        EXPECT_TRUE(m_dialogs.Messages().empty());
    }

    // A normal document still seals and verifies.
    const std::string normal = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" "
                               "fecha=\"2026-12-13T10:15:00\" sello=\"\" noCertificado=\"" +
                               id.number +
                               "\" certificado=\"\" subTotal=\"1.00\" total=\"1.00\" "
                               "tipoDeComprobante=\"ingreso\" formaDePago=\"x\" metodoDePago=\"01\" "
                               "LugarExpedicion=\"x\"><cfdi:Emisor rfc=\"AAA010101AAA\"/>"
                               "<cfdi:Receptor rfc=\"XAXX010101000\"/></cfdi:Comprobante>\n";
    TSigner sealer = Prepared(id, normal);
    ASSERT_EQ(sealer.Sign(0), SignerOk);
    EXPECT_EQ(sealer.Sello.size(), 172u);
    TSigner verifier;
    verifier.SetXmlFile(m_tmp.File("out.xml"));
    verifier.SetCertificateFile(id.certificateFile);
    verifier.SetSealToVerify(sealer.Sello);
    std::string result;
    EXPECT_EQ(verifier.VerifyWithCertificateFile(result), SignerOk);
    EXPECT_EQ(result, "Valido");
}

TEST_F(SignerTest, NewSignerHasNoSealAndSettersKeepTheirValues) {
    TSigner s;
    // A new signer reports an empty seal and cadena through the getters; each setter then stores
    // its value in the public field of the same purpose.
    std::string out = "x";
    EXPECT_EQ(s.GetSello(out), SignerOk);
    EXPECT_EQ(out, "");
    EXPECT_EQ(s.GetCadenaOriginal(out), SignerOk);
    EXPECT_EQ(out, "");
    s.SetCertificateFile("a.cer");
    s.SetKeyFile("a.key");
    s.SetKeyPassword("p");
    s.SetXmlFile("a.xml");
    s.SetXmlText("<a/>");
    s.SetCertificateText("QQ==");
    s.SetSealToVerify("Qg==");
    EXPECT_EQ(s.CertificateFile + s.KeyFile + s.KeyPassword + s.XmlFile + s.XmlText + s.CertificateText +
                  s.SealToVerify,
              "a.cera.keypa.xml<a/>QQ==Qg==");
}

TEST_F(SignerTest, VerificationUsesTheDigestOfTheDocumentVersion) {
    // CFD 2.0 seals were made over MD5 until the end of 2010, later ones and later schemes over SHA-1.
    const Identity& id = Generated(1024);
    // The key is opened directly so a seal can be made with either digest, outside Sign's own
    // choice.
    RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8File(id.keyFile, id.password);
    struct Case {
        // version and fecha together decide the digest: only a 2.0 document up to the last second
        // of its period takes MD5, and one second later it takes SHA-1. Each case also signs with
        // the other digest, which must be refused.
        std::string version, fecha;
        DigestAlgorithm right, wrong;
    } cases[] = {{"3.2", "2026-12-13T10:15:00", DigestAlgorithm::Sha1, DigestAlgorithm::Md5},
                 {"3.0", "2011-06-01T10:15:00", DigestAlgorithm::Sha1, DigestAlgorithm::Md5},
                 {"2.2", "2012-03-01T10:15:00", DigestAlgorithm::Sha1, DigestAlgorithm::Md5},
                 {"2.0", "2010-12-31T23:59:59", DigestAlgorithm::Md5, DigestAlgorithm::Sha1},
                 {"2.0", "2011-01-01T00:00:00", DigestAlgorithm::Sha1, DigestAlgorithm::Md5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.fecha);
        std::string text = Invoice(Party{}, Party{}, id.number);
        text.replace(text.find("version=\"3.2\""), 13, "version=\"" + c.version + "\"");
        text.replace(text.find("2026-12-13T10:15:00"), 19, c.fecha);
        WriteTextFile(m_tmp.File("doc.xml"), text);
        TXMLDocument doc;
        doc.LoadFromFile(m_tmp.File("doc.xml"));
        // The cadena is built from the same document the verifier will read.
        std::string cadena = MakeCadenaOriginal(doc);
        TSigner v;
        v.SetXmlFile(m_tmp.File("doc.xml"));
        v.SetCertificateFile(id.certificateFile);
        std::string result;
        v.SetSealToVerify(key.SignBase64(cadena, c.right));
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "Valido");
        v.SetSealToVerify(key.SignBase64(cadena, c.wrong));
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "No Valido");
        // A seal that is not Base64 is answered No Valido with SignerOk, not treated as an error.
        v.SetSealToVerify("not base64!");
        EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
        EXPECT_EQ(result, "No Valido");
    }
}

TEST_F(SignerTest, ChangedStylesheetIsReadAgain) {
    // The compiled stylesheet is kept between calls; a new file in its place must be used at once.
    const Identity& id = Generated(1024);
    std::string text = Invoice(Party{}, Party{}, id.number);
    TSigner s = Prepared(id, text);
    ASSERT_EQ(s.Sign(0), SignerOk);
    // The stylesheet outputs fixed text. The expected cadena is that output with one more bar at
    // each end, proving the new file was used instead of the one compiled in the first call.
    WriteTextFile(m_tmp.File("ostring.xsl"),
                  "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:output method=\"text\"/><xsl:template "
                  "match=\"*\">|otra|cadena</xsl:template></xsl:stylesheet>");
    ASSERT_EQ(s.Sign(0), SignerOk);
    EXPECT_EQ(s.CadenaOriginal, "||otra|cadena||");

    // Another folder's stylesheet is another file.
    TempFolder other;
    ASSERT_TRUE(InstallOstring(other.Path()));
    // Making the other folder current makes Sign read that folder's ostring.xsl, which gives the
    // published cadena again.
    CurrentFolder there(other.Path());
    ASSERT_EQ(s.Sign(0), SignerOk);
    EXPECT_TRUE(IsPublishedCadena(s.CadenaOriginal, text));
}

// Documents of any origin, each complement of the published chain, the published samples whole and
// documents of the earlier versions (over their own chain, a CFD 2.0 of 2010 over MD5), sealed by
// the openssl command over the published chain: the sealer's verify and the reader's cadena accept
// the seal, and refuse it once one value the chain holds has changed.
TEST_F(SignerTest, DocumentsOfAnyOriginVerifyThroughTheSealerAndTheReader) {
    if (!fs::exists(PublishedCadenaStylesheet()))
        GTEST_SKIP() << "published stylesheets not present";
    using namespace cfdi_documents;
    // value must occur in xml; replacing its first occurrence with changed alters a value the
    // cadena holds, which must break the seal. stylesheet and digest default to the published
    // chain and SHA-1.
    struct Document {
        std::string name, xml;
        // One value of the chain, and what it becomes in the changed copy.
        std::string value, changed;
        std::string stylesheet = PublishedCadenaStylesheet();
        DigestAlgorithm digest = DigestAlgorithm::Sha1;
    };
    std::vector<Document> documents;
    for (const auto& c : ComplementCases()) {
        // Only complement cases flagged readsValues are used.
        if (!c.readsValues)
            continue;
        // The complement's first value is " Ñandú 1 ..." in this variant.
        documents.push_back({c.name, DocumentWith(c, Variant::Rotated0), "Ñandú 1 ", "Ñandú 7 "});
    }
    const std::string samples = std::string(QUENTHORA_CFDI_DIR) + "/samples";
    if (fs::is_directory(samples)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(samples))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path());
        // Sorted so the samples run in a fixed order whatever the directory listing gives.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            documents.push_back(
                {file.filename().string(), ReadTextFile(file.string()), "subTotal=\"", "subTotal=\"9"});
    }
    for (const EarlierVersion& version : EarlierVersions()) {
        // Each earlier version gets the third-parties complement document built with that
        // version's pieces, checked against the version's own stylesheet, with MD5 only for CFD
        // 2.0.
        ComplementCase terceros;
        for (const auto& c : ComplementCases())
            if (std::string(c.name).find("third parties") != std::string::npos)
                terceros = c;
        const Pieces p = Filled(version.pieces, Variant::Rotated0);
        const std::string stylesheet = std::string(QUENTHORA_CFDI_DIR) + "/" + version.stylesheet;
        const DigestAlgorithm digest =
            std::string(version.name) == "CFD 2.0" ? DigestAlgorithm::Md5 : DigestAlgorithm::Sha1;
        documents.push_back({version.name, DocumentWith(terceros, Variant::Rotated0, p), "subTotal=\"",
                             "subTotal=\"9", stylesheet, digest});
    }

    const Identity& id = Generated(2048);
    const std::string certificateText = Base64Encode(ReadTextFile(id.certificateFile));
    // The public key checks the reader's cadena on its own, apart from TSigner.
    const RsaPublicKey publicKey = X509Certificate::FromFile(id.certificateFile).PublicKey();
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        const std::string published = PublishedCadena(d.xml, d.stylesheet);
        // The published cadena must start with "||" and hold more than bare separators, or the
        // stylesheet gave nothing to seal.
        ASSERT_EQ(published.rfind("||", 0), 0u) << published;
        ASSERT_GT(published.size(), 20u) << published;
        WriteTextFile(m_tmp.File("cadena.txt"), published);
        const std::string seal = OpensslSeal(id.keyPemFile, m_tmp.File("cadena.txt"),
                                             d.digest == DigestAlgorithm::Md5 ? "md5" : "sha1");
        // 344 characters is a full 2048-bit seal, so openssl did sign.
        ASSERT_EQ(seal.size(), 344u);

        for (bool changed : {false, true}) {
            SCOPED_TRACE(changed ? "one value changed" : "as sealed");
            std::string xml = d.xml;
            if (changed) {
                const size_t at = xml.find(d.value);
                ASSERT_NE(at, std::string::npos);
                xml.replace(at, d.value.size(), d.changed);
            }
            WriteTextFile(m_tmp.File("doc.xml"), xml);
            const std::string expected = changed ? "No Valido" : "Valido";

            TSigner v;
            v.SetXmlFile(m_tmp.File("doc.xml"));
            v.SetSealToVerify(seal);
            v.SetCertificateText(certificateText);
            v.SetCertificateFile(id.certificateFile);
            std::string result;
            EXPECT_EQ(v.VerifyWithCertificateText(result), SignerOk);
            EXPECT_EQ(result, expected);
            EXPECT_EQ(v.VerifyWithCertificateFile(result), SignerOk);
            EXPECT_EQ(result, expected);

            TXMLDocument component;
            TCFDReader reader(m_tmp.File("doc.xml"), component);
            // The reader's cadena must equal the published one, and the seal must verify over it,
            // only for the untouched document.
            EXPECT_EQ(reader.CadenaOriginal == published, !changed);
            EXPECT_EQ(publicKey.VerifyBase64(reader.CadenaOriginal, seal, d.digest), !changed);
        }
    }
    // No document of any origin may show a dialog message.
    EXPECT_TRUE(m_dialogs.Messages().empty());
}
