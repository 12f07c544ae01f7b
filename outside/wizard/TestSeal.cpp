/*
 * Builds a self-signed test seal. It first draws a random certificate number and password, then
 * sets the validity span and file names. Next it makes an RSA key encrypted into PKCS#8 and a
 * certificate signed with that same key. Last, it writes the two DER files. Most OpenSSL objects
 * are held by a unique_ptr with their own free function, so a throw from Falla or Escribe part way
 * releases them. Neither file is written until both encodings have succeeded.
 */
#include "TestSeal.h"

#include "FileContents.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace wizard {

namespace {

// Reports the oldest error in OpenSSL's queue and clears the rest, so a later failure does not
// show a stale reason.
[[noreturn]] void Falla(const std::string& que) {
    char texto[256] = {0};
    ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
    ERR_clear_error();
    throw std::runtime_error(que + ": " + texto);
}

template <typename T, void (*F)(T*)> struct Libera {
    void operator()(T* p) const { F(p); }
};
using Llave = std::unique_ptr<EVP_PKEY, Libera<EVP_PKEY, EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Libera<X509, X509_free>>;
using Numero = std::unique_ptr<BIGNUM, Libera<BIGNUM, BN_free>>;
using Pkcs8 = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Libera<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;
using Pkcs8Cifrada = std::unique_ptr<X509_SIG, Libera<X509_SIG, X509_SIG_free>>;

// `n` characters drawn evenly from `alfabeto` with the cryptographic generator.
std::string Aleatorio(const std::string& alfabeto, size_t n) {
    // Bytes at or above `limite` are thrown away, so every character comes from the same number of
    // byte values. For ten digits, 256 % 10 is 6, so bytes 250 to 255 are dropped and each digit
    // gets 25 values. The 57-character password alphabet keeps bytes below 228, four per
    // character. Bytes are drawn 32 at a time until `n` characters are kept.
    std::string out;
    const unsigned limite = 256 - 256 % alfabeto.size(); // no bias towards the first characters
    while (out.size() < n) {
        unsigned char b[32];
        if (RAND_bytes(b, sizeof b) != 1)
            Falla("No hay bytes aleatorios");
        for (unsigned char c : b)
            if (c < limite && out.size() < n)
                out += alfabeto[c % alfabeto.size()];
    }
    return out;
}

void Escribe(const std::string& ruta, const unsigned char* datos, int largo, mode_t modo) {
    if (!ReplaceFileContents(ruta, std::string_view(reinterpret_cast<const char*>(datos), size_t(largo)),
                             modo))
        throw std::runtime_error("No se pudo escribir " + ruta);
}

void AgregaNombre(X509_NAME* nombre, const char* campo, const std::string& valor) {
    if (!X509_NAME_add_entry_by_txt(nombre, campo, MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(valor.c_str()), -1, -1, 0))
        Falla(std::string("No se pudo escribir ") + campo + " del certificado");
}

// Returns local midnight of the day of `t`. tm_isdst is -1 so that mktime decides daylight saving
// for that midnight instead of keeping the flag of `t`.
std::time_t InicioDelDia(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Moves four calendar years on in local time. A 29 February start is moved to the 28th, because
// mktime would otherwise roll a missing day into 1 March.
std::time_t CuatroAnosDespues(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_year += 4;
    if (tm.tm_mon == 1 && tm.tm_mday == 29)
        tm.tm_mday = 28; // a leap day four years on may not be one
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

TestSeal MakeTestSeal(const std::string& folder, const std::string& rfc, const std::string& name,
                      std::time_t now) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    TestSeal sello;
    // Numbers of the authority's form start 0000 or 2000 and the like; 3 marks one of ours.
    sello.certificateNumber = "3" + Aleatorio("0123456789", 19);
    sello.password = Aleatorio("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789", 12);
    sello.notBefore = InicioDelDia(now);
    sello.notAfter = CuatroAnosDespues(sello.notBefore);

    std::string base;
    for (char c : rfc)
        if (c != '-')
            base += c;
    // The new 20-digit number keeps file names apart for the same RFC; dashes are left out of the
    // name.
    base = (fs::path(folder) / (base + "_" + sello.certificateNumber)).string();
    sello.certificateFile = base + ".cer";
    sello.keyFile = base + ".key";

    Llave llave(EVP_RSA_gen(2048));
    if (!llave)
        Falla("No se pudo generar la llave RSA");

    Pkcs8 info(EVP_PKEY2PKCS8(llave.get()));
    if (!info)
        Falla("No se pudo escribir la llave en PKCS#8");
    // Uses PBES2 with 3DES-CBC, 2048 iterations and HMAC-SHA1. A null salt and IV of zero length
    // let OpenSSL draw random ones.
    X509_ALGOR* pbe = PKCS5_pbe2_set_iv(EVP_des_ede3_cbc(), 2048, nullptr, 0, nullptr, NID_hmacWithSHA1);
    if (!pbe)
        Falla("No se pudo preparar el cifrado de la llave");
    Pkcs8Cifrada cifrada(PKCS8_set0_pbe(sello.password.c_str(), int(sello.password.size()), info.get(), pbe));
    // PKCS8_set0_pbe takes over `pbe` only when it succeeds, so `pbe` is freed here on failure.
    if (!cifrada) {
        X509_ALGOR_free(pbe);
        Falla("No se pudo cifrar la llave");
    }
    unsigned char* der = nullptr;
    const int largoLlave = i2d_X509_SIG(cifrada.get(), &der);
    if (largoLlave <= 0)
        Falla("No se pudo codificar la llave");
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> derLlave(
        der, [](unsigned char* p) { OPENSSL_free(p); });

    Certificado cert(X509_new());
    if (!cert || !X509_set_version(cert.get(), 2))
        Falla("No se pudo hacer el certificado");
    Numero serie(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(sello.certificateNumber.data()), 20, nullptr));
    if (!serie || !BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(cert.get())))
        Falla("No se pudo escribir el número del certificado");
    if (!ASN1_TIME_set(X509_getm_notBefore(cert.get()), sello.notBefore) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert.get()), sello.notAfter))
        Falla("No se pudo escribir la vigencia");
    X509_NAME* sujeto = X509_get_subject_name(cert.get());
    AgregaNombre(sujeto, "CN", name);
    AgregaNombre(sujeto, "O", name);
    AgregaNombre(sujeto, "OU", "CERTIFICADO DE PRUEBA");
    AgregaNombre(sujeto, "x500UniqueIdentifier", rfc + " / ");
    // Setting the issuer equal to the subject makes the certificate self-signed. The X509V3
    // context below names the certificate as both issuer and subject for the same reason.
    if (!X509_set_issuer_name(cert.get(), sujeto) || !X509_set_pubkey(cert.get(), llave.get()))
        Falla("No se pudo escribir el emisor del certificado");
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION* uso =
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    if (!uso)
        Falla("No se pudo hacer el uso de la llave");
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    const int agregado = X509_add_ext(cert.get(), uso, -1);
    X509_EXTENSION_free(uso);
    if (!agregado)
        Falla("No se pudo escribir el uso de la llave");
    if (X509_sign(cert.get(), llave.get(), EVP_sha256()) <= 0)
        Falla("No se pudo firmar el certificado");
    unsigned char* derCert = nullptr;
    const int largoCert = i2d_X509(cert.get(), &derCert);
    if (largoCert <= 0)
        Falla("No se pudo codificar el certificado");
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> derCertificado(
        derCert, [](unsigned char* p) { OPENSSL_free(p); });

    Escribe(sello.keyFile, derLlave.get(), largoLlave, 0600);
    Escribe(sello.certificateFile, derCertificado.get(), largoCert, 0644);
    return sello;
}

} // namespace wizard
