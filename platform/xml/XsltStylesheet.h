#pragma once
// A compiled XSLT 1.0 stylesheet. Transformations run with security preferences that forbid
// writing files, creating folders and any network access; reading local files (xsl:include,
// document()) stays allowed. A compiled stylesheet may be applied any number of times.
//
//   XsltStylesheet style = XsltStylesheet::FromFile("ostring.xsl", XsltStart::RootElement);
//   std::string text = style.Transform(document);

#include <cstdint>
#include <memory>
#include <string>

class TXMLDocument;
typedef struct _xsltStylesheet xsltStylesheet;

// Where processing begins. RootElement is the DOM's transformNode on the document element: the
// first template applied is the one that matches the root element, so a template for "/" is not
// used (the stylesheet's other templates, globals and absolute paths behave as usual).
enum class XsltStart : uint8_t { Document, RootElement };

class XsltStylesheet {
public:
    // Throws EXMLDocError when the file cannot be read or is not a valid stylesheet.
    static XsltStylesheet FromFile(const std::string& path, XsltStart start = XsltStart::Document);

    // The output of the transformation, as the bytes the stylesheet's xsl:output asks for (UTF-8
    // by default). Throws EXMLDocError when the document is inactive or the transformation fails.
    std::string Transform(const TXMLDocument& document) const;
    // The same output appended to `out`, so a caller that wraps it copies it once.
    void TransformAppend(const TXMLDocument& document, std::string& out) const;

private:
    explicit XsltStylesheet(std::shared_ptr<xsltStylesheet> style) : m_style(std::move(style)) {}
    std::shared_ptr<xsltStylesheet> m_style;
};
