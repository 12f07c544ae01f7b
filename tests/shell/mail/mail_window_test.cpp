// The mail settings window and the send-by-mail window, sending to a loopback SMTP server over
// STARTTLS and implicit TLS with the server's certificate checked against a CA made for the test.
#include "CorreoConfiguracion.h"
#include "CorreoReglas.h"
#include "MailFixture.h"
#include "SmtpLoopback.h"
#include "Unit36.h"

#include "Exceptions.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Texts the send window shows after a send succeeds or fails; several tests compare the one
// recorded message against them.
const char* const kEnviado = "¡Correo enviado con éxito!";
const char* const kFallo =
    "No se ha podido enviar el correo, revise la información proporcionada y vuelva a intentarlo";

TEST(CorreoReglas, SenderAddressCheck) {
    struct Case {
        const char* address;
        bool valid;
    };
    // The cases show that the domain needs a "." that is neither its first nor last character nor
    // second to last, that ".." anywhere fails, and that only ASCII letters, digits, "-", "." and
    // "_" pass.
    const Case cases[] = {
        {"ventas@a.mx", true},      // domain of one letter, a dot and two letters
        {"ventas@a.m", false},      // fewer than 4 characters
        {"ventas@.abc.mx", false},  // domain begins with "."
        {"ventas@abc.mx.", false},  // ends with "."
        {"ventas@abc.m", false},    // "." second to last
        {"ven..tas@abc.mx", false}, // ".." anywhere
        {"ventas@abc..mx", false},
        {"ventasabc.mx", false},      // no "@"
        {"ventas@abcdmx", false},     // no "." in the domain
        {"@abc.mx", true},            // an empty local part passes
        {"ventas@abc@x.mx", false},   // a second "@" is a bad domain character
        {"Juan.Pérez@abc.mx", false}, // accented letter
        {"mi correo@abc.mx", false},  // blank
        {"j_p-1.x@sub.abc.com.mx", true},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Correo::esCorreoValido(c.address), c.valid);
    }
    // The character check accepts the empty string, since there is nothing to reject, and refuses
    // "+" even though it is common in real addresses.
    EXPECT_TRUE(Correo::caracteresCorreo(""));
    EXPECT_TRUE(Correo::caracteresCorreo("Az09-._"));
    EXPECT_FALSE(Correo::caracteresCorreo("a+b"));
}

TEST(CorreoReglas, PdfPathIsWhereTheRendererFilesIt) {
    // The path swaps the xmlexped folder for pdfexped and only the last ".xml" for ".pdf";
    // "a.xml.xml" keeps its first ".xml".
    EXPECT_EQ(Correo::RutaPdf("/q/xmlexped/AAA/A1-u.xml"), "/q/pdfexped/AAA/A1-u.pdf");
    EXPECT_EQ(Correo::RutaPdf("/q/xmlexped/a.xml.xml"), "/q/pdfexped/a.xml.pdf");
    // A path that would stay the XML's own gives none: the XML is never sent as the PDF.
    EXPECT_EQ(Correo::RutaPdf("/q/XMLEXPED/AAA/A1-u.XML"), "");
}

using MailSettings = MailFixture;

TEST_F(MailSettings, ProvidersFillHostAndPortAndSaveWritesTheFirstRowWithoutPassword) {
    auto* w = new TCorreoConfiguracion(app.get());
    EXPECT_EQ(w->Caption(), "CorreoConfiguracion");
    EXPECT_EQ(w->Edit1->Text(), "");
    // Four providers, "otro" last; the first three must fill a host and the ports 465, 465 and
    // 587.
    ASSERT_EQ(w->ComboBox1->Items().Count(), 4);
    EXPECT_EQ(w->ComboBox1->Items()[3], "otro");
    const char* puertos[] = {"465", "465", "587"};
    for (int i = 0; i < 3; ++i) {
        w->ComboBox1->SetItemIndex(i);
        w->ComboBox1Change(nullptr);
        EXPECT_FALSE(w->Edit1->Text().empty());
        EXPECT_EQ(w->Edit2->Text(), puertos[i]);
    }
    // Choosing "otro" empties both host and port so the user types their own.
    w->ComboBox1->SetItemIndex(3);
    w->ComboBox1Change(nullptr);
    EXPECT_EQ(w->Edit1->Text(), "");
    EXPECT_EQ(w->Edit2->Text(), "");

    // Two saves in a row must leave one row: saving overwrites the first row rather than
    // appending, and the password column stays empty.
    for (const char* host : {"smtp.uno.mx", "smtp.dos.mx"}) {
        w->Edit1->SetText(host);
        w->Edit2->SetText("587");
        w->Edit3->SetText("ventas");
        w->Action1->Execute();
    }
    EXPECT_EQ(FilasMail(), (std::vector<std::string>{"smtp.dos.mx|587|ventas|"}));
    const auto mensajes = dialogs.Messages();
    // One "Guardado con éxito" message per save.
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].caption, "Quenthora - EMail");
    EXPECT_EQ(mensajes[0].text, "Guardado con éxito");
    EXPECT_EQ(mensajes[0].icon, MsgIcon::Information);
}

