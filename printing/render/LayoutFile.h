#pragma once
// A layout file (invoiceFormat.xml or a company's own): the page's items by section, read through
// the platform's XML component (no network, DTD or entities). Every pass opens the file itself.
//
//   TLayoutFile layout(ProgramFolder() + "invoiceFormat.xml");
//   LayoutConfig cnfg = layout.Config();       // descrip_width, total_row, fontsize
//   TLayoutNode body = layout.Section("body"); // null when the file has none: nothing to draw
//
// The file is read once, as it is parsed, into a compact tree of its elements, their attributes
// and the other nodes the layout counts (a comment among a table's columns keeps a column): a file
// of 500,000 items takes tens of megabytes, where its DOM would take gigabytes, and every step
// through it costs a constant time.
//
// A fault of the file (missing, not well-formed, no cnfg, total_row 0, an integer attribute that is
// no integer, a required attribute absent) is a LayoutError naming the file, element and
// attribute, so that a rendering stops before anything is written.

#include "Exceptions.h"
#include "XMLNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

class TLayoutTree;

// A node of a layout file, as light as a TXMLNode handle; valid while its TLayoutFile lives. A
// null handle tests false.
class TLayoutNode {
public:
    TLayoutNode() = default;
    TLayoutNode(const TLayoutTree* tree, uint32_t index) : m_tree(tree), m_index(index) {}

    explicit operator bool() const { return m_tree != nullptr; }
    TNodeType NodeType() const;
    // The qualified name of an element; "#text", "#comment" or "#processing-instruction" otherwise.
    std::string NodeName() const;
    // Attributes and namespace declarations in document order, as TXMLNode gives them.
    std::vector<std::pair<std::string, std::string>> AttributeList() const;
    bool HasAttribute(const std::string& name) const;
    std::string Attribute(const std::string& name) const; // empty when absent
    // The child nodes, blank text left out as TXMLNode::ChildNodes leaves it.
    std::vector<TLayoutNode> ChildNodes() const;

private:
    const TLayoutTree* m_tree = nullptr;
    uint32_t m_index = 0;
};

class TLayoutFile {
public:
    explicit TLayoutFile(const std::string& path);
    ~TLayoutFile();

    const std::string& Path() const { return m_path; }
    TLayoutNode Root() const;
    // The root's child element of that name; a null handle when absent.
    TLayoutNode Section(const std::string& name) const;
    LayoutConfig Config() const;
    // A root attribute that must be present (the header's color and blur).
    std::string RequiredRootAttribute(const std::string& name) const;
    // An attribute as an integer: 0 when absent, a LayoutError when it is no integer.
    int Integer(const TLayoutNode& element, const std::string& name, const std::string& text) const;
    [[noreturn]] void Fail(const TLayoutNode& element, const std::string& attribute,
                           const std::string& problem) const;

private:
    std::string m_path;
    std::unique_ptr<TLayoutTree> m_tree;
};

} // namespace render
