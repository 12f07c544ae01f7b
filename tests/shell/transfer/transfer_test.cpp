// Import and export of the shared client and product catalogues as delimited Windows-1252 files.
#include "Transferencia.h"
#include "Unit17.h"
#include "Unit19.h"

#include "Exceptions.h"
#include "Forms.h"
#include "ScriptedDialogs.h"
#include "TSession.h"
#include "TTable.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Transferencia::Catalogo;

// 13 client fields joined with the separator.
std::string Cliente(std::vector<std::string> campos, const std::string& sep = "\t") {
    // Puts sep between fields and nothing at either end, for example {"a","b"} becomes "a\tb". An
    // empty list gives an empty line.
    std::string linea;
    for (size_t i = 0; i < campos.size(); ++i)
        linea += (i ? sep : "") + campos[i];
    return linea;
}

// Windows-1252 bytes of "PEÑA & HIJOS": Ñ is 0xD1.
const std::string kPenaAnsi = "PE\xD1"
                              "A & HIJOS";

// Each row picks the client or the product checker, a 1-based field number, a value and the
// expected verdict. For example, a product description is accepted up to 450 characters, and a
// price may have surrounding spaces but no thousands comma, no sign and no empty value.
TEST(TransferRules, FieldChecks) {
    struct Case {
        bool cliente;
        int n;
        std::string value;
        bool valid;
    };
    // d450 sits exactly at the length limit, and one more character is refused.
    const std::string d450(450, 'A');
    const Case cases[] = {
        {false, 1, "TORNILLO (1/2\") 100% ACERO", false}, // "/" is not a description character
        {false, 1, "TORNILLO 100% \"ACERO\" O'HARA, S.A. @ $5 & MAS", true},
        {false, 1, "tornillo niño", false}, // lower-case ñ stays lower-case
        {false, 1, "TORNILLO NIÑO", true},
        {false, 1, "CAFÉ", false},
        {false, 1, d450, true},
        {false, 1, d450 + "A", false},
        {false, 2, "120.5", true},
        {false, 2, " 120.5 ", true},
        {false, 2, "1,250.00", false},
        {false, 2, "$120", false},
        {false, 2, "", false},
        {true, 1, "", true},
        {true, 1, "n/a", true},
        {true, 2, "AAA010101AAA", true},
        {true, 2, "aaa010101aa&", true},
        {true, 2, "AAA010101AA", false}, // 11 characters
        {true, 2, "", false},
        {true, 2, "N/A", false},
        {true, 2, "AAA 10101AAA", false},
        {true, 2, "ÑAA010101AAA", true},
        {true, 4, "12-B", false},
        {true, 4, "12 (A) / 3", false}, // no closing parenthesis
        {true, 4, "12 (A / 3 @ $ & '\"", true},
        {true, 4, "12.5", false},
        {true, 7, "1234", false},
        {true, 7, "12345", true},
        {true, 7, "12345678", true},
        {true, 7, "123456789", false},
        {true, 7, "1234A", false},
        {true, 8, "SAN PEDRO", true},
        {true, 8, "SAN PEDRO 2", false},
        {true, 10, std::string(22, 'X'), true},
        {true, 10, std::string(23, 'X'), false},
        {true, 11, "", true},
        {true, 11, "N/A", false},
        {true, 11, "MEXICO", true},
        {true, 12, "55 1234 5678", true},
        {true, 12, "55 1234 56789", false},
        {true, 12, "55-1234", false},
        {true, 13, "ventas_1@empresa-x.com.mx", true},
        {true, 13, "ventas+1@empresa.mx", false},
        {true, 13, "N/A", true},
    };
    for (const Case& c : cases) {
        // The trace names the kind, the field number and the value, so a failing row can be
        // identified.
        SCOPED_TRACE((c.cliente ? "client " : "product ") + std::to_string(c.n) + " [" + c.value + "]");
        EXPECT_EQ(c.cliente ? Transferencia::CampoClienteValido(c.n, c.value)
                            : Transferencia::CampoProductoValido(c.n, c.value),
                  c.valid);
    }
}

