#pragma once
// A session on a fresh database file in a temporary folder, and the client table of the
// catalogue as a fixture most tests share.

#include "Db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("q_db_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        session.Open(Path());
    }
    void TearDown() override {
        session.Close();
        std::filesystem::remove_all(m_dir);
    }
    std::string Path() const { return (m_dir / "ZLQ.sqlite").string(); }

    // The shared client table: razon, rfc and pais required.
    void CreateClients(const std::string& name = "dbclientes") {
        TTable t(session, name);
        t.FieldDefs.Add("razon", ftString, 200, true);
        t.FieldDefs.Add("rfc", ftString, 13, true);
        t.FieldDefs.Add("direccion", ftString, 200, false);
        t.FieldDefs.Add("cp", ftString, 6, false);
        t.FieldDefs.Add("pais", ftString, 50, true);
        t.FieldDefs.Add("tel", ftString, 50, false);
        t.CreateTable();
    }
    void AddClient(TTable& t, const std::string& razon, const std::string& rfc,
                   const std::string& pais = "MEXICO") {
        t.Append();
        t.FieldByName("razon").SetAsString(razon);
        t.FieldByName("rfc").SetAsString(rfc);
        t.FieldByName("pais").SetAsString(pais);
        t.Post();
    }
    // Rows of a table counted by SQL, past the components.
    int CountRows(const std::string& table) {
        TQuery q(session);
        q.SQL.SetText("SELECT count(*) FROM " + QuoteIdent(table));
        q.Open();
        return q.Fields[0].AsInteger();
    }

    TSession session;

private:
    std::filesystem::path m_dir;
};
