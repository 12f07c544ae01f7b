#include "CompanyInstallmentFile.h"

#include "Exceptions.h"
#include "Pelvora.h"
#include "bstr.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace CompanyInstallmentFile {

namespace {

// As the store looks before it saves: a folder in the file's place is no file.
bool There(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

// Runs `step` on the file at `path`; what it throws names the file. The opening's own messages
// name it already and go as they are; the engine's words on a statement do not.
template <class Step> void NamingTheFile(const std::string& path, const Step& step) {
    try {
        step();
    } catch (const std::exception& e) {
        const std::string what = e.what();
        if (what.find(path) != std::string::npos)
            throw;
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw Exception("no se pudo escribir en " + path + ": " + what, own ? own->Detail() : std::string());
    }
}

} // namespace

std::string Path(const std::string& companyFolder) {
    return (fs::path(companyFolder) / "parcialidades.db").string();
}

void Make(const std::string& companyKey, const std::string& companyFolder) {
    // A folder that cannot be made is named by the file's opening below.
    std::error_code ignored;
    fs::create_directories(companyFolder, ignored);
    const bstr::Owned key(companyKey);
    const bstr::Owned folder(companyFolder);
    NamingTheFile(Path(companyFolder), [&] {
        createTableComprobantePadre(key.Get(), folder.Get());
        createTableComprobanteParcialidad(key.Get(), folder.Get());
    });
}

void Save(const std::string& companyKey, const std::string& companyFolder,
          const std::function<void(const char16_t* key, const char16_t* folder)>& save) {
    // Made every time, not only when missing: a file left without its tables (made on a full disk)
    // gets them too. A file that has them is only read.
    Make(companyKey, companyFolder);
    const std::string path = Path(companyFolder);
    const bstr::Owned key(companyKey);
    const bstr::Owned folder(companyFolder);
    NamingTheFile(path, [&] { save(key.Get(), folder.Get()); });
    if (!There(path))
        throw Exception("no se encontró el archivo " + path + " después de guardar en él: no quedó guardado");
}

} // namespace CompanyInstallmentFile
