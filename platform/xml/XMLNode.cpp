/*
 * TXMLNode is a non-owning handle to one libxml2 node, and it is null when a lookup finds nothing.
 * Every method goes through Require, which throws on a null handle. Names are written as
 * "prefix:local": SplitName splits them at the first colon, and QualifiedName builds them back
 * from the node's namespace prefix. The attribute methods read the names "xmlns" and "xmlns:p" as
 * the element's own namespace declarations (its nsDef list), not as attributes. Edits call
 * XmlTreeChanged before they change the tree.
 */
#include "XMLNode.h"

#include "XMLError.h"
#include "XMLNodeList.h"
#include "XmlLibrary.h"

#include <cstring>
#include <strings.h>

#include <libxml/tree.h>

namespace {

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
// A null libxml2 string reads as empty, so a missing prefix and an empty one compare equal.
std::string S(const xmlChar* s) {
    return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s));
}

// Used for strings that libxml2 allocated for the caller; they are freed once copied.
std::string Owned(xmlChar* s) {
    std::string out = S(s);
    xmlFree(s);
    return out;
}

// Splits "p:name" into ("p", "name"); ("", name) without a colon.
std::pair<std::string, std::string> SplitName(const std::string& name) {
    size_t colon = name.find(':');
    if (colon == std::string::npos)
        return {std::string(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

std::string QualifiedName(const xmlNode* node) {
    std::string local = S(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        return S(node->ns->prefix) + ":" + local;
    return local;
}

bool SameUri(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// An unprefixed name matches only an attribute with no namespace. A prefixed name matches by
// prefix text, not by URI, so "xsi:schemaLocation" finds the attribute whose namespace prefix is
// "xsi".
xmlAttr* FindAttribute(xmlNode* node, const std::string& name) {
    auto [prefix, local] = SplitName(name);
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (S(a->name) != local)
            continue;
        if (prefix.empty() ? a->ns == nullptr : (a->ns != nullptr && S(a->ns->prefix) == prefix))
            return a;
    }
    return nullptr;
}

// The namespace declaration an attribute name "xmlns" or "xmlns:p" stands for, on this element.
bool IsNamespaceDeclaration(const std::string& name, std::string& prefix) {
    if (name == "xmlns") {
        prefix.clear();
        return true;
    }
    // This is a starts-with test, so "xmlns:cfdi" gives the prefix "cfdi".
    if (name.rfind("xmlns:", 0) == 0) {
        prefix = name.substr(6);
        return true;
    }
    return false;
}

// Only declarations made on this element are searched, not those inherited from ancestors. The
// empty prefix finds the default namespace.
xmlNs* FindNamespaceDeclaration(xmlNode* node, const std::string& prefix) {
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
        if (S(ns->prefix) == prefix)
            return ns;
    return nullptr;
}

} // namespace

xmlNode* TXMLNode::Require() const {
    if (m_node == nullptr)
        throw EXMLDocError("Invalid node");
    return m_node;
}

TNodeType TXMLNode::NodeType() const {
    switch (Require()->type) {
    case XML_ELEMENT_NODE:
        return TNodeType::Element;
    case XML_TEXT_NODE:
        return TNodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return TNodeType::CData;
    case XML_COMMENT_NODE:
        return TNodeType::Comment;
    case XML_PI_NODE:
        return TNodeType::ProcessingInstruction;
    default:
        return TNodeType::Other;
    }
}

std::string TXMLNode::NodeName() const {
    xmlNode* n = Require();
    switch (n->type) {
    case XML_ELEMENT_NODE:
        return QualifiedName(n);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
        return "#document";
    // Other node kinds report their libxml2 name, such as a processing instruction's target.
    default:
        return S(n->name);
    }
}

std::string TXMLNode::LocalName() const {
    xmlNode* n = Require();
    // Nodes that are not elements give their NodeName, for example "#text".
    return n->type == XML_ELEMENT_NODE ? S(n->name) : NodeName();
}

std::string TXMLNode::Prefix() const {
    xmlNode* n = Require();
    return (n->type == XML_ELEMENT_NODE && n->ns != nullptr) ? S(n->ns->prefix) : std::string();
}

std::string TXMLNode::NamespaceURI() const {
    xmlNode* n = Require();
    return (n->type == XML_ELEMENT_NODE && n->ns != nullptr) ? S(n->ns->href) : std::string();
}

bool TXMLNode::HasAttribute(const std::string& name) const {
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        return false;
    std::string prefix;
    if (IsNamespaceDeclaration(name, prefix))
        return FindNamespaceDeclaration(n, prefix) != nullptr;
    return FindAttribute(n, name) != nullptr;
}

std::string TXMLNode::Attribute(const std::string& name) const {
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        return {};
    std::string prefix;
    // A declaration reads as its URI, and an undeclared prefix reads as empty.
    if (IsNamespaceDeclaration(name, prefix)) {
        xmlNs* ns = FindNamespaceDeclaration(n, prefix);
        return ns == nullptr ? std::string() : S(ns->href);
    }
    xmlAttr* a = FindAttribute(n, name);
    // The attribute's value children are joined into one string. A missing attribute gives empty
    // too, the same as an empty value, so HasAttribute is needed to tell the two apart.
    return a == nullptr ? std::string() : Owned(xmlNodeListGetString(n->doc, a->children, 1));
}

void TXMLNode::SetAttribute(const std::string& name, const std::string& value) {
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        throw EXMLDocError("Only elements have attributes");
    std::string nsPrefix;
    if (IsNamespaceDeclaration(name, nsPrefix)) {
        xmlNs* ns = FindNamespaceDeclaration(n, nsPrefix);
        // Changing the href in place moves every element and attribute that uses this declaration
        // to the new URI.
        if (ns != nullptr) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(X(value));
        } else if (xmlNewNs(n, X(value), nsPrefix.empty() ? nullptr : X(nsPrefix)) == nullptr) {
            throw EXMLDocError("Cannot declare namespace " + name);
        }
        return;
    }
    auto [prefix, local] = SplitName(name);
    if (prefix.empty()) {
        xmlSetNsProp(n, nullptr, X(local), X(value));
        return;
    }
    // The prefix is looked up on this element and its ancestors, and it must already be declared.
    // xmlSetNsProp overwrites an attribute of the same namespace and name.
    xmlNs* ns = xmlSearchNs(n->doc, n, X(prefix));
    if (ns == nullptr)
        throw EXMLDocError("Namespace prefix " + prefix + " is not declared");
    xmlSetNsProp(n, ns, X(local), X(value));
}

void TXMLNode::RemoveAttribute(const std::string& name) {
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        return;
    if (xmlAttr* a = FindAttribute(n, name))
        xmlRemoveProp(a);
}

std::vector<std::pair<std::string, std::string>> TXMLNode::AttributeList() const {
    std::vector<std::pair<std::string, std::string>> out;
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        return out;
    // Declarations come first, as "xmlns" or "xmlns:p", then the attributes in document order with
    // their prefixes.
    for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next)
        out.emplace_back(ns->prefix == nullptr ? std::string("xmlns") : "xmlns:" + S(ns->prefix),
                         S(ns->href));
    for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
        std::string qname = S(a->name);
        if (a->ns != nullptr && a->ns->prefix != nullptr)
            qname = S(a->ns->prefix) + ":" + qname;
        out.emplace_back(qname, Owned(xmlNodeListGetString(n->doc, a->children, 1)));
    }
    return out;
}

