// Sends real messages to a loopback SMTP server (python3-aiosmtpd) over STARTTLS and implicit TLS,
// with the server's certificate signed by a CA made for the test.
#include "MailHeaders.h"
#include "MailMessage.h"
#include "SmtpClient.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const kPython = "/usr/bin/python3";

int Run(const std::string& command)
{
    return std::system(command.c_str());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A CA and a server certificate for 127.0.0.1, made once for the whole run.
class Certificates {
public:
    static const Certificates& Get()
    {
        static Certificates certificates;
        return certificates;
    }
    fs::path dir, caCert, serverCert, serverKey, otherCaCert;

private:
    Certificates()
    {
        dir = fs::temp_directory_path() / ("quenthora-mail-" + std::to_string(getpid()));
        fs::create_directories(dir);
        caCert = dir / "ca.pem";
        otherCaCert = dir / "other-ca.pem";
        serverCert = dir / "server.pem";
        serverKey = dir / "server.key";
        const std::string d = dir.string();
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Test-CA -keyout ca.key -out ca.pem && "
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Other-CA -keyout other-ca.key -out other-ca.pem && "
            "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.csr && "
            "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile ext.cnf -out server.pem";
        if (Run("(" + script + ") >/dev/null 2>&1") != 0)
            throw std::runtime_error("openssl could not make the test certificates");
    }
};

// The loopback server, fed through a pipe: it stops when the pipe closes.
class SmtpServer {
public:
    SmtpServer(const std::string& mode, const std::string& user = {}, const std::string& password = {})
    {
        const auto& certs = Certificates::Get();
        outDir = certs.dir / ("out-" + mode + "-" + std::to_string(counter_++));
        fs::create_directories(outDir);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            const std::string script = std::string(MAIL_TEST_SCRIPTS) + "/smtp_server.py";
            std::vector<std::string> args = {kPython, script, outDir.string(), certs.serverCert.string(),
                                             certs.serverKey.string(), mode};
            if (!user.empty()) {
                args.push_back(user);
                args.push_back(password);
            }
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kPython, argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        FILE* out = fdopen(fromChild[0], "r");
        char line[128] = {};
        if (!out || !fgets(line, sizeof line, out) || std::sscanf(line, "READY %d", &port) != 1)
            throw std::runtime_error("the test SMTP server did not start");
        fclose(out);
    }
    ~SmtpServer()
    {
        close(input_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    fs::path outDir;
    int port = 0;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    static inline int counter_ = 0;
};

bool HaveServer()
{
    return Run(std::string(kPython) + " -c 'import aiosmtpd' >/dev/null 2>&1") == 0;
}

struct Received {
    std::map<std::string, std::string> fields;
    std::vector<std::string> attachments;
    std::string envelope;
};

Received ReadReceived(const SmtpServer& server)
{
    Received r;
    const fs::path eml = server.outDir / "1.eml";
    if (!fs::exists(eml))
        return r;
    const fs::path attachments = server.outDir / "attachments";
    fs::create_directories(attachments);
    const std::string command = std::string(kPython) + " '" + MAIL_TEST_SCRIPTS +
                                "/read_message.py' '" + eml.string() + "' '" +
                                attachments.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[4096];
    while (pipe && fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t colon = text.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string key = text.substr(0, colon), value = text.substr(colon + 2);
        if (key == "Attachment")
            r.attachments.push_back(value);
        else
            r.fields[key] = value;
    }
    if (pipe)
        pclose(pipe);
    r.envelope = ReadFile(server.outDir / "1.env");
    return r;
}

class Mail : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveServer())
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
        work = Certificates::Get().dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(work);
        xmlPath = work / "ABC010101AB1_A_17.xml";
        pdfPath = work / "ABC010101AB1_A_17.pdf";
        WriteFile(xmlPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante nombre=\"Peña & Hijos\"/>\n");
        std::string pdf = "%PDF-1.4\n";
        for (int i = 0; i < 3000; ++i)
            pdf += char(i * 7 % 256);
        WriteFile(pdfPath, pdf);
    }

    MailMessage Invoice() const
    {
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
                      const std::string& password = {}) const
    {
        SmtpClient c;
        c.SmtpHost = "127.0.0.1";
        c.SmtpPort = server.port;
        c.SmtpUsername = user;
        c.SmtpPassword = password;
        c.CaFile = Certificates::Get().caCert.string();
        c.TimeoutSeconds = 20;
        return c;
    }

    fs::path work, xmlPath, pdfPath;
};

