#pragma once
// The child nodes of a node, live: it reflects the document at each call. Indexes count from 0.

#include "XMLNode.h"

class TXMLNodeList {
public:
    explicit TXMLNodeList(xmlNode* parent) : m_parent(parent) {}

    int Count() const;
    // Throws EListError "List index out of bounds (i)" outside 0 .. Count()-1.
    TXMLNode Nodes(int index) const;
    TXMLNode operator[](int index) const { return Nodes(index); }
    TXMLNode First() const;
    TXMLNode Last() const;
    // As TXMLNode::FindNode on the parent.
    TXMLNode FindNode(const std::string& name) const;
    TXMLNode FindNode(const std::string& name, const std::string& namespaceURI) const;
    int IndexOf(const TXMLNode& node) const; // -1 when not a child

private:
    xmlNode* m_parent;
};
