#include "LayoutFile.h"

#include "Format.h"

namespace render {

TLayoutFile::TLayoutFile(const std::string& path)
    : m_path(path), m_document(std::make_unique<TXMLDocument>()) {
    try {
        m_document->LoadFromFile(path);
    } catch (const std::exception& e) {
        throw LayoutError("Formato " + path + ": " + e.what());
    }
    if (!Root())
        throw LayoutError("Formato " + path + ": sin elemento raíz");
}

TXMLNode TLayoutFile::Section(const std::string& name) const {
    const TXMLNodeList children = Root().ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
        if (children[i].NodeType() == TNodeType::Element && children[i].NodeName() == name)
            return children[i];
    return {};
}

LayoutConfig TLayoutFile::Config() const {
    const TXMLNode cnfg = Section("cnfg");
    if (!cnfg)
        Fail(Root(), "", "falta el elemento cnfg");
    LayoutConfig config;
    config.descripWidth = Integer(cnfg, "descrip_width", cnfg.Attribute("descrip_width"));
    config.totalRow = Integer(cnfg, "total_row", cnfg.Attribute("total_row"));
    config.fontSize = Integer(cnfg, "fontsize", cnfg.Attribute("fontsize"));
    if (config.totalRow <= 0)
        Fail(cnfg, "total_row", "debe ser un entero mayor que 0");
    return config;
}

std::string TLayoutFile::RequiredRootAttribute(const std::string& name) const {
    if (!Root().HasAttribute(name))
        Fail(Root(), name, "falta el atributo");
    return Root().Attribute(name);
}

int TLayoutFile::Integer(const TXMLNode& element, const std::string& name, const std::string& text) const {
    if (text.empty())
        return 0;
    int value = 0;
    if (!TryStrToInt(text, value))
        Fail(element, name, "'" + text + "' no es un entero");
    return value;
}

void TLayoutFile::Fail(const TXMLNode& element, const std::string& attribute,
                       const std::string& problem) const {
    std::string where =
        "Formato " + m_path + ", elemento " + (element ? element.NodeName() : std::string("?"));
    if (!attribute.empty())
        where += ", atributo " + attribute;
    throw LayoutError(where + ": " + problem);
}

} // namespace render
