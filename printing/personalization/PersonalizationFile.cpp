#include "PersonalizationFile.h"

#include "XmlStream.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Personalizacion {

namespace {

// The element of that name read into the end of `into`; nothing for a name no reader knows.
template <class Reader> void Add(TElementos& into, const TAtributos& attributes) {
    std::get<Reader>(into.emplace_back(std::in_place_type<Reader>)).LoadFromAttributes(attributes);
}

void AddElement(TElementos& into, const std::string& name, const TAtributos& attributes) {
    if (name == "image")
        Add<TImagen>(into, attributes);
    else if (name == "campoAdicional")
        Add<TCampoAdicional>(into, attributes);
    else if (name == "etiqueta")
        Add<TEtiqueta>(into, attributes);
    else if (name == "leyenda")
        Add<TLeyenda>(into, attributes);
    else if (name == "firma")
        Add<TFirma>(into, attributes);
}

// The first `allPages` and the first `lastPage` child of the document element (matched by local
// name, as TXMLNode::FindNode finds them), each child of theirs read as it is parsed.
class Reader : public TXMLStreamHandler {
public:
    void StartElement(const TXMLStartTag& tag) override {
        if (tag.depth == 1) {
            m_section = nullptr;
            if (tag.localName == "allPages" && !m_allPagesSeen) {
                m_allPagesSeen = true;
                m_section = &m_read.allPages;
            } else if (tag.localName == "lastPage" && !m_lastPageSeen) {
                m_lastPageSeen = true;
                m_section = &m_read.lastPage;
            }
        } else if (tag.depth == 2 && m_section) {
            AddElement(*m_section, tag.name, tag.attributes);
        }
    }
    void EndElement(int depth) override {
        if (depth == 1)
            m_section = nullptr;
    }
    void OtherNode(int, TNodeType) override {}

    void Reserve(size_t elements) {
        m_read.allPages.reserve(elements);
        m_read.lastPage.reserve(elements);
    }
    TPersonalizacion Take() { return std::move(m_read); }

private:
    TPersonalizacion m_read;
    TElementos* m_section = nullptr;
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
    // Elements are made in place as the file is read. Room for as many as a file of this size
    // holds with 40 bytes an element is taken at once (pages never written take no memory), so
    // that a file of 500,000 elements is not copied again and again as its list grows.
    std::error_code ec;
    if (const auto size = fs::file_size(file, ec); !ec && size < (uint64_t(1) << 32))
        reader.Reserve(size_t(size) / 40);
    StreamXmlFile(file, reader);
    return reader.Take();
}

const std::string& IdDe(const TElemento& element) {
    return std::visit([](const auto& e) -> const std::string& { return e.Id(); }, element);
}

} // namespace Personalizacion