// Lines may end in CRLF, LF or a lone CR. An empty line in the middle is kept, a final break adds
// no empty line, and empty input gives no lines. Windows-1252 bytes come back as UTF-8, UTF-8
// input is kept, and a leading UTF-8 mark is dropped.
TEST(TransferRules, LinesAndFields) {
    EXPECT_EQ(Transferencia::LeeLineas("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Transferencia::LeeLineas("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Transferencia::LeeLineas(""), std::vector<std::string>{});
    EXPECT_EQ(Transferencia::LeeLineas(kPenaAnsi), std::vector<std::string>{"PEÑA & HIJOS"});
    // A file saved on Linux is UTF-8, with or without its mark.
    EXPECT_EQ(Transferencia::LeeLineas("PEÑA & HIJOS\r\nJUÁREZ"),
              (std::vector<std::string>{"PEÑA & HIJOS", "JUÁREZ"}));
    EXPECT_EQ(Transferencia::LeeLineas("\xEF\xBB\xBFPEÑA\n"), std::vector<std::string>{"PEÑA"});

    // An empty line gives no fields, and a trailing separator gives a final empty field. Text
    // without the separator is one field.
    EXPECT_TRUE(Transferencia::DivideLinea("", "\t").empty());
    EXPECT_EQ(Transferencia::DivideLinea("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(Transferencia::DivideLinea("a,b", "\t"), (std::vector<std::string>{"a,b"}));

    // A ticked TAB box gives a tab whatever is typed. Otherwise the typed text is used as is, even
    // a multi-byte character or nothing.
    EXPECT_EQ(Transferencia::Separador(true, ";"), "\t");
    EXPECT_EQ(Transferencia::Separador(false, ";"), ";");
    EXPECT_EQ(Transferencia::Separador(false, "ñ"), "ñ");
    EXPECT_EQ(Transferencia::Separador(false, ""), "");
}

// Fields are trimmed and upper-cased, but ñ stays lower-case, so "peña" becomes "PEñA". A blank
// field becomes "N/A", while a blank mail becomes "n/a". The phone " 55 1234 " is trimmed to "55
// 1234".
TEST(TransferRules, ClientValuesAsStored) {
    const auto v =
        Transferencia::PreparaCliente({"peña & hijos", "pea010101aa1", "  ", "12", " ", "centro", "01000",
                                       "   ", "cuauhtemoc", "cdmx", "", " 55 1234 ", " a@b.m "});
    EXPECT_EQ(v, (std::vector<std::string>{"PEñA & HIJOS", "PEA010101AA1", "N/A", "12", "N/A", "CENTRO",
                                           "01000", "N/A", "CUAUHTEMOC", "CDMX", "N/A", "55 1234", "n/a"}));
    // The mail is the one field that is lower-cased as well as trimmed.
    EXPECT_EQ(Transferencia::PreparaCliente(
                  {"A", "AAA010101AAA", "", "", "", "", "", "", "", "", "", "", " Ventas@Empresa.MX "})[12],
              "ventas@empresa.mx");
}

// Replaces Unit9's memory reading with a fixed 2 GiB total and 1 GiB free, so the tests do not
// depend on the machine. Each test also gets its own SQLite file with empty product and client
// tables.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        Unit9::LeeEstadoMemoria = [](TEstadoMemoria& e) {
            e.totalBytes = 2048ull * 1024 * 1024;
            e.libreBytes = e.totalBytes / 2;
            return true;
        };
        app = std::make_unique<TApplication>();
        session.Open(home.File("zlq.sqlite"));
        for (const char* tabla : {"dbconcept", "dbclientes"})
            CreateCatalogueTable(session, *Catalogue::FindTable(tabla), "", 1, 2026);
        // The global Data is what the import and export windows work on. Its two tables are
        // pointed at the catalogues created above.
        Data = new TData(app.get(), session);
        Data->Conceptos->SetTableName("dbconcept");
        Data->Clientes->SetTableName("dbclientes");
    }
    void TearDown() override {
        app.reset();
        // Restores the system memory reader so later tests see the real one.
        Unit9::LeeEstadoMemoria = Unit9::EstadoMemoriaDelSistema;
    }

    // Each row is returned as its columns joined with "|": conceptos and precio for products, and
    // the thirteen columns of ColumnaCliente in file order for clients.
    std::vector<std::string> Filas(const std::string& tabla) {
        TTable t(session, tabla);
        t.Open();
        std::vector<std::string> filas;
        for (t.First(); !t.Eof(); t.Next()) {
            std::string fila;
            const int n = tabla == "dbconcept" ? 2 : 13;
            for (int i = 0; i < n; ++i)
                fila += (i ? "|" : "") +
                        t.FieldByName(tabla == "dbconcept" ? (i ? "precio" : "conceptos") : ColumnaCliente(i))
                            .AsString();
            filas.push_back(fila);
        }
        return filas;
    }
    // The index is the 0-based field position of a client line, so Filas lists the columns in the
    // order the files use.
    static const char* ColumnaCliente(int i) {
        static const char* const c[] = {"razon", "rfc", "direccion", "noe",  "noi", "colonia", "cp",
                                        "loc",   "mun", "edo",       "pais", "tel", "mail"};
        return c[i];
    }

    // Imports the file through the window with the given separator settings.
    std::string ImportaPorVentana(Catalogo catalogo, const std::string& bytes, bool tab = true,
                                  const std::string& sep = ",") {
        // Writes the bytes to entrada.csv, sets the separator controls and queues that path as the
        // open dialog's answer. It then runs Action2 for products or Action1 for clients.
        const std::string ruta = home.File("entrada.csv");
        WriteTextFile(ruta, bytes);
        auto* w = new TForm17(app.get());
        w->CheckBox1->SetChecked(tab);
        w->Edit1->SetText(sep);
        dialogs.AnswerFile(ruta);
        (catalogo == Catalogo::Productos ? w->Action2 : w->Action1)->Execute();
        const std::string estado = w->StaticText1->Caption();
        // The progress bar is read before the window is freed, so the tests can check it
        // afterwards.
        posicion = w->ProgressBar1->Position();
        maximo = w->ProgressBar1->Max();
        w->Free();
        return estado;
    }

    // In the export window Action1 is products and Action2 is clients, the reverse of the import
    // window. Every export here must end with the completed status.
    std::string ExportaPorVentana(Catalogo catalogo, bool tab = true, const std::string& sep = ",") {
        const std::string ruta = home.File("salida.csv");
        auto* w = new TForm19(app.get());
        w->CheckBox1->SetChecked(tab);
        w->Edit1->SetText(sep);
        dialogs.AnswerFile(ruta);
        (catalogo == Catalogo::Productos ? w->Action1 : w->Action2)->Execute();
        EXPECT_EQ(w->StaticText1->Caption(), "Datos exportados completamente...");
        w->Free();
        return ReadTextFile(ruta);
    }

    TempFolder home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TSession session;
    int posicion = -1, maximo = -1;
};

