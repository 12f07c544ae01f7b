#pragma once
// TCFDReader reads an issued, stamped CFDI file: its cadena original and its values, by fixed
// accessors (concepts, taxes, local taxes) or by "|"-separated paths of element names.
//
//   TXMLDocument document;                       // the caller's, left open on the file
//   TCFDReader reader(path, document);           // throws when the file or "ostring.xsl" fails
//   reader.AttributeByPath("Emisor|rfc");
//   reader.AttributeByNsPath("Complemento|tfd:TimbreFiscalDigital|UUID");
//   reader.NodeTextByNsPath("cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|qnt2010:viewCoins");
//
// Missing elements and attributes read as empty text (or a count of 0). Plain paths follow the
// elements of the parent's namespace and add any missing one, empty, to the in-memory document (the
// file is never written). Namespace paths use the namespace the root declares for the prefix of
// their second token; when the root declares none, elements of any namespace match by local name.
// Indexes count from 1; one outside the list raises EListError. Texts are UTF-8.

#include "Exceptions.h"

#include <string>
#include <vector>

class TXMLDocument;
class TXMLNode;

// A path token that is empty or all digits.
class CFDReaderException : public Exception {
public:
    CFDReaderException();
};

class TCFDReader {
public:
    TCFDReader(const std::string& fileName, TXMLDocument& document);
    virtual ~TCFDReader() = default;
    TCFDReader(const TCFDReader&) = delete;
    TCFDReader& operator=(const TCFDReader&) = delete;

    std::string CadenaOriginal; // UTF-8, fixed at creation
    TXMLDocument* Document;     // the caller's; not owned

    int ConceptCount();
    std::string ConceptAttribute(int index, const std::string& name);
    std::string ConceptPredialAttribute(int index, const std::string& name);
    std::string ConceptCustomsAttribute(int index, const std::string& name);
    int TrasladoCount();
    std::string TrasladoAttribute(int index, const std::string& name);
    int RetencionCount();
    std::string RetencionAttribute(int index, const std::string& name);
    int LocalTaxCount();
    std::string LocalTrasladoAttribute(int index, const std::string& name);
    std::string LocalRetencionAttribute(int index, const std::string& name);

    std::string AttributeByPath(const std::string& path);
    std::string NodeTextByNsPath(const std::string& path);
    std::string AttributeByNsPath(const std::string& path);
};

// Path splitting: a path has one token more than it has "|" characters; the empty path has none.
int TokenCount(const std::string& path);
// Token 1 .. TokenCount(path); empty outside that range.
std::string NthToken(const std::string& path, int n);
// True for a text made only of digits, and for the empty text.
bool IsAllDigits(const std::string& token);
