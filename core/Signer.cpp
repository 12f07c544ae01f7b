#include "Signer.h"

#include "CadenaOriginal.h"
#include "CryptoError.h"
#include "DialogService.h"
#include "Digest.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "FileIdentity.h"
#include "Format.h"
#include "RsaPrivateKey.h"
#include "SealSlots.h"
#include "X509Certificate.h"
#include "XMLDocument.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

const char* KeyMessage = "Error: en la llave verifique el password";
const char* CertificateMessage = "Error: en Certificado";
const char* VerifyCertificateMessage = "Error: Certificado no valido o corrupto";
const char* CfdiNamespace = "http://www.sat.gob.mx/cfd/3";
// The cadena stylesheet of the current folder (CadenaOriginal.h).
const char* StylesheetFile = "ostring.xsl";

// Seals shorter than this are refused: a 1024-bit key gives 172 characters, 2048 bits give 344.
constexpr size_t MinimumSealLength = 159;

// A step of the sealing that failed for a cause other than the key; the message says, in the
// program's words, what could not be done and where.
class ESealStep : public Exception {
public:
    using Exception::Exception;
};

// A file the sealer reads that cannot be read, with the cause in the program's words.
class EUnreadableFile : public Exception {
public:
    EUnreadableFile(const std::string& path, const std::string& cause)
        : Exception("no se pudo leer el archivo \"" + path + "\": " + cause), path(path), cause(cause) {}
    std::string path;
    std::string cause;
};

std::string ReadWhole(const std::string& path) {
    std::optional<std::string> bytes = ReadFileContents(path);
    if (!bytes)
        throw EUnreadableFile(path, SystemErrorCause(errno));
    return std::move(*bytes);
}

// What the user is told when a certificate file cannot be read, in place of the text for a file
// that is not a certificate.
std::string UnreadableCertificateMessage(const EUnreadableFile& e) {
    return "Error: no se pudo leer el certificado \"" + e.path + "\": " + e.cause;
}

std::string UnreadableKeyText(const EUnreadableFile& e) {
    return "no se pudo leer la llave \"" + e.path + "\": " + e.cause;
}

