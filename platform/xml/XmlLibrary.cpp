#include "XmlLibrary.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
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

void CollectText(const char* text) {
    if (t_errors.size() < 4096) {
        if (!t_errors.empty() && t_errors.back() != '\n')
            t_errors += '\n';
        t_errors += text;
    }
}

// Set by the parse hook when a document type declaration begins; read right after each parse.
thread_local bool t_doctypeSeen = false;

void StopAtDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    t_doctypeSeen = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// libxslt's own loader, kept to parse what stylesheets include, import or read through document():
// never another copy's of these routines, which may be unloaded (a later library may then land at
// its address).
xsltDocLoaderFunc g_libxsltLoader = nullptr;

// libxslt asks for entity expansion and DTD loading in those files; they get the options of every
// document instead, and one with a document type declaration is not loaded.
xmlDocPtr LoadForStylesheet(const xmlChar* uri, xmlDictPtr dict, int options, void* context,
                            xsltLoadType type) {
    options &=
        ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_HUGE);
    xmlDocPtr doc = g_libxsltLoader(uri, dict, options | SafeParseOptions, context, type);
    if (doc != nullptr && (doc->intSubset != nullptr || doc->extSubset != nullptr)) {
        xmlFreeDoc(doc);
        CollectText(DoctypeRefusedText);
        return nullptr;
    }
    return doc;
}

// A shared library with its own copy of these routines may be unloaded while the process goes on
// (the tests load a fresh copy of the stamping client for each case, a later copy may land at the
// same address): it puts libxslt's loader back, so that nobody calls a loader that is gone; the next
// use by any copy that stays puts its own in again (EnsureXmlLibrary).
__attribute__((destructor)) void RestoreStylesheetLoader() {
    if (g_libxsltLoader != nullptr && xsltDocDefaultLoader == LoadForStylesheet)
        xsltSetLoaderFunc(g_libxsltLoader);
}

} // namespace

void EnsureXmlLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        // Each copy of these routines in the process (the program, a library it loads, a library
        // loaded again) tightens the one set of preferences libxslt holds instead of replacing it:
        // a replaced set would be lost, as libxslt does not free it.
        xsltSecurityPrefsPtr prefs = xsltGetDefaultSecurityPrefs();
        if (prefs == nullptr)
            prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
        // A null loader gives libxslt's own back, whatever another copy installed.
        xsltSetLoaderFunc(nullptr);
        g_libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(LoadForStylesheet);
    });
    // Another copy that was unloaded put libxslt's own loader back: every document a stylesheet
    // reads gets the safe options again.
    if (xsltDocDefaultLoader == g_libxsltLoader)
        xsltSetLoaderFunc(LoadForStylesheet);
    // The handlers are per thread in libxml2. They are set on every call, not once per thread: a
    // shared library with its own copy of these routines (the stamping client) may have pointed them
    // at its own collector on this thread since.
    xmlSetGenericErrorFunc(nullptr, CollectError);
    xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(CollectStructured));
    xsltSetGenericErrorFunc(nullptr, CollectError);
}

xmlDoc* ReadXmlSafely(std::string_view bytes, const char* url, const char* encoding,
                      XmlReadOutcome& outcome) {
    outcome = XmlReadOutcome::NotWellFormed;
    if (bytes.size() > size_t(INT_MAX)) {
        CollectText("The document is too large");
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr)
        return nullptr;
    context->sax->internalSubset = StopAtDoctype;
    t_doctypeSeen = false;
    xmlDoc* doc =
        xmlCtxtReadMemory(context, bytes.data(), int(bytes.size()), url, encoding, SafeParseOptions);
    xmlFreeParserCtxt(context);
    if (t_doctypeSeen) {
        t_doctypeSeen = false;
        if (doc != nullptr)
            xmlFreeDoc(doc);
        ClearXmlErrors(); // the stopped parse's own complaint says nothing useful
        CollectText(DoctypeRefusedText);
        outcome = XmlReadOutcome::Doctype;
        return nullptr;
    }
    if (doc != nullptr)
        outcome = XmlReadOutcome::Parsed;
    return doc;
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
