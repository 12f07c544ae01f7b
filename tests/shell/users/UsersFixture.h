#pragma once
// A program folder of its own with the users table dbpass in a fresh session, the scripted
// dialogs and an application object. Password hashes use few rounds so the tests stay fast.

#include "Forms.h"
#include "ScriptedDialogs.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "UserSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

class UsersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        TUserSession::SetIteracionesHash(1000);
        app = std::make_unique<TApplication>();
        session.Open(home.File("zlq.sqlite"));
        CreateCatalogueTable(session, *Catalogue::FindTable("dbpass"), "", 1, 2026);
    }
    void TearDown() override { app.reset(); }

    // A user row as the users window writes it: the password as its hash.
    void AgregaUsuario(const std::string& usuario, const std::string& clave, int tipo,
                       std::initializer_list<TPermiso> permisos) {
        TTable tabla(session, "dbpass");
        tabla.Open();
        tabla.Append();
        tabla.FieldByName("usuario").SetAsString(usuario);
        tabla.FieldByName("pass").SetAsString(TUserSession::HashClave(clave));
        tabla.FieldByName("tipo").SetAsInteger(tipo);
        for (int i = 0; i < NumPermisos; ++i)
            tabla.FieldByName(NombrePermiso(PermisoEn(i))).SetAsBoolean(false);
        for (TPermiso p : permisos)
            tabla.FieldByName(NombrePermiso(p)).SetAsBoolean(true);
        tabla.Post();
    }

    int CuentaUsuarios() {
        TQuery q(session);
        q.SQL.SetText("select * from dbpass");
        q.Open();
        return q.RecordCount();
    }

    std::vector<DialogCall> Entradas() const {
        std::vector<DialogCall> out;
        for (const DialogCall& c : dialogs.Calls())
            if (c.kind == DialogCall::Kind::Input)
                out.push_back(c);
        return out;
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
};
