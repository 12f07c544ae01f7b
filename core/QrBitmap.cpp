#include "QrBitmap.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "Format.h"
#include "QRCodeLib.h"
#include "XMLDocument.h"

#include <cctype>
#include <cerrno>

namespace {

// The constant arguments of the QR-code library: fit the code into the bitmap, smallest version,
// white background, black modules, level M, a quiet zone of four modules, modules of at most
// 16 x 16 pixels, a bitmap of 119 x 119 pixels.
constexpr int kAutoFit = 1;
constexpr int kVersion = 0;
constexpr int kWhite = 16777215;
constexpr int kBlack = 0;
constexpr int kLevelM = 1;
constexpr int kQuietZone = 4;
constexpr int kModulePixels = 16;
constexpr int kBitmapPixels = 119;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The value after `name="`, searching from `pos`; `pos` moves past the marker. A missing marker
// gives an empty value and leaves `pos` where it was.
std::string NextValue(const std::string& text, const std::string& name, size_t& pos) {
    const std::string marker = name + "=\"";
    const size_t at = text.find(marker, pos);
    if (at == std::string::npos)
        return {};
    pos = at + marker.size();
    const size_t end = text.find('"', pos);
    return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// Adds one to the decimal digit string (most significant first), carrying; "999" gives "1000".
void Increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

std::string QrTotal(const std::string& total) {
    const double value = StrToFloat(total); // the conversion error for a text that is no number

    const std::string t = Trim(total);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    std::string whole, fraction;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        whole += t[i++];
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));)
            fraction += t[i++];
    if (i != t.size() || (whole.empty() && fraction.empty()))
        return FormatFloat("0000000000.000000", value); // exponent form: as the number reads

    // Half away from zero at the sixth decimal.
    const bool up = fraction.size() > 6 && fraction[6] >= '5';
    fraction.resize(6, '0');
    std::string digits = whole + fraction;
    if (up)
        Increment(digits);
    std::string intPart = digits.substr(0, digits.size() - 6);
    const std::string decPart = digits.substr(digits.size() - 6);
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
    if (intPart.size() < 10)
        intPart.insert(0, 10 - intPart.size(), '0');
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      decPart.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + intPart + "." + decPart;
}

std::string QrFields::Text() const {
    return "?re=" + issuerRfc + "&rr=" + receiverRfc + "&tt=" + total + "&id=" + uuid;
}

QrFields QrFieldsFromXmlText(const std::string& xmlText) {
    // "Ñ" goes into the code as its Windows-1252 byte; other letters keep their UTF-8 bytes.
    const std::string text = ReplaceAll(xmlText, "\xC3\x91", "\xD1");
    size_t pos = 0;
    const std::string total = NextValue(text, "total", pos);
    QrFields fields;
    fields.issuerRfc = NextValue(text, "rfc", pos);
    fields.receiverRfc = NextValue(text, "rfc", pos);
    fields.uuid = NextValue(text, "UUID", pos);
    fields.total = QrTotal(total);
    return fields;
}

void BuildQrBitmap(const std::string& xmlFile, const std::string& bmpFile, std::string& uuid) {
    TXMLDocument document;
    document.LoadFromFile(xmlFile);
    const QrFields fields = QrFieldsFromXmlText(document.XML());
    // A failed drawing must not go unnoticed: the bitmap of the issuer's previous document would
    // be printed on this one.
    const int drawn =
        FullQRCode(kAutoFit, kVersion, kWhite, kBlack, fields.Text().c_str(), kLevelM, kQuietZone,
                   kModulePixels, kModulePixels, kBitmapPixels, kBitmapPixels, bmpFile.c_str());
    // A file the library could not write leaves the system's cause in errno (a full disk, a folder
    // that does not exist); the other failures are the code's own.
    if (drawn == QRCODELIB_CANNOT_WRITE)
        throw Exception("No se pudo escribir el código QR en " + bmpFile + ": " + SystemErrorCause(errno));
    if (drawn != QRCODELIB_OK)
        throw Exception("No se pudo escribir el código QR en " + bmpFile);
    uuid = fields.uuid;
}

DocumentQrBitmap::DocumentQrBitmap(const std::string& xmlFile) : m_file("qr.bmp"), m_path(m_file.Path()) {
    BuildQrBitmap(xmlFile, m_path, m_uuid);
}