// While TAB is ticked the separator box is disabled. It holds a single character, "," by default.
// A dialog answered with nothing leaves the status empty.
TEST_F(Transfer, WindowsAreBuiltAsTheCatalogueCommandsExpect) {
    auto* i = new TForm17(app.get());
    EXPECT_EQ(i->Caption(), "Importar Archivos");
    EXPECT_EQ(i->OpenDialog1->Title, "Importar Quenthora");
    EXPECT_EQ(i->OpenDialog1->DefaultExt, "csv");
    EXPECT_TRUE(i->CheckBox1->Checked());
    EXPECT_FALSE(i->Edit1->Enabled());
    EXPECT_EQ(i->Edit1->Text(), ",");
    EXPECT_EQ(i->Edit1->MaxLength(), 1);
    i->CheckBox1->SetChecked(false);
    EXPECT_TRUE(i->Edit1->Enabled());
    i->CheckBox1->SetChecked(true);
    EXPECT_FALSE(i->Edit1->Enabled());
    EXPECT_EQ(i->Action2->Caption(), "Articulos");
    EXPECT_EQ(i->Action1->Caption(), "Clientes");
    // A cancelled dialog does nothing.
    dialogs.AnswerFile(std::nullopt);
    i->Action1->Execute();
    EXPECT_EQ(i->StaticText1->Caption(), "");
    i->Free();

    auto* e = new TForm19(app.get());
    EXPECT_EQ(e->Caption(), "Exportar Archivos");
    EXPECT_EQ(e->SaveDialog1->Title, "Exportar Quenthora");
    EXPECT_EQ(e->Action1->Caption(), "Articulos");
    EXPECT_EQ(e->Action2->Caption(), "Clientes");
    e->Free();
}

