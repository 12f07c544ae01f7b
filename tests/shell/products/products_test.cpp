// The products window: its price chain, its switches, the VAT rate of the company's IVA.ini and
// the save under the bar code into dbProductos.
#include "Productos.h"
#include "Unit32.h"

#include "DateTime.h"
#include "Forms.h"
#include "HugeFile.h"
#include "IniFiles.h"
#include "ScriptedDialogs.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit9.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The company key, used in the product table's name and in the path of the company's IVA.ini.
const char* const kClave = "AAA010101AAA";

TEST(ProductRules, PriceChain) {
    struct Case {
        double compra, utilidad, descuento, iva, adicional;
        double venta, antes, montoIva, montoAdicional, final;
    };
    const Case cases[] = {
        {100, 25, 10, 16, 8, 125, 112.5, 18, 9, 139.5},
        {100, 25, 0, 16, 0, 125, 125, 20, 0, 145},
        // 37.49625 is 37.4962499... as a double: the four-decimal rounding reads the value's own digits.
        {33.33, 12.5, 3, 16, 0, 37.4962, 36.3713, 5.8194, 0, 42.1907},
        {0, 25, 0, 16, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compra);
        // Each stage takes the value the previous stage computed instead of the table's figure, so
        // an error in one stage also shows up in the ones after it.
        const double venta = Productos::PrecioVenta(c.compra, c.utilidad);
        EXPECT_DOUBLE_EQ(venta, c.venta);
        const double antes = Productos::PrecioAntesImpuestos(venta, c.descuento);
        EXPECT_DOUBLE_EQ(antes, c.antes);
        const double iva = Productos::Impuesto(antes, c.iva);
        // Both the VAT and the additional tax use the same Impuesto on the price after discount.
        const double adicional = Productos::Impuesto(antes, c.adicional);
        EXPECT_DOUBLE_EQ(iva, c.montoIva);
        EXPECT_DOUBLE_EQ(adicional, c.montoAdicional);
        // PrecioFinal takes VAT, additional tax and the price before taxes in that order.
        EXPECT_DOUBLE_EQ(Productos::PrecioFinal(iva, adicional, antes), c.final);
    }
}