TEST(CorreoReglas, PortIsAWholeNumberFrom1To65535) {
    // "00025" counts as 25 and passes; a leading blank, a sign, letters on either side, 0 and
    // anything above 65535 fail.
    const std::pair<const char*, bool> casos[] = {
        {"25", true},     {"1", true},    {"65535", true},  {"0", false},
        {"65536", false}, {"", false},    {"abc25", false}, {"25a", false},
        {" 25", false},   {"-25", false}, {"00025", true},  {"999999", false},
    };
    for (const auto& [puerto, valido] : casos)
        EXPECT_EQ(Correo::esPuertoValido(puerto), valido) << puerto;
}

// A bad port stops the save before anything is written, with a single warning.
TEST_F(MailSettings, SaveRefusesAPortOutsideOneTo65535) {
    auto* w = new TCorreoConfiguracion(app.get());
    w->Edit1->SetText("smtp.uno.mx");
    w->Edit2->SetText("abc25");
    w->Edit3->SetText("ventas");
    w->Action1->Execute();
    EXPECT_TRUE(FilasMail().empty());
    const auto mensajes = dialogs.Messages();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "El puerto debe ser un número del 1 al 65535");
    EXPECT_EQ(mensajes[0].icon, MsgIcon::Warning);
}

// With two rows present, the window loads the last one appended, not the first.
TEST_F(MailSettings, OpeningShowsTheLastRow) {
    AgregaFilaMail("smtp.viejo.mx", "25", "antes");
    AgregaFilaMail("smtp.nuevo.mx", "465", "despues");
    auto* w = new TCorreoConfiguracion(app.get());
    EXPECT_EQ(w->Edit1->Text(), "smtp.nuevo.mx");
    EXPECT_EQ(w->Edit2->Text(), "465");
    EXPECT_EQ(w->Edit3->Text(), "despues");
}

// A document under xmlexped with its PDF under pdfexped, as the editors file them.
class SendWindow : public MailFixture {
protected:
    void SetUp() override {
        MailFixture::SetUp();
        // Both folders carry the company key set in the fixture, so the window finds the PDF
        // beside the XML's path.
        xml = home.MakeFolder("xmlexped/AAA010101AAA") + "/A17-6F1C2D3E.xml";
        pdf = home.MakeFolder("pdfexped/AAA010101AAA") + "/A17-6F1C2D3E.pdf";
        WriteTextFile(
            xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante nombre=\"Peña & Hijos\"/>\n");
        // 3000 bytes whose values follow i*7 mod 256; since 7 is odd they run through all 256 byte
        // values, NUL included, so the received attachment must match byte for byte.
        std::string bytes = "%PDF-1.4\n";
        for (int i = 0; i < 3000; ++i)
            bytes += char(i * 7 % 256);
        WriteTextFile(pdf, bytes);
    }

    TForm36* Ventana(const std::string& destino = "cliente@example.org") {
        TForm36* w = TForm36::CreateConDatos(app.get(), destino, "CLIENTE SA", xml);
        // The test CA lets the window verify the loopback server's certificate.
        w->CaFile = loopback::Certificates::Get().caCert.string();
        return w;
    }

    std::string xml, pdf;
};

TEST_F(SendWindow, CreatedWithTheDocumentsData) {
    // The factory returns a plain TForm; the cast checks it is the send window.
    TForm* creada = CreaVentanaCorreo(app.get(), "cliente@example.org", "CLIENTE SA", xml);
    auto* w = dynamic_cast<TForm36*>(creada);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Enviar por e-mail");
    EXPECT_EQ(w->Edit1->Text(), "cliente@example.org");
    EXPECT_EQ(w->Edit3->Text(), xml);
    EXPECT_TRUE(w->Edit3->ReadOnly());
    EXPECT_EQ(w->Edit5->PasswordChar(), '*');
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_TRUE(w->CheckBox2->Checked());
    EXPECT_TRUE(w->retenida);
    EXPECT_EQ(w->nombreReceptor, "CLIENTE SA");
    EXPECT_EQ(w->rutaXml, xml);
    // Closing keeps the window for the main window, which frees it.
    w->Show();
    w->Action3->Execute();
    EXPECT_FALSE(w->Visible());
    w->Free();
}

