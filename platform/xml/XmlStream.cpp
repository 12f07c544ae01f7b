/*
 * Reads an XML file through libxml2's push parser with SAX2 callbacks, turning each start tag, end
 * tag and other node into a call on a TXMLStreamHandler. StreamXmlFile feeds the file in 64 KiB
 * chunks. The static Reader callbacks find their Reader through the parser context's _private
 * pointer and share its state: the open depth, the pending text, one reused start tag and three
 * stop flags. After the loop, a handler exception, a document type declaration and excessive depth
 * are raised in that order, and only then is well-formedness checked.
 */
#include "XmlStream.h"

#include "XMLError.h"
#include "XmlLibrary.h"

#include <libxml/parserInternals.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

std::string Text(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The parser hands an attribute's "&" over as "&#38;" (so that a tree builder can tell it from an
// entity reference); every other reference is already replaced.
std::string AttributeValue(const xmlChar* begin, const xmlChar* end) {
    // The value is not terminated, so its length comes from the end pointer.
    std::string value(reinterpret_cast<const char*>(begin), size_t(end - begin));
    // The search resumes one past the "&" just put in, so text that follows a reference is never
    // read as another one: "&amp;#38;" arrives as "&#38;#38;" and becomes "&#38;", not "&".
    for (size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1))
        value.replace(at, 5, "&");
    return value;
}

bool Blank(const std::string& text) {
    // An empty text also counts as blank.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

struct Reader {
    explicit Reader(TXMLStreamHandler& h) : handler(h) {}
    TXMLStreamHandler& handler;
    xmlParserCtxtPtr context = nullptr;
    // It starts at -1 so that the pre-increment in Start gives the root depth 0.
    int depth = -1;   // of the element open now
    std::string text; // characters since the last node
    bool doctype = false;
    bool tooDeep = false;
    TXMLStartTag tag;
    // An element at depth 256, the 257th level, stops the parse.
    static constexpr int kMaxDepth = 256;
    std::exception_ptr failure; // thrown by the handler: the parse stops and it is rethrown

    // Text read since the last node is a node of its own unless it is only blanks.
    void FlushText() {
        // Text belongs to the open element, one level below it; text before the root gets depth 0.
        if (!text.empty() && !Blank(text))
            Call([&] { handler.OtherNode(depth + 1, TNodeType::Text); });
        text.clear();
    }

    template <class F> void Call(F f) {
        // After the first handler exception every later call is skipped, so only that exception is
        // kept and rethrown.
        if (failure)
            return;
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
            xmlStopParser(context);
        }
    }

    static Reader& Of(void* context) {
        // StreamXmlFile sets _private to the Reader before the first chunk is parsed, so every
        // callback finds it here.
        return *static_cast<Reader*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    static void Start(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                      const xmlChar** attributes) {
        Reader& r = Of(context);
        r.FlushText();
        // One tag reused for every element: its texts keep their room from one to the next.
        TXMLStartTag& tag = r.tag;
        tag.attributes.clear();
        tag.depth = ++r.depth;
        // The tree parser's own limit, which its push form does not apply.
        if (tag.depth >= kMaxDepth) {
            r.tooDeep = true;
            xmlStopParser(r.context);
            return;
        }
        tag.localName.assign(reinterpret_cast<const char*>(localName));
        if (prefix)
            tag.name.assign(reinterpret_cast<const char*>(prefix)).append(":").append(tag.localName);
        else
            tag.name.assign(tag.localName);
        for (int i = 0; i < namespaceCount; ++i) {
            // The namespace array holds a prefix and a URI for each declaration; a null prefix is
            // the default namespace, listed as "xmlns".
            const xmlChar* nsPrefix = namespaces[2 * i];
            tag.attributes.emplace_back(nsPrefix ? "xmlns:" + Text(nsPrefix) : std::string("xmlns"),
                                        Text(namespaces[2 * i + 1]));
        }
        for (int i = 0; i < attributeCount; ++i) {
            // SAX2 gives five pointers per attribute: local name, prefix, URI, value start and
            // value end.
            const xmlChar** a = attributes + 5 * i;
            const std::string local = Text(a[0]);
            tag.attributes.emplace_back(a[1] ? Text(a[1]) + ":" + local : local, AttributeValue(a[3], a[4]));
        }
        r.Call([&] { r.handler.StartElement(tag); });
    }

    static void End(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Reader& r = Of(context);
        r.FlushText();
        // The closing element's own depth is reported, and the depth then drops so that later text
        // belongs to the parent.
        const int depth = r.depth--;
        r.Call([&] { r.handler.EndElement(depth); });
    }

    static void Characters(void* context, const xmlChar* chars, int length) {
        // One text may arrive in several calls, and CDATA sections come here too; all of it
        // collects until the next node flushes it.
        Of(context).text.append(reinterpret_cast<const char*>(chars), size_t(length));
    }

    static void Other(void* context, TNodeType type) {
        Reader& r = Of(context);
        r.FlushText();
        // Shown callers pass only comments and processing instructions, which are reported at any
        // depth; one outside the root gets depth 0.
        if (r.depth >= 0 || type != TNodeType::Text)
            r.Call([&] { r.handler.OtherNode(r.depth + 1, type); });
    }

    static void Comment(void* context, const xmlChar*) { Other(context, TNodeType::Comment); }
    static void Instruction(void* context, const xmlChar*, const xmlChar*) {
        Other(context, TNodeType::ProcessingInstruction);
    }

    static void Doctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Reader& r = Of(context);
        r.doctype = true;
        // The parse ends at the declaration, and StreamXmlFile then throws EXMLDoctypeError.
        xmlStopParser(r.context);
    }
};

} // namespace