TXMLNodeList TXMLNode::ChildNodes() const {
    return TXMLNodeList(Require());
}

bool TXMLNode::HasChildNodes() const {
    return ChildNodes().Count() > 0;
}

// The search covers direct children only and returns the first match. An unprefixed name also
// matches on the local name alone, so "Emisor" finds "cfdi:Emisor", while "cfdi:Emisor" needs that
// exact prefix.
TXMLNode TXMLNode::FindNode(const std::string& name) const {
    bool prefixed = name.find(':') != std::string::npos;
    for (xmlNode* c = Require()->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (QualifiedName(c) == name || (!prefixed && S(c->name) == name))
            return TXMLNode(c);
    }
    return TXMLNode();
}

TXMLNode TXMLNode::FindNode(const std::string& name, const std::string& namespaceURI) const {
    for (xmlNode* c = Require()->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        std::string uri = c->ns != nullptr ? S(c->ns->href) : std::string();
        // URIs are compared case-insensitively, and an empty URI accepts any namespace. The name
        // may then be qualified or local.
        if (!namespaceURI.empty() && !SameUri(uri, namespaceURI))
            continue;
        if (QualifiedName(c) == name || S(c->name) == name)
            return TXMLNode(c);
    }
    return TXMLNode();
}

TXMLNode TXMLNode::ParentNode() const {
    xmlNode* p = Require()->parent;
    // The root's parent is the document node, so walking up stops at the root with a null handle.
    return (p == nullptr || p->type == XML_DOCUMENT_NODE) ? TXMLNode() : TXMLNode(p);
}

