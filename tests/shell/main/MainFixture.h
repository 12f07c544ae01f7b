#pragma once
// The main window over the open company AAA010101AAA, on a machine with 2048 MB.

#include "Unit1.h"
#include "Unit9.h"
#include "UsersFixture.h"
#include "WindowsToCome.h"

class MainFixture : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        Unit9::LeeEstadoMemoria = [](TEstadoMemoria& e) {
            e.cargaPorciento = 40;
            e.totalBytes = 2048ull * 1024 * 1024;
            e.libreBytes = 1024ull * 1024 * 1024;
            return true;
        };
        Data = new TData(app.get(), session);
        CreateCompanyList(session);
        Data->abreEmpresa("AAA010101AAA");
        Form1 = new TForm1(app.get());
    }
    void TearDown() override {
        VentanaPorVenir::CreaForm22 = nullptr;
        UsersFixture::TearDown();
        Unit9::LeeEstadoMemoria = Unit9::EstadoMemoriaDelSistema;
    }

    // A logged-in user holding exactly the given rights (the login itself is tested elsewhere).
    void SesionCon(std::initializer_list<TPermiso> permisos, bool todosMenos = false) {
        Data->sesionIniciada = true;
        Data->permisos.Todos(todosMenos);
        for (TPermiso p : permisos)
            Data->permisos[p] = !todosMenos;
    }
};
