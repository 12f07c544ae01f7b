#pragma once
// A node of a TXMLDocument, as the VCL's IXMLNode offered it over MSXML. A TXMLNode is a light
// handle: copies refer to the same node, and it is valid while its document is active and the node
// is in it. A null handle (no node) tests false.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef struct _xmlNode xmlNode;
class TXMLNodeList;

enum class TNodeType : uint8_t { Element, Text, CData, Comment, ProcessingInstruction, Other };

class TXMLNode {
public:
    TXMLNode() = default;
    explicit TXMLNode(xmlNode* node) : m_node(node) {}

    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const TXMLNode& other) const { return m_node == other.m_node; }

    TNodeType NodeType() const;
    std::string NodeName() const;  // qualified name ("cfdi:Emisor"); "#text" for text
    std::string LocalName() const; // name without prefix
    std::string Prefix() const;
    std::string NamespaceURI() const; // empty when the node has no namespace

    // Attributes by qualified name ("rfc", "xmlns:implocal", "xsi:schemaLocation"); a missing
    // attribute reads as empty.
    bool HasAttribute(const std::string& name) const;
    std::string Attribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    void RemoveAttribute(const std::string& name);
    // Every attribute and namespace declaration in document order, as (qualified name, value).
    std::vector<std::pair<std::string, std::string>> AttributeList() const;

    // Child nodes; text made only of blanks between elements is not a child (MSXML's default).
    TXMLNodeList ChildNodes() const;
    bool HasChildNodes() const;
    // First child element whose qualified name equals `name`, or whose local name equals it when
    // `name` has no prefix; a null handle when there is none.
    TXMLNode FindNode(const std::string& name) const;
    // First child element with this local or qualified name in the namespace `namespaceURI`
    // (compared without regard to case); an empty URI matches any namespace.
    TXMLNode FindNode(const std::string& name, const std::string& namespaceURI) const;
    TXMLNode ParentNode() const;
    TXMLNode NextSibling() const; // skips blank text as ChildNodes does
    TXMLNode PreviousSibling() const;

    // True for an element whose content is text only (or nothing).
    bool IsTextElement() const;
    // The text of a text element (empty for an empty element) or of a text node. Throws
    // EXMLDocError for an element that holds other elements.
    std::string Text() const;
    // Replaces the element's content with one text node.
    void SetText(const std::string& text);
    // The node and its content as XML text (UTF-8).
    std::string XML() const;

    // Appends a child element. Without a URI a prefixed name takes the namespace declared for its
    // prefix in scope and an unprefixed one the default namespace in scope; with a URI the
    // element is put in that namespace, declared on it when not in scope.
    TXMLNode AddChild(const std::string& name) const;
    TXMLNode AddChild(const std::string& name, const std::string& namespaceURI) const;
    // Removes the child from the document and frees it; the handle must not be used afterwards.
    void RemoveChild(TXMLNode child) const;

    xmlNode* Handle() const { return m_node; }

private:
    xmlNode* Require() const;
    xmlNode* m_node = nullptr;
};