TEST_F(SendWindow, RefusedBeforeSending) {
    AgregaFilaMail("127.0.0.1", "25", "ventas");
    struct Case {
        const char* name;
        std::string origen, password, documento;
        std::string text;
    };
    // Messages are matched by prefix, since the invalid-address text goes on with an example.
    const std::string noValido = "e-mail no válido, indique un mail correcto ej: ";
    // An empty password gives the same invalid-address warning as a bad sender, and a document
    // path as short as "/q/a.xml" counts as no document.
    const Case cases[] = {
        {"bad sender", "ventas@a.m", "clave", xml, noValido},
        {"empty password", "ventas@empresa.mx", "", xml, noValido},
        {"short document path", "ventas@empresa.mx", "clave", "/q/a.xml", "Indique el documento a enviar"},
        {"no document", "x", "", "", "Indique el documento a enviar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window and a cleared record, so exactly one warning is counted
        // per case.
        dialogs.ClearCalls();
        TForm36* w = TForm36::CreateConDatos(app.get(), "cliente@example.org", "", c.documento);
        w->Edit2->SetText(c.origen);
        w->Edit5->SetText(c.password);
        w->Action1->Execute();
        const auto mensajes = dialogs.Messages();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].caption, "Quenthora BUZÓN CFD");
        EXPECT_EQ(mensajes[0].text.rfind(c.text, 0), 0u) << mensajes[0].text;
        EXPECT_EQ(mensajes[0].icon, MsgIcon::Warning);
        w->Free();
    }
}

TEST_F(SendWindow, IncompleteSettingsAreNotSent) {
    // Without a row and with a row that has host and port but no user, both runs must say the mail
    // is not configured.
    for (bool conFila : {false, true}) {
        SCOPED_TRACE(conFila);
        if (conFila)
            AgregaFilaMail("127.0.0.1", "587", "");
        dialogs.ClearCalls();
        TForm36* w = Ventana();
        w->Edit2->SetText("ventas@empresa.mx");
        w->Edit5->SetText("clave");
        w->Action1->Execute();
        const auto mensajes = dialogs.Messages();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].caption, "Quenthora - EMail");
        EXPECT_EQ(mensajes[0].text, "No ha configurado su correo.");
        w->Free();
    }
}

TEST_F(SendWindow, APortThatIsNoNumberEndsWithTheConversionError) {
    // A port that is not a number makes Execute throw EConvertError, with no message box.
    AgregaFilaMail("127.0.0.1", "veinticinco", "ventas");
    TForm36* w = Ventana();
    w->Edit2->SetText("ventas@empresa.mx");
    w->Edit5->SetText("clave");
    EXPECT_THROW(w->Action1->Execute(), EConvertError);
    w->Free();
}

TEST_F(SendWindow, MessageArrivesWithSubjectBodyAndBothAttachments) {
    if (!loopback::HaveServer())
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    struct Case {
        std::string mode, user, password;
    };
    // STARTTLS with a password holding "&" and "ñ", implicit TLS without login, and implicit TLS
    // with login.
    for (const Case& c :
         {Case{"starttls", "ventas", "s3cr3t&ñ"}, Case{"tls", "", ""}, Case{"tls", "ventas", "otra"}}) {
        SCOPED_TRACE(c.mode + " " + c.user);
        loopback::SmtpServer server(c.mode, c.user, c.password);
        dialogs.ClearCalls();
        TForm36* w = Ventana();
        // Telling the window that the server's port is the implicit-TLS one makes it open TLS at
        // connect instead of upgrading with STARTTLS.
        if (c.mode == "tls")
            w->ImplicitTlsPort = server.port;
        if (c.user.empty()) {
            // "Enviar" wants a user name; a server without login is reached through EnviarCorreo.
            w->EnviarCorreo(
                "", "", "127.0.0.1", "ventas@empresa.mx", "cliente@example.org",
                "Quenthora - Envío de Factura",
                "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.", xml,
                server.port);
        } else {
            // Points the settings the window reads at the loopback server's host, port and user
            // before pressing Send.
            TTable t(session, "dbMail");
            t.Open();
            t.First();
            t.Edit();
            t.FieldByName("host").SetAsString("127.0.0.1");
            t.FieldByName("puerto").SetAsString(std::to_string(server.port));
            t.FieldByName("usuario").SetAsString(c.user);
            t.Post();
            t.Close();
            w->Edit2->SetText("ventas@empresa.mx");
            w->Edit5->SetText(c.password);
            w->Action1->Execute();
        }
        const auto mensajes = dialogs.Messages();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, kEnviado);
        w->Free();

        // Read after Free, once the window has finished with the server.
        const loopback::Received r = loopback::ReadReceived(server);
        ASSERT_TRUE(r.arrived);
        EXPECT_EQ(r.fields.at("Subject"), "Quenthora - Envío de Factura");
        EXPECT_EQ(r.fields.at("Body"),
                  "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.");
        EXPECT_EQ(r.fields.at("From"), "ventas@empresa.mx");
        EXPECT_EQ(r.fields.at("To"), "cliente@example.org");
        // Envelope sender and recipient, each ending in a newline.
        EXPECT_EQ(r.envelope, "ventas@empresa.mx\ncliente@example.org\n");
        // Attachments are named by file name, the PDF before the XML.
        ASSERT_EQ(r.attachments, (std::vector<std::string>{"A17-6F1C2D3E.pdf", "A17-6F1C2D3E.xml"}));
        EXPECT_EQ(loopback::ReadFile(server.outDir / "attachments" / r.attachments[0]), ReadTextFile(pdf));
        EXPECT_EQ(loopback::ReadFile(server.outDir / "attachments" / r.attachments[1]), ReadTextFile(xml));
    }
}