TEST(ProductRules, VatRateOfTheCompanyFile) {
    TempFolder tmp;
    const TDateTime en2026 = EncodeDate(2026, 12, 13), en2009 = EncodeDate(2009, 12, 31);
    struct Case {
        const char* name;
        const char* enArchivo; // nullptr: no file
        TDateTime hoy;
        std::string tasa;
        const char* despues; // the file's value afterwards
    };
    // With no file, the rate is 16, or 15 before 2010, and no file is created. An empty value
    // gives 16 but is left empty. An old 15 becomes 16 and 10 becomes 11, both written back,
    // except 15 before 2010, which stays. Any other rate is kept.
    const Case cases[] = {
        {"no file", nullptr, en2026, "16", nullptr}, {"no file before 2010", nullptr, en2009, "15", nullptr},
        {"empty value", "", en2026, "16", ""},       {"old 15", "15", en2026, "16", "16"},
        {"old 10", "10", en2026, "11", "11"},        {"15 before 2010", "15", en2009, "15", "15"},
        {"other rate", "8", en2026, "8", "8"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file (c0IVA.ini, c1IVA.ini and so on), so no case reads another
        // case's file.
        const std::string archivo = tmp.File("c" + std::to_string(i++) + "IVA.ini");
        if (c.enArchivo)
            TIniFile(archivo).WriteString("IVA", "tasa", c.enArchivo);
        EXPECT_EQ(Productos::LeeTasaIVA(archivo, c.hoy), c.tasa);
        if (c.despues)
            EXPECT_EQ(TIniFile(archivo).ReadString("IVA", "tasa", "?"), c.despues);
        else
            EXPECT_FALSE(FileExists(archivo));
    }

    // A file of one rate grown to 70 MB is refused at its size, naming it, and not rewritten, even
    // where its old rate would be replaced.
    const std::string enorme = tmp.File("enormeIVA.ini");
    // 70u << 20 is 73,400,320 bytes, far above the 256 KiB the error message names.
    MakeHugeFile(enorme, "[IVA]\ntasa=15\n", 70u << 20);
    const FileState antes = StateOf(enorme);
    try {
        Productos::LeeTasaIVA(enorme, en2026);
        // Reached only if the read did not throw.
        ADD_FAILURE() << "read";
    } catch (const EIniFileException& e) {
        EXPECT_NE(std::string(e.what()).find(enorme + " (pasa de 256 KiB)"), std::string::npos) << e.what();
    }
    // The file state before and after must match: the old 15 is not replaced in a file refused at
    // its size.
    EXPECT_EQ(StateOf(enorme), antes);
}

class ProductsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the program's home variable at the test's temporary folder, so the db folder and
        // IVA.ini are looked up there.
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        // The clock is fixed at midday of the same day the rate test calls en2026, so a new window
        // reads the current rate, 16.
        SetClockForTesting([] { return EncodeDate(2026, 12, 13) + 0.5; });
        // The memory reader is replaced with a 2 GiB total and half of it free; TearDown puts back
        // the system reader.
        Unit9::LeeEstadoMemoria = [](TEstadoMemoria& e) {
            e.totalBytes = 2048ull * 1024 * 1024;
            e.libreBytes = e.totalBytes / 2;
            return true;
        };
        app = std::make_unique<TApplication>();
        session.Open(home.File("zlq.sqlite"));
        const CatalogueTable& productos = *Catalogue::FindTable("dbProductos");
        // Creates the product table for the company key and the period arguments 12 and 2026, then
        // binds Data's product table to the name this produces.
        CreateCatalogueTable(session, productos, kClave, 12, 2026);
        tabla = Catalogue::TableName(productos, kClave, 12, 2026);
        Data = new TData(app.get(), session);
        Data->claveEmpresa = kClave;
        Data->Productos->SetTableName(tabla);
        // The db folder is where the company's IVA.ini is read and written, as
        // OldRateInTheCompanyFileIsReplaced shows.
        home.MakeFolder("db");
    }
    void TearDown() override {
        // The application goes first, taking its windows with it, while the fixed clock and memory
        // reader are still in place; only then are those hooks reset.
        app.reset();
        SetClockForTesting({});
        Unit9::LeeEstadoMemoria = Unit9::EstadoMemoriaDelSistema;
    }

    // The window is owned by the application; the tests free it themselves, and anything left is
    // freed with the application in TearDown.
    TForm32* Ventana() { return new TForm32(app.get()); }

    // Fills every box of a product with a discount, IEPS and VAT.
    void Llena(TForm32* w, const std::string& codigo) {
        w->edt1->SetText("CTRL-0001");
        w->edt2->SetText(codigo);
        w->edt3->SetText("TORNILLO DE ACERO 1/2");
        w->edt14->SetValue(100);
        w->edt15->SetValue(25);
        w->edt8->SetText("CLIENTE FRECUENTE");
        w->edt9->SetValue(10);
        // Index 1 selects the additional tax that is saved as "IEPS"; its change handler is then
        // called directly, and that call is what enables the rate box edt11.
        w->cbb2->SetItemIndex(1);
        w->cbb2Change(nullptr);
        w->edt11->SetValue(8);
    }

    int Filas() {
        TTable t(session, tabla);
        t.Open();
        return t.RecordCount();
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
    std::string tabla;
};

