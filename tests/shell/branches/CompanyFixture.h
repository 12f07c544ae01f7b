#pragma once
// A program folder of its own with an open company: every company table of the key below in a
// fresh session, the data module on it, the scripted dialogs and an application object.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class CompanyFixture : public ::testing::Test {
protected:
    static constexpr const char* kClave = "AAA010101AAA";

    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        TUserSession::SetIteracionesHash(1000);
        app = std::make_unique<TApplication>();
        home.MakeFolder("db");
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, kClave, 1, 2026);
        Data = new TData(app.get(), session);
        Data->claveEmpresa = kClave;
    }
    void TearDown() override {
        app.reset();
        Data = nullptr;
    }

    int Cuenta(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.Open();
        return q.Fields[0].AsInteger();
    }

    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> Textos() const {
        std::vector<std::string> out;
        for (const DialogCall& c : dialogs.Messages())
            out.push_back(c.text);
        return out;
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
};
