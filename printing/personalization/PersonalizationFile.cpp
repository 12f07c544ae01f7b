#include "PersonalizationFile.h"

#include "XmlStream.h"

#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

namespace Personalizacion {

namespace {

std::optional<TElemento> ElementOf(const std::string& name, const TAtributos& attributes) {
    if (name == "image")
        return TImagen().LoadFromAttributes(attributes);
    if (name == "campoAdicional")
        return TCampoAdicional().LoadFromAttributes(attributes);
    if (name == "etiqueta")
        return TEtiqueta().LoadFromAttributes(attributes);
    if (name == "leyenda")
        return TLeyenda().LoadFromAttributes(attributes);
    if (name == "firma")
        return TFirma().LoadFromAttributes(attributes);
    return std::nullopt;
}

// The elements of one section, gathered in blocks: a growing vector would, at its last growth, hold
// the old and the new copy at once (half again the memory of a file of 500,000 elements).
class Elements {
public:
    void Add(TElemento element) {
        if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        m_blocks.back().push_back(std::move(element));
        ++m_count;
    }

    // Each block is freed as soon as it is moved.
    std::vector<TElemento> Take() {
        std::vector<TElemento> all;
        all.reserve(m_count);
        for (std::vector<TElemento>& block : m_blocks) {
            std::move(block.begin(), block.end(), std::back_inserter(all));
            std::vector<TElemento>().swap(block);
        }
        m_blocks.clear();
        m_count = 0;
        return all;
    }

private:
    static constexpr size_t kBlock = 4096;
    std::vector<std::vector<TElemento>> m_blocks;
    size_t m_count = 0;
};

// The first `allPages` and the first `lastPage` child of the document element (matched by local
// name, as TXMLNode::FindNode finds them), each child of theirs read as it is parsed.
class Reader : public TXMLStreamHandler {
public:
    void StartElement(const TXMLStartTag& tag) override {
        if (tag.depth == 1) {
            m_section = nullptr;
            if (tag.localName == "allPages" && !m_allPagesSeen) {
                m_allPagesSeen = true;
                m_section = &m_allPages;
            } else if (tag.localName == "lastPage" && !m_lastPageSeen) {
                m_lastPageSeen = true;
                m_section = &m_lastPage;
            }
        } else if (tag.depth == 2 && m_section) {
            if (auto element = ElementOf(tag.name, tag.attributes))
                m_section->Add(std::move(*element));
        }
    }
    void EndElement(int depth) override {
        if (depth == 1)
            m_section = nullptr;
    }
    void OtherNode(int, TNodeType) override {}

    TPersonalizacion Take() { return {m_allPages.Take(), m_lastPage.Take()}; }

private:
    Elements m_allPages, m_lastPage;
    Elements* m_section = nullptr;
    bool m_allPagesSeen = false, m_lastPageSeen = false;
};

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

// Read as it is parsed, without the document's tree: a file of 500,000 elements takes the memory
// of its elements alone, and as long as one reading of it.
TPersonalizacion Lee(const std::string& file) {
    Reader reader;
    StreamXmlFile(file, reader);
    return reader.Take();
}

const std::string& IdDe(const TElemento& element) {
    return std::visit([](const auto& e) -> const std::string& { return e.Id(); }, element);
}

} // namespace Personalizacion
