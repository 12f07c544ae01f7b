/*
 * Compiles an XSD file into a shared schema and validates documents against it, turning each
 * libxml2 validation error into a TSchemaFault. Check on text parses through ReadXmlSafely, so a
 * document that is not well formed or has a DOCTYPE gives one fault with notWellFormed set and is
 * not validated; Check on a TXMLDocument validates its tree as it stands. Validate sets Collect as
 * the structured error handler of a fresh validation context, and Collect reads each message and
 * reported node to fill element, parent, position, attribute, value and missing child.
 */
#include "XmlSchema.h"

#include "XMLDocument.h"
#include "XMLError.h"
#include "XmlLibrary.h"

#include <filesystem>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace {

struct ParserFree {
    void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct ValidFree {
    void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// A null libxml2 string reads as empty.
std::string Name(const xmlChar* name) {
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

// The text between the quotes that follow `marker` in a message ("attribute 'x'"), or empty.
std::string Quoted(const std::string& message, const std::string& marker) {
    // With marker "attribute" and message "attribute 'rfc': bad", start skips the marker plus
    // space and quote, and the text up to the next quote gives "rfc".
    const size_t at = message.find(marker + " '");
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size() + 2;
    const size_t end = message.find('\'', start);
    return end == std::string::npos ? std::string() : message.substr(start, end - start);
}

// "{namespace}Name" or "Name" -> "Name".
std::string LocalName(const std::string& qualified) {
    // "{ns}Emisor" gives "Emisor"; with no brace the whole string comes back.
    const size_t brace = qualified.rfind('}');
    return brace == std::string::npos ? qualified : qualified.substr(brace + 1);
}

struct Collector {
    std::vector<TSchemaFault> faults;
};

void Collect(void* data, const xmlError* error) {
    auto* collector = static_cast<Collector*>(data);
    // At most 200 faults are kept; later errors of the same validation are ignored.
    if (error == nullptr || collector->faults.size() >= 200)
        return;
    TSchemaFault fault;
    fault.text = error->message ? error->message : "";
    while (!fault.text.empty() && (fault.text.back() == '\n' || fault.text.back() == ' '))
        fault.text.pop_back();
    fault.line = error->line;
    auto* node = static_cast<xmlNode*>(error->node);
    // An attribute node names the attribute; its parent element is then used for element, parent
    // and position.
    if (node != nullptr && node->type == XML_ATTRIBUTE_NODE) {
        fault.attribute = Name(node->name);
        node = node->parent;
    }
    // Without an attribute node, the name comes from the message in either of its two phrasings.
    if (fault.attribute.empty()) {
        fault.attribute = Quoted(fault.text, "attribute");
        if (fault.attribute.empty())
            fault.attribute = Quoted(fault.text, "The attribute");
    }
    // "Missing child element(s). Expected is ( {ns}ExpedidoEn, {ns}RegimenFiscal )": the optional
    // elements that may still come are listed before the required one, which is the last.
    const size_t expected = fault.text.find("Missing child element(s). Expected is");
    if (expected != std::string::npos) {
        const size_t open = fault.text.find("( ", expected);
        const size_t close = fault.text.find(" )", expected);
        if (open != std::string::npos && close != std::string::npos && close > open) {
            const std::string list = fault.text.substr(open + 2, close - open - 2);
            // For "{ns}ExpedidoEn, {ns}RegimenFiscal" the last comma picks "{ns}RegimenFiscal",
            // and LocalName leaves "RegimenFiscal"; a one-name list is taken whole.
            const size_t comma = list.rfind(", ");
            fault.missingChild = LocalName(comma == std::string::npos ? list : list.substr(comma + 2));
        }
    }
    if (node != nullptr && node->type == XML_ELEMENT_NODE) {
        fault.element = Name(node->name);
        if (node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE)
            fault.parent = Name(node->parent->name);
        // Counts from 1, adding one per earlier sibling element of the same name, so the third
        // repeated element gets 3.
        fault.position = 1;
        for (xmlNode* s = node->prev; s != nullptr; s = s->prev)
            if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, node->name))
                ++fault.position;
        // The node's own line is used only when the error carries none.
        if (fault.line == 0)
            fault.line = int(xmlGetLineNo(node));
        if (!fault.attribute.empty()) {
            // present and value are set only when the element actually has the attribute; a
            // missing one leaves present false.
            if (xmlAttr* attr = xmlHasProp(node, reinterpret_cast<const xmlChar*>(fault.attribute.c_str()))) {
                fault.present = true;
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
                fault.value = Name(value);
                xmlFree(value);
            }
        }
    } else {
        // With no element node, the name is read from the "Element '...'" text, without its
        // namespace.
        fault.element = LocalName(Quoted(fault.text, "Element"));
    }
    // libxml2 reports a value refused by a facet twice (the facet, then the type): once is enough.
    for (const TSchemaFault& seen : collector->faults)
        if (seen.line == fault.line && seen.element == fault.element && seen.position == fault.position &&
            seen.parent == fault.parent && seen.attribute == fault.attribute &&
            seen.missingChild == fault.missingChild && !fault.attribute.empty())
            return;
    collector->faults.push_back(std::move(fault));
}

std::vector<TSchemaFault> Validate(xmlSchema* schema, xmlDoc* doc) {
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> context(xmlSchemaNewValidCtxt(schema));
    if (!context)
        throw EXMLDocError("Cannot create a schema validation context");
    Collector collector;
    xmlSchemaSetValidStructuredErrors(context.get(), reinterpret_cast<xmlStructuredErrorFunc>(Collect),
                                      &collector);
    const int result = xmlSchemaValidateDoc(context.get(), doc);
    // A nonzero result with nothing collected still yields one fault, so an empty list means the
    // document is valid; a negative result marks a failure of the validation itself.
    if (result != 0 && collector.faults.empty()) {
        TSchemaFault fault;
        fault.text = result < 0 ? "The schema validation failed" : "The document does not follow the schema";
        collector.faults.push_back(fault);
    }
    return std::move(collector.faults);
}

} // namespace

