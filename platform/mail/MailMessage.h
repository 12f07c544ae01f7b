#pragma once
// One outgoing e-mail: subject, plain-text body, sender, recipients and file attachments, rendered
// as a MIME message (multipart/mixed when it has attachments).

#include <ctime>
#include <string>
#include <vector>

class MailMessage {
public:
    struct Attachment {
        std::string fileName; // name shown to the receiver (the file's own name)
        std::string contentType;
        std::string bytes;
    };

    std::string Subject;
    std::string Body;
    std::string FromName;
    std::string FromAddress;

    void AddTo(const std::string& name, const std::string& address);
    // Reads the file now; false (and nothing attached) when it cannot be read.
    bool AddFileAttachment(const std::string& path);

    const std::vector<std::pair<std::string, std::string>>& To() const { return to_; }
    const std::vector<Attachment>& Attachments() const { return attachments_; }

    // The message text with CRLF line ends, ready for the SMTP DATA phase.
    std::string Render(std::time_t when) const;

private:
    std::vector<std::pair<std::string, std::string>> to_;
    std::vector<Attachment> attachments_;
};
