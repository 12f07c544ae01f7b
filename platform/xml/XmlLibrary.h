#pragma once
// Internal to q_xml: one-time set-up of libxml2 and libxslt, the one parse every document and
// stylesheet goes through, and the last error text of this thread.

#include <string>
#include <string_view>

#include <libxml/parser.h>

// Network access off; no DTD loading and no entity expansion (a document cannot read local files
// or blow up through entities); libxml2's own limits stay on (never XML_PARSE_HUGE). CDATA sections
// read as text, as a DOM reader expects.
constexpr int SafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// The text collected for a document refused for its document type declaration.
inline constexpr const char* DoctypeRefusedText =
    "A document type declaration (DOCTYPE) is not accepted in a document";

// Initialises the libraries once: network loading refused for every load, files that stylesheets
// include or read through document() parsed as safely as documents, security preferences that
// forbid writing files, creating folders and network access as the default of every
// transformation; and errors collected per thread instead of printed.
void EnsureXmlLibrary();

enum class XmlReadOutcome : unsigned char { Parsed, NotWellFormed, Doctype };

// Parses `bytes` with SafeParseOptions (`encoding` null: as the document declares). A document type
// declaration stops the parse where it starts: no document of the program has one, and entities,
// where amplification lives, can only be declared in it. The document, or null with the outcome
// and the collected errors telling why.
xmlDoc* ReadXmlSafely(std::string_view bytes, const char* url, const char* encoding, XmlReadOutcome& outcome);

// Clears and returns the collected error text of this thread.
void ClearXmlErrors();
std::string TakeXmlErrors();
