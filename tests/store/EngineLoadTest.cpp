// The SQLite engine is loaded on the first call that needs it. Each case loads its own copy of the
// library, so that no earlier call of this process has loaded the engine for it.

#include "StoreFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class EngineLoadTest : public StoreTest {
protected:
    void TearDown() override {
        unsetenv("QUENTHORA_SQLITE_LIBRARY");
        StoreTest::TearDown();
    }

    PelvoraLibrary FreshCopy(const char* name) {
        const fs::path copy = m_dir / name;
        fs::copy_file(PelvoraLibrary::ProgramPath(), copy);
        return PelvoraLibrary(copy.string());
    }
};

TEST_F(EngineLoadTest, AMissingEngineFailsEveryCallThatNeedsItAndLeavesNoFile) {
    const fs::path company = m_dir / "company";
    fs::create_directory(company);
    const char16_t* dir = S(company.string());
    const PelvoraLibrary fresh = FreshCopy("libPelvoraA.so");
    setenv("QUENTHORA_SQLITE_LIBRARY", "libsqlite3-missing.so.0", 1);

    const std::string expected = "Cannot load client library: libsqlite3-missing.so.0";
    auto expectFailure = [&](auto call, const char* what) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EStoreError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    };
    expectFailure([&] { fresh.createTableComprobantePadre(Rfc(), dir); }, "parent table");
    expectFailure([&] { fresh.createTableComprobanteParcialidad(Rfc(), dir); }, "installment table");
    expectFailure([&] { fresh.createDataBaseClientes(S(""), Rfc(), dir); }, "client file");
    expectFailure([&] { fresh.createTableComprobante(S(""), Rfc(), dir); }, "document file");
    EXPECT_TRUE(fs::is_empty(company));

    // With the file in place, saves and gets reach the engine and fail the same way, storing nothing.
    lib().createTableComprobantePadre(Rfc(), dir);
    auto padre = MakePadre({"1", "2", "3", "4", "5", "6"});
    expectFailure([&] { fresh.saveComprobantePadre(Rfc(), dir, padre.get()); }, "save");
    expectFailure([&] { fresh.getComprobantesPadre(Rfc(), dir); }, "get");
    EXPECT_EQ(lib().getComprobantesPadre(Rfc(), dir)->Count(), 0);
}

TEST_F(EngineLoadTest, ALoadThatFailedIsTriedAgainByTheNextCall) {
    const PelvoraLibrary fresh = FreshCopy("libPelvoraB.so");
    setenv("QUENTHORA_SQLITE_LIBRARY", "/nonexistent/libsqlite3.so.0", 1);
    EXPECT_THROW(fresh.createTableComprobantePadre(Rfc(), Dir()), EStoreError);

    unsetenv("QUENTHORA_SQLITE_LIBRARY");
    EXPECT_NO_THROW(fresh.createTableComprobantePadre(Rfc(), Dir()));
    EXPECT_TRUE(fs::exists(File("parcialidades.db")));
}

TEST_F(EngineLoadTest, AnEngineWithoutTheNeededFunctionsIsRefused) {
    const PelvoraLibrary fresh = FreshCopy("libPelvoraC.so");
    // A real shared library, but not SQLite.
    setenv("QUENTHORA_SQLITE_LIBRARY", "libm.so.6", 1);
    try {
        fresh.createTableComprobantePadre(Rfc(), Dir());
        ADD_FAILURE() << "no error";
    } catch (const EStoreError& e) {
        EXPECT_EQ(e.Message(), "Cannot load client library: libm.so.6");
    }
    EXPECT_FALSE(fs::exists(File("parcialidades.db")));
}

} // namespace
