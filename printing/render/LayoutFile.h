#pragma once
// A layout file (invoiceFormat.xml or a company's own): the page's items by section, read through
// the platform's XML component (no network, DTD or entities). Every pass opens the file itself.
//
//   TLayoutFile layout(ProgramFolder() + "invoiceFormat.xml");
//   LayoutConfig cnfg = layout.Config();       // descrip_width, total_row, fontsize
//   TXMLNode body = layout.Section("body");    // null when the file has none: nothing to draw
//
// A fault of the file (missing, not well-formed, no cnfg, total_row 0, an integer attribute that is
// no integer, a required attribute absent) is a LayoutError naming the file, element and
// attribute, so that a rendering stops before anything is written.

#include "Exceptions.h"
#include "XMLDocument.h"

#include <memory>
#include <string>

namespace render {

class LayoutError : public Exception {
public:
    using Exception::Exception;
};

struct LayoutConfig {
    int descripWidth = 0; // pixels at which a concept's description wraps
    int totalRow = 0;     // text rows a page offers the concept table; never 0
    int fontSize = 0;     // points of the concept rows
};

class TLayoutFile {
public:
    explicit TLayoutFile(const std::string& path);

    const std::string& Path() const { return m_path; }
    TXMLNode Root() const { return m_document->DocumentElement(); }
    // The root's child element of that name; a null handle when absent.
    TXMLNode Section(const std::string& name) const;
    LayoutConfig Config() const;
    // A root attribute that must be present (the header's color and blur).
    std::string RequiredRootAttribute(const std::string& name) const;
    // An attribute as an integer: 0 when absent, a LayoutError when it is no integer.
    int Integer(const TXMLNode& element, const std::string& name, const std::string& text) const;
    [[noreturn]] void Fail(const TXMLNode& element, const std::string& attribute,
                           const std::string& problem) const;

private:
    std::string m_path;
    std::unique_ptr<TXMLDocument> m_document;
};

} // namespace render
