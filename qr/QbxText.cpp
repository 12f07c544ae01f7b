/*
 * Builds the QR text of a stamped CFDI from its XML and draws it with the QR code library. QbxText
 * finds the issuer, receiver and complement under the root, takes the UUID out of the complement's
 * serialized XML, joins the four fields and converts the result to Windows-1252. DrawQbx draws
 * that text, or QbxTestText's, into a bitmap file. No state is kept between calls.
 */
#include "QbxText.h"

#include "CodePage.h"
#include "QRCodeLib.h"
#include "XMLDocument.h"
#include "XMLNode.h"

namespace {

// The QR rule writes an RFC's "&" as in the XML text, so the fields stay separable.
std::string EscapeAmpersands(const std::string& rfc) {
    std::string out;
    // Each "&" is replaced and every other character passes through, so "A&B" gives "A&amp;B".
    for (char c : rfc)
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// The UUID in the complement's XML text: what follows the first `UUID="` up to the next quote.
std::string UuidOf(const TXMLNode& complement) {
    // The UUID is searched in the serialized text, not read as an attribute, so the first `UUID="`
    // anywhere inside the complement wins. An unterminated quote gives "", and so does an empty
    // value; QbxText treats either as no UUID.
    const std::string xml = complement.XML();
    const std::string marker = "UUID=\"";
    const size_t at = xml.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t from = at + marker.size();
    const size_t end = xml.find('"', from);
    return end == std::string::npos ? std::string() : xml.substr(from, end - from);
}

} // namespace

std::optional<std::string> QbxText(const TXMLDocument& document) {
    const TXMLNode root = document.DocumentElement();
    if (!root)
        return std::nullopt;
    const TXMLNode issuer = root.FindNode("cfdi:Emisor");
    const TXMLNode receiver = root.FindNode("cfdi:Receptor");
    const TXMLNode complement = root.FindNode("cfdi:Complemento");
    if (!issuer || !receiver || !complement)
        return std::nullopt;
    const std::string uuid = UuidOf(complement);
    if (uuid.empty())
        return std::nullopt;
    // The total is copied exactly as written, with no escaping and no reformatting; only the two
    // RFCs are escaped.
    const std::string text = "?re=" + EscapeAmpersands(issuer.Attribute("rfc")) +
                             "&rr=" + EscapeAmpersands(receiver.Attribute("rfc")) +
                             "&tt=" + root.Attribute("total") + "&id=" + uuid;
    // Conversion happens last, on the whole text. Characters with no Windows-1252 form become '?'.
    return Utf8ToAnsiCp1252(text, '?');
}

std::string QbxTestText() {
    return Utf8ToAnsiCp1252("Impresión de QBX de prueba, Brenvolt, http://www.quenthora.com.mx", '?');
}

bool DrawQbx(const std::string& text, int32_t alto, int32_t ancho, const std::string& path) {
    // True only when the library returns QRCODELIB_OK; every other return code maps to false.
    return FullQRCode(1, 0, 0xFFFFFF, 0, text.c_str(), 1, 4, 16, 16, alto, ancho, path.c_str()) ==
           QRCODELIB_OK;
}