TEST_F(SendWindow, AttachmentsFollowTheirBoxes) {
    if (!loopback::HaveServer())
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    struct Case {
        bool pdf, xml;
        std::vector<std::string> attached;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {"A17-6F1C2D3E.pdf"}},
        {false, true, {"A17-6F1C2D3E.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pdf) + std::to_string(c.xml));
        loopback::SmtpServer server("starttls");
        TForm36* w = Ventana();
        w->CheckBox1->SetChecked(c.pdf);
        w->CheckBox2->SetChecked(c.xml);
        w->EnviarCorreo("", "", "127.0.0.1", "ventas@empresa.mx", "cliente@example.org", "Asunto", "Cuerpo",
                        xml, server.port);
        w->Free();
        const loopback::Received r = loopback::ReadReceived(server);
        ASSERT_TRUE(r.arrived);
        EXPECT_EQ(r.attachments, c.attached);
    }
}

TEST_F(SendWindow, FailuresWriteTheErrorTextWithoutThePassword) {
    if (!loopback::HaveServer())
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const std::string password = "Contraseña-Secreta-123";
    struct Case {
        const char* name;
        bool listening;
        bool wrongPassword;
        std::string destino;
    };
    const Case cases[] = {
        {"refused login", true, true, "cliente@example.org"},
        {"nobody listening", false, false, "cliente@example.org"},
        {"empty receiver", true, false, ""},
    };
    // CurrentFolder makes this folder the working directory, so the error file the window writes
    // by relative name lands here.
    const std::string folder = home.MakeFolder("actual");
    CurrentFolder here(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case so a file left by an earlier case cannot satisfy the check.
        fs::remove(folder + "/1error.txt");
        std::unique_ptr<loopback::SmtpServer> server;
        // ClosedPort gives a port nobody listens on; it is used only when the case has no server.
        loopback::ClosedPort closed;
        int port = closed.port;
        if (c.listening) {
            server = std::make_unique<loopback::SmtpServer>("starttls", "ventas", password);
            port = server->port;
        }
        dialogs.ClearCalls();
        TForm36* w = Ventana(c.destino);
        w->EnviarCorreo("ventas", c.wrongPassword ? "otra-" + password : password, "127.0.0.1",
                        "ventas@empresa.mx", c.destino, "Asunto", "Cuerpo", xml, port);
        w->Free();
        const auto mensajes = dialogs.Messages();
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, kFallo);
        ASSERT_TRUE(FileExists(folder + "/1error.txt"));
        const std::string error = ReadTextFile(folder + "/1error.txt");
        // The error file holds a single line of error text ending in one newline, and it must not
        // contain the password.
        EXPECT_GT(error.size(), 1u);
        EXPECT_EQ(error.back(), '\n');
        EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line only";
        EXPECT_EQ(error.find(password), std::string::npos) << error;
        // A server that was listening must have received no message.
        if (server) {
            EXPECT_FALSE(loopback::ReadReceived(*server).arrived);
        }
    }
}

TEST_F(SendWindow, ViewPdfOpensItOrSaysThereIsNone) {
    TForm36* w = Ventana();
    // With the PDF present, Action2 hands its path to the shell and shows no message.
    w->Action2->Execute();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].kind, DialogCall::Kind::Shell);
    EXPECT_EQ(dialogs.Calls()[0].text, pdf);
    w->Free();

    // Without the PDF, the same action shows an error message instead.
    fs::remove(pdf);
    dialogs.ClearCalls();
    w = Ventana();
    w->Action2->Execute();
    const auto mensajes = dialogs.Messages();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].caption, "Quenthora CFD Viewer");
    EXPECT_EQ(mensajes[0].text, "El CFD que intena ver no tiene un archivo en formato PDF");
    EXPECT_EQ(mensajes[0].icon, MsgIcon::Error);
    w->Free();
}

} // namespace
