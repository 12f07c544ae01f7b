/*
 * Restores stored draft descriptions. RepairByteCharacters splits the text into UTF-8 characters
 * and pairs each with its Windows-1252 byte when it has an exact one. It then rejoins runs of such
 * bytes that form a well-formed UTF-8 sequence. UnescapeCfdiText replaces the five entities in one
 * pass, and DescriptionFromDraft applies the repair first and then the unescaping.
 */
#include "DraftText.h"

#include "CodePage.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace DraftText {

namespace {

// Judged from the lead byte alone: a stray continuation byte (0x80 to 0xBF) counts as 1, and the
// following bytes are not checked here.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return lead >= 0xC0 ? 2 : 1;
}

// The UTF-8 characters of the text, each with the Windows-1252 byte it stands for, when it has one.
struct Caracter {
    std::string_view texto;
    std::optional<unsigned char> byte;
};

std::vector<Caracter> Caracteres(const std::string& text) {
    std::vector<Caracter> out;
    for (size_t i = 0; i < text.size();) {
        // min keeps a sequence cut short at the end of the text from reaching past it.
        const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string uno = text.substr(i, n);
        std::optional<unsigned char> byte;
        const std::string ansi = Utf8ToAnsiCp1252(uno, '\0');
        // The round trip gives a byte only to characters with exactly one Windows-1252 byte that
        // converts back to the same character; one that falls back to '\0' gets none.
        if (ansi.size() == 1 && AnsiToUtf8Cp1252(ansi) == uno)
            byte = static_cast<unsigned char>(ansi[0]);
        out.push_back({std::string_view(text).substr(i, n), byte});
        i += n;
    }
    return out;
}

// Length of the well-formed UTF-8 sequence (2 to 4 bytes) at the start of `b`, or 0.
size_t Utf8Sequence(const std::vector<unsigned char>& b) {
    if (b.empty())
        return 0;
    const unsigned char lead = b[0];
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    // Follows the UTF-8 rules: C0, C1 and leads from F5 are refused. After E0 and F0 the second
    // byte is narrowed against overlong forms, after ED against surrogates, and after F4 against
    // values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A run shorter than n also covers one cut off by a character without a byte.
    if (b.size() < n || b[1] < low || b[1] > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b[k] < 0x80 || b[k] > 0xBF)
            return 0;
    return n;
}

} // namespace

std::string UnescapeCfdiText(const std::string& text) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntidades{
        {{"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}}};
    std::string out;
    out.reserve(text.size());
    // The scan moves past a whole entity, so "&amp;lt;" gives "&lt;", not "<".
    for (size_t i = 0; i < text.size();) {
        bool hecho = false;
        if (text[i] == '&')
            for (const auto& [entidad, letra] : kEntidades)
                if (std::string_view(text).substr(i, entidad.size()) == entidad) {
                    out += letra;
                    i += entidad.size();
                    hecho = true;
                    break;
                }
        if (!hecho)
            out += text[i++];
    }
    return out;
}

std::string RepairByteCharacters(const std::string& text) {
    const std::vector<Caracter> cs = Caracteres(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < cs.size();) {
        std::vector<unsigned char> bytes;
        // Gathers up to four consecutive characters that have bytes; the run stops at the first
        // one without a byte. For example, "Ã©" gives C3 A9, a two-byte sequence, and is written
        // as "é". A lone "Ñ" (D1) followed by "a" (61) fails the second-byte check and stays as it
        // is.
        for (size_t k = i; k < cs.size() && k < i + 4 && cs[k].byte; ++k)
            bytes.push_back(*cs[k].byte);
        if (const size_t n = Utf8Sequence(bytes)) {
            out.append(bytes.begin(), bytes.begin() + long(n));
            i += n;
        } else {
            out += cs[i].texto;
            ++i;
        }
    }
    return out;
}

std::string DescriptionFromDraft(const std::string& stored) {
    return UnescapeCfdiText(RepairByteCharacters(stored));
}

} // namespace DraftText
