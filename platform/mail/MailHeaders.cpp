/*
 * Builds the header pieces of an outgoing mail. EncodeText and FormatAddress choose between
 * passing short printable ASCII unchanged and wrapping UTF-8 in base64 encoded words made by
 * EncodeBase64, while AttachmentDisposition chooses between a quoted file name and a
 * percent-encoded one. FormatDate and MakeMessageId stand alone, except that MakeMessageId asks
 * IsSafeAddress whether the sender's domain may be used. No state is kept between calls.
 */
#include "MailHeaders.h"

#include "CryptoBase64.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>

namespace MailHeaders {
namespace {

// Only bytes 0x20 to 0x7E count as plain, so tab, CR, LF and every byte of a multibyte UTF-8
// character send the text down the encoding path; empty text is plain.
bool IsPlainAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Bytes of the UTF-8 character at `pos` (1 for a byte that starts none).
size_t CharacterBytes(std::string_view text, size_t pos) {
    const utf8::Char c = utf8::Decode(text, pos);
    return c.valid ? c.length : 1;
}

} // namespace

std::string EncodeText(std::string_view text) {
    // Printable ASCII of up to 70 bytes passes unchanged; a 71-byte ASCII subject is still
    // encoded, in chunks of 45 bytes.
    if (IsPlainAscii(text) && text.size() <= 70)
        return std::string(text);
    // Encoded words of at most 45 bytes each (60 Base64 characters), never splitting a character.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        // Grows the chunk one whole character at a time while it stays within 45 bytes, so with
        // 2-byte characters a chunk ends at 44 bytes, because one more character would make 46.
        while (end < text.size()) {
            const size_t len = CharacterBytes(text, end);
            if (end + len - start > 45)
                break;
            end += len;
        }
        // Forces at least one character into each word so the outer loop always advances; min
        // keeps end inside the text.
        if (end == start)
            end = std::min(text.size(), start + CharacterBytes(text, start));
        // Each word after the first starts a continuation line (CRLF, then a space), which folds
        // the header.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + EncodeBase64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string FormatAddress(std::string_view name, std::string_view address) {
    if (name.empty())
        return std::string(address);
    std::string shown;
    // Quotes the name only when it is printable ASCII without a quote or backslash, which would
    // need escaping inside the quotes; other names go to EncodeText.
    if (IsPlainAscii(name) && name.find_first_of("\"\\") == std::string_view::npos)
        shown.append("\"").append(name).append("\"");
    else
        shown = EncodeText(name);
    return shown.append(" <").append(address).append(">");
}

std::string AttachmentDisposition(std::string_view fileName) {
    // Otherwise the RFC 2231 form: each byte other than a letter, digit, '.', '-' or '_' becomes
    // %XX of its value, so "año.pdf" (ñ is C3 B1) gives "a%C3%B1o.pdf".
    if (IsPlainAscii(fileName) && fileName.find_first_of("\"\\") == std::string_view::npos)
        return "attachment; filename=\"" + std::string(fileName) + "\"";
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : fileName) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "attachment; filename*=UTF-8''" + encoded;
}

std::string FormatDate(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC; it becomes minutes here and is then split into hours and
    // minutes, so -21600 s gives -360, printed as "-0600".
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buffer[64];
    // Day and month names come from the tables above, so the locale cannot change them.
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                  local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return buffer;
}

std::string MakeMessageId(std::string_view senderAddress) {
    std::string domain = "localhost";
    const size_t at = senderAddress.rfind('@');
    // The sender's domain is used only when text follows the last '@' and the whole address passes
    // IsSafeAddress; otherwise "localhost" stays.
    if (at != std::string_view::npos && at + 1 < senderAddress.size() && IsSafeAddress(senderAddress))
        domain = std::string(senderAddress.substr(at + 1));
    std::random_device device;
    // Two 32-bit draws from random_device make the 64-bit seed; the id is 16 hex digits, a dot and
    // 8 more, as in "<0123456789abcdef.89abcdef@localhost>".
    std::mt19937_64 generator(((uint64_t)device() << 32) ^ device());
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%016llx.%08llx", (unsigned long long)generator(),
                  (unsigned long long)(generator() & 0xFFFFFFFF));
    std::string id = "<";
    return id.append(buffer).append("@").append(domain).append(">");
}

bool IsSafeAddress(std::string_view address) {
    if (address.empty())
        return false;
    // Rejects space and every control below it, DEL, and the characters that would end the <...>
    // framing or split an address list; bytes above 0x7F pass.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == '"')
            return false;
    return true;
}

std::string EncodeBase64(std::string_view bytes, size_t lineLength) {
    const std::string encoded = CryptoBase64Encode(std::string(bytes));
    if (lineLength == 0)
        return encoded;
    std::string out;
    // Room for one CRLF per line, plus one spare line.
    out.reserve(encoded.size() + (encoded.size() / lineLength + 1) * 2);
    // The last line may be short and still gets its CRLF: with lineLength 76, a 100-character
    // encoding gives lines of 76 and 24 characters.
    for (size_t i = 0; i < encoded.size(); i += lineLength)
        out.append(encoded, i, lineLength).append("\r\n");
    return out;
}

} // namespace MailHeaders
