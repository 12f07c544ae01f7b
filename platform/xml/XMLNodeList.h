#pragma once
// The child nodes of a node, live: it reflects the document at each call. Indexes count from 0.
//
// The first walk of a long list keeps its nodes, so that Count() and operator[] over it cost a
// constant time afterwards (a loop over a 500,000-element file is linear, not quadratic). What is
// kept is dropped whenever a document changes through this layer (XmlTreeChanged), so the list
// stays live; code that changes a tree with libxml2 itself calls XmlTreeChanged too.

#include "XMLNode.h"

#include <cstdint>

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

// Any tree of any document gained, lost or moved a node, or a document was loaded or freed: the
// child lists kept for constant-time indexing are walked again on their next use.
void XmlTreeChanged();
// Counts the changes above; a value kept beside something derived from a tree tells whether it is
// still current.
uint64_t XmlTreeGeneration();
