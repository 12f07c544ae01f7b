#include "XmlLibrary.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <libxml/xmlIO.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

namespace {

thread_local std::string t_errors;

void CollectError(void*, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (t_errors.size() < 4096)
        t_errors += buffer;
}

void CollectStructured(void*, const xmlError* error) {
    if (error != nullptr && error->message != nullptr && t_errors.size() < 4096) {
        if (error->line > 0)
            t_errors += "line " + std::to_string(error->line) + ": ";
        t_errors += error->message;
    }
}

} // namespace

void EnsureXmlLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
    });
    // The handlers are per thread in libxml2; set them on every thread that uses the library.
    thread_local bool handlersSet = false;
    if (!handlersSet) {
        xmlSetGenericErrorFunc(nullptr, CollectError);
        xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(CollectStructured));
        xsltSetGenericErrorFunc(nullptr, CollectError);
        handlersSet = true;
    }
}

void ClearXmlErrors() {
    t_errors.clear();
}

std::string TakeXmlErrors() {
    std::string out;
    out.swap(t_errors);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}
