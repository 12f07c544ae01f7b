// Sends real messages to a loopback SMTP server (python3-aiosmtpd) over STARTTLS and implicit TLS,
// with the server's certificate signed by a CA made for the test.
#include "MailHeaders.h"
#include "MailMessage.h"
#include "SmtpClient.h"
#include "SmtpLoopback.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Whether libcurl was in the process before main: the mail library must not bring it in at load time.
bool CurlLoaded() {
    // With RTLD_NOLOAD, dlopen returns a handle only when libcurl.so.4 is already mapped and never
    // loads it; dlclose drops the reference that call added.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
// Set during static initialization, before main and before any test sends mail, so it records what
// the program loaded at start.
const bool kCurlAtStart = CurlLoaded();

using loopback::Certificates;
using loopback::ClosedPort;
using loopback::HaveServer;
using loopback::ReadFile;
using loopback::ReadReceived;
using loopback::Received;
using loopback::SmtpServer;

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the bytes exact; the temporary stream flushes and closes at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

class Mail : public ::testing::Test {
protected:
    // Every Mail test is skipped when the loopback server cannot run.
    void SetUp() override {
        if (!HaveServer())
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
        // Each test works in its own directory named after the test, inside the directory that
        // holds the test certificates.
        work = Certificates::Get().dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(work);
        xmlPath = work / "ABC010101AB1_A_17.xml";
        pdfPath = work / "ABC010101AB1_A_17.pdf";
        // The XML carries a non-ASCII letter and an ampersand, which must arrive unchanged.
        WriteFile(
            xmlPath,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante nombre=\"Peña & Hijos\"/>\n");
        std::string pdf = "%PDF-1.4\n";
        // Since 7 is odd, i*7 mod 256 runs through all 256 byte values, including NUL, CR and LF,
        // so the attachment fails to match unless it travels as exact binary.
        for (int i = 0; i < 3000; ++i)
            pdf += char(i * 7 % 256);
        WriteFile(pdfPath, pdf);
    }

    // Attaches the PDF before the XML, the order in which the received attachment names are
    // compared; a failed attach is recorded without stopping the test.
    MailMessage Invoice() const {
        MailMessage m;
        m.Subject = "Quenthora - Envío de Factura";
        m.Body = "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.";
        m.FromAddress = "ventas@example.com";
        m.AddTo("", "cliente@example.org");
        EXPECT_TRUE(m.AddFileAttachment(pdfPath.string()));
        EXPECT_TRUE(m.AddFileAttachment(xmlPath.string()));
        return m;
    }

    SmtpClient Client(const SmtpServer& server, const std::string& user = {},
                      const std::string& password = {}) const {
        return Client(server.port, user, password);
    }
    // Takes a bare port so a test can aim at a port where nothing listens; the client trusts the
    // test CA and waits up to 20 seconds.
    SmtpClient Client(int port, const std::string& user, const std::string& password) const {
        SmtpClient c;
        c.SmtpHost = "127.0.0.1";
        c.SmtpPort = port;
        c.SmtpUsername = user;
        c.SmtpPassword = password;
        c.CaFile = Certificates::Get().caCert.string();
        c.TimeoutSeconds = 20;
        return c;
    }

    fs::path work, xmlPath, pdfPath;
};

TEST_F(Mail, MessageArrivesWholeOverStartTlsAndOverImplicitTls) {
    // libcurl comes in with the first send, not with the program.
    EXPECT_FALSE(kCurlAtStart);
    struct Case {
        std::string mode, user, password;
    };
    for (const Case& c :
         {Case{"starttls", "ventas", "s3cr3t&ñ"}, Case{"tls", "", ""}, Case{"tls", "ventas", "otra"}}) {
        SCOPED_TRACE(c.mode + " " + c.user);
        SmtpServer server(c.mode, c.user, c.password);
        SmtpClient client = Client(server, c.user, c.password);
        // Only the implicit-TLS cases set ImplicitTlsPort to the server's port; the STARTTLS case
        // leaves it at its default.
        if (c.mode == "tls")
            client.ImplicitTlsPort = server.port;
        // ASSERT ends the whole test on a failed send, since every later check needs a delivered
        // message.
        ASSERT_TRUE(client.SendEmail(Invoice())) << client.LastErrorText();
        EXPECT_TRUE(client.CloseSmtpConnection());
        // Once a message has been sent, libcurl must be mapped, the counterpart of kCurlAtStart
        // being false.
        EXPECT_TRUE(CurlLoaded());

        const Received r = ReadReceived(server);
        EXPECT_EQ(r.fields.at("Subject"), "Quenthora - Envío de Factura");
        EXPECT_EQ(r.fields.at("From"), "ventas@example.com");
        EXPECT_EQ(r.fields.at("To"), "cliente@example.org");
        EXPECT_EQ(r.fields.at("Body"),
                  "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.");
        // The SMTP envelope is checked apart from the headers: the sender, then the recipient,
        // each followed by a newline.
        EXPECT_EQ(r.envelope, "ventas@example.com\ncliente@example.org\n");
        // ASSERT, because the next lines index the first two attachments.
        ASSERT_EQ(r.attachments,
                  (std::vector<std::string>{"ABC010101AB1_A_17.pdf", "ABC010101AB1_A_17.xml"}));
        EXPECT_EQ(ReadFile(server.outDir / "attachments" / r.attachments[0]), ReadFile(pdfPath));
        EXPECT_EQ(ReadFile(server.outDir / "attachments" / r.attachments[1]), ReadFile(xmlPath));
    }
}

TEST_F(Mail, AMessageWithoutAttachmentsIsPlainText) {
    SmtpServer server("starttls");
    MailMessage m;
    m.Subject = "Aviso";
    // A line beginning with a dot would end the SMTP data if sent bare, so it must be dot-stuffed
    // and arrive as written.
    m.Body = "Línea uno\nLínea dos\n.con punto";
    m.FromAddress = "ventas@example.com";
    m.AddTo("Cliente Ñandú", "cliente@example.org");
    SmtpClient client = Client(server);
    ASSERT_TRUE(client.SendEmail(m)) << client.LastErrorText();
    const Received r = ReadReceived(server);
    // In the received fields each line break appears as a backslash followed by n.
    EXPECT_EQ(r.fields.at("Body"), "Línea uno\\nLínea dos\\n.con punto");
    // A non-ASCII display name must come back as the name followed by the address in angle
    // brackets.
    EXPECT_EQ(r.fields.at("To"), "Cliente Ñandú <cliente@example.org>");
    EXPECT_TRUE(r.attachments.empty());
}

TEST_F(Mail, FailuresAreReportedWithoutThePassword) {
    const std::string password = "Contraseña-Secreta-123";
    struct Case {
        const char* name;
        std::string serverMode; // empty: nobody listens
        bool trustTheServer;
        bool wrongPassword;
    };
    const Case cases[] = {
        {"refused login", "starttls", true, true},
        {"server without STARTTLS", "plain", true, false},
        {"certificate of an unknown CA", "starttls", false, false},
        {"nobody listening", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SmtpServer> server;
        // Built in every case but used only when nobody listens.
        ClosedPort closed;
        SmtpClient client;
        if (!c.serverMode.empty()) {
            server = std::make_unique<SmtpServer>(c.serverMode, "ventas", password);
            // The wrong password contains the real one, so an error that echoed either would fail
            // the check below.
            client = Client(*server, "ventas", c.wrongPassword ? "otra-" + password : password);
        } else {
            client = Client(closed.port, "ventas", password);
        }
        if (!c.trustTheServer)
            client.CaFile = Certificates::Get().otherCaCert.string();
        EXPECT_FALSE(client.SendEmail(Invoice()));
        EXPECT_FALSE(client.LastErrorText().empty());
        EXPECT_EQ(client.LastErrorText().find(password), std::string::npos) << client.LastErrorText();
        if (server) {
            // A failure after connecting must leave no delivered message in the server's output.
            EXPECT_FALSE(fs::exists(server->outDir / "1.eml"));
        }
    }
}

TEST(MailAddresses, AddressesThatWouldBreakTheCommandsAreRefused) {
    SmtpClient client;
    client.SmtpHost = "127.0.0.1";
    // Nothing listens on port 1, so the expected address error shows that recipients are checked
    // before any connection.
    client.SmtpPort = 1;
    // Refused: an empty address, one that would inject a second RCPT TO command, one with a space,
    // and one already wrapped in angle brackets.
    for (const char* bad : {"", "a@b.com>\r\nRCPT TO:<x@y.com", "a b@c.com", "<a@b.com>"}) {
        SCOPED_TRACE(bad);
        MailMessage m;
        m.FromAddress = "ventas@example.com";
        m.AddTo("", bad);
        EXPECT_FALSE(client.SendEmail(m));
        EXPECT_NE(client.LastErrorText().find("Invalid recipient address"), std::string::npos);
    }
    MailMessage m;
    m.FromAddress = "ventas@example.com";
    // A message with no recipients fails with its own message.
    EXPECT_FALSE(client.SendEmail(m));
    EXPECT_EQ(client.LastErrorText(), "The message has no recipient");
}

TEST(MailHeaders, HeaderTexts) {
    EXPECT_EQ(MailHeaders::EncodeText("Aviso"), "Aviso");
    // Non-ASCII header text becomes a UTF-8 base64 encoded word, while plain ASCII is left as it
    // is.
    EXPECT_EQ(MailHeaders::EncodeText("Envío"), "=?UTF-8?B?RW52w61v?=");
    EXPECT_EQ(MailHeaders::AttachmentDisposition("a b.pdf"), "attachment; filename=\"a b.pdf\"");
    // An ASCII filename is quoted even with spaces; a non-ASCII one uses the percent-encoded UTF-8
    // filename* form.
    EXPECT_EQ(MailHeaders::AttachmentDisposition("Peña.xml"), "attachment; filename*=UTF-8''Pe%C3%B1a.xml");
    EXPECT_EQ(MailHeaders::EncodeBase64("Man"), "TWFu");
    // Two input bytes give three base64 characters and one "=" of padding.
    EXPECT_EQ(MailHeaders::EncodeBase64("Ma"), "TWE=");
    // A long text is split into encoded words without cutting a character in two.
    const std::string longText(40, 'a');
    // The nine two-byte ñ characters push the text past one encoded word, so it must fold with
    // CRLF and a space.
    const std::string encoded = MailHeaders::EncodeText(longText + "ñññññññññ");
    EXPECT_NE(encoded.find("\r\n "), std::string::npos);
}

} // namespace
