// The folder argument: only a full path names the company's files.

#include "StoreFixture.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

TEST_F(StoreTest, EveryExportRefusesAnEmptyOrRelativeFolder) {
    // Relative names would land in the current folder: make that the test's folder to see them.
    const fs::path previous = fs::current_path();
    // Each export is called with every folder below; none may create anything here or at the root.
    fs::current_path(m_dir);
    // Whether each database already sits at the filesystem root is recorded first, so the final
    // check compares against what was there before the test.
    const char* const db[] = {"clientes.db", "comprobante.db", "parcialidades.db"};
    std::vector<bool> atRoot;
    for (const char* name : db)
        atRoot.push_back(fs::exists(fs::path("/") / name));

    const auto padre = MakePadre({"1", "2", "3", "4", "5", "6"});
    const auto parcialidad = MakeParcialidad({"1", "2", "3", "4", "5", "6", "7", "8"});
    // Twelve default values, matching the count passed to saveCliente.
    std::vector<bstr::Owned> values(12);
    std::vector<const char16_t*> valuePointers;
    for (const bstr::Owned& v : values)
        valuePointers.push_back(v.Get());
    Pelvora::TComprobante comprobante;
    const char16_t* server = S("sqlite3.dll");

    // An empty name, a dot and two relative names; each one must be refused with EStoreError.
    for (const char* folder : {"", ".", "company", "./company"}) {
        SCOPED_TRACE(std::string("folder '") + folder + "'");
        const char16_t* dir = S(folder);
        // saveComprobante takes its folder from the record's AppPath, not from an argument, so it
        // is set here for each folder.
        comprobante.AppPath = folder;
        KeptStore& l = lib();
        const std::pair<const char*, std::function<void()>> calls[] = {
            {"createDataBaseClientes", [&] { l.createDataBaseClientes(server, Rfc(), dir); }},
            {"saveCliente", [&] { l.saveCliente(valuePointers.data(), 12, server, Rfc(), dir); }},
            {"createTableComprobante", [&] { l.createTableComprobante(server, Rfc(), dir); }},
            {"saveComprobante", [&] { l.saveComprobante(&comprobante); }},
            {"getComprobanteByUUID", [&] { l.getComprobanteByUUID(server, Rfc(), dir, S("U")); }},
            {"getComprobantes", [&] { l.getComprobantes(server, Rfc(), dir); }},
            {"createTableComprobantePadre", [&] { l.createTableComprobantePadre(Rfc(), dir); }},
            {"saveComprobantePadre", [&] { l.saveComprobantePadre(Rfc(), dir, padre.get()); }},
            {"getComprobantePadreByUUID", [&] { l.getComprobantePadreByUUID(Rfc(), dir, S("U")); }},
            {"getComprobantesPadre", [&] { l.getComprobantesPadre(Rfc(), dir); }},
            {"getComprobantesPadreByLike", [&] { l.getComprobantesPadreByLike(Rfc(), dir, S("U")); }},
            {"createTableComprobanteParcialidad", [&] { l.createTableComprobanteParcialidad(Rfc(), dir); }},
            {"saveComprobanteParcialidad",
             [&] { l.saveComprobanteParcialidad(Rfc(), dir, parcialidad.get()); }},
            {"getComprobanteParcialidadByUUID",
             [&] { l.getComprobanteParcialidadByUUID(Rfc(), dir, S("U")); }},
            {"getComprobantesParcialidad", [&] { l.getComprobantesParcialidad(Rfc(), dir); }},
            {"getComprobantesParcialidadByPadre",
             [&] { l.getComprobantesParcialidadByPadre(Rfc(), dir, S("U")); }},
        };
        // The table has one entry for each of the 16 names in PELVORA_EXPORTS; the count no longer
        // compiles if an entry is dropped or added.
        static_assert(std::size(calls) == 16, "every export");
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(name);
            // The trace names the folder and the export of any call that did not throw.
            EXPECT_THROW(call(), EStoreError);
        }
    }
    // Restored before the checks, so later tests run from the original working folder.
    fs::current_path(previous);
    // Nothing may have been written into the test folder, which relative names would have reached.
    EXPECT_TRUE(fs::is_empty(m_dir));
    for (size_t i = 0; i < std::size(db); ++i)
        EXPECT_EQ(fs::exists(fs::path("/") / db[i]), atRoot[i]) << db[i];
}

} // namespace