void StreamXmlFile(const std::string& fileName, TXMLStreamHandler& handler) {
    EnsureXmlLibrary();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file)
        throw EXMLDocError("Cannot open file \"" + fileName + "\"");

    xmlSAXHandler sax;
    // Zeroing leaves every callback not set below null, so those events are ignored.
    std::memset(&sax, 0, sizeof sax);
    // The SAX2 marker makes libxml2 call the namespace-aware startElementNs and endElementNs.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Reader::Start;
    sax.endElementNs = Reader::End;
    sax.characters = Reader::Characters;
    sax.cdataBlock = Reader::Characters;
    sax.comment = Reader::Comment;
    sax.processingInstruction = Reader::Instruction;
    sax.internalSubset = Reader::Doctype;

    Reader reader(handler);
    // Earlier errors are cleared so that TakeXmlErrors at the end reports only this parse's.
    ClearXmlErrors();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, fileName.c_str()), xmlFreeParserCtxt);
    if (!context)
        throw EXMLDocError("Cannot read \"" + fileName + "\"");
    xmlCtxtUseOptions(context.get(), SafeParseOptions);
    // This must precede the first xmlParseChunk, since every callback reads it.
    context->_private = &reader;
    reader.context = context.get();

    std::vector<char> chunk(1 << 16);
    for (;;) {
        const size_t read = std::fread(chunk.data(), 1, chunk.size(), file.get());
        // A short read marks the last chunk: a file of 131072 bytes gives two full reads and then
        // one of 0 bytes, passed on as the terminating chunk.
        const bool last = read < chunk.size();
        xmlParseChunk(context.get(), chunk.data(), int(read), last ? 1 : 0);
        // libxml2 sets disableSAX after a fatal error, so a malformed file also ends the loop
        // before its end.
        if (reader.failure || reader.doctype || reader.tooDeep || context->disableSAX || last)
            break;
    }
    if (reader.failure)
        std::rethrow_exception(reader.failure);
    if (reader.doctype) {
        // Errors left by stopping the parse are dropped so that no later message picks them up.
        ClearXmlErrors();
        throw EXMLDoctypeError(DoctypeRefusedText);
    }
    if (reader.tooDeep)
        throw EXMLDocError("Excessive depth in document: " + std::to_string(Reader::kMaxDepth) +
                           " use XML_PARSE_HUGE option");
    // ferror tells a read failure apart from the end of the file, which fread alone does not.
    if (!context->wellFormed || std::ferror(file.get())) {
        const std::string errors = TakeXmlErrors();
        throw EXMLDocError(errors.empty() ? std::string("The document is not well-formed") : errors);
    }
}
