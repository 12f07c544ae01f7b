#include "SmtpClient.h"

#include "MailHeaders.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct Upload {
    const std::string* text;
    size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    const size_t room = size * count;
    const size_t left = upload->text->size() - upload->offset;
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->text->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// "user@host" or a bracketed IPv6 literal for the URL.
std::string UrlHost(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[')
        return "[" + host + "]";
    return host;
}

} // namespace

bool SmtpClient::SendEmail(const MailMessage& message) {
    lastError_.clear();
    if (SmtpHost.empty() || SmtpHost.find_first_of("/?#@ \t\r\n") != std::string::npos) {
        lastError_ = "Invalid SMTP host: \"" + SmtpHost + "\"";
        return false;
    }
    if (SmtpPort <= 0 || SmtpPort > 65535) {
        lastError_ = "Invalid SMTP port: " + std::to_string(SmtpPort);
        return false;
    }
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

    InitCurlOnce();
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        lastError_ = "Cannot start the mail transfer";
        return false;
    }
    const bool implicitTls = SmtpPort == ImplicitTlsPort;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + UrlHost(SmtpHost) + ":" +
                            std::to_string(SmtpPort);
    const std::string from = "<" + message.FromAddress + ">";
    CurlList recipients(nullptr, &curl_slist_free_all);
    for (const auto& recipient : message.To()) {
        curl_slist* next = curl_slist_append(recipients.get(), ("<" + recipient.second + ">").c_str());
        if (!next) {
            lastError_ = "Out of memory";
            return false;
        }
        recipients.release();
        recipients.reset(next);
    }
    const std::string text = message.Render(std::time(nullptr));
    Upload upload{&text};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CaFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, CaFile.c_str());
    if (!SmtpUsername.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, SmtpUsername.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, SmtpPassword.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, (curl_off_t)text.size());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        lastError_ = std::string(curl_easy_strerror(result));
        if (errorBuffer[0] != '\0')
            lastError_ += ": " + std::string(errorBuffer);
        long response = 0;
        if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response) == CURLE_OK && response != 0)
            lastError_ += " (SMTP " + std::to_string(response) + ")";
        return false;
    }
    return true;
}