// After two lines the bar stands at 1 of 1. The RFC is upper-cased, blank fields are stored as
// "N/A", a blank mail as "n/a", and "n/a" in the loc field as "N/A".
TEST_F(Transfer, ClientsRoundTripInWindows1252) {
    const std::string archivo =
        Cliente({kPenaAnsi, "pea010101aa1", "AV. REFORMA 10", "10", "", "CENTRO", "06000", "", "CUAUHTEMOC",
                 "CIUDAD DE MEXICO", "MEXICO", "", ""}) +
        "\r\n" +
        Cliente({"O'HARA Y \"ASOCIADOS\", S.A.", "OHA010101AB2", "N/A", "S/N", "INTERIOR 3 / B", "N/A", "N/A",
                 "n/a", "N/A", "N/A", "mexico", "55 12345678", "compras@ohara.com.mx"}) +
        "\n";
    EXPECT_EQ(ImportaPorVentana(Catalogo::Clientes, archivo), "Datos importados completamente...");
    EXPECT_EQ(maximo, 1);
    EXPECT_EQ(posicion, 1);
    EXPECT_EQ(
        Filas("dbclientes"),
        (std::vector<std::string>{
            "PEÑA & HIJOS|PEA010101AA1|AV. REFORMA 10|10|N/A|CENTRO|06000|N/A|CUAUHTEMOC|CIUDAD DE MEXICO|"
            "MEXICO|N/A|n/a",
            "O'HARA Y \"ASOCIADOS\", S.A.|OHA010101AB2|N/A|S/N|INTERIOR 3 / B|N/A|N/A|N/A|N/A|N/A|MEXICO|55 "
            "12345678|"
            "compras@ohara.com.mx"}));

    // noi, loc, tel and mail holding exactly "N/A" go out as a blank; "n/a" stays.
    const std::string exportado = ExportaPorVentana(Catalogo::Clientes);
    // Each line, the last one included, ends in CRLF, and the name goes out in Windows-1252 bytes.
    EXPECT_EQ(exportado, Cliente({kPenaAnsi, "PEA010101AA1", "AV. REFORMA 10", "10", " ", "CENTRO", "06000",
                                  " ", "CUAUHTEMOC", "CIUDAD DE MEXICO", "MEXICO", " ", "n/a"}) +
                             "\r\n" +
                             Cliente({"O'HARA Y \"ASOCIADOS\", S.A.", "OHA010101AB2", "N/A", "S/N",
                                      "INTERIOR 3 / B", "N/A", "N/A", " ", "N/A", "N/A", "MEXICO",
                                      "55 12345678", "compras@ohara.com.mx"}) +
                             "\r\n");

    // Into the same catalogue every line is a known RFC; into an empty one "N/A" comes back.
    const std::vector<std::string> antes = Filas("dbclientes");
    EXPECT_EQ(ImportaPorVentana(Catalogo::Clientes, exportado), "Datos importados completamente...");
    // Every RFC is already stored, so the whole file is skipped and the rows stay the same.
    EXPECT_EQ(Filas("dbclientes"), antes);
    session.Execute("delete from dbclientes");
    // After the table is emptied, the blanks of the export are stored as "N/A" again, which gives
    // exactly the earlier rows.
    EXPECT_EQ(ImportaPorVentana(Catalogo::Clientes, exportado), "Datos importados completamente...");
    EXPECT_EQ(Filas("dbclientes"), antes);
}

