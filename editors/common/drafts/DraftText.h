#pragma once
// Reading back a description that a draft stores in its CFDI-escaped form (CONCEPT descrip).

#include <string>

namespace DraftText {

// Undoes one level of the CFDI text escaping: "&amp;", "&quot;", "&apos;", "&gt;" and "&lt;" become
// their characters, in one pass, so that a text escaped once reads back exactly as typed.
std::string UnescapeCfdiText(const std::string& text);

// Drafts written by 8-bit editors hold each byte of a UTF-8 sequence as a character of its own
// ("Ã©" for "é"); each such run becomes its letter again. Characters that do not form a UTF-8
// sequence that way ("Ñ" stored as itself) stay.
std::string RepairByteCharacters(const std::string& text);

// A stored description as the user typed it: both of the above.
std::string DescriptionFromDraft(const std::string& stored);

} // namespace DraftText
