#include "CadenaOriginal.h"

#include "FileIdentity.h"
#include "XMLDocument.h"
#include "XMLError.h"
#include "XsltStylesheet.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace {

constexpr const char* kStylesheetName = "ostring.xsl";

// The stylesheet compiled from one version of the file, kept while the file stays the same.
struct CompiledVersion {
    std::string path;
    FileIdentity identity;
    XsltStylesheet style;
};

std::mutex g_mutex;
std::optional<CompiledVersion> g_compiled;

XsltStylesheet CurrentStylesheet() {
    std::optional<FileIdentity> identity = IdentityOf(kStylesheetName);
    if (!identity)
        throw EXMLDocError(std::string("Cannot open stylesheet \"") + kStylesheetName + "\"");
    std::string path = std::filesystem::absolute(kStylesheetName).string();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_compiled && g_compiled->path == path && g_compiled->identity == *identity)
        return g_compiled->style;
    XsltStylesheet style = XsltStylesheet::FromFile(path, XsltStart::RootElement);
    g_compiled = CompiledVersion{path, *identity, style};
    return style;
}

} // namespace

std::string MakeCadenaOriginal(const TXMLDocument& document) {
    std::string cadena = "|";
    CurrentStylesheet().TransformAppend(document, cadena);
    cadena += "||";
    return cadena;
}
