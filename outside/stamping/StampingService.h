#pragma once
// The test stamping service behind the stamping client's exports, run in process.
//
// It checks what a stamping service checks, in this order: the account, that the document is
// UTF-8 and well-formed CFDI 3.2 not stamped before, that it follows the CFDI 3.2 schema
// ("cfdi32.xsd" of the current folder, the program folder, with its complements), the issuer's seal against
// the certificate in the document (SHA-1 over the cadena original made with "ostring.xsl" of the current
// folder, the program folder), that certificate against the document (IssuerCertificate.h: the issuer's RFC,
// noCertificado, a seal certificate valid at `fecha`), that `fecha` is a real date and time of the
// calendar, neither later than the
// service's clock by more than a few minutes nor more than 72 hours old, and that the series has
// stamps left. Then it adds a stamp complement 1.0 sealed with its own certificate and counts the
// stamp. The service's clock is the system's unless its settings set one (StampSettings.h).
//
// Replies follow the stamping client's convention: "101 - " and the result on success, an error
// text otherwise (see the k...Text constants).

#include <ctime>
#include <string>
#include <string_view>

namespace stamping {

// The phrases the program recognises in a refusal are part of these texts.
inline constexpr const char* kSuccessPrefix = "101 - ";
inline constexpr const char* kBadAccountText =
    "Error 203: el usuario no es un usuario válido del servicio de timbrado";
inline constexpr const char* kOtherIssuerText =
    "Error 204: el RFC de la solicitud no es el RFC del emisor del CFDI";
inline constexpr const char* kNotUtf8Text = "Error 301: el CFDI no está codificado en UTF-8";
inline constexpr const char* kNotWellFormedText = "Error 301: el CFDI no es un XML bien formado";
inline constexpr const char* kDoctypeText =
    "Error 301: el CFDI contiene una declaración de tipo de documento (DOCTYPE), que un CFDI no admite";
inline constexpr const char* kNotCfdiText = "Error 301: el documento no es un CFDI versión 3.2";
// Followed by the first fault: "el atributo metodoDePago de Comprobante no es válido: \"\"".
inline constexpr const char* kSchemaText = "Error 301: el CFDI no cumple con el esquema del CFDI 3.2:";
inline constexpr const char* kSchemaFile = "cfdi32.xsd";
inline constexpr const char* kAlreadyStampedText = "Error 307: el CFDI ya contiene un timbre fiscal digital";
inline constexpr const char* kBadSealText = "Error 302: el sello del emisor no es válido";
inline constexpr const char* kIssuerRfcText =
    "Error 303: el sello no corresponde al emisor: el RFC del certificado no es el del emisor";
inline constexpr const char* kCertificateNumberText =
    "Error 303: el sello no corresponde al emisor: el noCertificado no es el número del certificado";
inline constexpr const char* kOutsideValidityText =
    "Error 305: la fecha del CFDI no está dentro de la vigencia del certificado del emisor";
inline constexpr const char* kNotSealCertificateText =
    "Error 306: el certificado no es de sello digital: es de firma electrónica avanzada";
inline constexpr const char* kBadDateText = "Error 401: la fecha del CFDI no es válida";
inline constexpr const char* kFutureDateText =
    "Error 401: la fecha del CFDI es posterior a la hora del servicio de timbrado";
inline constexpr const char* kTooOldText = "Error 401: el CFDI excede el plazo de 72 horas para timbrarse; "
                                           "no se timbran CFDI con 75 horas desde su generación";
inline constexpr const char* kNoStampsLeftText = "Error 501: no quedan timbres para la serie";
inline constexpr const char* kUnknownSerieText = "Error 502: la serie no tiene timbres asignados";
inline constexpr const char* kUnknownStampText = "Error 503: el timbre no existe para la serie";
inline constexpr const char* kServiceErrorText =
    "Error 900: el servicio de timbrado no pudo atender la solicitud";
// The service could not use its ledger at all, so it gave no stamp for this request; it cannot tell
// either whether an earlier request of the same text was stamped.
inline constexpr const char* kLedgerUnusableText =
    "Error 901: el servicio de timbrado no puede usar su libro de timbres y no timbró la solicitud";
// The same for a query (a balance, a confirmation), which stamps nothing.
inline constexpr const char* kLedgerUnusableQueryText =
    "Error 901: el servicio de timbrado no puede usar su libro de timbres";

inline constexpr std::time_t kMaxDocumentAge = 72 * 3600;
// How far `fecha` may lie ahead of the service's clock: the issuer's clock may run a little fast.
inline constexpr std::time_t kClockTolerance = 5 * 60;

class StampingService {
public:
    // `folder` holds the settings, the ledger and the service's certificate (the library's folder).
    explicit StampingService(std::string folder) : m_folder(std::move(folder)) {}

    std::u16string Stamp(std::u16string_view accountId, std::u16string_view accountWord,
                         std::u16string_view rfc, std::u16string_view serie, std::u16string_view xml) const;
    std::u16string Balance(std::u16string_view accountId, std::u16string_view accountWord,
                           std::u16string_view rfc, std::u16string_view serie) const;
    std::u16string Confirm(std::u16string_view companyKey, std::u16string_view serie,
                           std::u16string_view uuid) const;

private:
    std::string m_folder;
};

} // namespace stamping