TEST_F(Transfer, AnAccentedNameIsRefusedWithItsLineNumber) {
    const std::string ruta = home.File("entrada.csv");
    const std::string archivo =
        Cliente({kPenaAnsi, "PEA010101AA1", "", "", "", "", "", "", "", "", "", "", ""}) + "\r\n" +
        Cliente({"JOS\xC9 L\xD3PEZ", "LOPJ010101AA1", "", "", "", "", "", "", "", "", "", "", ""}) + "\r\n";
    EXPECT_EQ(ImportaPorVentana(Catalogo::Clientes, archivo),
              "Error al compilar: en linea 2 en el archivo: " + ruta);
    EXPECT_TRUE(Filas("dbclientes").empty());
}

// Line numbers count from 1 and include empty lines. Each case writes nothing, even when earlier
// lines are valid.
TEST_F(Transfer, BadLinesStopTheImportBeforeAnythingIsStored) {
    const std::string ruta = home.File("entrada.csv");
    struct Case {
        const char* name;
        std::string archivo;
        bool tab;
        std::string sep;
        int linea;
    };
    const std::string bien = "TORNILLO\t1.5\r\n";
    const Case cases[] = {
        {"wrong field count", bien + "TUERCA\t2\t3\r\n", true, ",", 2},
        {"over-long description", bien + bien + std::string(451, 'X') + "\t1\r\n", true, ",", 3},
        {"empty line", bien + "\r\n" + "TUERCA\t2\r\n", true, ",", 2},
        {"commas with TAB ticked", "TORNILLO,1.5\r\n", true, ",", 1},
        {"price with thousands", "TORNILLO;1,250.00\r\n", false, ";", 1},
        {"price with sign", "TORNILLO;$120\r\n", false, ";", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportaPorVentana(Catalogo::Productos, c.archivo, c.tab, c.sep),
                  "Error al compilar: en linea " + std::to_string(c.linea) + " en el archivo: " + ruta);
        EXPECT_TRUE(Filas("dbconcept").empty());
    }
}

// The lower-case first line is accepted and stored in upper case. The second line repeats that
// description, so only the first price, 120.5, is kept. The three lines end in CRLF, CR and LF.
TEST_F(Transfer, ProductsWithAChosenSeparatorAreStoredOncePerDescription) {
    const std::string archivo = "tornillo niÑo;120.5\r\nTORNILLO NIÑO;99\rTuerca 1 \"X\";7\n";
    // The file is Windows-1252: Ñ is one byte.
    std::string ansi;
    // compare(i, 2, "Ñ") matches the two UTF-8 bytes of Ñ in this source, writes 0xD1 in their
    // place, and ++i skips the second byte.
    for (size_t i = 0; i < archivo.size(); ++i) {
        if (archivo.compare(i, 2, "Ñ") == 0) {
            ansi += '\xD1';
            ++i;
        } else {
            ansi += archivo[i];
        }
    }
    EXPECT_EQ(ImportaPorVentana(Catalogo::Productos, ansi, false, ";"), "Datos importados completamente...");
    EXPECT_EQ(Filas("dbconcept"), (std::vector<std::string>{"TORNILLO NIÑO|120.5", "TUERCA 1 \"X\"|7"}));
    EXPECT_EQ(ExportaPorVentana(Catalogo::Productos, false, ";"),
              "TORNILLO NI\xD1O;120.5\r\nTUERCA 1 \"X\";7\r\n");
}

