/*
 * Implements the QNT_SAVEINVOICE draft binding. Bind checks or creates the root, and the two entry
 * points wrap either a caller's document or a loaded file. The DETAILS list methods work on the
 * CONCEPT children that Items collects. Items keeps the last walk per thread and reuses it until
 * XmlTreeGeneration changes, so reading by index in a loop walks the list once. Methods that
 * remove or insert copy the list first, because changing the tree invalidates the kept one.
 */
#include "QNT_SAVEINVOICE.h"

#include "Exceptions.h"
#include "XMLError.h"

#include <libxml/tree.h>

#include <utility>
#include <vector>

namespace {

constexpr const char* kRoot = "QNT_SAVEINVOICE";
constexpr const char* kItem = "CONCEPT";

TXMLQNT_SAVEINVOICE Bind(std::shared_ptr<TXMLDocument> document) {
    TXMLNode root = document->DocumentElement();
    // An empty document gets its root created. An existing root with another name or any namespace
    // is refused with EXMLDocError.
    if (!root)
        root = document->CreateDocumentElement(kRoot);
    if (root.NodeName() != kRoot || !root.NamespaceURI().empty())
        throw EXMLDocError("Interface not supported");
    return TXMLQNT_SAVEINVOICE(std::move(document), root);
}

// The items of a list of concepts. The last list walked is kept until any tree changes, so that
// reading item after item by its index walks the list once.
const std::vector<TXMLNode>& Items(const TXMLNode& details) {
    struct Kept {
        xmlNode* details = nullptr;
        uint64_t generation = 0;
        std::vector<TXMLNode> items;
    };
    thread_local Kept kept;
    const uint64_t generation = XmlTreeGeneration();
    // The list is reused only for the same element at the same generation; any recorded tree
    // change forces a new walk.
    if (kept.details == details.Handle() && kept.generation == generation)
        return kept.items;
    kept.items.clear();
    for (TXMLNode c = details.ChildNodes().First(); c; c = c.NextSibling())
        if (c.NodeType() == TNodeType::Element && c.NodeName() == kItem)
            kept.items.push_back(c);
    kept.details = details.Handle();
    kept.generation = generation;
    return kept.items;
}

} // namespace

double TXMLTAXES::Get_tret_iva() const {
    const std::string text = Node().Attribute("tret_iva");
    // An absent or empty attribute reads as 0 here, where the other decimal reads throw.
    return text.empty() ? 0 : DraftForms::ReadDecimal(text);
}

int TXMLDETAILS::Count() const {
    return int(Items(Node()).size());
}

TXMLCONCEPT TXMLDETAILS::Get_Item(int index) const {
    const std::vector<TXMLNode>& items = Items(Node());
    // Valid indices are 0 to Count() - 1; anything else throws EListError.
    if (index < 0 || index >= int(items.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return TXMLCONCEPT(Document(), items[size_t(index)]);
}

void TXMLDETAILS::Clear() const {
    const std::vector<TXMLNode> items = Items(Node()); // removing changes the kept list
    for (const TXMLNode& item : items)
        Node().RemoveChild(item);
}

void TXMLDETAILS::Delete(int index) const {
    Node().RemoveChild(Get_Item(index).Node());
}

int TXMLDETAILS::Remove(const TXMLCONCEPT& item) const {
    // Returns the removed item's index among the CONCEPT children, or -1 when the item is not one
    // of them and nothing is removed.
    const std::vector<TXMLNode> items = Items(Node());
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item.Node()) {
            Node().RemoveChild(items[i]);
            return int(i);
        }
    return -1;
}

TXMLCONCEPT TXMLDETAILS::Add() const {
    return TXMLCONCEPT(Document(), Node().AddChild(kItem));
}

TXMLCONCEPT TXMLDETAILS::Insert(int index) const {
    const std::vector<TXMLNode> items = Items(Node());
    // The index may equal the count, which appends; any index outside 0 to the count throws.
    if (index < 0 || index > int(items.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (index == int(items.size()))
        return Add();
    xmlNode* before = items[size_t(index)].Handle();
    // Recorded before the tree changes, so a kept list is not reused after the insert.
    XmlTreeChanged();
    xmlNode* added = xmlNewDocNode(before->doc, nullptr, reinterpret_cast<const xmlChar*>(kItem), nullptr);
    // A node that could not be linked into the tree is freed here before the error.
    if (!added || !xmlAddPrevSibling(before, added)) {
        xmlFreeNode(added);
        throw EXMLDocError("The element cannot be inserted");
    }
    return TXMLCONCEPT(Document(), TXMLNode(added));
}

TXMLOPC TXMLADITIONAL::Get_OPC(int k) const {
    // Only OPC1 to OPC6 are allowed; each is found by name or appended empty.
    if (k < 1 || k > 6)
        throw EListError("List index out of bounds (" + std::to_string(k) + ")");
    return ChildAs<TXMLOPC>("OPC" + std::to_string(k));
}

TXMLQNT_SAVEINVOICE GetQNT_SAVEINVOICE(TXMLDocument& document) {
    if (!document.Active())
        document.SetActive(true);
    // The caller owns the document: the nodes refer to it without keeping it.
    return Bind(std::shared_ptr<TXMLDocument>(std::shared_ptr<TXMLDocument>(), &document));
}

TXMLQNT_SAVEINVOICE LoadQNT_SAVEINVOICE(const std::string& fileName) {
    auto document = std::make_shared<TXMLDocument>();
    document->LoadFromFile(fileName);
    return Bind(std::move(document));
}
