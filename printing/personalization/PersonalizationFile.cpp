#include "PersonalizationFile.h"

#include "XMLDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Personalizacion {

namespace {

std::optional<TElemento> ElementOf(const TXMLNode& node) {
    const std::string name = node.NodeName();
    if (name == "image")
        return TImagen().LoadFromNode(node);
    if (name == "campoAdicional")
        return TCampoAdicional().LoadFromNode(node);
    if (name == "etiqueta")
        return TEtiqueta().LoadFromNode(node);
    if (name == "leyenda")
        return TLeyenda().LoadFromNode(node);
    if (name == "firma")
        return TFirma().LoadFromNode(node);
    return std::nullopt;
}

void ReadSection(const TXMLNode& root, const char* section, std::vector<TElemento>& into) {
    const TXMLNode node = root.FindNode(section);
    if (!node)
        return;
    const TXMLNodeList children = node.ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
        const TXMLNode child = children[i];
        if (child.NodeType() != TNodeType::Element)
            continue;
        if (auto element = ElementOf(child))
            into.push_back(std::move(*element));
    }
}

} // namespace

std::string Carpeta(const std::string& programFolder) {
    return (fs::path(programFolder) / "Personalizaciones").string();
}

std::optional<std::string> Archivo(const std::string& programFolder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return std::nullopt;
    return (fs::path(Carpeta(programFolder)) / name / (name + ".xml")).string();
}

TPersonalizacion Lee(const std::string& file) {
    TXMLDocument document;
    document.LoadFromFile(file);
    const TXMLNode root = document.DocumentElement();
    TPersonalizacion out;
    if (!root)
        return out;
    ReadSection(root, "allPages", out.allPages);
    ReadSection(root, "lastPage", out.lastPage);
    return out;
}

const std::string& IdDe(const TElemento& element) {
    return std::visit([](const auto& e) -> const std::string& { return e.Id(); }, element);
}

} // namespace Personalizacion
