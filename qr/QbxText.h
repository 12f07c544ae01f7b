#pragma once
// The QR text of a stamped CFDI as the QBX library writes it.

#include <optional>
#include <string>

class TXMLDocument;

// "?re=…&rr=…&tt=…&id=…" in Windows-1252 bytes; nullopt when the root has no "cfdi:Emisor" or
// "cfdi:Receptor" child or its "cfdi:Complemento" holds no UUID.
std::optional<std::string> QbxText(const TXMLDocument& document);

// The test bitmap's text, in Windows-1252 bytes.
std::string QbxTestText();
