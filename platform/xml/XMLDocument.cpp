/*
 * Owns one libxml2 tree and fills it from a file name or an XML text, or as an empty document.
 * Every load goes through Parse and then Replace, so the old tree is freed only after the new text
 * has parsed. XML and SaveToFile write the tree out. DocumentElement, CreateDocumentElement and
 * ChildNodes return handles into the tree, and Require guards them against an inactive document.
 * Those handles point into the current tree and stay usable only until Replace frees it.
 */
#include "XMLDocument.h"

#include "FileContents.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace {

// A missing or unreadable file becomes EXMLDocError with the name, before any parsing.
std::string ReadWholeFile(const std::string& fileName) {
    std::optional<std::string> bytes = ReadFileContents(fileName);
    if (!bytes)
        throw EXMLDocError("Cannot open file \"" + fileName + "\"");
    return std::move(*bytes);
}

// An empty url is passed as null. Utf8 forces the decoder to "UTF-8", and Declared passes null so
// the XML declaration decides.
xmlDoc* Parse(std::string_view bytes, const std::string& url, TXmlEncoding encoding) {
    EnsureXmlLibrary();
    ClearXmlErrors();
    XmlReadOutcome outcome;
    xmlDoc* doc = ReadXmlSafely(bytes, url.empty() ? nullptr : url.c_str(),
                                encoding == TXmlEncoding::Utf8 ? "UTF-8" : nullptr, outcome);
    // The errors are taken straight after the read, so the message holds only what this parse
    // reported.
    std::string errors = TakeXmlErrors();
    // The DOCTYPE outcome is tested first, so a refused document throws the narrower
    // EXMLDoctypeError instead of the general not-well-formed error.
    if (outcome == XmlReadOutcome::Doctype)
        throw EXMLDoctypeError(errors);
    if (doc == nullptr)
        throw EXMLDocError(errors.empty() ? std::string("The document is not well-formed") : errors);
    return doc;
}

} // namespace

TXMLDocument::TXMLDocument() {
    EnsureXmlLibrary();
}

TXMLDocument::~TXMLDocument() {
    Replace(nullptr);
}

// A null doc only drops the current tree. XmlTreeChanged is called before the old tree is freed.
void TXMLDocument::Replace(xmlDoc* doc) {
    XmlTreeChanged();
    if (m_doc != nullptr)
        xmlFreeDoc(m_doc);
    m_doc = doc;
}

xmlDoc* TXMLDocument::Require() const {
    if (m_doc == nullptr)
        throw EXMLDocError("No active document");
    return m_doc;
}

// Setting the same name again keeps the loaded tree, and any other name drops it.
void TXMLDocument::SetFileName(const std::string& fileName) {
    if (fileName != m_fileName)
        Replace(nullptr);
    m_fileName = fileName;
}

// A set file name takes precedence on activation, so the text replaces the tree only when no file
// name is set.
void TXMLDocument::SetXML(const std::string& xml) {
    if (m_fileName.empty())
        Replace(nullptr);
    m_xml = xml;
}

void TXMLDocument::SetActive(bool active) {
    if (!active) {
        Replace(nullptr);
        return;
    }
    // An active document is not reloaded. Parse throws before Replace, so a failed load here
    // leaves m_doc null.
    if (m_doc != nullptr)
        return;
    if (!m_fileName.empty())
        Replace(Parse(ReadWholeFile(m_fileName), m_fileName, TXmlEncoding::Declared));
    else if (!m_xml.empty())
        Replace(Parse(m_xml, "", TXmlEncoding::Declared));
    else
        Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
}

// If Parse throws, the previous tree and file name are both kept.
void TXMLDocument::LoadFromFile(const std::string& fileName, TXmlEncoding encoding) {
    xmlDoc* doc = Parse(ReadWholeFile(fileName), fileName, encoding);
    Replace(doc);
    m_fileName = fileName;
}

void TXMLDocument::LoadFromXML(const std::string& xml, TXmlEncoding encoding) {
    // ParseXML clears m_xml, so it is stored again afterwards; SetActive(true) after a
    // deactivation then parses this text again.
    ParseXML(xml, encoding);
    m_xml = xml;
}

void TXMLDocument::ParseXML(std::string_view xml, TXmlEncoding encoding) {
    xmlDoc* doc = Parse(xml, "", encoding);
    Replace(doc);
    m_fileName.clear();
    m_xml.clear();
}

std::string TXMLDocument::XML() const {
    xmlDoc* doc = Require();
    xmlChar* buffer = nullptr;
    int size = 0;
    // The declared encoding is kept on output, so a document declared in another encoding is
    // written in it.
    const char* encoding = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, encoding, m_autoIndent ? 1 : 0);
    if (buffer == nullptr)
        throw EXMLDocError("The document cannot be written");
    std::string out(reinterpret_cast<char*>(buffer), size_t(size));
    xmlFree(buffer);
    return out;
}

void TXMLDocument::SaveToFile(const std::string& fileName) const {
    std::string target = fileName.empty() ? m_fileName : fileName;
    if (target.empty())
        throw EXMLDocError("No file name to save to");
    // Serialising first makes an inactive document throw before the target file is touched.
    std::string bytes = XML();
    // A failed write leaves the old file whole.
    if (!ReplaceFileContents(target, bytes))
        throw EXMLDocError("Cannot write file \"" + target + "\"");
}

TXMLNode TXMLDocument::DocumentElement() const {
    return TXMLNode(xmlDocGetRootElement(Require()));
}

TXMLNode TXMLDocument::CreateDocumentElement(const std::string& name, const std::string& namespaceURI) {
    if (m_doc == nullptr)
        Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The name is split at the first colon, so "cfdi:Comprobante" gives prefix "cfdi" and local
    // name "Comprobante". Without a URI the prefix is dropped.
    std::string prefix, local = name;
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        prefix = name.substr(0, colon);
        local = name.substr(colon + 1);
    }
    xmlNode* root = xmlNewDocNode(m_doc, nullptr, reinterpret_cast<const xmlChar*>(local.c_str()), nullptr);
    if (!namespaceURI.empty()) {
        xmlNs* ns = xmlNewNs(root, reinterpret_cast<const xmlChar*>(namespaceURI.c_str()),
                             prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
        xmlSetNs(root, ns);
    }
    XmlTreeChanged();
    // The root being replaced is detached by libxml2 and freed here.
    xmlNode* old = xmlDocSetRootElement(m_doc, root);
    if (old != nullptr)
        xmlFreeNode(old);
    return TXMLNode(root);
}

TXMLNodeList TXMLDocument::ChildNodes() const {
    // An xmlDoc starts with the same fields as an xmlNode, and its children are the top-level
    // nodes, so the list can walk it as a node.
    return TXMLNodeList(reinterpret_cast<xmlNode*>(Require()));
}
