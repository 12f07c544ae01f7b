#pragma once
// A company folder of its own for each test, texts as system strings, and a direct look at the
// database files through SQLite itself.

#include "PelvoraLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using Row = std::vector<std::string>;

// Rows of a query run straight on a database file; NULL reads as "<null>".
std::vector<Row> QueryFile(const std::filesystem::path& file, const std::string& sql);
// The CREATE statement of a table as the file keeps it, or "" when the table is missing.
std::string TableSql(const std::filesystem::path& file, const std::string& table);
// Runs statements straight on a database file, creating it when missing.
void ExecFile(const std::filesystem::path& file, const std::string& sql);

using PadreFields = std::array<std::string, 6>;
using ParcialidadFields = std::array<std::string, 8>;

std::unique_ptr<TComprobantePadre> MakePadre(const PadreFields& f);
std::unique_ptr<TComprobanteParcialidad> MakeParcialidad(const ParcialidadFields& f);
PadreFields Fields(const TComprobantePadre& p);
ParcialidadFields Fields(const TComprobanteParcialidad& p);
std::vector<std::string> Uuids(const TComprobantePadreList& list);

// The exports of a loaded library, calling through its pointers. The program never releases what a
// get answers; a test releases it at its end, so that the leak checker sees only real leaks.
class KeptStore {
public:
    explicit KeptStore(const PelvoraLibrary& library) : m_library(library) {}
    void Release() { m_kept.clear(); }

#define PELVORA_FORWARD(name)                                                                                \
    template <class... A> auto name(A&&... a) {                                                              \
        return Run(m_library.name, std::forward<A>(a)...);                                                   \
    }
    PELVORA_EXPORTS(PELVORA_FORWARD)
#undef PELVORA_FORWARD

private:
    template <class F, class... A> auto Run(F f, A&&... a) {
        if constexpr (std::is_void_v<std::invoke_result_t<F, A...>>) {
            f(std::forward<A>(a)...);
        } else {
            auto* result = f(std::forward<A>(a)...);
            // Keeps the typed pointer, so the right destructor runs.
            m_kept.push_back(std::shared_ptr<void>(result));
            return result;
        }
    }

    const PelvoraLibrary& m_library;
    std::vector<std::shared_ptr<void>> m_kept;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    KeptStore& lib() { return m_lib; }
    std::filesystem::path File(const char* name) const { return m_dir / name; }
    // A system string that lives as long as the test.
    const char16_t* S(const std::string& text);
    const char16_t* Dir() { return S(m_dir.string()); }
    const char16_t* Rfc() { return S("AAA010101AAA"); }

    void CreateInstallmentFile();
    void SavePadre(const PadreFields& f);
    void SaveParcialidad(const ParcialidadFields& f);

    std::filesystem::path m_dir;

private:
    KeptStore m_lib{PelvoraLibrary::Program()};
    std::vector<std::unique_ptr<bstr::Owned>> m_texts;
};
