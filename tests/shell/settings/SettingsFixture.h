#pragma once
// A program folder of its own, the scripted dialogs, an application object and a data module for
// the company AAA010101AAA, whose session lives in the same folder.

#include "Forms.h"
#include "IniFiles.h"
#include "ScriptedDialogs.h"
#include "TSession.h"
#include "TempFolder.h"
#include "Unit9.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        app = std::make_unique<TApplication>();
        session.Open(home.File("zlq.sqlite"));
        Data = new TData(app.get(), session);
        Data->claveEmpresa = kClave;
    }
    void TearDown() override {
        app.reset();
        Data = nullptr;
        VclTesting::ProcessEvents();
        unsetenv("QUENTHORA_HOME");
    }
    // Shows a window and gives it the keyboard.
    static void Activate(TForm* form) { ASSERT_TRUE(VclTesting::Activate(form)); }
    // A value as the file holds it, or "<none>".
    static std::string Value(const std::string& file, const std::string& section, const std::string& key) {
        TIniFile ini(file);
        return ini.ValueExists(section, key) ? ini.ReadString(section, key, "") : "<none>";
    }

    static constexpr const char* kClave = "AAA010101AAA";
    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
};
