/*
 * Fills the element readers from an attribute list. Each attribute is offered to a chain of
 * matchers joined by ||, and the first matcher whose name equals the attribute's takes the value
 * and ends the chain. Namespace declarations are tested first and dropped. Every LoadFromNode only
 * fetches the node's attribute list and passes it to LoadFromAttributes. The three plain text
 * elements use LoadShared unchanged, while TFirma puts matchers for its own two fields in front of
 * the shared ones.
 */
#include "PersonalizationElements.h"

#include "Format.h"
#include "XMLNode.h"

#include <utility>
#include <vector>

namespace {

// Element attributes only: namespace declarations are not values of the element.
bool Declaration(const std::string& name) {
    // rfind from position 0 can match only at the start, so this is a prefix test: "xmlns:a" is a
    // declaration, "xmlnsx" is not.
    return name == "xmlns" || name.rfind("xmlns:", 0) == 0;
}

bool Text(const std::pair<std::string, std::string>& attribute, const char* name, std::string& field) {
    if (attribute.first != name)
        return false;
    field = attribute.second;
    return true;
}

bool Integer(const std::pair<std::string, std::string>& attribute, const char* name, int& field) {
    if (attribute.first != name)
        return false;
    field = StrToInt(attribute.second);
    return true;
}

} // namespace

TImagen& TImagen::LoadFromNode(const TXMLNode& node) {
    return LoadFromAttributes(node.AttributeList());
}

TImagen& TImagen::LoadFromAttributes(const TAtributos& attributes) {
    // An attribute that no matcher takes is ignored, and a name repeated in the list leaves its
    // last value in the field.
    for (const auto& a : attributes)
        Declaration(a.first) || Integer(a, "width", width) || Integer(a, "height", height) ||
            Text(a, "id", id) || Integer(a, "x", x) || Integer(a, "y", y) ||
            Integer(a, "proportional", proportional);
    return *this;
}

template <class Extra> void TElementoTexto::LoadShared(const TAtributos& attributes, Extra extra) {
    for (const auto& a : attributes)
        Declaration(a.first) || extra(a) || Text(a, "id", id) || Integer(a, "x", x) || Integer(a, "y", y) ||
            Text(a, "color", color) || Text(a, "fuente", fuente) || Integer(a, "size", size) ||
            Text(a, "alineacion", alineacion) || Text(a, "default", default_) ||
            Text(a, "tipoFuente", tipoFuente) || Integer(a, "width", width);
}

void TElementoTexto::LoadShared(const TAtributos& attributes) {
    // The matcher that takes nothing, for the elements with no attributes of their own.
    LoadShared(attributes, [](const auto&) { return false; });
}

TCampoAdicional& TCampoAdicional::LoadFromNode(const TXMLNode& node) {
    return LoadFromAttributes(node.AttributeList());
}

TCampoAdicional& TCampoAdicional::LoadFromAttributes(const TAtributos& attributes) {
    LoadShared(attributes);
    return *this;
}

TEtiqueta& TEtiqueta::LoadFromNode(const TXMLNode& node) {
    return LoadFromAttributes(node.AttributeList());
}

TEtiqueta& TEtiqueta::LoadFromAttributes(const TAtributos& attributes) {
    LoadShared(attributes);
    return *this;
}

TLeyenda& TLeyenda::LoadFromNode(const TXMLNode& node) {
    return LoadFromAttributes(node.AttributeList());
}

TLeyenda& TLeyenda::LoadFromAttributes(const TAtributos& attributes) {
    LoadShared(attributes);
    return *this;
}

TFirma& TFirma::LoadFromNode(const TXMLNode& node) {
    return LoadFromAttributes(node.AttributeList());
}

TFirma& TFirma::LoadFromAttributes(const TAtributos& attributes) {
    LoadShared(attributes, [this](const std::pair<std::string, std::string>& a) {
        return Integer(a, "height", height) || Text(a, "campo", campo);
    });
    return *this;
}