// Creates the file or replaces its content with the pieces one after another, as the sealing
// callers expect of the file they name. The file is the sealed document before stamping: a caller
// that gets a failure seals again or gives up, so it is written in place rather than through a
// temporary file and a rename, which would double the file-system work of every seal. The pieces
// are written as they are, so a large document is never copied whole to fill in two attributes.
void WriteWhole(const std::string& path, const std::vector<std::string_view>& pieces) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw ESealStep("no se pudo crear el archivo sellado \"" + path + "\": " + SystemErrorCause(errno));
    std::vector<iovec> left;
    for (std::string_view piece : pieces)
        if (!piece.empty())
            left.push_back({const_cast<char*>(piece.data()), piece.size()});
    // One call writes every piece, unless the system takes less than all at once.
    for (size_t first = 0; first < left.size();) {
        ssize_t n = writev(fd, left.data() + first, int(std::min<size_t>(left.size() - first, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            throw ESealStep("no se pudo escribir el archivo sellado \"" + path +
                            "\": " + SystemErrorCause(error));
        }
        for (size_t done = size_t(n); done > 0 && first < left.size();) {
            size_t step = std::min(done, left[first].iov_len);
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
            left[first].iov_len -= step;
            done -= step;
            if (left[first].iov_len == 0)
                ++first;
        }
    }
    if (close(fd) != 0)
        throw ESealStep("no se pudo escribir el archivo sellado \"" + path +
                        "\": " + SystemErrorCause(errno));
}

// The certificate number the sealer accepts: the digits its serial holds, one ASCII digit a byte.
std::optional<std::string> CertificateNumber(const X509Certificate& certificate) {
    return certificate.DigitsNumber();
}

// What a CFDI carries of the certificate file: the Base64 of its DER bytes. Only an X.509
// certificate (DER, or PEM taken to DER) whose serial holds its number is accepted; any other file
// (a key named as the certificate, a text) gives nothing, so it can never reach a document sent
// out. Throws when the file cannot be read. Kept for the same file while it does not change.
std::mutex g_certificateMutex;
std::string g_certificatePath;
FileIdentity g_certificateIdentity;
std::string g_certificateText;

std::optional<std::string> SealCertificateText(const std::string& path) {
    auto identity = IdentityOf(path);
    if (identity) {
        std::lock_guard<std::mutex> lock(g_certificateMutex);
        if (g_certificatePath == path && g_certificateIdentity == *identity)
            return g_certificateText;
    }
    std::string bytes = ReadWhole(path);
    std::optional<X509Certificate> certificate;
    try {
        certificate = X509Certificate::FromBytes(bytes);
    } catch (const ECryptoError&) {
        WriteCause("TSigner certificate");
        return std::nullopt;
    }
    if (!CertificateNumber(*certificate))
        return std::nullopt;
    std::string text = certificate->Base64();
    if (identity) {
        std::lock_guard<std::mutex> lock(g_certificateMutex);
        g_certificatePath = path;
        g_certificateIdentity = *identity;
        g_certificateText = text;
    }
    return text;
}

// The loaded key is kept between calls for the same key file, unchanged, and the same password, so
// a sealing loop does not decrypt the key (PBKDF2 and 3DES) for every document. The password is
// kept only as a digest.
struct CachedKey {
    std::string path;
    FileIdentity identity;
    std::string passwordDigest;
    RsaPrivateKey key;
};
std::mutex g_keyMutex;
std::optional<CachedKey> g_key;

RsaPrivateKey LoadKey(const std::string& keyFile, const std::string& password) {
    // Without an identity (a missing file, a folder) the read below says why.
    auto identity = IdentityOf(keyFile);
    std::string passwordDigest = Digest(DigestAlgorithm::Sha256, keyFile + '\0' + password);
    if (identity) {
        std::lock_guard<std::mutex> lock(g_keyMutex);
        if (g_key && g_key->path == keyFile && g_key->identity == *identity &&
            g_key->passwordDigest == passwordDigest)
            return g_key->key;
    }
    RsaPrivateKey key = RsaPrivateKey::FromEncryptedPkcs8Der(ReadWhole(keyFile), password);
    if (identity) {
        std::lock_guard<std::mutex> lock(g_keyMutex);
        g_key = CachedKey{keyFile, *identity, passwordDigest, key};
    }
    return key;
}

// The key when the key file opens with the password; a file that is not a key, or a wrong password,
// is a key that does not open. A file that cannot be read is no fault of the password: it passes on
// as EUnreadableFile.
std::optional<RsaPrivateKey> TryLoadKey(const std::string& keyFile, const std::string& password) {
    try {
        return LoadKey(keyFile, password);
    } catch (const EUnreadableFile&) {
        WriteCause("TSigner key");
        throw;
    } catch (const std::exception&) {
        WriteCause("TSigner key");
        return std::nullopt;
    }
}

// The certificate `load` makes; a file or text that is not a certificate is one that does not load.
// A file that cannot be read passes on as EUnreadableFile.
template <typename Load> std::optional<X509Certificate> TryLoadCertificate(Load load) {
    try {
        return load();
    } catch (const EUnreadableFile&) {
        WriteCause("TSigner certificate");
        throw;
    } catch (const std::exception&) {
        WriteCause("TSigner certificate");
        return std::nullopt;
    }
}

std::optional<X509Certificate> TryLoadCertificateFile(const std::string& path) {
    return TryLoadCertificate([&] { return X509Certificate::FromBytes(ReadWhole(path)); });
}

std::optional<X509Certificate> TryLoadCertificateText(const std::string& base64) {
    return TryLoadCertificate([&] { return X509Certificate::FromBase64(base64); });
}

// The end of validity in local time, as the program writes a date and time.
std::string CertificateExpiry(const X509Certificate& certificate) {
    std::time_t notAfter = certificate.NotAfter();
    struct tm local {};
    if (localtime_r(&notAfter, &local) == nullptr)
        throw Exception("Certificate validity unreadable");
    TDateTime value = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                      EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0);
    return DateTimeToStr(value);
}

// The digest a seal is made with depends on the document's scheme and date: MD5 for a CFD 2.0
// issued before 2011, SHA-1 for a later CFD 2.0, CFD 2.2 and every CFDI 3.x. A document without a
// known version is taken as this program's own (CFDI 3.2).
DigestAlgorithm SealDigest(const TXMLDocument& document) {
    TXMLNode root = document.DocumentElement();
    if (root && root.Attribute("version") == "2.0" && root.Attribute("fecha").compare(0, 4, "2011") < 0)
        return DigestAlgorithm::Md5;
    return DigestAlgorithm::Sha1;
}

// Writes the text with the seal and the certificate text in the empty values of the root element's
// own `sello` and `certificado` attributes; a text without one of them is written without that
// value, never damaged.
void WriteSealed(const std::string& path, std::string_view text, std::string_view seal,
                 std::string_view certificateText) {
    SealSlots slots = FindSealSlots(text);
    struct Insert {
        size_t at;
        std::string_view value;
    };
    std::vector<Insert> inserts;
    if (slots.sello)
        inserts.push_back({*slots.sello, seal});
    if (slots.certificado)
        inserts.push_back({*slots.certificado, certificateText});
    std::sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) { return a.at < b.at; });
    std::vector<std::string_view> pieces;
    size_t from = 0;
    for (const Insert& insert : inserts) {
        pieces.push_back(text.substr(from, insert.at - from));
        pieces.push_back(insert.value);
        from = insert.at;
    }
    pieces.push_back(text.substr(from));
    WriteWhole(path, pieces);
}

