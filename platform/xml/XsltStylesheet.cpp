#include "XsltStylesheet.h"

#include "XMLDocument.h"
#include "XmlLibrary.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <libxml/uri.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace {

struct StyleFree {
    void operator()(xsltStylesheet* s) const { xsltFreeStylesheet(s); }
};

std::string Errors(const std::string& fallback) {
    std::string errors = TakeXmlErrors();
    return errors.empty() ? fallback : fallback + ": " + errors;
}

// A file path as a file: address, every byte outside the unreserved set escaped, so that names with
// blanks or "&" resolve (libxslt refuses a plain path it cannot parse as an address).
std::string FileUri(const std::string& absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

xsltStylesheet* CompileText(const std::string& text, const std::string& baseUri) {
    XmlReadOutcome outcome;
    xmlDoc* doc = ReadXmlSafely(text, baseUri.c_str(), nullptr, outcome);
    if (doc == nullptr)
        return nullptr;
    xsltStylesheet* style = xsltParseStylesheetDoc(doc); // owns doc on success
    if (style == nullptr)
        xmlFreeDoc(doc);
    return style;
}

// A stylesheet that imports the file and starts by applying templates to the root element. Its
// base address lies in the file's folder, so the import names the file relative to it.
xsltStylesheet* CompileStartingAtRoot(const std::filesystem::path& absolute) {
    std::string uri = FileUri(absolute.string());
    std::string href = uri.substr(uri.rfind('/') + 1);
    std::string base = uri.substr(0, uri.rfind('/') + 1) + ".start-at-root.xsl";
    std::string wrapper =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:import href=\"" +
        href +
        "\"/>"
        "<xsl:template match=\"/\"><xsl:apply-templates select=\"*\"/></xsl:template>"
        "</xsl:stylesheet>";
    return CompileText(wrapper, base);
}

} // namespace

XsltStylesheet XsltStylesheet::FromFile(const std::string& path, XsltStart start) {
    EnsureXmlLibrary();
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in || std::filesystem::is_directory(path))
            throw EXMLDocError("Cannot open stylesheet \"" + path + "\"");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path absolute = std::filesystem::absolute(path);
    ClearXmlErrors();
    xsltStylesheet* style = start == XsltStart::RootElement ? CompileStartingAtRoot(absolute)
                                                            : CompileText(text, FileUri(absolute.string()));
    if (style == nullptr)
        throw EXMLDocError(Errors("Invalid stylesheet \"" + path + "\""));
    std::shared_ptr<xsltStylesheet> owned(style, StyleFree());
    // An import that could not be loaded leaves no error count on the importing sheet.
    if (style->errors > 0 ||
        (start == XsltStart::RootElement && (style->imports == nullptr || style->imports->errors > 0)))
        throw EXMLDocError(Errors("Invalid stylesheet \"" + path + "\""));
    TakeXmlErrors();
    return XsltStylesheet(std::move(owned));
}

std::string XsltStylesheet::Transform(const TXMLDocument& document) const {
    std::string out;
    TransformAppend(document, out);
    return out;
}

void XsltStylesheet::TransformAppend(const TXMLDocument& document, std::string& out) const {
    if (!document.Active())
        throw EXMLDocError("No active document");
    EnsureXmlLibrary();
    ClearXmlErrors();
    xsltTransformContextPtr ctxt = xsltNewTransformContext(m_style.get(), document.Handle());
    if (ctxt == nullptr)
        throw EXMLDocError("The transformation cannot start");
    xmlDoc* result =
        xsltApplyStylesheetUser(m_style.get(), document.Handle(), nullptr, nullptr, nullptr, ctxt);
    bool failed = result == nullptr || ctxt->state != XSLT_STATE_OK;
    xsltFreeTransformContext(ctxt);
    if (failed) {
        if (result != nullptr)
            xmlFreeDoc(result);
        throw EXMLDocError(Errors("The transformation failed"));
    }
    xmlChar* buffer = nullptr;
    int size = 0;
    int rc = xsltSaveResultToString(&buffer, &size, result, m_style.get());
    xmlFreeDoc(result);
    if (rc != 0) {
        xmlFree(buffer);
        throw EXMLDocError(Errors("The transformation's output cannot be written"));
    }
    if (buffer != nullptr) {
        // Room for a wrapping the caller adds after it (the cadena's closing "||").
        out.reserve(out.size() + size_t(size) + 8);
        out.append(reinterpret_cast<char*>(buffer), size_t(size));
    }
    xmlFree(buffer);
    TakeXmlErrors();
}