XmlSchema XmlSchema::FromFile(const std::string& path) {
    EnsureXmlLibrary();
    std::error_code error;
    // The error_code overload keeps a file-system error from throwing; it simply fails the check.
    if (!std::filesystem::is_regular_file(path, error))
        throw EXMLDocError("Cannot open schema \"" + path + "\"");
    // Clearing first keeps earlier errors of this thread out of the compile message.
    ClearXmlErrors();
    std::unique_ptr<xmlSchemaParserCtxt, ParserFree> parser(xmlSchemaNewParserCtxt(path.c_str()));
    if (!parser)
        throw EXMLDocError("Cannot open schema \"" + path + "\"");
    xmlSchema* schema = xmlSchemaParse(parser.get());
    if (schema == nullptr) {
        const std::string errors = TakeXmlErrors();
        throw EXMLDocError("Schema \"" + path + "\" does not compile" +
                           (errors.empty() ? "" : ": " + errors));
    }
    // Warnings of a successful compile are discarded so they do not reach the next TakeXmlErrors.
    TakeXmlErrors();
    // Copies of XmlSchema share this compiled schema, freed with the last copy.
    return XmlSchema(std::shared_ptr<xmlSchema>(schema, xmlSchemaFree));
}

std::vector<TSchemaFault> XmlSchema::Check(std::string_view text) const {
    ClearXmlErrors();
    XmlReadOutcome outcome;
    std::unique_ptr<xmlDoc, DocFree> doc(ReadXmlSafely(text, nullptr, nullptr, outcome));
    if (!doc) {
        TSchemaFault fault;
        fault.notWellFormed = true;
        fault.text = TakeXmlErrors();
        // The collected text is preferred; the fixed texts apply only when nothing was collected.
        if (fault.text.empty())
            fault.text =
                outcome == XmlReadOutcome::Doctype ? DoctypeRefusedText : "Not a well-formed document";
        return {fault};
    }
    return Validate(m_schema.get(), doc.get());
}

std::vector<TSchemaFault> XmlSchema::Check(const TXMLDocument& document) const {
    // A document with no handle throws instead of being validated.
    if (document.Handle() == nullptr)
        throw EXMLDocError("The document is not active");
    return Validate(m_schema.get(), document.Handle());
}