// Only a CFDI is sealed: another document would be sealed over a chain of no values ("|||").
void RequireCfdi(const TXMLDocument& document) {
    TXMLNode root = document.DocumentElement();
    if (!root || root.LocalName() != "Comprobante" || root.NamespaceURI() != CfdiNamespace)
        throw ESealStep("el documento por sellar no es un CFDI");
}

// Puts into `out` what `describe` reads from the certificate `load` gives; a certificate that does
// not load, or of which `describe` can read nothing, is told to the user and leaves `out` empty.
template <typename Load, typename Describe>
int32_t DescribeCertificate(Load load, Describe describe, std::string& out) {
    out.clear();
    try {
        auto certificate = load();
        std::optional<std::string> described;
        if (certificate)
            described = describe(*certificate);
        if (!described) {
            ShowMessage(CertificateMessage);
            return SignerOk;
        }
        out = *described;
        return SignerOk;
    } catch (const EUnreadableFile& e) {
        ShowMessage(UnreadableCertificateMessage(e));
        return SignerOk;
    } catch (...) {
        WriteCause("TSigner certificate");
        out.clear();
        return SignerUnexpected;
    }
}

} // namespace

int32_t TSigner::SetCertificateFile(const std::string& path) {
    CertificateFile = path;
    return SignerOk;
}
int32_t TSigner::SetKeyFile(const std::string& path) {
    KeyFile = path;
    return SignerOk;
}
int32_t TSigner::SetKeyPassword(const std::string& password) {
    KeyPassword = password;
    return SignerOk;
}
int32_t TSigner::SetXmlFile(const std::string& path) {
    XmlFile = path;
    return SignerOk;
}
int32_t TSigner::SetXmlText(const std::string& text) {
    XmlText = text;
    return SignerOk;
}
int32_t TSigner::SetCertificateText(const std::string& base64) {
    CertificateText = base64;
    return SignerOk;
}
int32_t TSigner::SetSealToVerify(const std::string& base64) {
    SealToVerify = base64;
    return SignerOk;
}

int32_t TSigner::GetCadenaOriginal(std::string& out) {
    out = CadenaOriginal;
    return SignerOk;
}

int32_t TSigner::GetSello(std::string& out) {
    out = Sello;
    return SignerOk;
}

int32_t TSigner::GetCertificateNumber(std::string& out) {
    return DescribeCertificate([this] { return TryLoadCertificateFile(CertificateFile); }, CertificateNumber,
                               out);
}

int32_t TSigner::GetCertificateNumberFromText(std::string& out) {
    return DescribeCertificate([this] { return TryLoadCertificateText(CertificateText); }, CertificateNumber,
                               out);
}

int32_t TSigner::GetCertificateExpiry(std::string& out) {
    return DescribeCertificate([this] { return TryLoadCertificateFile(CertificateFile); }, CertificateExpiry,
                               out);
}

int32_t TSigner::GetCertificateExpiryFromText(std::string& out) {
    return DescribeCertificate([this] { return TryLoadCertificateText(CertificateText); }, CertificateExpiry,
                               out);
}

int32_t TSigner::CheckKey(std::string& out) {
    out.clear();
    Failure.clear();
    try {
        out = TryLoadKey(KeyFile, KeyPassword) ? "TRUE" : "FALSE";
        return SignerOk;
    } catch (const EUnreadableFile& e) {
        Failure = UnreadableKeyText(e);
        return SignerUnexpected;
    } catch (...) {
        WriteCause("TSigner::CheckKey");
        out.clear();
        return SignerUnexpected;
    }
}

