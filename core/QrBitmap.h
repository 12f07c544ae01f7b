#pragma once
// The QR code that the printed form of a stamped CFDI 3.2 carries, written as a bitmap file by the
// QR-code library.
//
// The code holds "?re=" issuer RFC "&rr=" receiver RFC "&tt=" total "&id=" UUID, the total as ten
// integer digits, a point and six decimals. The values are found by plain text search in the
// document's XML text, where "Ñ" is the single Windows-1252 byte D1; an RFC with "&" keeps the
// XML text's "&amp;".

#include "PrivateMemoryFile.h"

#include <string>

// Writes the code of the stamped CFDI file `xmlFile` to the bitmap `bmpFile` (replacing it) and
// sets `uuid` to the document's UUID. Throws EXMLDocError for a file that cannot be read or
// parsed and EConvertError for a total that is not a number, before anything is drawn; Exception
// when the bitmap cannot be written.
void BuildQrBitmap(const std::string& xmlFile, const std::string& bmpFile, std::string& uuid);

// The QR bitmap of one document in a private memory file, for as long as the object lives:
// what a printed form draws, since a bitmap of the program folder may be rewritten meanwhile by
// another process issuing a document of the same issuer. Throws as BuildQrBitmap.
class DocumentQrBitmap {
public:
    explicit DocumentQrBitmap(const std::string& xmlFile);
    const std::string& Path() const { return m_path; }
    const std::string& Uuid() const { return m_uuid; }

private:
    PrivateMemoryFile m_file;
    std::string m_path;
    std::string m_uuid;
};

// The QR text of a document's XML text (the steps before the drawing).
struct QrFields {
    std::string issuerRfc;
    std::string receiverRfc;
    std::string total; // 17 characters: 0000000123.500000
    std::string uuid;
    std::string Text() const;
};
QrFields QrFieldsFromXmlText(const std::string& xmlText);

// The total in the QR layout. The digits are taken from the text itself, not from a binary
// double, so the sixth decimal of a total near ten thousand million survives.
std::string QrTotal(const std::string& total);
