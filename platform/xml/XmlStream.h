#pragma once
// A file read start tag by start tag, without building its tree: memory stays that of one element
// whatever the file's size (a personalisation or layout file of hundreds of thousands of elements
// would take gigabytes as a tree). It parses as TXMLDocument does: no network, no DTD, no entity
// expansion, libxml2's limits on; a document type declaration is refused (EXMLDoctypeError) and a
// file that is not well-formed throws EXMLDocError, possibly after some of its nodes were reported.
//
// The nodes are those TXMLNodeList lists, in document order, with their depth (the root is 0):
// elements with their attributes, as TXMLNode::AttributeList gives them; the end of each element;
// and the other nodes (comments, processing instructions, text that is not only blanks), by kind.

#include "XMLNode.h"

#include <string>
#include <utility>
#include <vector>

struct TXMLStartTag {
    int depth = 0;
    std::string name;      // qualified
    std::string localName; // without prefix
    std::vector<std::pair<std::string, std::string>> attributes;
};

class TXMLStreamHandler {
public:
    virtual ~TXMLStreamHandler() = default;
    virtual void StartElement(const TXMLStartTag& tag) = 0;
    virtual void EndElement(int depth) = 0;
    // A listed node that is not an element: comment, processing instruction or text.
    virtual void OtherNode(int depth, TNodeType type) = 0;
};

void StreamXmlFile(const std::string& fileName, TXMLStreamHandler& handler);
