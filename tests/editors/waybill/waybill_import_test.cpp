// The waybill's text import: one small Windows-1252 file per case, read through the window's
// "Importar Factura".

#include "WaybillFixture.h"

#include "CatalogoClientes.h"
#include "CodePage.h"
#include "EDatabaseError.h"
#include "Format.h"
#include "FullDisk.h"
#include "TextImport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kReceptor =
    ";Fletes del Golfo;FGOL800101AB1;Av. Juárez;10;;Centro;72000;;Puebla;Puebla;México;;";
const std::string kEncabezado = "MXN Moneda Nacional (Peso Mexicano);;IVA Normal;PAGO EN UNA SOLA EXHIBICION;"
                                "Venta Normal;Efectivo;N/A;Factura Normal;0;0;;0;CP->7;MATRIZ;0;16;0;0;0;0;0";

std::string Concepto(const std::string& descripcion, const std::string& marcas = "0;0;0;0;0;0") {
    return "PIEZA;" + descripcion + ";2;50;" + marcas + ";;;";
}

// Field n (from 1) of a line replaced.
std::string Cambia(const std::string& linea, int n, const std::string& valor) {
    std::string out;
    size_t inicio = 0;
    for (int i = 1;; ++i) {
        const size_t fin = linea.find(';', inicio);
        const std::string campo =
            linea.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
        out += i == n ? valor : campo;
        if (fin == std::string::npos)
            return out;
        out += ';';
        inicio = fin + 1;
    }
}

class Importa : public WaybillFixture {
protected:
    void SetUp() override {
        WaybillFixture::SetUp();
        Serie("MATRIZ", "CP", 7, 3);
    }
    // The lines written as Windows-1252 text with CR LF.
    std::string Archivo(const std::string& nombre, const std::vector<std::string>& lineas) {
        std::string texto;
        for (const std::string& l : lineas)
            texto += Utf8ToAnsiCp1252(l, '?') + "\r\n";
        const std::string ruta = home.File(nombre);
        std::ofstream(ruta, std::ios::binary) << texto;
        return ruta;
    }
    void Importar(TForm39* f, std::optional<std::string> ruta) {
        dialogs.AnswerFile(std::move(ruta));
        f->ImportarFactura1->Click();
    }
    // The boxes shown, but the client registration's.
    std::vector<std::string> Avisos() {
        std::vector<std::string> textos;
        for (const auto& m : dialogs.Messages())
            if (m.text != "Usuario registrado")
                textos.push_back(m.text);
        return textos;
    }
};

} // namespace

TEST_F(Importa, AWholeFileFillsTheWindowWithoutQuestions) {
    TForm39* f = AbreCarta();
    f->TaxRates.Value = 0;
    const std::string ruta = Archivo("carta.txt", {kReceptor, Cambia(kEncabezado, 16, "11"),
                                                   Concepto("FLETE"), Concepto("CASETAS", "1;0;1;0;0;1"),
                                                   Concepto("HOSPEDAJE & COMIDA", "0;1;0;1;0;0")});
    Importar(f, ruta);
    EXPECT_EQ(f->Edit1->Text(), "FLETES DEL GOLFO");
    EXPECT_EQ(f->Edit2->Text(), "FGOL800101AB1");
    EXPECT_EQ(f->Receptor.direccion, "AV. JUÁREZ");
    EXPECT_EQ(Unit39::ConceptCount, 3);
    EXPECT_EQ(Unit39::ConceptTable.At(colMarcas, 2), "issh;");
    EXPECT_EQ(Unit39::ConceptTable.At(colMarcas, 3), "isf;ivae;");
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 3),
              "HOSPEDAJE & COMIDA concepto susceptible a causar retención sobre fletes exento de IVA");
    EXPECT_EQ(Unit39::TipoIva, "11");
    EXPECT_EQ(f->Edit16->Text(), "11");
    EXPECT_TRUE(f->N111->Checked());
    EXPECT_DOUBLE_EQ(f->TaxRates.Value, 0);
    EXPECT_EQ(Unit39::ImportFilePath, ruta);
    // A new client was registered, its empty interior number as "N/A".
    TCliente c;
    ASSERT_TRUE(TCatalogoClientes(session).CargaPorRfc("FGOL800101AB1", c));
    EXPECT_EQ(c.noi, "N/A");
    EXPECT_EQ(c.loc, "N/A");
    std::vector<std::string> textos;
    for (const auto& m : dialogs.Messages())
        textos.push_back(m.text);
    EXPECT_EQ(textos, std::vector<std::string>{"Usuario registrado"});
}

