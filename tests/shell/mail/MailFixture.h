/*
 * Gives each mail test its own program folder through QUENTHORA_HOME, with a fresh SQLite session
 * holding the catalogue table dbMail, a TData for company AAA010101AAA whose Mail table is dbMail,
 * scripted dialogs that record messages and calls, and an application object. SetUp opens the
 * session before creating dbMail in it, and creates TData only once the session and table exist.
 * FilasMail and AgregaFilaMail read and append dbMail rows through a TTable of their own, so they
 * see what the windows wrote.
 */
#pragma once
// A program folder of its own with the shared table dbMail in a fresh session, the data module,
// the scripted dialogs and an application object.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class MailFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        // Stubs the memory reading with 40 percent load, 2048 MiB total and 1024 MiB free, so
        // nothing depends on the machine; TearDown puts the system reader back after the
        // application is released.
        Unit9::LeeEstadoMemoria = [](TEstadoMemoria& e) {
            e.cargaPorciento = 40;
            e.totalBytes = 2048ull * 1024 * 1024;
            e.libreBytes = 1024ull * 1024 * 1024;
            return true;
        };
        app = std::make_unique<TApplication>();
        session.Open(home.File("zlq.sqlite"));
        CreateCatalogueTable(session, *Catalogue::FindTable("dbMail"), "", 1, 2026);
        Data = new TData(app.get(), session);
        Data->claveEmpresa = "AAA010101AAA";
        Data->Mail->SetTableName("dbMail");
    }
    void TearDown() override {
        app.reset();
        Unit9::LeeEstadoMemoria = Unit9::EstadoMemoriaDelSistema;
    }

    // Rows of dbMail as "host|puerto|usuario|pass".
    std::vector<std::string> FilasMail() {
        TTable t(session, "dbMail");
        t.Open();
        std::vector<std::string> filas;
        for (t.First(); !t.Eof(); t.Next())
            filas.push_back(t.FieldByName("host").AsString() + "|" + t.FieldByName("puerto").AsString() +
                            "|" + t.FieldByName("usuario").AsString() + "|" +
                            t.FieldByName("pass").AsString());
        return filas;
    }

    void AgregaFilaMail(const std::string& host, const std::string& puerto, const std::string& usuario) {
        TTable t(session, "dbMail");
        t.Open();
        t.Append();
        t.FieldByName("host").SetAsString(host);
        t.FieldByName("puerto").SetAsString(puerto);
        t.FieldByName("usuario").SetAsString(usuario);
        t.Post();
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
};
