#pragma once
// The waybill editor on an open company of its own: the invoice editor's fixture (company tables,
// data module, start-up dialogs, fixed clock, scripted dialogs) with the waybill window.

#include "EditorFixture.h"

#include "TTable.h"
#include "Unit39.h"
#include "Unit40.h"
#include "VclTesting.h"

class WaybillFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        Unit39::rDetallesTransporte.Clear();
        Unit39::ConceptTable.Clear();
        Unit39::ConceptCount = 0;
        Unit39::ImportFilePath.clear();
        Unit39::BatchConceptAdd = false;
    }
    void TearDown() override {
        if (Form39)
            Form39->Free();
        Form39 = nullptr;
        DetallesTransporteFRM40 = nullptr;
        Unit39::rDetallesTransporte.Clear();
        EditorFixture::TearDown();
    }

    // The window made and shown as the main window's "Crear Carta Porte" does.
    TForm39* AbreCarta() {
        Form39 = new TForm39(app.get());
        Form39->Show();
        return Form39;
    }

    static void Suelta(TControl* caja, uint16_t tecla) {
        if (caja->OnKeyUp)
            caja->OnKeyUp(caja, tecla, {});
    }

    // Fills the entry row and presses the add button.
    static void Agrega(TForm39* f, const std::string& descripcion, const std::string& cantidad,
                       const std::string& precio) {
        f->Edit13->SetText(descripcion);
        f->Edit12->SetText(cantidad);
        f->Edit14->SetText(precio);
        f->BitBtn1->Click();
    }

    // One transport dialog answered: the texts typed into its boxes, then closed.
    void Detalles(TBitBtn* boton, const std::string& uno, const std::string& dos = "") {
        dialogs.AnswerModal([uno, dos](TForm& ventana) {
            ventana.OnActivate(&ventana);
            auto& d = dynamic_cast<TDetallesTransporteFRM40&>(ventana);
            d.Edit1->SetText(uno);
            d.Edit2->SetText(dos);
            d.Close();
            return ModalResult::Ok;
        });
        boton->Click();
    }
};
