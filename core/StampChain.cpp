#include "StampChain.h"

#include <cctype>

namespace {

// The value of attribute `name` inside the start tag `tag`: the name must stand as a whole word
// (so "version" does not match inside another attribute's name), then "=" and a quoted value.
std::string AttributeValue(const std::string& tag, const std::string& name) {
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            continue;
        const char quote = tag[i];
        const size_t end = tag.find(quote, i + 1);
        if (end == std::string::npos)
            return {};
        return tag.substr(i + 1, end - i - 1);
    }
    return {};
}

} // namespace

std::string StampChainOf(const std::string& stampedXml) {
    std::string tag;
    const size_t start = stampedXml.find("tfd:TimbreFiscalDigital");
    if (start != std::string::npos) {
        const size_t end = stampedXml.find('>', start);
        tag = stampedXml.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return "||" + AttributeValue(tag, "version") + "|" + AttributeValue(tag, "UUID") + "|" +
           AttributeValue(tag, "FechaTimbrado") + "|" + AttributeValue(tag, "selloCFD") + "|" +
           AttributeValue(tag, "noCertificadoSAT") + "||";
}
