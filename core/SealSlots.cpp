/*
 * Finds, by scanning the raw text by hand, the root start tag and the offsets inside its empty
 * sello and certificado values. RootStart skips a UTF-8 byte order mark, blanks, processing
 * instructions and comments. FindSealSlots then walks the tag's name and each name=quoted-value
 * pair until the tag closes. Any malformed step ends the scan and returns the slots found so far.
 */
#include "SealSlots.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The offset of the root element's "<", past the prolog; npos when there is none.
size_t RootStart(std::string_view text) {
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (true) {
        at = SkipBlanks(text, at);
        if (text.substr(at).starts_with("<?")) {
            size_t end = text.find("?>", at + 2);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            at = end + 2;
        } else if (text.substr(at).starts_with("<!--")) {
            size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            at = end + 3;
        } else if (text.substr(at).starts_with("<") && !text.substr(at).starts_with("<!")) {
            return at;
        } else {
            return std::string_view::npos;
        }
    }
}

} // namespace

SealSlots FindSealSlots(std::string_view text) {
    SealSlots slots;
    size_t at = RootStart(text);
    if (at == std::string_view::npos)
        return slots;
    // The element's name, then its attributes up to the end of the start tag.
    ++at;
    while (at < text.size() && !IsBlank(text[at]) && text[at] != '/' && text[at] != '>')
        ++at;
    while (true) {
        at = SkipBlanks(text, at);
        if (at >= text.size() || text[at] == '/' || text[at] == '>')
            return slots;
        size_t nameStart = at;
        while (at < text.size() && !IsBlank(text[at]) && text[at] != '=')
            ++at;
        std::string_view name = text.substr(nameStart, at - nameStart);
        at = SkipBlanks(text, at);
        if (at >= text.size() || text[at] != '=')
            return slots;
        at = SkipBlanks(text, at + 1);
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            return slots;
        size_t valueStart = at + 1;
        // The value ends at the next copy of its own opening quote, so a single-quoted value may
        // hold double quotes and the reverse.
        size_t valueEnd = text.find(text[at], valueStart);
        if (valueEnd == std::string_view::npos)
            return slots;
        // Only an empty value yields a slot; e.g. an opening quote at 40 gives valueStart 41, the
        // closing quote is found at 41, and the slot is 41.
        if (valueEnd == valueStart) {
            if (name == "sello")
                slots.sello = valueStart;
            else if (name == "certificado")
                slots.certificado = valueStart;
        }
        at = valueEnd + 1;
    }
}