// The error status replaces the line-numbered message. CLAVO, stored before, stays, and neither
// TORNILLO nor TUERCA from the failed file is kept.
TEST_F(Transfer, AFailedProductImportLeavesTheCatalogueAsItWas) {
    ASSERT_EQ(ImportaPorVentana(Catalogo::Productos, "CLAVO\t1\r\n"), "Datos importados completamente...");
    // The third price passes the checks but does not fit the 13 characters of its column.
    const std::string archivo = "TORNILLO\t1.5\r\nTUERCA\t2\r\nARANDELA\t12345678901.25\r\n";
    EXPECT_EQ(ImportaPorVentana(Catalogo::Productos, archivo), "Los campos son muy grandes");
    EXPECT_EQ(Filas("dbconcept"), std::vector<std::string>{"CLAVO|1"});
    // The table component is usable again.
    EXPECT_EQ(ImportaPorVentana(Catalogo::Productos, "TUERCA\t2\r\n"), "Datos importados completamente...");
    EXPECT_EQ(Filas("dbconcept"), (std::vector<std::string>{"CLAVO|1", "TUERCA|2"}));
}

// Unlike a product failure, this one leaves Execute as an exception, and NUEVO SA, which came
// before the long line, is not stored.
TEST_F(Transfer, AFailedClientImportLeavesTheCatalogueAsItWas) {
    const std::string existente =
        Cliente({"ANTES SA", "ANT010101AA1", "", "", "", "", "", "", "", "", "", "", ""});
    ASSERT_EQ(ImportaPorVentana(Catalogo::Clientes, existente + "\r\n"), "Datos importados completamente...");
    const std::vector<std::string> antes = Filas("dbclientes");
    // An existing RFC in another case is skipped; the 8-digit postal code passes the check but not
    // the column.
    const std::string archivo =
        Cliente({"OTRO NOMBRE", "ant010101aa1", "", "", "", "", "", "", "", "", "", "", ""}) + "\r\n" +
        Cliente({"NUEVO SA", "NUE010101AA1", "", "", "", "", "", "", "", "", "", "", ""}) + "\r\n" +
        Cliente({"LARGO SA", "LAR010101AA1", "", "", "", "", "12345678", "", "", "", "", "", ""}) + "\r\n";
    const std::string ruta = home.File("entrada.csv");
    WriteTextFile(ruta, archivo);
    auto* w = new TForm17(app.get());
    dialogs.AnswerFile(ruta);
    EXPECT_ANY_THROW(w->Action1->Execute());
    w->Free();
    EXPECT_EQ(Filas("dbclientes"), antes);
}

// Runs a command of the import or export window `w` with the separator box empty and frees the
// window; the status it showed.
template <class Ventana> std::string SinSeparador(Ventana* w, TAction* comando) {
    // Unticking TAB enables the box, and clearing it leaves an empty separator.
    w->CheckBox1->SetChecked(false);
    w->Edit1->SetText("");
    comando->Execute();
    const std::string estado = w->StaticText1->Caption();
    w->Free();
    return estado;
}

