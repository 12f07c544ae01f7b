#include "PersonalizationElements.h"

#include "Format.h"
#include "XMLNode.h"

#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Element attributes only: namespace declarations are not values of the element.
Attributes Of(const TXMLNode& node) {
    Attributes out;
    for (auto& [name, value] : node.AttributeList())
        if (name != "xmlns" && name.rfind("xmlns:", 0) != 0)
            out.emplace_back(std::move(name), std::move(value));
    return out;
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
    for (const auto& a : Of(node))
        Integer(a, "width", width) || Integer(a, "height", height) || Text(a, "id", id) ||
            Integer(a, "x", x) || Integer(a, "y", y) || Integer(a, "proportional", proportional);
    return *this;
}

template <class Extra> void TElementoTexto::LoadShared(const TXMLNode& node, Extra extra) {
    for (const auto& a : Of(node))
        extra(a) || Text(a, "id", id) || Integer(a, "x", x) || Integer(a, "y", y) ||
            Text(a, "color", color) || Text(a, "fuente", fuente) || Integer(a, "size", size) ||
            Text(a, "alineacion", alineacion) || Text(a, "default", default_) ||
            Text(a, "tipoFuente", tipoFuente) || Integer(a, "width", width);
}

void TElementoTexto::LoadShared(const TXMLNode& node) {
    LoadShared(node, [](const auto&) { return false; });
}

TCampoAdicional& TCampoAdicional::LoadFromNode(const TXMLNode& node) {
    LoadShared(node);
    return *this;
}

TEtiqueta& TEtiqueta::LoadFromNode(const TXMLNode& node) {
    LoadShared(node);
    return *this;
}

TLeyenda& TLeyenda::LoadFromNode(const TXMLNode& node) {
    LoadShared(node);
    return *this;
}

TFirma& TFirma::LoadFromNode(const TXMLNode& node) {
    LoadShared(node, [this](const std::pair<std::string, std::string>& a) {
        return Integer(a, "height", height) || Text(a, "campo", campo);
    });
    return *this;
}
