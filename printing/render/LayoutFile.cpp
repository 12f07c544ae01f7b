/*
 * Builds a compact tree of a layout file while the XML is streamed, then reads it through
 * lightweight handles. TLayoutTree receives the parser's callbacks, appends nodes in document
 * order, and links each node to its parent's child chain through a stack of open elements. Names
 * are stored once, and attribute values go into one shared string addressed by offset and size.
 * TLayoutNode is just a tree pointer plus an index, so it reads only while its TLayoutFile lives.
 * TLayoutFile parses in its constructor, and Config, Section, RequiredRootAttribute and Integer
 * all report faults through Fail as a LayoutError.
 */
#include "LayoutFile.h"

#include "Format.h"
#include "XmlStream.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace render {

// Nodes in document order, each with its first child and next sibling; names kept once; the
// attributes of all elements side by side, their texts in one block.
class TLayoutTree : public TXMLStreamHandler {
public:
    // Marks the absence of a child or sibling, so node indices must stay below UINT32_MAX.
    static constexpr uint32_t kNone = UINT32_MAX;

    // lastChild is used only while building, so that appending a child costs constant time instead
    // of a walk along the siblings. firstAttribute and attributeCount select a slice of
    // attributes.
    struct Node {
        TNodeType type;
        uint32_t name = 0; // element name
        uint32_t firstChild = kNone, lastChild = kNone, next = kNone;
        uint32_t firstAttribute = 0, attributeCount = 0;
    };
    // name indexes names, and valueAt and valueSize select the value's bytes within texts.
    struct Attr {
        uint32_t name;
        uint32_t valueAt;
        uint32_t valueSize;
    };

    std::vector<Node> nodes;
    std::vector<Attr> attributes;
    // Values are concatenated with no separators, so only the offset and size delimit each one.
    std::string texts;
    std::vector<std::string> names;

    // The attributes are recorded before Append so that their slice stays contiguous. The index is
    // pushed only after Append, so the element is linked to its parent rather than to itself.
    void StartElement(const TXMLStartTag& tag) override {
        Node node{TNodeType::Element};
        node.name = Name(tag.name);
        node.firstAttribute = uint32_t(attributes.size());
        node.attributeCount = uint32_t(tag.attributes.size());
        for (const auto& [name, value] : tag.attributes) {
            attributes.push_back({Name(name), uint32_t(texts.size()), uint32_t(value.size())});
            texts += value;
        }
        const uint32_t index = Append(node);
        m_open.push_back(index);
    }
    // Relies on the streamer pairing every end tag with a start tag; the innermost open element is
    // closed.
    void EndElement(int) override { m_open.pop_back(); }
    // Nodes outside the root, such as a comment or processing instruction before it, are dropped.
    // This keeps the root at index 0, where Root looks for it.
    void OtherNode(int, TNodeType type) override {
        if (!m_open.empty())
            Append(Node{type});
    }

    // The view points into texts, so it is valid only until texts grows again. Callers copy it.
    std::string_view Value(const Attr& a) const {
        return std::string_view(texts).substr(a.valueAt, a.valueSize);
    }

private:
    // Each distinct name is stored once, and later sightings return the same index.
    uint32_t Name(const std::string& name) {
        const auto found = m_names.find(name);
        if (found != m_names.end())
            return found->second;
        names.push_back(name);
        return m_names[name] = uint32_t(names.size() - 1);
    }

    // The node is linked as the last child of the innermost open element. For the root no element
    // is open, so nothing is linked.
    uint32_t Append(const Node& node) {
        const uint32_t index = uint32_t(nodes.size());
        nodes.push_back(node);
        if (!m_open.empty()) {
            Node& parent = nodes[m_open.back()];
            if (parent.lastChild == kNone)
                parent.firstChild = index;
            else
                nodes[parent.lastChild].next = index;
            parent.lastChild = index;
        }
        return index;
    }

    std::unordered_map<std::string, uint32_t> m_names;
    // Indices of the elements started but not yet ended, innermost last.
    std::vector<uint32_t> m_open;
};

TNodeType TLayoutNode::NodeType() const {
    return m_tree->nodes[m_index].type;
}

std::string TLayoutNode::NodeName() const {
    const TLayoutTree::Node& n = m_tree->nodes[m_index];
    switch (n.type) {
    case TNodeType::Element:
        return m_tree->names[n.name];
    case TNodeType::Text:
        return "#text";
    case TNodeType::Comment:
        return "#comment";
    case TNodeType::ProcessingInstruction:
        return "#processing-instruction";
    default:
        // Any node type without a name of its own reads as "#other".
        return "#other";
    }
}

