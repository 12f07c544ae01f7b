// The waybill's text import: one small Windows-1252 file per case, read through the window's
// "Importar Factura".

#include "WaybillFixture.h"

#include "CatalogoClientes.h"
#include "CodePage.h"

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

TEST_F(Importa, TwelveCharacterRfcBadLineNoteAndCurrency) {
    TForm39* f = AbreCarta();
    std::string encabezado = Cambia(kEncabezado, 8, "Nota de Credito");
    encabezado = Cambia(encabezado, 1, "USD Dolar Estadounidense");
    encabezado = Cambia(encabezado, 10, "1");
    const std::string receptor = Cambia(kReceptor, 3, "FGO800101AB1");
    Importar(f, Archivo("doce.txt",
                        {receptor, encabezado, Concepto("A"), "PIEZA;B;1;1;0;0;0;0;0;0;;", Concepto("C")}));
    std::vector<std::string> textos;
    for (const auto& m : dialogs.Messages())
        textos.push_back(m.text);
    EXPECT_EQ(textos, (std::vector<std::string>{"¡Error en lectura de archivo!\r\n¡Formato RFC invalido!",
                                                "Error en la linea: 3"}));
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_EQ(Unit39::ConceptCount, 2);
    EXPECT_EQ(f->ComboBox7->Text(), "Nota de Credito");
    EXPECT_TRUE(f->chk1->Checked());
    EXPECT_EQ(f->ComboBox1->Text(), "USD Dolar Estadounidense");
    EXPECT_TRUE(f->ComboBox1->Enabled());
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