TEST_F(Importa, RefusedFilesAsATable) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> lineas;
        std::string mensaje;
    };
    const std::vector<Caso> casos = {
        {"short receptor",
         {";A;B", kEncabezado, Concepto("X")},
         "¡Error en lectura de archivo!\r\n¡Formato invalido!"},
        {"no header", {kReceptor}, "¡Error en lectura de archivo!\r\n¡Formato invalido!"},
        {"bad due date",
         {kReceptor, Cambia(kEncabezado, 2, "31/02/2026x"), Concepto("X")},
         "¡Error en lectura de archivo!\r\n¡Formato invalido!\r\nrenglón 1\r\ncampo 2"},
        {"interest not a number",
         {kReceptor, Cambia(kEncabezado, 12, "uno"), Concepto("X")},
         "¡Error en lectura de archivo!\r\n¡Formato invalido!\r\nrenglón 1\r\ncampo 12"},
    };
    TForm39* f = AbreCarta();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        f->Edit1->SetText("ANTES");
        const size_t antes = dialogs.Messages().size();
        Importar(f, Archivo("malo.txt", c.lineas));
        ASSERT_EQ(dialogs.Messages().size(), antes + 1);
        EXPECT_EQ(dialogs.Messages().back().text, c.mensaje);
        EXPECT_EQ(f->Edit1->Text(), "");
        EXPECT_EQ(Unit39::ConceptCount, 0);
    }
}

// The discount as the window allows it, with the invoice import's rule: from 0 to under 100 %,
// above 0 only with a reason of more than 7 characters.
TEST_F(Importa, ADiscountNeedsItsReasonAndARangeAsInTheWindow) {
    const std::string sinMotivo =
        "¡Error en lectura de archivo!\r\n¡Un descuento requiere su motivo, de más de 7 "
        "caracteres!\r\nrenglón 1\r\ncampo 7";
    const std::string fuera = "¡Error en lectura de archivo!\r\n¡El descuento debe ser de 0 a menos de 100 "
                              "%!\r\nrenglón 1\r\ncampo 15";
    struct Caso {
        const char* motivo;
        const char* descuento;
        std::string mensaje; // empty: taken
        const char* descuentoTotal;
    };
    const Caso casos[] = {
        {"N/A", "10", sinMotivo, ""},          {"", "10", sinMotivo, ""},
        {"        ", "10", sinMotivo, ""},     {"PRONTO PAGO", "-10", fuera, ""},
        {"PRONTO PAGO", "100", fuera, ""},     {"PRONTO PAGO", "150", fuera, ""},
        {"PRONTO PAGO", "10", "", "$  10.00"}, {"N/A", "0", "", "$  0.00"},
    };
    TForm39* f = AbreCarta();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.motivo) + " " + c.descuento);
        dialogs.ClearCalls();
        const std::string encabezado = Cambia(Cambia(kEncabezado, 7, c.motivo), 15, c.descuento);
        Importar(f, Archivo("descuento.txt", {kReceptor, encabezado, Concepto("FLETE")}));
        const std::vector<std::string> textos = Avisos();
        if (!c.mensaje.empty()) {
            EXPECT_EQ(textos, std::vector<std::string>{c.mensaje});
            EXPECT_EQ(Unit39::ConceptCount, 0);
            EXPECT_EQ(f->Edit1->Text(), "");
            continue;
        }
        EXPECT_TRUE(textos.empty());
        ASSERT_EQ(Unit39::ConceptCount, 1);
        EXPECT_EQ(f->Label33->Caption(), c.descuentoTotal);
        EXPECT_EQ(f->Edit21->Enabled(), std::string(c.motivo) != "N/A");
    }
}

