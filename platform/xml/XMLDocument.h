#pragma once
// The XML document component, as the VCL's TXMLDocument offered it over MSXML: a file name or an
// XML text, an Active switch that loads or drops the document, and the root element.
//
// Documents are parsed with network access, DTD loading and entity expansion off, within libxml2's
// own limits; a document with a document type declaration is refused (EXMLDoctypeError).

#include "XMLError.h"
#include "XMLNode.h"
#include "XMLNodeList.h"

#include <cstdint>
#include <string>
#include <string_view>

typedef struct _xmlDoc xmlDoc;

// How bytes given to the document are decoded.
enum class TXmlEncoding : uint8_t {
    Declared, // as the XML declaration says (UTF-8 when it says nothing)
    Utf8      // always UTF-8, whatever the declaration says
};

class TXMLDocument {
public:
    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    const std::string& FileName() const { return m_fileName; }
    // Setting the file name of an active document makes it inactive, as the VCL did.
    void SetFileName(const std::string& fileName);
    // XML text to load on activation when no file name is set.
    void SetXML(const std::string& xml);

    bool Active() const { return m_doc != nullptr; }
    // True loads the file name, else the XML text, else makes an empty document; a load failure
    // throws EXMLDocError (EXMLDoctypeError for a DOCTYPE) and leaves the document inactive. False
    // drops the document.
    void SetActive(bool active);

    void LoadFromFile(const std::string& fileName, TXmlEncoding encoding = TXmlEncoding::Declared);
    void LoadFromXML(const std::string& xml, TXmlEncoding encoding = TXmlEncoding::Declared);
    // Loads the document from the text without keeping a copy of it, for a document read once
    // (the sealer's): the XML text stays empty, so the document does not load again after
    // SetActive(false).
    void ParseXML(std::string_view xml, TXmlEncoding encoding = TXmlEncoding::Declared);
    // Writes the document (UTF-8 unless it declares another encoding) to the file, replacing it
    // through a temporary file in the same folder. Without a name, to FileName().
    void SaveToFile(const std::string& fileName = "") const;
    // The whole document as text, with its XML declaration.
    std::string XML() const;

    // Indent elements on output (the VCL's doNodeAutoIndent); off by default.
    bool NodeAutoIndent() const { return m_autoIndent; }
    void SetNodeAutoIndent(bool on) { m_autoIndent = on; }

    // Null handle when the document has no root; throws EXMLDocError when inactive.
    TXMLNode DocumentElement() const;
    // Creates the root element (replacing any) and returns it.
    TXMLNode CreateDocumentElement(const std::string& name, const std::string& namespaceURI = "");
    // Top-level nodes (comments, processing instructions, the root).
    TXMLNodeList ChildNodes() const;

    xmlDoc* Handle() const { return m_doc; }

private:
    xmlDoc* Require() const;
    void Replace(xmlDoc* doc);

    std::string m_fileName;
    std::string m_xml;
    xmlDoc* m_doc = nullptr;
    bool m_autoIndent = false;
};
