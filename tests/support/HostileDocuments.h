#pragma once
// Small CFDI-shaped documents that attack an XML parser, generated here so that no large file is
// kept in the repository. Every XML entry point of the program must refuse each one without
// expanding it.

#include "PeakMemory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct HostileDocument {
    std::string name;
    std::string text;
    bool doctype; // refused for its document type declaration (the rest for libxml2's own limits)
};

// `secretFile` is a local file that an external entity tries to read into the document.
inline std::vector<HostileDocument> HostileCfdiDocuments(const std::string& secretFile) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string open = "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" "
                             "sello=\"\" certificado=\"\" total=\"1.00\">";
    const std::string close = "</cfdi:Comprobante>";
    auto withDoctype = [&](const std::string& subset, const std::string& issuerName) {
        return declaration + "<!DOCTYPE cfdi:Comprobante [" + subset + "]>" + open +
               "<cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"" + issuerName + "\"/>" + close;
    };

    std::vector<HostileDocument> out;

    // Ten levels of ten references each: 10^10 copies of a short text once expanded.
    std::string laughs = "<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&l" + std::to_string(level - 1) + ";";
        laughs += "\">";
    }
    out.push_back({"billion laughs", withDoctype(laughs, "&l10;"), true});

    // One flat entity of 4 KB referenced 16000 times: a 70 KB file that expands to 64 MB, below the
    // nesting that libxml2's own guard looks for.
    std::string references;
    for (int i = 0; i < 16000; ++i)
        references += "&big;";
    out.push_back({"quadratic blow-up",
                   withDoctype("<!ENTITY big \"" + std::string(4096, 'x') + "\">", references), true});

    out.push_back({"external file entity",
                   withDoctype("<!ENTITY secret SYSTEM \"file://" + secretFile + "\">", "&secret;"), true});
    out.push_back({"external parameter entity",
                   withDoctype("<!ENTITY % remote SYSTEM \"file://" + secretFile + "\"> %remote;", "x"),
                   true});
    out.push_back(
        {"network document type",
         declaration + "<!DOCTYPE cfdi:Comprobante SYSTEM \"http://127.0.0.1:9/cfdv32.dtd\">" + open + close,
         true});

    // No declaration at all, but nested far beyond any CFDI: libxml2's depth limit refuses it.
    std::string deep = declaration + open + "<cfdi:Addenda>";
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    for (int i = 0; i < 20000; ++i)
        deep += "</a>";
    out.push_back({"deep nesting", deep + "</cfdi:Addenda>" + close, false});
    return out;
}

// Runs the refusal of a hostile document; false when it raised the process's peak of memory as far
// as an expansion of its entities would (the quadratic blow-up alone is 64 MB). Told by memory, not
// by time, which a busy machine stretches.
inline bool RefusedUnexpanded(const std::function<void()>& refusal) {
    const std::optional<int64_t> growth = PeakMemoryGrowth(refusal);
    return !growth || *growth < (int64_t(16) << 20);
}