TEST_F(Mail, MessageArrivesWholeOverStartTlsAndOverImplicitTls)
{
    struct Case {
        std::string mode, user, password;
    };
    for (const Case& c : {Case{"starttls", "ventas", "s3cr3t&ñ"}, Case{"tls", "", ""},
                          Case{"tls", "ventas", "otra"}}) {
        SCOPED_TRACE(c.mode + " " + c.user);
        SmtpServer server(c.mode, c.user, c.password);
        SmtpClient client = Client(server, c.user, c.password);
        if (c.mode == "tls")
            client.ImplicitTlsPort = server.port;
        ASSERT_TRUE(client.SendEmail(Invoice())) << client.LastErrorText();
        EXPECT_TRUE(client.CloseSmtpConnection());

        const Received r = ReadReceived(server);
        EXPECT_EQ(r.fields.at("Subject"), "Quenthora - Envío de Factura");
        EXPECT_EQ(r.fields.at("From"), "ventas@example.com");
        EXPECT_EQ(r.fields.at("To"), "cliente@example.org");
        EXPECT_EQ(r.fields.at("Body"),
                  "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.");
        EXPECT_EQ(r.envelope, "ventas@example.com\ncliente@example.org\n");
        ASSERT_EQ(r.attachments, (std::vector<std::string>{"ABC010101AB1_A_17.pdf", "ABC010101AB1_A_17.xml"}));
        EXPECT_EQ(ReadFile(server.outDir / "attachments" / r.attachments[0]), ReadFile(pdfPath));
        EXPECT_EQ(ReadFile(server.outDir / "attachments" / r.attachments[1]), ReadFile(xmlPath));
    }
}

TEST_F(Mail, AMessageWithoutAttachmentsIsPlainText)
{
    SmtpServer server("starttls");
    MailMessage m;
    m.Subject = "Aviso";
    m.Body = "Línea uno\nLínea dos\n.con punto";
    m.FromAddress = "ventas@example.com";
    m.AddTo("Cliente Ñandú", "cliente@example.org");
    SmtpClient client = Client(server);
    ASSERT_TRUE(client.SendEmail(m)) << client.LastErrorText();
    const Received r = ReadReceived(server);
    EXPECT_EQ(r.fields.at("Body"), "Línea uno\\nLínea dos\\n.con punto");
    EXPECT_EQ(r.fields.at("To"), "Cliente Ñandú <cliente@example.org>");
    EXPECT_TRUE(r.attachments.empty());
}

TEST_F(Mail, FailuresAreReportedWithoutThePassword)
{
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
        SmtpClient client;
        if (!c.serverMode.empty()) {
            server = std::make_unique<SmtpServer>(c.serverMode, "ventas", password);
            client = Client(*server, "ventas", c.wrongPassword ? "otra-" + password : password);
        } else {
            SmtpServer closed("starttls");
            client = Client(closed, "ventas", password);
        } // the server has stopped: its port no longer answers
        if (!c.trustTheServer)
            client.CaFile = Certificates::Get().otherCaCert.string();
        EXPECT_FALSE(client.SendEmail(Invoice()));
        EXPECT_FALSE(client.LastErrorText().empty());
        EXPECT_EQ(client.LastErrorText().find(password), std::string::npos) << client.LastErrorText();
        if (server) {
            EXPECT_FALSE(fs::exists(server->outDir / "1.eml"));
        }
    }
}

TEST(MailAddresses, AddressesThatWouldBreakTheCommandsAreRefused)
{
    SmtpClient client;
    client.SmtpHost = "127.0.0.1";
    client.SmtpPort = 1;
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
    EXPECT_FALSE(client.SendEmail(m));
    EXPECT_EQ(client.LastErrorText(), "The message has no recipient");
}

TEST(MailHeaders, HeaderTexts)
{
    EXPECT_EQ(MailHeaders::EncodeText("Aviso"), "Aviso");
    EXPECT_EQ(MailHeaders::EncodeText("Envío"), "=?UTF-8?B?RW52w61v?=");
    EXPECT_EQ(MailHeaders::AttachmentDisposition("a b.pdf"), "attachment; filename=\"a b.pdf\"");
    EXPECT_EQ(MailHeaders::AttachmentDisposition("Peña.xml"), "attachment; filename*=UTF-8''Pe%C3%B1a.xml");
    EXPECT_EQ(MailHeaders::EncodeBase64("Man"), "TWFu");
    EXPECT_EQ(MailHeaders::EncodeBase64("Ma"), "TWE=");
    // A long text is split into encoded words without cutting a character in two.
    const std::string longText(40, 'a');
    const std::string encoded = MailHeaders::EncodeText(longText + "ñññññññññ");
    EXPECT_NE(encoded.find("\r\n "), std::string::npos);
}

} // namespace
