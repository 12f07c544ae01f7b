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

// The stylesheet compiled from one version of the file, kept while the file stays the same. The
// identity holds the device and inode, so a file of the same name in another current folder is
// another identity: the folder's path need not be asked for on every call.
struct CompiledVersion {
    FileIdentity identity;
    XsltStylesheet style;
};

std::mutex g_mutex;
std::optional<CompiledVersion> g_compiled;

} // namespace

XsltStylesheet CadenaStylesheet() {
    std::optional<FileIdentity> identity = IdentityOf(kStylesheetName);
    if (!identity)
        throw EXMLDocError(std::string("Cannot open stylesheet \"") + kStylesheetName + "\"");
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_compiled && g_compiled->identity == *identity)
        return g_compiled->style;
    XsltStylesheet style =
        XsltStylesheet::FromFile(std::filesystem::absolute(kStylesheetName).string(), XsltStart::RootElement);
    g_compiled = CompiledVersion{*identity, style};
    return style;
}

std::string MakeCadenaOriginal(const XsltStylesheet& stylesheet, const TXMLDocument& document) {
    std::string cadena = "|";
    stylesheet.TransformAppend(document, cadena);
    cadena += "||";
    return cadena;
}

std::string MakeCadenaOriginal(const TXMLDocument& document) {
    return MakeCadenaOriginal(CadenaStylesheet(), document);
}
