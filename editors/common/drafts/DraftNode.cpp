/*
 * Implements the draft node's typed attribute access. Each getter reads the attribute's text and
 * converts it through the DraftForms readers, and each setter writes the text form straight into
 * the element. Number and flag reads go through NumberText, so an absent or empty attribute throws
 * before any conversion. Child finds an element child or appends one.
 */
#include "DraftNode.h"

#include "Exceptions.h"
#include "Format.h"

#include <utility>

namespace DraftForms {

std::string DecimalText(double value) {
    return FloatToStr(value);
}

double ReadDecimal(const std::string& text) {
    return StrToFloat(text);
}

// Only the word forms are trimmed; the numeric fallback gets the text as it is, so "2" reads true
// and "0" false.
bool ReadFlag(const std::string& text) {
    if (SameText(Trim(text), "True"))
        return true;
    if (SameText(Trim(text), "False"))
        return false;
    double number = 0;
    if (!TryStrToFloat(text, number))
        throw EConvertError("'" + text + "' is not a valid boolean value");
    return number != 0;
}

int8_t ReadSmallInt(const std::string& text) {
    // The full int is read first and then range-checked: "200" throws rather than wrapping to -56.
    const int value = StrToInt(text);
    if (value < -128 || value > 127)
        throw EConvertError("'" + text + "' is not a valid small integer value");
    return int8_t(value);
}

} // namespace DraftForms

TXMLDraftNode::TXMLDraftNode(std::shared_ptr<TXMLDocument> document, TXMLNode node)
    : m_document(std::move(document)), m_node(node) {}

std::string TXMLDraftNode::GetText(const std::string& name) const {
    // Reading an absent attribute adds it empty. Writing through a copy of m_node lets a const
    // method change the element, since a node holds no value of its own.
    if (!m_node.HasAttribute(name))
        TXMLNode(m_node).SetAttribute(name, "");
    return m_node.Attribute(name);
}

std::string TXMLDraftNode::NumberText(const std::string& name) const {
    const std::string text = m_node.Attribute(name);
    if (text.empty())
        throw EConvertError("'" + name + "' has no value");
    return text;
}

int8_t TXMLDraftNode::GetSmallInt(const std::string& name) const {
    return DraftForms::ReadSmallInt(NumberText(name));
}

double TXMLDraftNode::GetDecimal(const std::string& name) const {
    return DraftForms::ReadDecimal(NumberText(name));
}

bool TXMLDraftNode::GetFlag(const std::string& name) const {
    return DraftForms::ReadFlag(NumberText(name));
}

void TXMLDraftNode::SetText(const std::string& name, const std::string& value) const {
    TXMLNode(m_node).SetAttribute(name, value);
}

// Checked on writing as well, so that no value ReadSmallInt would refuse on reading back is ever
// stored.
void TXMLDraftNode::SetSmallInt(const std::string& name, int value) const {
    if (value < -128 || value > 127)
        throw EConvertError(std::to_string(value) + " is not a valid small integer value");
    TXMLNode(m_node).SetAttribute(name, std::to_string(value));
}

void TXMLDraftNode::SetDecimal(const std::string& name, double value) const {
    TXMLNode(m_node).SetAttribute(name, DraftForms::DecimalText(value));
}

void TXMLDraftNode::SetFlag(const std::string& name, bool value) const {
    TXMLNode(m_node).SetAttribute(name, value ? "True" : "False");
}

// Only element children count, and the first match wins; a later element of the same name is never
// returned.
TXMLNode TXMLDraftNode::Child(const std::string& name) const {
    for (TXMLNode c = m_node.ChildNodes().First(); c; c = c.NextSibling())
        if (c.NodeType() == TNodeType::Element && c.NodeName() == name)
            return c;
    return m_node.AddChild(name);
}