TEST_F(ProductsWindow, PriceChainFollowsEveryChange) {
    TForm32* w = Ventana();
    // 16 is the rate read at creation, with no IVA.ini present.
    EXPECT_DOUBLE_EQ(w->edt7->Value(), 16);
    EXPECT_DOUBLE_EQ(w->edt15->Value(), 25);
    EXPECT_EQ(w->cbb1->Text(), "S/C");
    EXPECT_EQ(w->cbb2->Text(), "Impuestos Opcionales");
    EXPECT_FALSE(w->edt9->Enabled());
    EXPECT_FALSE(w->edt11->Enabled());
    EXPECT_FALSE(w->edt4->Enabled());

    Llena(w, "7501234567890");
    EXPECT_TRUE(w->edt9->Enabled());
    EXPECT_TRUE(w->edt11->Enabled());
    EXPECT_DOUBLE_EQ(w->edt5->Value(), 125);
    EXPECT_DOUBLE_EQ(w->edt10->Value(), 112.5);
    EXPECT_DOUBLE_EQ(w->edt6->Value(), 18);
    EXPECT_DOUBLE_EQ(w->edt12->Value(), 9);
    EXPECT_DOUBLE_EQ(w->edt13->Value(), 139.5);
    // The box shows amounts with a dollar sign and four decimals.
    EXPECT_EQ(w->edt5->Text(), "$125.0000");

    // A reason shorter than 6 characters drops the discount.
    w->edt8->SetText("CORTO");
    EXPECT_FALSE(w->edt9->Enabled());
    EXPECT_DOUBLE_EQ(w->edt9->Value(), 0);
    EXPECT_DOUBLE_EQ(w->edt10->Value(), 125);
    EXPECT_DOUBLE_EQ(w->edt13->Value(), 125 + 20 + 10);

    // No additional tax: its rate and amount go to 0.
    w->cbb2->SetItemIndex(0);
    w->cbb2Change(nullptr);
    EXPECT_FALSE(w->edt11->Enabled());
    EXPECT_DOUBLE_EQ(w->edt12->Value(), 0);
    EXPECT_DOUBLE_EQ(w->edt13->Value(), 145);

    // Exempt from VAT, then back to the rate read at creation, not the last one typed.
    w->edt7->SetValue(11);
    // 11% of 125 is 13.75.
    EXPECT_DOUBLE_EQ(w->edt6->Value(), 13.75);
    w->chk1->SetChecked(true);
    EXPECT_FALSE(w->edt7->Enabled());
    EXPECT_DOUBLE_EQ(w->edt6->Value(), 0);
    EXPECT_DOUBLE_EQ(w->edt13->Value(), 125);
    w->chk1->SetChecked(false);
    EXPECT_TRUE(w->edt7->Enabled());
    // Unchecking restores the rate read at creation, 16, rather than the 11 typed before, so VAT
    // is back to 20.
    EXPECT_DOUBLE_EQ(w->edt7->Value(), 16);
    EXPECT_DOUBLE_EQ(w->edt6->Value(), 20);

    // Typing into the purchase price recomputes the chain as it goes.
    w->edt14->SetText("$1,000.00");
    EXPECT_DOUBLE_EQ(w->edt5->Value(), 1250);
    EXPECT_DOUBLE_EQ(w->edt13->Value(), 1450);
    w->Free();
}

TEST_F(ProductsWindow, OldRateInTheCompanyFileIsReplaced) {
    const std::string archivo = home.File(std::string("db/") + kClave + "IVA.ini");
    // Writes the old rate before the window is created, because the window reads and fixes the
    // file while it is being built.
    TIniFile(archivo).WriteString("IVA", "tasa", "15");
    TForm32* w = Ventana();
    EXPECT_DOUBLE_EQ(w->edt7->Value(), 16);
    EXPECT_EQ(TIniFile(archivo).ReadString("IVA", "tasa", ""), "16");
    w->Free();
}

TEST_F(ProductsWindow, SavesEveryFieldUnderTheBarCode) {
    TForm32* w = Ventana();
    w->Show();
    Llena(w, "7501234567890");
    // Exempt from VAT, so the row below saves a rate and amount of 0 and the "Excento de IVA"
    // note.
    w->chk1->SetChecked(true);
    dialogs.AnswerMessage(ModalResult::Yes);
    w->act1->Execute();
    const auto mensajes = dialogs.Messages();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].caption, "Quenthora Productos");
    EXPECT_EQ(mensajes[0].text, "El producto se ha agregado ¿Desea capturar otro?");
    EXPECT_EQ(mensajes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(w->Visible());

    TTable t(session, tabla);
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    auto texto = [&t](const char* campo) { return t.FieldByName(campo).AsString(); };
    auto importe = [&t](const char* campo) { return t.FieldByName(campo).AsCurrency().ToDouble(); };
    EXPECT_EQ(texto("ncontrol"), "CTRL-0001");
    EXPECT_EQ(texto("codebar"), "7501234567890");
    EXPECT_EQ(texto("categoria"), "S/C");
    EXPECT_EQ(texto("desc"), "TORNILLO DE ACERO 1/2");
    EXPECT_EQ(texto("descc"), "");
    EXPECT_DOUBLE_EQ(importe("precioc"), 100);
    EXPECT_DOUBLE_EQ(importe("util"), 25);
    EXPECT_DOUBLE_EQ(importe("preciov"), 125);
    EXPECT_EQ(texto("mdesc"), "CLIENTE FRECUENTE");
    EXPECT_DOUBLE_EQ(importe("tdesc"), 10);
    EXPECT_DOUBLE_EQ(importe("mtdesc"), 12.5);
    EXPECT_DOUBLE_EQ(importe("precioai"), 112.5);
    EXPECT_DOUBLE_EQ(importe("tasa"), 0);
    EXPECT_DOUBLE_EQ(importe("iva"), 0);
    EXPECT_EQ(texto("nimp"), "IEPS");
    EXPECT_DOUBLE_EQ(importe("otasa"), 8);
    EXPECT_DOUBLE_EQ(importe("oimp"), 9);
    EXPECT_EQ(texto("impview"), "Excento de IVA");
    // 112.5 plus the 9 of additional tax with no VAT gives 121.5; the discount amount 12.5 is 10%
    // of 125.
    EXPECT_DOUBLE_EQ(importe("preciof"), 121.5);
    t.Close();

    // The same bar code in another case updates its row; "No" hides the window.
    w->chk1->SetChecked(false);
    w->edt2->SetText("7501234567890");
    w->edt14->SetValue(200);
    dialogs.AnswerMessage(ModalResult::No);
    w->act1->Execute();
    EXPECT_FALSE(w->Visible());
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(importe("precioc"), 200);
    EXPECT_DOUBLE_EQ(importe("tasa"), 16);
    EXPECT_EQ(texto("impview"), "");
    t.Close();

    // Another bar code is a new row.
    w->edt2->SetText("ABC-123456");
    dialogs.AnswerMessage(ModalResult::Yes);
    w->act1->Execute();
    EXPECT_EQ(Filas(), 2);
    w->Free();
}

