#pragma once
// Sends one message over SMTP with libcurl, loaded on the first send. Port 465 speaks TLS from the first
// byte; any other port must accept STARTTLS before the login, or nothing is sent. The server's certificate is
// always verified (the system's trust store, or CaFile). Errors never carry the password.

#include "MailMessage.h"

#include <string>

class SmtpClient {
public:
    std::string SmtpHost;
    int SmtpPort = 587;
    std::string SmtpUsername;
    std::string SmtpPassword;
    int ImplicitTlsPort = 465; // the port whose server speaks TLS from the first byte
    std::string CaFile;        // extra trust anchors in PEM; empty for the system's store
    long TimeoutSeconds = 60;

    // True when the server accepted the message for every recipient.
    bool SendEmail(const MailMessage& message);
    // Ends the session after a send; each send opens and closes its own connection, so there is
    // nothing left to close.
    bool CloseSmtpConnection() { return true; }

    const std::string& LastErrorText() const { return lastError_; }

private:
    std::string lastError_;
};
