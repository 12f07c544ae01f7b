#pragma once
// A compiled W3C XML Schema (libxml2's schema validation). Compiled once from its file, with the
// schemas it imports or includes read from beside it (never from the network); then any number of
// documents are checked against it, from any thread.
//
//   XmlSchema schema = XmlSchema::FromFile(folder + "cfdi32.xsd");
//   std::vector<TSchemaFault> faults = schema.Check(text);   // empty: the document is valid

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlSchema xmlSchema;
class TXMLDocument;

// One fault the validation found, in document order. A fault about an attribute names it; a fault
// about a missing child element names the element expected; a fault about the element itself (an
// element not expected there, text not allowed) names neither.
struct TSchemaFault {
    std::string element;        // local name of the element at fault ("Comprobante")
    std::string parent;         // local name of its parent element, empty at the root
    int position = 0;           // 1-based position of the element among its siblings of the same name
    std::string attribute;      // the attribute at fault, when the fault is one of an attribute
    std::string missingChild;   // the child element expected and missing, when that is the fault
    std::string value;          // the attribute's value as the document holds it
    bool present = false;       // the attribute is in the document (false: required but missing)
    int line = 0;               // line of the element in the text
    std::string text;           // libxml2's own description
    bool notWellFormed = false; // the text is not a well-formed document at all
};

class XmlSchema {
public:
    // Throws EXMLDocError when the file or one it imports cannot be read or is not a valid schema.
    static XmlSchema FromFile(const std::string& path);

    // The faults of a document text (UTF-8 unless it declares otherwise); a text that is not
    // well-formed gives one fault with notWellFormed set. Empty when the document is valid.
    std::vector<TSchemaFault> Check(std::string_view text) const;
    // The faults of a document already parsed.
    std::vector<TSchemaFault> Check(const TXMLDocument& document) const;

private:
    explicit XmlSchema(std::shared_ptr<xmlSchema> schema) : m_schema(std::move(schema)) {}
    std::shared_ptr<xmlSchema> m_schema;
};
