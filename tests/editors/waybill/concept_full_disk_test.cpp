// "Agregar" of the invoice and waybill windows on a full disk: the concept's catalogue save that the
// database refuses is named as what could not be saved, in which file, and that the concept was not
// added; once there is room the same press adds it.

#include "FullDisk.h"
#include "WaybillFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The company's program folder on a small file system of its own, which the test fills.
class ConceptFullDisk : public WaybillFixture {
protected:
    FullDisk disk{home.Path(), "64m"};
};

// Fills the entry row of either window and clicks "Agregar" as the window system delivers it.
template <class Window> bool AgregaEnVentana(Window* f, const std::string& descripcion) {
    f->Edit13->SetText(descripcion);
    f->Edit12->SetText("2");
    f->Edit14->SetText("10.50");
    return VclTesting::ClickInWindow(f->BitBtn1);
}

} // namespace

TEST_F(ConceptFullDisk, AgregarNamesTheConceptItCouldNotSave) {
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    Serie("MATRIZ", "A", 1, 1);
    Serie("MATRIZ", "CP", 1, 3);
    struct Case {
        const char* what;
        std::string document;
        std::function<bool(const std::string&)> add;
        std::function<int()> rows;
    };
    TForm8* invoice = Abre();
    TForm39* waybill = AbreCarta();
    const Case cases[] = {
        {"invoice", "la factura", [&](const std::string& d) { return AgregaEnVentana(invoice, d); },
         [] { return Unit8::RowCount; }},
        {"waybill", "la carta porte", [&](const std::string& d) { return AgregaEnVentana(waybill, d); },
         [] { return Unit39::ConceptCount; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string concepto = std::string("TORNILLO DE ") + c.what;
        const int before = Conceptos();
        disk.Fill();
        dialogs.ClearCalls();
        ASSERT_TRUE(c.add(concepto));
        ASSERT_EQ(dialogs.Messages().size(), 1u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora");
        EXPECT_EQ(Textos()[0], "No se pudo guardar el concepto de " + c.document +
                                   " en la base de datos de la empresa " + home.File("db/ZLQ.sqlite") +
                                   ": el disco está lleno. No se agregó el concepto.");
        EXPECT_EQ(c.rows(), 0);
        disk.Free();
        EXPECT_EQ(Conceptos(), before);
        dialogs.ClearCalls();
        ASSERT_TRUE(c.add(concepto));
        EXPECT_EQ(Textos(), std::vector<std::string>{});
        EXPECT_EQ(c.rows(), 1);
        EXPECT_EQ(Conceptos(), before + 1);
    }
}
