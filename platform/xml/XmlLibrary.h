#pragma once
// Internal to q_xml: one-time set-up of libxml2 and libxslt, the parse options every document gets,
// and the last error text of this thread.

#include <string>

#include <libxml/parser.h>

// Network access off; no DTD loading and no entity expansion (a document cannot read local files
// or blow up through entities). CDATA sections read as text, as a DOM reader expects.
constexpr int SafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// Initialises the libraries once: network loading refused for every load, security preferences
// that forbid writing files, creating folders and network access as the default of every
// transformation, and errors collected per thread instead of printed.
void EnsureXmlLibrary();

// Clears and returns the collected error text of this thread.
void ClearXmlErrors();
std::string TakeXmlErrors();
