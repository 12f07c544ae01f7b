/*
 * Reads a stamped CFDI through two documents. The constructor loads the file into a private
 * document only to build the cadena original, then opens the caller's document on the same file;
 * every accessor after that walks the caller's document from its root. Plain lookups go through
 * ChildByName, which matches by the parent's namespace and adds missing elements, while the
 * namespace paths go through FollowNsPath and stop with an empty result at the first missing
 * element. Paths are split by TokenCount and NthToken and checked by SplitChecked before any
 * lookup.
 */
#include "CFDReader.h"

#include "CadenaOriginal.h"
#include "XMLDocument.h"

#include <strings.h>

CFDReaderException::CFDReaderException()
    : Exception("Error: Los numeros no pueden ser o representar un nombre de un atributo o un nodo") {}

int TokenCount(const std::string& path) {
    if (path.empty())
        return 0;
    // For example "Emisor|rfc" has one "|" and so two tokens.
    int count = 1;
    for (char c : path)
        if (c == '|')
            ++count;
    return count;
}

std::string NthToken(const std::string& path, int n) {
    if (n < 1 || n > TokenCount(path))
        return {};
    size_t start = 0;
    // Each pass moves past one more "|"; for token 2 of "a|b|c", start becomes 2 and end 3, giving
    // "b". The last token has no "|" after it and takes the rest of the text.
    for (int i = 1; i < n; ++i)
        start = path.find('|', start) + 1;
    size_t end = path.find('|', start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool IsAllDigits(const std::string& token) {
    for (char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}

namespace {

std::vector<std::string> SplitChecked(const std::string& path) {
    std::vector<std::string> tokens;
    int n = TokenCount(path);
    for (int i = 1; i <= n; ++i) {
        std::string token = NthToken(path, i);
        // An empty token such as the middle one of "Emisor||rfc" counts as all digits and throws
        // too.
        if (IsAllDigits(token))
            throw CFDReaderException();
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string LocalPart(const std::string& name) {
    size_t colon = name.find(':');
    // For "tfd:TimbreFiscalDigital" this gives "TimbreFiscalDigital"; a name without a colon is
    // returned whole.
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string PrefixPart(const std::string& name) {
    size_t colon = name.find(':');
    // A name without a colon is returned whole, so FollowNsPath then looks up the root attribute
    // "xmlns:" followed by that name.
    return colon == std::string::npos ? name : name.substr(0, colon);
}

// The child of `parent` named `name` in the parent's own namespace. A missing one is added, empty,
// to the in-memory document, so a path through missing elements ends in an empty value.
TXMLNode ChildByName(const TXMLNode& parent, const std::string& name) {
    std::string uri = parent.NamespaceURI();
    TXMLNodeList children = parent.ChildNodes();
    for (int i = 0, n = children.Count(); i < n; ++i) {
        TXMLNode child = children[i];
        // Only element children count, and namespace URIs are compared without regard to letter
        // case.
        if (child.NodeType() != TNodeType::Element ||
            strcasecmp(child.NamespaceURI().c_str(), uri.c_str()) != 0)
            continue;
        // Either the qualified name or the local name may match, so "cfdi:Emisor" and "Emisor"
        // both find the same child.
        if (child.NodeName() == name || child.LocalName() == name)
            return child;
    }
    return parent.AddChild(LocalPart(name), uri);
}

} // namespace

TCFDReader::TCFDReader(const std::string& fileName, TXMLDocument& document) : Document(&document) {
    // The private document serves only the cadena original, so anything later added to the
    // caller's document never changes it.
    TXMLDocument own;
    own.LoadFromFile(fileName, TXmlEncoding::Utf8);
    CadenaOriginal = MakeCadenaOriginal(own);
    document.SetFileName(fileName);
    document.SetActive(true);
}

int TCFDReader::ConceptCount() {
    // The count covers every child node of Conceptos; indexes for the accessors below run from 1
    // to this count.
    return ChildByName(Document->DocumentElement(), "Conceptos").ChildNodes().Count();
}

std::string TCFDReader::ConceptAttribute(int index, const std::string& name) {
    return ChildByName(Document->DocumentElement(), "Conceptos").ChildNodes()[index - 1].Attribute(name);
}

std::string TCFDReader::ConceptPredialAttribute(int index, const std::string& name) {
    TXMLNode item = ChildByName(Document->DocumentElement(), "Conceptos").ChildNodes()[index - 1];
    return ChildByName(item, "CuentaPredial").Attribute(name);
}

std::string TCFDReader::ConceptCustomsAttribute(int index, const std::string& name) {
    TXMLNode item = ChildByName(Document->DocumentElement(), "Conceptos").ChildNodes()[index - 1];
    return ChildByName(item, "InformacionAduanera").Attribute(name);
}

int TCFDReader::TrasladoCount() {
    TXMLNode taxes = ChildByName(Document->DocumentElement(), "Impuestos");
    return ChildByName(taxes, "Traslados").ChildNodes().Count();
}

std::string TCFDReader::TrasladoAttribute(int index, const std::string& name) {
    TXMLNode taxes = ChildByName(Document->DocumentElement(), "Impuestos");
    return ChildByName(taxes, "Traslados").ChildNodes()[index - 1].Attribute(name);
}

int TCFDReader::RetencionCount() {
    TXMLNode taxes = ChildByName(Document->DocumentElement(), "Impuestos");
    return ChildByName(taxes, "Retenciones").ChildNodes().Count();
}

std::string TCFDReader::RetencionAttribute(int index, const std::string& name) {
    TXMLNode taxes = ChildByName(Document->DocumentElement(), "Impuestos");
    return ChildByName(taxes, "Retenciones").ChildNodes()[index - 1].Attribute(name);
}

namespace {

// The local-taxes element below Complemento, in the namespace the root declares as implocal (any
// namespace when it declares none); a null node when there is none.
TXMLNode LocalTaxes(TXMLDocument& document) {
    TXMLNode root = document.DocumentElement();
    // With no such declaration the URI is empty, which the header describes as matching any
    // namespace.
    std::string uri = root.Attribute("xmlns:implocal");
    return ChildByName(root, "Complemento").FindNode("ImpuestosLocales", uri);
}

std::string LocalTaxAttribute(TXMLDocument& document, int index, const std::string& kind,
                              const std::string& name) {
    TXMLNode taxes = LocalTaxes(document);
    if (!taxes)
        return {};
    // Traslados and retenciones share one child list, so an index names a position among both
    // kinds; a child of the other kind reads as empty text.
    TXMLNode child = taxes.ChildNodes()[index - 1];
    return child.LocalName() == kind ? child.Attribute(name) : std::string();
}

} // namespace

int TCFDReader::LocalTaxCount() {
    TXMLNode taxes = LocalTaxes(*Document);
    // Counts both kinds together.
    return taxes ? taxes.ChildNodes().Count() : 0;
}

std::string TCFDReader::LocalTrasladoAttribute(int index, const std::string& name) {
    return LocalTaxAttribute(*Document, index, "TrasladosLocales", name);
}

std::string TCFDReader::LocalRetencionAttribute(int index, const std::string& name) {
    return LocalTaxAttribute(*Document, index, "RetencionesLocales", name);
}

std::string TCFDReader::AttributeByPath(const std::string& path) {
    std::vector<std::string> tokens = SplitChecked(path);
    if (tokens.empty())
        return {};
    TXMLNode node = Document->DocumentElement();
    // All tokens but the last are elements, and the last is an attribute; a one-token path reads
    // an attribute of the root itself.
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        node = ChildByName(node, tokens[i]);
    return node.Attribute(tokens.back());
}

namespace {

// Follows a namespace path: token 1 by name below the root, then tokens 2 .. last (without their
// prefixes) in the namespace the root declares for token 2's prefix. A null node when any is missing.
TXMLNode FollowNsPath(TXMLDocument& document, const std::vector<std::string>& tokens, size_t elementCount) {
    TXMLNode root = document.DocumentElement();
    TXMLNode node = ChildByName(root, tokens[0]);
    // The URI comes from the prefix of token 2 only; later tokens' prefixes are dropped, so every
    // element after token 1 must live in that one namespace.
    std::string uri = root.Attribute("xmlns:" + PrefixPart(tokens[1]));
    for (size_t i = 1; i < elementCount; ++i) {
        // Unlike ChildByName, FindNode adds nothing, so a missing element yields a null node.
        node = node.FindNode(LocalPart(tokens[i]), uri);
        if (!node)
            return TXMLNode();
    }
    return node;
}

} // namespace

std::string TCFDReader::NodeTextByNsPath(const std::string& path) {
    std::vector<std::string> tokens = SplitChecked(path);
    if (tokens.size() < 2)
        return {};
    // Every token is an element, so at least two are needed.
    TXMLNode node = FollowNsPath(*Document, tokens, tokens.size());
    return node ? node.Text() : std::string();
}

std::string TCFDReader::AttributeByNsPath(const std::string& path) {
    std::vector<std::string> tokens = SplitChecked(path);
    if (tokens.size() < 3)
        return {};
    // For "Complemento|tfd:TimbreFiscalDigital|UUID", Complemento is taken below the root,
    // TimbreFiscalDigital is found in the URI of root's xmlns:tfd, and its UUID attribute is read.
    TXMLNode node = FollowNsPath(*Document, tokens, tokens.size() - 1);
    return node ? node.Attribute(tokens.back()) : std::string();
}