TEST_F(Importa, TwelveCharacterRfcBadLineNoteAndCurrency) {
    TForm39* f = AbreCarta();
    std::string encabezado = Cambia(kEncabezado, 8, "Nota de Credito");
    encabezado = Cambia(encabezado, 1, "USD Dolar Estadounidense");
    encabezado = Cambia(encabezado, 10, "1");
    const std::string receptor = Cambia(kReceptor, 3, "FGO800101AB1");
    Importar(f, Archivo("doce.txt",
                        {receptor, encabezado, Concepto("A"), "PIEZA;B;1;1;0;0;0;0;0;0;;", Concepto("C")}));
    const std::vector<std::string> textos = Avisos();
    // A company's RFC of twelve characters is taken, as the invoice import and the window take it.
    EXPECT_EQ(textos, (std::vector<std::string>{"Error en la linea: 3"}));
    EXPECT_EQ(f->Edit2->Text(), "FGO800101AB1");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(f->ComboBox7->Text(), "Nota de Credito");
    EXPECT_TRUE(f->chk1->Checked());
    EXPECT_EQ(f->ComboBox1->Text(), "USD Dolar Estadounidense");
    EXPECT_TRUE(f->ComboBox1->Enabled());
}

// The waybill import reads the receiver's RFC by the invoice import's rule.
TEST_F(Importa, TheReceiversRfcFollowsTheInvoiceImportsRule) {
    const std::string invalido = "¡Error en lectura de archivo!\r\n¡Formato RFC invalido!";
    const struct {
        const char* rfc;
        const char* caja; // the RFC box after the import
    } casos[] = {
        {"BBB010101BB1", "BBB010101BB1"},   // a company's, 12
        {"FGOL800101AB1", "FGOL800101AB1"}, // a person's, 13
        {"bbb010101bb1", "BBB010101BB1"},
        {"BBB01010BB1", ""},    // 11
        {"BB1010101BB1", ""},   // a digit among the letters
        {"BBB0101X1BB1", ""},   // a letter among the digits
        {"FGOL800101AB12", ""}, // 14
        // Blanks around it are no part of it, before as after (a blank before a company's RFC made
        // it pass for a person's).
        {" BBB010101BB1", "BBB010101BB1"},
        {" FGOL800101AB1", "FGOL800101AB1"},
        {"FGOL800101AB1 ", "FGOL800101AB1"},
    };
    TForm39* f = AbreCarta();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rfc);
        EXPECT_EQ(Unit8::IsRfcFormat(Trim(c.rfc)), *c.caja != '\0');
        dialogs.ClearCalls();
        Importar(f, Archivo("rfc.txt", {Cambia(kReceptor, 3, c.rfc), kEncabezado, Concepto("FLETE")}));
        EXPECT_EQ(f->Edit2->Text(), c.caja);
        bool refused = false;
        for (const auto& m : dialogs.Messages())
            refused = refused || m.text == invalido;
        EXPECT_EQ(refused, *c.caja == '\0');
    }
}

// A currency the box does not hold is named and leaves the box showing none, not pesos.
TEST_F(Importa, AnUnknownCurrencyIsNamed) {
    TForm39* f = AbreCarta();
    for (const char* moneda : {"usd dolar estadounidense", "JPY Yen", ""}) {
        SCOPED_TRACE(moneda);
        dialogs.ClearCalls();
        Importar(f, Archivo("moneda.txt", {kReceptor, Cambia(kEncabezado, 1, moneda), Concepto("FLETE")}));
        const std::vector<std::string> textos = Avisos();
        EXPECT_EQ(textos,
                  std::vector<std::string>{"¡Error en lectura de archivo!\r\n¡No se encontro la moneda \"" +
                                           std::string(moneda) +
                                           "\"!\r\nSe admiten únicamente los siguientes valores: MXN "
                                           "Moneda Nacional (Peso Mexicano) | USD Dolar Estadounidense | "
                                           "EUR Moneda Europea."});
        EXPECT_EQ(f->ComboBox1->ItemIndex(), -1);
        EXPECT_EQ(Unit39::ConceptCount, 1);
    }
}

