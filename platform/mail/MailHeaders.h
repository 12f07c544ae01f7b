#pragma once
// Header texts of an outgoing message: RFC 2047 encoded words for UTF-8 text, RFC 2231 file names,
// the RFC 5322 date and message id, and the check that keeps an address out of the SMTP commands'
// syntax.

#include <ctime>
#include <string>
#include <string_view>

namespace MailHeaders {

// Base64 of the bytes; with a line length, CRLF after every full line and after the last one.
std::string EncodeBase64(std::string_view bytes, size_t lineLength = 0);

// The text as it may follow "Subject: " or stand as a display name: unchanged when it is short
// printable ASCII, otherwise UTF-8 base64 encoded words folded onto continuation lines.
std::string EncodeText(std::string_view text);

// A display name and address for From/To: the bare address when the name is empty.
std::string FormatAddress(std::string_view name, std::string_view address);

// "attachment; filename=..." with the name quoted, or RFC 2231 encoded when it is not plain ASCII.
std::string AttachmentDisposition(std::string_view fileName);

// RFC 5322 date in local time with its offset, English names whatever the locale:
// "Sun, 13 Dec 2026 01:36:55 -0600".
std::string FormatDate(std::time_t when);

// "<random@domain>": the domain is the sender's, or "localhost" when the sender has none usable.
std::string MakeMessageId(std::string_view senderAddress);

// True when the address can go into MAIL FROM / RCPT TO and a header as it is: not empty, and no
// control character, space or angle bracket that would end the command or the header early.
bool IsSafeAddress(std::string_view address);

} // namespace MailHeaders
