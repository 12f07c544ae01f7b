#pragma once
// The document text as the stamping callers hand it over.
//
// Callers read the sealed file as 8-bit text, one character per byte, and repair the common
// Spanish letters to their single Windows-1252 byte ("Ñ" C3 91 becomes D1) before passing it as
// UTF-16; the other letters travel as their two UTF-8 bytes. Undoing that gives back the exact
// bytes that were sealed: every character is turned back into its Windows-1252 byte, then valid
// UTF-8 sequences are kept and any other byte is read as Windows-1252. A text that holds
// characters outside Windows-1252 was sent as plain Unicode and is taken as it is.

#include <optional>
#include <string>
#include <string_view>

namespace stamping {

// The document as UTF-8; nullopt when the text cannot be UTF-8 at all (a lone surrogate).
std::optional<std::string> DocumentFromRequest(std::u16string_view text);

// True when the XML declaration names an encoding other than UTF-8 (no declaration, or one
// without an encoding, means UTF-8).
bool DeclaresOtherEncoding(std::string_view xml);

} // namespace stamping
