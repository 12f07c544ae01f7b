#pragma once
// The QR bitmap library QBX (Lib/libQBX.so): writes the QR code of a stamped CFDI as a bitmap in
// the program folder, for the driver ticket.
//
// Both exports hand back the empty system string through `result` (the caller frees it) and let
// no exception out: a document that cannot be read, or that lacks the issuer, the receiver or the
// stamp's UUID, simply leaves no bitmap, which the caller checks for.
//
// GeneraQBX(result, xmlFile, alto, ancho)
//   Writes "QBX.bmp" in the program folder, replacing it, with the code of
//   "?re=" issuer RFC "&rr=" receiver RFC "&tt=" total "&id=" UUID in Windows-1252 bytes. The total
//   is the attribute exactly as written; an "&" in an RFC travels as "&amp;" so that it cannot be
//   read as a field separator. alto and ancho are the bitmap's size in pixels.
// GeneraQBXPrueba(result, alto, ancho)
//   Shows "alto - ancho" through the process's dialog service and writes "QBXPrueba.bmp" with a
//   fixed test text.

#include <cstdint>

#define QBX_API __attribute__((visibility("default")))

extern "C" {
QBX_API void GeneraQBX(char16_t** result, const char16_t* xmlFile, int32_t alto, int32_t ancho);
QBX_API void GeneraQBXPrueba(char16_t** result, int32_t alto, int32_t ancho);
}