TXMLNode TXMLNode::NextSibling() const {
    // Whitespace-only text nodes, such as the indentation between elements, are skipped.
    for (xmlNode* s = Require()->next; s != nullptr; s = s->next)
        if (!xmlIsBlankNode(s))
            return TXMLNode(s);
    return TXMLNode();
}

TXMLNode TXMLNode::PreviousSibling() const {
    for (xmlNode* s = Require()->prev; s != nullptr; s = s->prev)
        if (!xmlIsBlankNode(s))
            return TXMLNode(s);
    return TXMLNode();
}

bool TXMLNode::IsTextElement() const {
    xmlNode* n = Require();
    if (n->type != XML_ELEMENT_NODE)
        return false;
    // An element with no element children counts, including an empty one or one that holds only
    // text or comments.
    for (xmlNode* c = n->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return false;
    return true;
}

std::string TXMLNode::Text() const {
    xmlNode* n = Require();
    // For an element with element children this throws instead of joining their text.
    if (n->type == XML_ELEMENT_NODE && !IsTextElement())
        throw EXMLDocError("Element \"" + QualifiedName(n) + "\" does not contain a single text node");
    return Owned(xmlNodeGetContent(n));
}

void TXMLNode::SetText(const std::string& text) {
    xmlNode* n = Require();
    // The text is escaped because xmlNodeSetContent reads entity references in its argument.
    // Escaping keeps "a&b" as those three characters. The call replaces all of the node's
    // children.
    xmlChar* escaped = xmlEncodeSpecialChars(n->doc, X(text));
    XmlTreeChanged();
    xmlNodeSetContent(n, escaped);
    xmlFree(escaped);
}

std::string TXMLNode::XML() const {
    xmlNode* n = Require();
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 write the node on one line with no added indentation.
    xmlNodeDump(buffer, n->doc, n, 0, 0);
    std::string out = S(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return out;
}

TXMLNode TXMLNode::AddChild(const std::string& name) const {
    xmlNode* n = Require();
    auto [prefix, local] = SplitName(name);
    // With no prefix the in-scope default namespace is looked up, so a child added under an
    // element in a default namespace joins that namespace.
    xmlNs* ns = xmlSearchNs(n->doc, n, prefix.empty() ? nullptr : X(prefix));
    if (!prefix.empty() && ns == nullptr)
        throw EXMLDocError("Namespace prefix " + prefix + " is not declared");
    XmlTreeChanged();
    xmlNode* child = xmlNewChild(n, ns, X(local), nullptr);
    if (child == nullptr)
        throw EXMLDocError("Cannot add element " + name);
    return TXMLNode(child);
}

TXMLNode TXMLNode::AddChild(const std::string& name, const std::string& namespaceURI) const {
    if (namespaceURI.empty())
        return AddChild(name);
    xmlNode* n = Require();
    auto [prefix, local] = SplitName(name);
    // An in-scope declaration of the URI is reused unless its prefix differs from the one asked
    // for. For example, "cfdi:Concepto" under a "cfdi" declaration of that URI gets no new xmlns.
    xmlNs* ns = xmlSearchNsByHref(n->doc, n, X(namespaceURI));
    if (ns != nullptr && !prefix.empty() && S(ns->prefix) != prefix)
        ns = nullptr;
    XmlTreeChanged();
    xmlNode* child = xmlNewChild(n, ns, X(local), nullptr);
    if (child == nullptr)
        throw EXMLDocError("Cannot add element " + name);
    // When nothing could be reused, the declaration is made on the child itself, and the child is
    // set into it.
    if (ns == nullptr) {
        xmlNs* declared = xmlNewNs(child, X(namespaceURI), prefix.empty() ? nullptr : X(prefix));
        xmlSetNs(child, declared);
    }
    return TXMLNode(child);
}

void TXMLNode::RemoveChild(TXMLNode child) const {
    xmlNode* n = Require();
    xmlNode* c = child.Require();
    // The check stops a node of another parent, or of another document, from being freed through
    // this one.
    if (c->parent != n)
        throw EXMLDocError("Node is not a child");
    XmlTreeChanged();
    // Unlinking first rejoins the siblings. After the free, any handle to the child or its
    // descendants must not be used.
    xmlUnlinkNode(c);
    xmlFreeNode(c);
}
