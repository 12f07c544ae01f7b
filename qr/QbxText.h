#pragma once
// The QR code of a stamped CFDI as the QBX library writes it: its text and its drawing.

#include <cstdint>
#include <optional>
#include <string>

class TXMLDocument;

// "?re=…&rr=…&tt=…&id=…" in Windows-1252 bytes; nullopt when the root has no "cfdi:Emisor" or
// "cfdi:Receptor" child or its "cfdi:Complemento" holds no UUID.
std::optional<std::string> QbxText(const TXMLDocument& document);

// The test bitmap's text, in Windows-1252 bytes.
std::string QbxTestText();

// Draws `text` as QBX does, black on white, level M, a quiet zone of four modules, modules of at
// most 16 x 16 pixels fitted into alto x ancho pixels, into the bitmap file `path` (replacing it);
// false when nothing was written.
bool DrawQbx(const std::string& text, int32_t alto, int32_t ancho, const std::string& path);