std::vector<std::pair<std::string, std::string>> TLayoutNode::AttributeList() const {
    const TLayoutTree::Node& n = m_tree->nodes[m_index];
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(n.attributeCount);
    for (uint32_t i = 0; i < n.attributeCount; ++i) {
        const TLayoutTree::Attr& a = m_tree->attributes[n.firstAttribute + i];
        out.emplace_back(m_tree->names[a.name], std::string(m_tree->Value(a)));
    }
    return out;
}

// Tells an absent attribute from an empty one; Attribute returns empty text in both cases.
bool TLayoutNode::HasAttribute(const std::string& name) const {
    const TLayoutTree::Node& n = m_tree->nodes[m_index];
    for (uint32_t i = 0; i < n.attributeCount; ++i)
        if (m_tree->names[m_tree->attributes[n.firstAttribute + i].name] == name)
            return true;
    return false;
}

std::string TLayoutNode::Attribute(const std::string& name) const {
    const TLayoutTree::Node& n = m_tree->nodes[m_index];
    for (uint32_t i = 0; i < n.attributeCount; ++i) {
        const TLayoutTree::Attr& a = m_tree->attributes[n.firstAttribute + i];
        if (m_tree->names[a.name] == name)
            return std::string(m_tree->Value(a));
    }
    return {};
}

// Walks the sibling chain from firstChild, so a node without children gives an empty list. Text
// and comment nodes are included.
std::vector<TLayoutNode> TLayoutNode::ChildNodes() const {
    std::vector<TLayoutNode> out;
    for (uint32_t c = m_tree->nodes[m_index].firstChild; c != TLayoutTree::kNone; c = m_tree->nodes[c].next)
        out.emplace_back(m_tree, c);
    return out;
}

TLayoutFile::TLayoutFile(const std::string& path) : m_path(path), m_tree(std::make_unique<TLayoutTree>()) {
    // Room for what the file can hold at most, taken once: a growing copy would move the whole tree
    // again at every doubling. Pages never written take no memory.
    std::error_code ec;
    // When the size cannot be read, for example because the file is missing, nothing is reserved
    // and the parse below reports the fault.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size < (uint64_t(1) << 31)) {
        m_tree->texts.reserve(size_t(size));
        m_tree->attributes.reserve(size_t(size) / 5); // a="" with its blank
        m_tree->nodes.reserve(size_t(size) / 4);      // <a/>
    }
    try {
        StreamXmlFile(path, *m_tree);
    } catch (const std::exception& e) {
        // Any parser exception becomes a LayoutError carrying the path.
        throw LayoutError("Formato " + path + ": " + e.what());
    }
    if (m_tree->nodes.empty())
        throw LayoutError("Formato " + path + ": sin elemento raíz");
}

TLayoutFile::~TLayoutFile() = default;

// Index 0 is always the root, because the constructor rejects an empty tree and OtherNode drops
// nodes before the root.
TLayoutNode TLayoutFile::Root() const {
    return TLayoutNode(m_tree.get(), 0);
}

// Only direct children of the root are searched, and the first match wins.
TLayoutNode TLayoutFile::Section(const std::string& name) const {
    for (const TLayoutNode& child : Root().ChildNodes())
        if (child.NodeType() == TNodeType::Element && child.NodeName() == name)
            return child;
    return {};
}

// Missing attributes read as 0, and only total_row must be positive. Checks run in the order
// descrip_width, total_row, fontsize, so the first bad attribute is the one reported.
LayoutConfig TLayoutFile::Config() const {
    const TLayoutNode cnfg = Section("cnfg");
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

// An attribute that is present but empty passes and returns empty text.
std::string TLayoutFile::RequiredRootAttribute(const std::string& name) const {
    if (!Root().HasAttribute(name))
        Fail(Root(), name, "falta el atributo");
    return Root().Attribute(name);
}

// Absent and empty text both give 0. The name argument serves only the error message.
int TLayoutFile::Integer(const TLayoutNode& element, const std::string& name, const std::string& text) const {
    if (text.empty())
        return 0;
    int value = 0;
    if (!TryStrToInt(text, value))
        Fail(element, name, "'" + text + "' no es un entero");
    return value;
}

// Builds, for example, "Formato f.xml, elemento cnfg, atributo total_row: debe ser…"; a null
// element is named "?".
void TLayoutFile::Fail(const TLayoutNode& element, const std::string& attribute,
                       const std::string& problem) const {
    std::string where =
        "Formato " + m_path + ", elemento " + (element ? element.NodeName() : std::string("?"));
    if (!attribute.empty())
        where += ", atributo " + attribute;
    throw LayoutError(where + ": " + problem);
}

} // namespace render
