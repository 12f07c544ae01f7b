#pragma once
// The base of the draft binding: one element of a draft document with typed reads and writes of
// its attributes. A node holds no value of its own; every read and write goes to the document at
// once. A node keeps its document alive (a document the caller owns is not kept: the caller keeps
// it while it uses the nodes).
//
// Attribute forms in the file:
//   text           the value as it is; reading an absent one adds it empty
//   small integer  -128 to 127 in decimal; -1 is "nothing chosen"
//   decimal        up to 15 significant digits, "." as separator ("16", "0.5", "1E-5")
//   flag           "True" / "False"; read in any letter case, or as a number (0 is false)
// An absent or empty number or flag cannot be read: the read throws EConvertError.

#include "XMLDocument.h"

#include <cstdint>
#include <memory>
#include <string>

class TXMLDraftNode {
public:
    TXMLDraftNode(std::shared_ptr<TXMLDocument> document, TXMLNode node);

    // The element itself, for generic access (attributes and children by name, text, XML).
    TXMLNode Node() const { return m_node; }
    const std::shared_ptr<TXMLDocument>& Document() const { return m_document; }

protected:
    std::string GetText(const std::string& name) const;
    int8_t GetSmallInt(const std::string& name) const;
    double GetDecimal(const std::string& name) const;
    bool GetFlag(const std::string& name) const;
    void SetText(const std::string& name, const std::string& value) const;
    // A value outside -128 to 127 throws EConvertError.
    void SetSmallInt(const std::string& name, int value) const;
    void SetDecimal(const std::string& name, double value) const;
    void SetFlag(const std::string& name, bool value) const;

    // The first child element of that name, appended empty when there is none.
    TXMLNode Child(const std::string& name) const;
    template <class T> T ChildAs(const std::string& name) const { return T(m_document, Child(name)); }

private:
    // The attribute's text; EConvertError when it is absent or empty.
    std::string NumberText(const std::string& name) const;

    std::shared_ptr<TXMLDocument> m_document;
    TXMLNode m_node;
};

// The text forms of the file, for the readers that take a value from elsewhere.
namespace DraftForms {
std::string DecimalText(double value);
double ReadDecimal(const std::string& text); // EConvertError when not a number
bool ReadFlag(const std::string& text);      // EConvertError when neither a flag nor a number
int8_t ReadSmallInt(const std::string& text);
} // namespace DraftForms
