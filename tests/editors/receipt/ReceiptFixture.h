#pragma once
// The receipt editor on an open company of its own: the invoice editor's fixture (company tables,
// data module, start-up dialogs, fixed clock, scripted dialogs) with the receipt window.

#include "EditorFixture.h"

#include "Unit13.h"
#include "VclTesting.h"

class ReceiptFixture : public EditorFixture {
protected:
    void TearDown() override {
        if (Form13)
            Form13->Free();
        Form13 = nullptr;
        EditorFixture::TearDown();
    }

    // The window made and shown as the main window's "Crear Recibo" does.
    TForm13* AbreRecibo() {
        Form13 = new TForm13(app.get());
        Form13->Show();
        return Form13;
    }

    // The window shown and active, as the user has it.
    TForm13* AbreActiva() {
        TForm13* f = AbreRecibo();
        EXPECT_TRUE(VclTesting::Activate(f));
        return f;
    }

    static void Suelta(TControl* caja, uint16_t tecla) {
        if (caja->OnKeyUp)
            caja->OnKeyUp(caja, tecla, {});
    }

    void Concepto(const std::string& texto) {
        TTable t(session, "dbconcept");
        t.Open();
        t.Append();
        t.FieldByName("conceptos").SetAsString(texto);
        t.FieldByName("precio").SetAsString("0");
        t.Post();
    }
};
