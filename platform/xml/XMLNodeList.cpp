#include "XMLNodeList.h"

#include "XMLError.h"

#include <libxml/tree.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

// Blank text between elements is not a node of the list (the DOM reader's default).
bool Listed(const xmlNode* n) {
    return n->type != XML_DTD_NODE && !(n->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(n)));
}

std::atomic<uint64_t> g_generation{1};

// Shorter lists are walked each time: the walk costs about what a look-up here would.
constexpr size_t kKeptFrom = 16;

// The listed children of the parents most recently walked, on this thread, most recent first. An
// entry is current while no tree changed since it was made and the parent still has the same first
// and last child (a freed parent's address taken by another node has other children).
struct KeptList {
    const xmlNode* parent = nullptr;
    const xmlNode* first = nullptr;
    const xmlNode* last = nullptr;
    uint64_t generation = 0;
    std::vector<xmlNode*> nodes;
};

class KeptLists {
public:
    // The parent's listed children, walked now or kept from an earlier walk.
    const std::vector<xmlNode*>* Find(const xmlNode* parent) {
        const uint64_t generation = g_generation.load(std::memory_order_relaxed);
        for (size_t i = 0; i < m_lists.size(); ++i) {
            KeptList& k = m_lists[i];
            if (k.parent != parent)
                continue;
            if (k.generation != generation || k.first != parent->children || k.last != parent->last) {
                k = KeptList{};
                return nullptr;
            }
            // Move to the front, so that an outer list survives many inner ones.
            for (size_t j = i; j > 0; --j)
                std::swap(m_lists[j], m_lists[j - 1]);
            return &m_lists[0].nodes;
        }
        return nullptr;
    }

    const std::vector<xmlNode*>& Keep(const xmlNode* parent, std::vector<xmlNode*> nodes) {
        for (size_t j = m_lists.size() - 1; j > 0; --j)
            std::swap(m_lists[j], m_lists[j - 1]);
        m_lists[0] = KeptList{parent, parent->children, parent->last,
                              g_generation.load(std::memory_order_relaxed), std::move(nodes)};
        return m_lists[0].nodes;
    }

private:
    std::array<KeptList, 8> m_lists;
};

thread_local KeptLists t_kept;

// The listed children, kept when there are many; `walked` receives a short list walked now.
const std::vector<xmlNode*>& Children(const xmlNode* parent, std::vector<xmlNode*>& walked) {
    if (const std::vector<xmlNode*>* kept = t_kept.Find(parent))
        return *kept;
    walked.clear();
    for (xmlNode* c = parent->children; c != nullptr; c = c->next)
        if (Listed(c))
            walked.push_back(c);
    if (walked.size() < kKeptFrom)
        return walked;
    return t_kept.Keep(parent, std::move(walked));
}

} // namespace

void XmlTreeChanged() {
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

uint64_t XmlTreeGeneration() {
    return g_generation.load(std::memory_order_relaxed);
}

int TXMLNodeList::Count() const {
    std::vector<xmlNode*> walked;
    return int(Children(m_parent, walked).size());
}

TXMLNode TXMLNodeList::Nodes(int index) const {
    std::vector<xmlNode*> walked;
    const std::vector<xmlNode*>& nodes = Children(m_parent, walked);
    if (index >= 0 && size_t(index) < nodes.size())
        return TXMLNode(nodes[size_t(index)]);
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TXMLNode TXMLNodeList::First() const {
    for (xmlNode* c = m_parent->children; c != nullptr; c = c->next)
        if (Listed(c))
            return TXMLNode(c);
    return TXMLNode();
}

TXMLNode TXMLNodeList::Last() const {
    for (xmlNode* c = m_parent->last; c != nullptr; c = c->prev)
        if (Listed(c))
            return TXMLNode(c);
    return TXMLNode();
}

TXMLNode TXMLNodeList::FindNode(const std::string& name) const {
    return TXMLNode(m_parent).FindNode(name);
}

TXMLNode TXMLNodeList::FindNode(const std::string& name, const std::string& namespaceURI) const {
    return TXMLNode(m_parent).FindNode(name, namespaceURI);
}

int TXMLNodeList::IndexOf(const TXMLNode& node) const {
    int i = 0;
    for (xmlNode* c = m_parent->children; c != nullptr; c = c->next) {
        if (!Listed(c))
            continue;
        if (c == node.Handle())
            return i;
        ++i;
    }
    return -1;
}
