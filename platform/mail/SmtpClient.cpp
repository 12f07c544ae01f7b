/*
 * Sends a rendered MailMessage through libcurl, which is loaded at run time with dlopen. SendEmail
 * first checks the host, port and addresses. It then gets the function table from Curl(), builds
 * the smtp or smtps URL and the recipient list, and streams the rendered text to curl through
 * ReadUpload and the Upload cursor. All SmtpClient objects share the loaded table, which a mutex
 * guards, while each send uses its own easy handle. On failure, lastError_ holds curl's message,
 * its error buffer and the SMTP reply code when there is one.
 */
#include "SmtpClient.h"

#include "MailHeaders.h"

#include <curl/curl.h>

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace {

// Read cursor over the rendered text; the text must outlive the transfer.
struct Upload {
    const std::string* text;
    size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    // Copies as much as fits in curl's buffer; once offset reaches the end, the return of 0 tells
    // curl the upload is complete.
    const size_t room = size * count;
    const size_t left = upload->text->size() - upload->offset;
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->text->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

// libcurl, loaded on the first send of the process and kept until it ends: a program that sends
// no mail never maps it nor the TLS and protocol libraries behind it.
struct CurlApi {
    // Each field holds the address of the libcurl function of the same name, typed from the
    // header's declaration so calls through it are type-checked.
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

constexpr const char* kCurlLibrary = "libcurl.so.4";

template <class F> bool Resolve(void* handle, const char* name, F& slot) {
    // dlsym returns a void*, which is cast to the slot's function pointer type; null means the
    // symbol is missing.
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

// The functions, with curl's global state set up once; null when the library cannot be loaded
// (a later send tries again).
const CurlApi* Curl() {
    static std::mutex mutex;
    static const CurlApi* loaded = nullptr;
    // The lock makes concurrent first sends load the library once; later calls return the cached
    // table.
    std::lock_guard<std::mutex> lock(mutex);
    if (loaded)
        return loaded;
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than in the
    // middle of a send; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto api = std::make_unique<CurlApi>();
    const bool complete = Resolve(handle, "curl_global_init", api->global_init) &&
                          Resolve(handle, "curl_easy_init", api->easy_init) &&
                          Resolve(handle, "curl_easy_setopt", api->easy_setopt) &&
                          Resolve(handle, "curl_easy_perform", api->easy_perform) &&
                          Resolve(handle, "curl_easy_getinfo", api->easy_getinfo) &&
                          Resolve(handle, "curl_easy_strerror", api->easy_strerror) &&
                          Resolve(handle, "curl_easy_cleanup", api->easy_cleanup) &&
                          Resolve(handle, "curl_slist_append", api->slist_append) &&
                          Resolve(handle, "curl_slist_free_all", api->slist_free_all);
    // When a symbol is missing or global init fails, the library is unloaded and loaded stays
    // null, so the next call tries again.
    if (!complete || api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(handle);
        return nullptr;
    }
    // The table is handed to the static pointer and, like the handle, never freed for the rest of
    // the process.
    loaded = api.release();
    return loaded;
}

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
using CurlList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// "user@host" or a bracketed IPv6 literal for the URL.
std::string UrlHost(const std::string& host) {
    // A host with a colon is taken as IPv6 and bracketed, so "::1" becomes "[::1]" before ":587"
    // is appended; a host already in brackets is kept.
    if (host.find(':') != std::string::npos && host.front() != '[')
        return "[" + host + "]";
    return host;
}

} // namespace

bool SmtpClient::SendEmail(const MailMessage& message) {
    lastError_.clear();
    // Refuses characters that would change the URL's structure (path, query, fragment, user part)
    // or whitespace; an empty host is also refused, which lets UrlHost read front() safely.
    if (SmtpHost.empty() || SmtpHost.find_first_of("/?#@ \t\r\n") != std::string::npos) {
        lastError_ = "Invalid SMTP host: \"" + SmtpHost + "\"";
        return false;
    }
    if (SmtpPort <= 0 || SmtpPort > 65535) {
        lastError_ = "Invalid SMTP port: " + std::to_string(SmtpPort);
        return false;
    }
    // The addresses go inside <...> in MAIL FROM and RCPT TO, so they are checked before curl is
    // loaded or any connection opens.
    if (!MailHeaders::IsSafeAddress(message.FromAddress)) {
        lastError_ = "Invalid sender address: \"" + message.FromAddress + "\"";
        return false;
    }
    if (message.To().empty()) {
        lastError_ = "The message has no recipient";
        return false;
    }
    for (const auto& recipient : message.To()) {
        if (!MailHeaders::IsSafeAddress(recipient.second)) {
            lastError_ = "Invalid recipient address: \"" + recipient.second + "\"";
            return false;
        }
    }

    const CurlApi* api = Curl();
    if (!api) {
        lastError_ = std::string("Cannot load ") + kCurlLibrary;
        return false;
    }
    CurlHandle curl(api->easy_init(), api->easy_cleanup);
    if (!curl) {
        lastError_ = "Cannot start the mail transfer";
        return false;
    }
    const bool implicitTls = SmtpPort == ImplicitTlsPort;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + UrlHost(SmtpHost) + ":" +
                            std::to_string(SmtpPort);
    const std::string from = "<" + message.FromAddress + ">";
    CurlList recipients(nullptr, api->slist_free_all);
    for (const auto& recipient : message.To()) {
        // On failure, the existing list stays owned by recipients and is freed when the function
        // returns.
        curl_slist* next = api->slist_append(recipients.get(), ("<" + recipient.second + ">").c_str());
        if (!next) {
            lastError_ = "Out of memory";
            return false;
        }
        // release comes first so that reset does not free the old head, which is the same list
        // that next now leads (or null on the first append).
        recipients.release();
        recipients.reset(next);
    }
    // Rendered at send time for the Date header; text and upload must stay alive until
    // easy_perform returns.
    const std::string text = message.Render(std::time(nullptr));
    Upload upload{&text};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    api->easy_setopt(c, CURLOPT_URL, url.c_str());
    // CURLUSESSL_ALL makes the transfer fail unless TLS is in use, so on a plain port a server
    // without STARTTLS receives neither the login nor the message.
    api->easy_setopt(c, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate's name to match the host.
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CaFile.empty())
        api->easy_setopt(c, CURLOPT_CAINFO, CaFile.c_str());
    if (!SmtpUsername.empty()) {
        api->easy_setopt(c, CURLOPT_USERNAME, SmtpUsername.c_str());
        api->easy_setopt(c, CURLOPT_PASSWORD, SmtpPassword.c_str());
    }
    api->easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    api->easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    api->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    api->easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
    api->easy_setopt(c, CURLOPT_READDATA, &upload);
    api->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, (curl_off_t)text.size());
    api->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // CONNECTTIMEOUT limits the connection phase to 20 s; TIMEOUT limits the whole transfer.
    api->easy_setopt(c, CURLOPT_TIMEOUT, TimeoutSeconds);
    // NOSIGNAL stops curl from using signals for its timeouts, which matters when it runs outside
    // the main thread.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Only smtp and smtps may be used, whatever scheme the URL holds.
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    const CURLcode result = api->easy_perform(c);
    if (result != CURLE_OK) {
        // The error is built only from curl's text, its error buffer and the response code; the
        // password is never added.
        lastError_ = std::string(api->easy_strerror(result));
        if (errorBuffer[0] != '\0')
            lastError_ += ": " + std::string(errorBuffer);
        long response = 0;
        if (api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response) == CURLE_OK && response != 0)
            lastError_ += " (SMTP " + std::to_string(response) + ")";
        return false;
    }
    return true;
}
