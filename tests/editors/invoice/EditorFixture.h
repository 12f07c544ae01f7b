#pragma once
// The invoice editor on an open company of its own: company tables, the data module with a
// company folder, the start-up dialogs the editor reuses, a fixed clock and the scripted dialogs.

#include "CompanyFixture.h"

#include "DateTime.h"
#include "DescAdi.h"
#include "IEPSG.h"
#include "Parcialidades.h"
#include "SmallDialogs.h"
#include "TTable.h"
#include "Unit8.h"
#include "UserSession.h"

#include <QCoreApplication>

#include <fstream>

class EditorFixture : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        SetClockForTesting([] { return EncodeDate(2026, 12, 13) + 0.5; });
        Data->carpetaEmpresa = home.Path();
        Application->CreateForm(IEPSF);
        Application->CreateForm(ParcialidadesFrm);
        Application->CreateForm(MotivoDescuentoFrm);
        TDescAdiF* descripcion = nullptr;
        Application->CreateForm(descripcion);
        Sucursal("MATRIZ");
        // The unit's state outlives a window; a window closed by its user empties the items.
        if (Unit8::ConceptItems)
            Unit8::ConceptItems->Clear();
    }
    void TearDown() override {
        CompanyFixture::TearDown();
        SetClockForTesting(nullptr);
        Form8 = nullptr;
        IEPSF = nullptr;
        ParcialidadesFrm = nullptr;
        MotivoDescuentoFrm = nullptr;
        Unit8::BatchConceptAdd = false;
        Unit8::DeferTotals = false;
        Unit8::TotalsOwed = false;
        Unit8::SilentMode = false;
    }

    void Sucursal(const std::string& nombre) {
        TTable t(session, std::string(kClave) + "dbsucursales");
        t.Open();
        t.Append();
        t.FieldByName("sucname").SetAsString(nombre);
        t.FieldByName("sucalias").SetAsString(nombre);
        t.FieldByName("tipo").SetAsString(nombre == "MATRIZ" ? "1" : "2");
        for (const char* f : {"muni", "edo", "pais", "cadu", "seriecer", "sello", "certi", "pass"})
            t.FieldByName(f).SetAsString("X");
        t.Post();
    }

    void Serie(const std::string& sucursal, const std::string& serie, int folio, int tipo) {
        TTable t(session, std::string(kClave) + "dbseries");
        t.Open();
        t.Append();
        t.FieldByName("sucname").SetAsString(sucursal);
        t.FieldByName("serie").SetAsString(serie);
        for (const char* f : {"fini", "fdin", "cant", "exped"})
            t.FieldByName(f).SetAsInteger(1);
        t.FieldByName("folio").SetAsInteger(folio);
        t.FieldByName("tipo").SetAsInteger(tipo);
        t.Post();
    }

    void Cliente(const std::string& razon, const std::string& rfc) {
        TTable t(session, "dbclientes");
        t.Open();
        t.Append();
        t.FieldByName("razon").SetAsString(razon);
        t.FieldByName("rfc").SetAsString(rfc);
        for (const char* f : {"direccion", "noe", "colonia", "mun", "edo"})
            t.FieldByName(f).SetAsString(std::string(f) == "noe" ? "10" : "CENTRO");
        t.FieldByName("noi").SetAsString("N/A");
        t.FieldByName("loc").SetAsString("N/A");
        t.FieldByName("cp").SetAsString("72000");
        t.FieldByName("pais").SetAsString("MEXICO");
        t.FieldByName("mail").SetAsString("a@b.mx");
        t.Post();
    }

    // A user "ana" logged in with no rights but, when asked, the one to the clients.
    void Usuario(bool conClientes) {
        TTable t(session, "dbpass");
        t.Open();
        t.Append();
        t.FieldByName("usuario").SetAsString("ana");
        t.FieldByName("pass").SetAsString(TUserSession::HashClave("x1"));
        t.FieldByName("tipo").SetAsInteger(1);
        t.Post();
        Data->sesionIniciada = true;
        Data->permisos.Todos(false);
        Data->permisos.clientes = conClientes;
    }

    // Enter pressed in an editor's RFC box holding `rfc`; answers whether the key reached the box.
    template <class Editor> static bool Enter(Editor* f, const std::string& rfc) {
        f->Edit2->SetText(rfc);
        char32_t tecla = U'\r';
        f->Edit2->OnKeyPress(f->Edit2, tecla);
        return tecla != 0;
    }

    void EscribeIni(const std::string& nombre, const std::string& texto) {
        std::ofstream(home.File(nombre)) << texto;
    }

    TForm8* Abre() {
        auto* f = new TForm8(app.get());
        f->Show();
        return f;
    }

    // Fills the entry row and presses "Agregar".
    void Agrega(TForm8* f, const std::string& descripcion, const std::string& cantidad,
                const std::string& precio) {
        f->Edit13->SetText(descripcion);
        f->Edit12->SetText(cantidad);
        f->Edit14->SetText(precio);
        f->BitBtn1->Click();
    }

    int Conceptos() { return Cuenta("select count(*) from dbconcept"); }

    static void Procesa() { QCoreApplication::processEvents(); }
};