// With an empty separator none of the four commands opens its dialog or shows a status. Both
// catalogues and the prepared file stay as they were.
TEST_F(Transfer, WithoutASeparatorNothingHappens) {
    ASSERT_EQ(ImportaPorVentana(Catalogo::Productos, "CLAVO\t1\r\n"), "Datos importados completamente...");
    ASSERT_EQ(ImportaPorVentana(Catalogo::Clientes, Cliente({"ANTES SA", "ANT010101AA1", "", "", "", "", "",
                                                             "", "", "", "", "", ""})),
              "Datos importados completamente...");
    const std::vector<std::string> productos = Filas("dbconcept");
    const std::vector<std::string> clientes = Filas("dbclientes");
    // The file every dialog would hand over: an import would add its rows, an export replace it.
    const std::string archivo = home.File("sin-separador.csv");
    const std::string contenido =
        "TORNILLO\t1.5\r\n" +
        Cliente({"NUEVO SA", "NUE010101AA1", "", "", "", "", "", "", "", "", "", "", ""}) + "\r\n";
    WriteTextFile(archivo, contenido);
    struct Caso {
        const char* nombre;
        bool importa;
        Catalogo catalogo;
    };
    const Caso casos[] = {
        {"import products", true, Catalogo::Productos},
        {"import clients", true, Catalogo::Clientes},
        {"export products", false, Catalogo::Productos},
        {"export clients", false, Catalogo::Clientes},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The recorded calls are cleared and one file answer is queued for each case.
        dialogs.ClearCalls();
        dialogs.AnswerFile(archivo);
        std::string estado;
        if (c.importa) {
            auto* w = new TForm17(app.get());
            estado = SinSeparador(w, c.catalogo == Catalogo::Productos ? w->Action2 : w->Action1);
        } else {
            auto* e = new TForm19(app.get());
            estado = SinSeparador(e, c.catalogo == Catalogo::Productos ? e->Action1 : e->Action2);
        }
        // No dialog was shown (the answer waits unused), no status, no row, the file untouched.
        EXPECT_TRUE(dialogs.Calls().empty());
        EXPECT_FALSE(dialogs.AllAnswered());
        EXPECT_EQ(estado, "");
        EXPECT_EQ(Filas("dbconcept"), productos);
        EXPECT_EQ(Filas("dbclientes"), clientes);
        EXPECT_EQ(ReadTextFile(archivo), contenido);
    }
}

TEST_F(Transfer, AUtf8FileWithAnEnyeImports) {
    const std::string archivo =
        Cliente({"PEÑA & HIJOS", "PEA010101AA1", "", "", "", "", "", "", "", "", "", "", ""}) + "\n";
    EXPECT_EQ(ImportaPorVentana(Catalogo::Clientes, archivo), "Datos importados completamente...");
    ASSERT_EQ(Filas("dbclientes").size(), 1u);
    // 27 bytes cover the name (12 characters, but 13 bytes since Ñ takes two), a bar, the
    // 12-character RFC and a second bar.
    EXPECT_EQ(Filas("dbclientes")[0].substr(0, 27), "PEÑA & HIJOS|PEA010101AA1|");
}

// The files have no quoting: a value holding the separator would come back as two fields.
TEST_F(Transfer, AValueHoldingTheSeparatorIsNotExportedAndTheRecordAndFieldAreNamed) {
    // The import uses TAB, so the comma stays inside the second description.
    ASSERT_EQ(ImportaPorVentana(Catalogo::Productos, "TORNILLO\t2\r\nTORNILLO, GRANDE\t5\r\n"),
              "Datos importados completamente...");
    const std::string ruta = home.File("salida.csv");
    auto* w = new TForm19(app.get());
    w->CheckBox1->SetChecked(false);
    w->Edit1->SetText(",");
    dialogs.AnswerFile(ruta);
    try {
        w->Action1->Execute();
        ADD_FAILURE() << "exported";
    } catch (const Exception& e) {
        // The record number counts from 1, and the message names the value, the conceptos column
        // and the separator.
        EXPECT_EQ(e.Message(),
                  "No se puede exportar: el registro 2 (TORNILLO, GRANDE) tiene en el campo conceptos "
                  "el separador \",\" o un salto de línea");
    }
    w->Free();
    // The refused export does not create the file.
    EXPECT_FALSE(fs::exists(ruta));
    // With TAB the same records go out and come back whole.
    const std::string exportado = ExportaPorVentana(Catalogo::Productos);
    EXPECT_EQ(exportado, "TORNILLO\t2\r\nTORNILLO, GRANDE\t5\r\n");
}

} // namespace