// Each concept line the add button leaves out is named in a box with its reason; the lines around
// it are added.
TEST_F(Importa, LeftOutConceptLinesAreNamedWithTheirReason) {
    const struct {
        const char* linea;
        const char* motivo;
    } casos[] = {
        {"PIEZA;FLETE;0;50;0;0;0;0;0;0;;;", "la cantidad (0) no es un número mayor que 0"},
        {"PIEZA;FLETE;-1;50;0;0;0;0;0;0;;;", "la cantidad (-1) no es un número mayor que 0"},
        {"PIEZA;FLETE;2;-50;0;0;0;0;0;0;;;", "el precio unitario (-50) no es un número mayor que 0"},
        {"PIEZA;FLETE;0.333333;0.01;0;0;0;0;0;0;;;", "su importe (0.333333 x 0.01) es 0.00 con 2 decimales"},
        // The window's add button takes it; no document can carry it.
        {"PIEZA;;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
        // Blanks alone are no description either.
        {"PIEZA;   ;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
        {"PIEZA;\t;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
        {"PIEZA; \t \t;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
        // Nor are no-break spaces, which the Windows-1252 file writes 0xA0.
        {"PIEZA;\u00A0\u00A0;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
        {"PIEZA; \u00A0\t;2;50;0;0;0;0;0;0;;;", "no tiene descripción"},
    };
    TForm39* f = AbreCarta();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        dialogs.ClearCalls();
        Importar(f, Archivo("fuera.txt", {kReceptor, kEncabezado, Concepto("A"), c.linea, Concepto("B")}));
        const std::vector<std::string> textos = Avisos();
        EXPECT_EQ(textos, std::vector<std::string>{"¡El concepto no se agregó a la carta porte: " +
                                                   std::string(c.motivo) + "!\r\nError en la linea: 3"});
        EXPECT_EQ(Unit39::ConceptCount, 2);
    }
}

TEST_F(Importa, ACancelledDialogChangesNothing) {
    TForm39* f = AbreCarta();
    Importar(f, Archivo("uno.txt", {kReceptor, kEncabezado, Concepto("FLETE")}));
    ASSERT_EQ(Unit39::ConceptCount, 1);
    Agrega(f, "OTRO", "1", "5");
    Importar(f, std::nullopt);
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(f->Edit1->Text(), "FLETES DEL GOLFO");
}

TEST_F(Importa, AKnownClientComesFromTheCatalogue) {
    Cliente("GOLFO SA", "FGOL800101AB1");
    TForm39* f = AbreCarta();
    f->Receptor.mail = "antes@x.mx";
    Importar(f, Archivo("conocido.txt", {kReceptor, kEncabezado, Concepto("FLETE")}));
    EXPECT_EQ(f->Edit1->Text(), "GOLFO SA");
    EXPECT_EQ(f->Receptor.direccion, "CENTRO");
    EXPECT_EQ(f->Receptor.mail, "antes@x.mx");
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The import recalculates the totals once, when its concepts are in: the window then shows what a
// recalculation over the whole table shows, the concept flags' choices included; a concept that
// fails part-way leaves the totals of the rows before it.
TEST_F(Importa, TheTotalsAreThoseOfTheWholeTableAlsoWhenAConceptFails) {
    TForm39* f = AbreCarta();
    const auto ventana = [f] {
        std::vector<std::string> v;
        for (TLabel* l : {f->Label22, f->Label33, f->Label9, f->Label23, f->Label38, f->Label37, f->Label39,
                          f->Label28, f->Label29, f->Label24})
            v.push_back(l->Caption());
        v.push_back(f->Edit16->Text() + (f->Edit16->Enabled() ? " on" : " off"));
        v.push_back(std::to_string(f->ComboBox10->ItemIndex()) + " " +
                    std::to_string(f->ComboBox8->ItemIndex()) + (f->Edit23->Enabled() ? " on" : " off"));
        v.push_back(std::to_string(f->StringGrid1->RowCount()));
        for (int r = 1; r < f->StringGrid1->RowCount(); ++r)
            for (int c = 1; c <= 5; ++c)
                v.push_back(f->StringGrid1->Cells(c, r));
        v.push_back(FormatFloat("0.00", Unit39::Total));
        return v;
    };
    const std::string encabezado =
        Cambia(Cambia(Cambia(Cambia(kEncabezado, 7, "PRONTO PAGO"), 15, "10"), 19, "ISSH"), 20, "3");
    const std::vector<std::string> conceptos{Concepto("FLETE"), Concepto("CASETAS", "1;0;0;0;0;0"),
                                             Concepto("COMIDA", "0;0;0;1;0;0"),
                                             Concepto("ARRASTRE", "0;1;0;0;0;0")};
    std::vector<std::string> lineas{kReceptor, encabezado};
    lineas.insert(lineas.end(), conceptos.begin(), conceptos.end());
    Importar(f, Archivo("cuatro.txt", lineas));
    ASSERT_EQ(Unit39::ConceptCount, 4);
    const std::vector<std::string> importada = ventana();
    EXPECT_EQ(importada[0], "$  400.00");
    EXPECT_EQ(importada[1], "$  40.00");
    EXPECT_EQ(importada[6], "$  2.70");   // ISSH and the freight retention, 3 % of 90 each
    EXPECT_EQ(importada[9], "$  403.20"); // 360 + 16 % of the 270 not exempt
    EXPECT_EQ(importada[10], "16 on");
    EXPECT_EQ(importada[11], "2 1 on"); // RSF chosen, the last flag of the table
    EXPECT_EQ(importada[14], "FLETE Dscto. 10%");
    Unit39::RecalculateTotals(f->StringGrid1, Unit39::ConceptCount);
    EXPECT_EQ(ventana(), importada);

    // The third concept's price is too long for its catalogue row: the import stops there.
    lineas[4] = "PIEZA;COMIDA;2;50.0000000000000;0;0;0;1;0;0;;;";
    EXPECT_THROW(Importar(f, Archivo("falla.txt", lineas)), EDatabaseError);
    ASSERT_EQ(Unit39::ConceptCount, 2);
    const std::vector<std::string> parcial = ventana();
    EXPECT_EQ(parcial[0], "$  200.00");
    EXPECT_EQ(parcial[9], "$  211.50");
    EXPECT_EQ(parcial[11], "2 0 on"); // ISSH, from the second concept
    Unit39::RecalculateTotals(f->StringGrid1, Unit39::ConceptCount);
    EXPECT_EQ(ventana(), parcial);
    EXPECT_FALSE(Unit39::DeferTotals);
}

namespace {

// The company's program folder on a small file system of its own, which the case fills.
class ImportaSinEspacio : public Importa {
protected:
    FullDisk disk{home.Path(), "64m"};
};

} // namespace

// An import on a full disk says what it could not save in the company database: the new client, or
// the catalogue rows of the concepts, which are in the window all the same.
TEST_F(ImportaSinEspacio, AFullDiskNamesWhatTheImportCouldNotSave) {
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    struct Case {
        const char* what;
        bool knownClient;
        std::string says;
        int concepts; // in the window
    };
    const std::string database = home.File("db/ZLQ.sqlite");
    const Case cases[] = {
        {"a new client", false,
         "No se pudo registrar el cliente FGOL800101AB1 del archivo importado en la base de datos de la "
         "empresa " +
             database + ": el disco está lleno.",
         0},
        {"the concepts' catalogue rows", true,
         "No se pudieron guardar en el catálogo los conceptos importados en la base de datos de la empresa " +
             database + ": el disco está lleno.",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.knownClient)
            Cliente("GOLFO SA", "FGOL800101AB1");
        TForm39* f = AbreCarta();
        const std::string ruta =
            Archivo(std::string("lleno") + (c.knownClient ? "1" : "0") + ".txt",
                    {kReceptor, kEncabezado, Concepto("FLETE LLENO"), Concepto("CASETAS LLENO")});
        const int before = Conceptos();
        disk.Fill();
        std::string said;
        try {
            Importar(f, ruta);
        } catch (const EDatabaseError& e) {
            said = e.what();
        }
        disk.Free();
        EXPECT_EQ(said, c.says);
        EXPECT_EQ(Unit39::ConceptCount, c.concepts);
        EXPECT_EQ(Conceptos(), before);
        f->Free();
        Form39 = nullptr;
        Unit39::ConceptTable.Clear();
        Unit39::ConceptCount = 0;
    }
}
