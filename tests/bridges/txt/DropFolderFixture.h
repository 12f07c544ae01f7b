#pragma once
// The TXT bridge's cycle over a real drop folder, with an invoice editor of the program's kind
// (`Editor`), on the invoice road's company: the cycle's switches are the fixture's `activa` and
// `poll`, its documents are looked up in the company's tables and files.

#include "RoadFixture.h"

#include "BridgeTXT.h"
#include "DropFolderCycle.h"
#include "Facturaa.h"
#include "TrabajoTXT.h"
#include "Unit8State.h"
#include "WindowsToCome.h"

#include <string>

template <class Editor> class DropFolderFixture : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        BridgeTXT::TFacturaa(session).CreaSiFalta();
        ciclo.carpeta = drop;
        ciclo.empresa = kClave;
        ciclo.Documento = [this](const std::string& serie, int folio, const std::string& sello) {
            return BridgeTXT::DocumentoDe(session, home.Path(), kClave, Data->emisorRFC, serie, folio, sello);
        };
        ciclo.Recupera = BridgeTXT::RecuperaDiario;
        ciclo.Activa = [this] { return activa; };
        ciclo.Detiene = [this] { activa = false; };
        ciclo.Poll = [this](bool on) { poll = on; };
    }
    void TearDown() override {
        VentanaPorVenir::InterruptoresTXT = [] { return VentanaPorVenir::InterruptoresBridgeTXT{}; };
        Unit8::ImportFromFile = false;
        Unit8::ImportFilePath.clear();
        if (Form8)
            delete Form8;
        RoadFixture::TearDown();
    }

    // Lists the drop folder and runs one cycle, as the poll does.
    void Ciclo() {
        ciclo.cola = BridgeTXT::ListPendingTxtFiles(drop);
        ciclo.iniciaCiclo();
    }

    std::string drop = home.MakeFolder("entrada");
    Editor editor;
    BridgeTXT::TTrabajoTXT trabajo{drop, home.Path()};
    BridgeTXT::TCicloTXT ciclo{editor, session, trabajo};
    bool activa = true;
    bool poll = false;
};
