#include "XMLNodeList.h"

#include "XMLError.h"

#include <libxml/tree.h>

namespace {

// Blank text between elements is not a node of the list (the DOM reader's default).
bool Listed(const xmlNode* n) {
    return n->type != XML_DTD_NODE && !(n->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(n)));
}

} // namespace

int TXMLNodeList::Count() const {
    int count = 0;
    for (xmlNode* c = m_parent->children; c != nullptr; c = c->next)
        if (Listed(c))
            ++count;
    return count;
}

TXMLNode TXMLNodeList::Nodes(int index) const {
    if (index >= 0) {
        int i = 0;
        for (xmlNode* c = m_parent->children; c != nullptr; c = c->next) {
            if (!Listed(c))
                continue;
            if (i == index)
                return TXMLNode(c);
            ++i;
        }
    }
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TXMLNode TXMLNodeList::First() const {
    for (xmlNode* c = m_parent->children; c != nullptr; c = c->next)
        if (Listed(c))
            return TXMLNode(c);
    return TXMLNode();
}

TXMLNode TXMLNodeList::Last() const {
    for (xmlNode* c = m_parent->last; c != nullptr; c = c->prev)
        if (Listed(c))
            return TXMLNode(c);
    return TXMLNode();
}

TXMLNode TXMLNodeList::FindNode(const std::string& name) const {
    return TXMLNode(m_parent).FindNode(name);
}

TXMLNode TXMLNodeList::FindNode(const std::string& name, const std::string& namespaceURI) const {
    return TXMLNode(m_parent).FindNode(name, namespaceURI);
}

int TXMLNodeList::IndexOf(const TXMLNode& node) const {
    int i = 0;
    for (xmlNode* c = m_parent->children; c != nullptr; c = c->next) {
        if (!Listed(c))
            continue;
        if (c == node.Handle())
            return i;
        ++i;
    }
    return -1;
}