int32_t TSigner::Sign(int32_t /*unused*/) {
    Failure.clear();
    try {
        // Every file the seal depends on (stylesheet, key, certificate) is looked at before the
        // document is read, and the sealed file is written after the document is freed: a call
        // into the system between them would cost the transform and the signing more than the call
        // itself where the system drops the address cache on every call (page-table isolation
        // without PCID), as they would fetch the whole document's pages again. The outcomes keep
        // their order: a failure of the certificate only counts once the document is sealed.
        XsltStylesheet stylesheet = [] {
            try {
                return CadenaStylesheet();
            } catch (const std::exception& e) {
                const std::string path = std::filesystem::absolute(StylesheetFile).string();
                const std::optional<std::string> bytes = ReadFileContents(path);
                throw ESealStep("no se pudo leer la hoja de transformación \"" + path +
                                "\": " + (bytes ? std::string(e.what()) : SystemErrorCause(errno)));
            }
        }();
        std::optional<RsaPrivateKey> key;
        std::optional<EUnreadableFile> keyUnreadable;
        try {
            key = TryLoadKey(KeyFile, KeyPassword);
        } catch (const EUnreadableFile& e) {
            keyUnreadable = e;
        }
        std::optional<std::string> certificateText;
        std::exception_ptr certificateFailure;
        try {
            certificateText = SealCertificateText(CertificateFile);
        } catch (...) {
            certificateFailure = std::current_exception();
        }

        std::string cadena;
        {
            TXMLDocument document;
            try {
                document.ParseXML(XmlText, TXmlEncoding::Utf8);
            } catch (const std::exception& e) {
                throw ESealStep(std::string("el documento por sellar no es XML bien formado: ") + e.what());
            }
            RequireCfdi(document);
            try {
                cadena = MakeCadenaOriginal(stylesheet, document);
            } catch (const std::exception& e) {
                throw ESealStep(std::string("no se pudo formar la cadena original: ") + e.what());
            }
        }
        // A key file that cannot be read is named with its cause: its password is not at fault.
        if (keyUnreadable)
            throw ESealStep(UnreadableKeyText(*keyUnreadable));
        if (!key) {
            ShowMessage(KeyMessage);
            return SignerOk;
        }
        std::string seal = key->SignBase64(cadena, DigestAlgorithm::Sha1);
        // A key this short opens, and no retry makes its seal longer.
        if (seal.size() < MinimumSealLength)
            throw ESealStep("la llave \"" + KeyFile + "\" es demasiado corta (" +
                            std::to_string(key->Bits()) + " bits): su sello tiene " +
                            std::to_string(seal.size()) + " caracteres y se necesitan al menos " +
                            std::to_string(MinimumSealLength) +
                            "; use la llave de su certificado de sello digital");

        if (certificateFailure) {
            try {
                std::rethrow_exception(certificateFailure);
            } catch (const EUnreadableFile& e) {
                throw ESealStep("no se pudo leer el certificado \"" + e.path + "\": " + e.cause);
            } catch (const std::exception& e) {
                throw ESealStep("no se pudo leer el certificado \"" + CertificateFile + "\": " + e.what());
            }
        }
        if (!certificateText) {
            ShowMessage(CertificateMessage);
            return SignerOk;
        }
        WriteSealed(XmlFile, XmlText, seal, *certificateText);

        Sello = std::move(seal);
        CadenaOriginal = std::move(cadena);
        return SignerOk;
    } catch (const ESealStep& e) {
        WriteCause("TSigner::Sign");
        Failure = e.Message();
        return SignerUnexpected;
    } catch (...) {
        WriteCause("TSigner::Sign");
        return SignerUnexpected;
    }
}

namespace {

enum class VerifyStep : uint8_t { Done, BadCertificate };

// Verifies `seal` over the cadena of the file under the certificate; the certificate is loaded by
// `load`, which returns nothing when it does not load.
template <typename Load>
int32_t Verify(const std::string& xmlFile, const std::string& seal, Load load, std::string& out) {
    out.clear();
    try {
        TXMLDocument document;
        document.ParseXML(ReadWhole(xmlFile), TXmlEncoding::Utf8);
        std::string cadena = MakeCadenaOriginal(document);

        std::optional<X509Certificate> certificate;
        try {
            certificate = load();
        } catch (const EUnreadableFile& e) {
            ShowMessage(UnreadableCertificateMessage(e));
            return SignerOk;
        }
        std::optional<RsaPublicKey> publicKey;
        if (certificate) {
            try {
                publicKey = certificate->PublicKey();
            } catch (const ECryptoError&) {
                WriteCause("TSigner certificate");
                publicKey.reset();
            }
        }
        if (!publicKey) {
            ShowMessage(VerifyCertificateMessage);
            return SignerOk;
        }
        out = publicKey->VerifyBase64(cadena, seal, SealDigest(document)) ? "Valido" : "No Valido";
        return SignerOk;
    } catch (...) {
        WriteCause("TSigner verification");
        out.clear();
        return SignerUnexpected;
    }
}

} // namespace

int32_t TSigner::VerifyWithCertificateFile(std::string& out) {
    return Verify(
        XmlFile, SealToVerify, [this] { return TryLoadCertificateFile(CertificateFile); }, out);
}

int32_t TSigner::VerifyWithCertificateText(std::string& out) {
    return Verify(
        XmlFile, SealToVerify, [this] { return TryLoadCertificateText(CertificateText); }, out);
}
