/*
 * Builds the text that MailMessage::Render hands to SMTP. AddTo and AddFileAttachment fill the
 * recipient and attachment lists. Render combines them with the public subject, body and sender
 * fields into headers made by MailHeaders and a base64 text part. When there are attachments, it
 * wraps everything in a multipart/mixed body divided by a random boundary. Attachment content
 * types come from the file extension.
 */
#include "MailMessage.h"

#include "FileContents.h"
#include "MailHeaders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

std::string ContentTypeOf(const std::string& fileName) {
    // The extension is compared case-insensitively, so "FACTURA.XML" gets application/xml; any
    // extension not listed gets application/octet-stream.
    std::string ext = std::filesystem::path(fileName).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".xml")
        return "application/xml";
    if (ext == ".pdf")
        return "application/pdf";
    if (ext == ".txt")
        return "text/plain";
    return "application/octet-stream";
}

// Bare LF and CR become CRLF; a line that starts with "." is left to the SMTP layer.
std::string WithCrlf(const std::string& text) {
    std::string out;
    // Reserves one extra byte per 40 for line ends that grow from LF to CRLF.
    out.reserve(text.size() + text.size() / 40);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR followed by LF stays a single CRLF, and a lone CR also becomes CRLF, so "a\r\rb"
        // holds two line breaks.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Boundary() {
    std::random_device device;
    std::mt19937_64 generator(((uint64_t)device() << 32) ^ device());
    std::ostringstream out;
    // Two 64-bit draws in hex follow the fixed prefix; "=_" never occurs in base64 output, so the
    // boundary cannot appear inside the encoded parts.
    out << "=_quenthora_" << std::hex << generator() << generator();
    return out.str();
}

} // namespace

void MailMessage::AddTo(const std::string& name, const std::string& address) {
    to_.emplace_back(name, address);
}

bool MailMessage::AddFileAttachment(const std::string& path) {
    // The whole file is read into memory now, so later changes to the file do not reach the
    // message.
    std::optional<std::string> bytes = ReadFileContents(path);
    if (!bytes)
        return false;
    // Only the final name component of the path is shown to the receiver and used to pick the
    // type.
    const std::string name = std::filesystem::path(path).filename().string();
    attachments_.push_back({name, ContentTypeOf(name), std::move(*bytes)});
    return true;
}

std::string MailMessage::Render(std::time_t when) const {
    std::string out;
    out += "Date: " + MailHeaders::FormatDate(when) + "\r\n";
    out += "From: " + MailHeaders::FormatAddress(FromName, FromAddress) + "\r\n";
    std::string toLine;
    // Recipients are joined by a comma and a folded continuation line; when the list is empty, no
    // To header is written.
    for (const auto& [name, address] : to_) {
        if (!toLine.empty())
            toLine += ",\r\n ";
        toLine += MailHeaders::FormatAddress(name, address);
    }
    if (!toLine.empty())
        out += "To: " + toLine + "\r\n";
    out += "Subject: " + MailHeaders::EncodeText(Subject) + "\r\n";
    out += "Message-ID: " + MailHeaders::MakeMessageId(FromAddress) + "\r\n";
    out += "MIME-Version: 1.0\r\n";

    // The body is always sent as base64 of its CRLF-normalised text in 76-character lines, so long
    // or non-ASCII lines need no other handling.
    const std::string textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n\r\n" +
                                 MailHeaders::EncodeBase64(WithCrlf(Body), 76);
    // Without attachments, the text part's headers follow the top headers directly, and the
    // message is single-part.
    if (attachments_.empty())
        return out + textPart;

    const std::string boundary = Boundary();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // Each part opens with a delimiter line; EncodeBase64 with a line length ends every part with
    // CRLF, so the next delimiter starts on a fresh line.
    out += "--" + boundary + "\r\n" + textPart;
    for (const auto& a : attachments_) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + a.contentType + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: " + MailHeaders::AttachmentDisposition(a.fileName) + "\r\n\r\n";
        out += MailHeaders::EncodeBase64(a.bytes, 76);
    }
    // The closing delimiter carries the trailing "--" that ends the multipart body.
    out += "--" + boundary + "--\r\n";
    return out;
}