TEST_F(ProductsWindow, BadFieldsTurnTheirLabelsRedAndSaveNothing) {
    struct Case {
        const char* name;
        std::string control, codigo, descripcion;
        double compra;
        // Order of the flags: control, bar code, description, purchase price.
        bool rojos[4]; // control, bar code, description, purchase price
    };
    // The cases show the lengths: "CTRL1" and "CODE1" (5 characters) are red while "CTRL01" and
    // "CODE01" (6) are not. "TORNIL" (6) and an empty description are red while "TORNILLO" is not,
    // and a purchase price of 0 is red.
    const Case cases[] = {
        {"purchase price 0", "CTRL01", "CODE01", "TORNILLO", 0, {false, false, false, true}},
        {"short texts", "CTRL1", "CODE1", "TORNIL", 10, {true, true, true, false}},
        {"all good but description", "CTRL01", "CODE01", "", 10, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm32* w = Ventana();
        // lbl1 is set red beforehand, so a control field that passes must turn it back to black.
        w->lbl1->Font().SetColor(clRed); // left red by an earlier try
        w->edt1->SetText(c.control);
        w->edt2->SetText(c.codigo);
        w->edt3->SetText(c.descripcion);
        w->edt14->SetValue(c.compra);
        w->act1->Execute();
        TLabel* etiquetas[] = {w->lbl1, w->lbl2, w->lbl4, w->lbl14};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(etiquetas[i]->Font().Color(), c.rojos[i] ? clRed : clBlack) << i;
        // A refused save shows no message and writes no row.
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_EQ(Filas(), 0);
        w->Free();
    }
}

} // namespace

namespace {

// Every label of a group shows its whole caption clear of the group's boxes, and every box shows
// its whole text, inside the group.
void ExpectReadable(TWinControl* group) {
    // Each unreadable part is reported as a separate failure, so one run lists every fault instead
    // of stopping at the first.
    for (const std::string& fault : VclTesting::UnreadableParts(group))
        ADD_FAILURE() << fault;
}

} // namespace

TEST_F(ProductsWindow, EveryCaptionAndAmountIsReadableAndTheToolBarStaysLeft) {
    TForm32* w = Ventana();
    Llena(w, "7501234567890");
    w->edt9->SetValue(100);
    w->Show();
    VclTesting::ProcessEvents();
    ExpectReadable(w->GroupBox1);
    ExpectReadable(w->GroupBox2);

    // The tool bar's right edge must not pass the first group's left edge.
    EXPECT_LE(w->ToolBar1->Left() + w->ToolBar1->Width(), w->GroupBox1->Left());
    EXPECT_GT(w->ToolBar1->ButtonCount(), 0);
    // Each button cut off on the tool bar is reported as its own failure.
    for (const std::string& fault : VclTesting::CutToolButtons(w->ToolBar1))
        ADD_FAILURE() << fault;
}
