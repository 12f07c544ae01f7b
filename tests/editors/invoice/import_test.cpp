// The invoice text import headless: its text routines, a table of small Windows-1252 files with
// the boxes they give and, unattended, the exception-log lines and GenerationResult they leave, and
// the client registration against the company's SQLite file.

#include "EditorFixture.h"
#include "Unit8State.h"

#include "CatalogoClientes.h"
#include "CodePage.h"
#include "ConceptCatalogue.h"
#include "EDatabaseError.h"
#include "ExceptionLog.h"
#include "FileContents.h"
#include "Format.h"
#include "TextImport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace {

using Campos = std::vector<std::string>;

// Joins the fields with ";" between them and none after the last, as one line of the file; an
// empty list gives an empty line.
std::string Une(const Campos& campos) {
    std::string out;
    for (size_t i = 0; i < campos.size(); ++i)
        out += (i ? ";" : "") + campos[i];
    return out;
}

Campos Receptor() {
    return {"1",
            "Acme Comercial",
            "aaa010101ab1",
            "Juarez",
            "10",
            "",
            "Centro",
            "72000",
            "",
            "Puebla",
            "Puebla",
            "Mexico",
            "",
            "ventas@acme.mx"};
}

Campos Encabezado() {
    return {"MXN Moneda Nacional (Peso Mexicano)",
            "",
            "IVA Normal",
            "PAGO EN UNA SOLA EXHIBICION",
            "Venta Normal",
            "Efectivo",
            "N/A",
            "Factura Normal",
            "0",
            "0",
            "OC-7",
            "0",
            "a",
            "MATRIZ",
            "0",
            "16",
            "0",
            "0",
            "0",
            "0",
            "0"};
}

Campos Adicionales() {
    return Campos(12);
}

// A concept line of 13 fields: unit, description, quantity and price come first. Element 6 is the
// IEPS mark and element 9 the customs flag, followed by office, pedimento and date. Its default
// amount is 2 × 10.50 = 21.00.
Campos Concepto(const std::string& descripcion = "TORNILLO", const std::string& precio = "10.50") {
    return {"PZA", descripcion, "2", precio, "0", "0", "0", "0", "0", "0", "", "", ""};
}

// A MOTOR concept with the customs flag set and the office, pedimento and date in its last three
// fields.
Campos ConAduana(const std::string& aduana, const std::string& pedimento, const std::string& fecha) {
    Campos c = Concepto("MOTOR");
    c[9] = "1";
    c[10] = aduana;
    c[11] = pedimento;
    c[12] = fecha;
    return c;
}

// The first two lines of every format error, in the box and the log alike.
const std::string kGeneral = "¡Error en lectura de archivo!\r\n¡Formato invalido!";

struct Archivo {
    Campos receptor = Receptor();
    Campos encabezado = Encabezado();
    Campos adicionales = Adicionales();
    std::vector<Campos> conceptos{Concepto()};
    // A value of 0 or more cuts the file to that many lines, so 2 leaves only the receptor and the
    // header.
    int lineas = -1;   // all of them
    bool utf8 = false; // saved as UTF-8, as on Linux, instead of Windows-1252
    std::string Texto() const {
        std::vector<std::string> ls{Une(receptor), Une(encabezado), Une(adicionales)};
        for (const Campos& c : conceptos)
            ls.push_back(Une(c));
        if (lineas >= 0)
            ls.resize(size_t(lineas));
        std::string out;
        for (const std::string& l : ls)
            out += l + "\r\n";
        // Each line ends in CR LF, and the text is converted to Windows-1252 unless utf8 is set.
        return utf8 ? out : Utf8ToAnsiCp1252(out, '?');
    }
};

// The header's discount with a reason the window takes.
void ConDescuento(Archivo& a, const std::string& porcentaje) {
    // Element 6 is the reason (field 7 in messages) and element 14 the percentage (field 15).
    a.encabezado[6] = "PRONTO PAGO";
    a.encabezado[14] = porcentaje;
}

class ImportTest : public EditorFixture {
protected:
    // The header names series "a" of MATRIZ, so a good import selects A->15. The NC series exists,
    // yet the series case below finds nothing when the header names it.
    void SetUp() override {
        EditorFixture::SetUp();
        Serie("MATRIZ", "A", 15, 1);
        Serie("MATRIZ", "NC", 3, 2);
    }
    // The Unit8 values are process-wide and outlive the window, so each test switches them off for
    // the next.
    void TearDown() override {
        Unit8::ImportFromFile = false;
        Unit8::ImportFilePath.clear();
        Unit8::CurrentFileName.clear();
        Unit8::GenerationResult = false;
        EditorFixture::TearDown();
    }

    // Binary mode keeps the CR LF and the encoded bytes exactly as Texto gives them.
    std::string Guarda(const Archivo& a, const std::string& nombre = "GENERAR1.txt") {
        const std::string ruta = home.File(nombre);
        std::ofstream(ruta, std::ios::binary) << a.Texto();
        return ruta;
    }

    // With the open dialog, as a user does.
    void Importa(TForm8* f, const std::string& ruta) {
        // The file answer is queued first, since the menu item opens the open dialog at once.
        dialogs.AnswerFile(ruta);
        f->ImportarFactura1->Click();
    }

    // As the TXT bridge does: the flags on, the file named.
    void ImportaDesatendido(TForm8* f, const std::string& ruta) {
        // These are the bridge's flags: import from the named file and show no box. The file name
        // also names the exception log.
        Unit8::ImportFromFile = true;
        Unit8::SilentMode = true;
        Unit8::CurrentFileName = std::filesystem::path(ruta).filename().string();
        Unit8::ImportFilePath = ruta;
        f->ImportarFactura1->Click();
        // Only the two flags are switched off here. The path and name stay until TearDown, so
        // Bitacora can still find this file's log afterwards.
        Unit8::ImportFromFile = false;
        Unit8::SilentMode = false;
    }

    // An absent log reads as empty, which is what a case with no log lines expects.
    std::string Bitacora() { return ReadFileContents(Unit8::ExceptionLogPath()).value_or(""); }
    // The log as it holds these lines.
    static std::string Renglones(const std::vector<std::string>& lineas) {
        std::string texto;
        for (const std::string& l : lineas)
            texto += l + "\n";
        return texto;
    }
    // The boxes shown, but the client registration's.
    std::vector<std::string> Cajas() {
        // Every "Usuario registrado" box is dropped, so a case compares only the boxes of its own
        // fault, whether or not its client was new.
        std::vector<std::string> cajas = Textos();
        std::erase(cajas, "Usuario registrado");
        return cajas;
    }

    int Clientes() { return Cuenta("select count(*) from dbclientes"); }
};

} // namespace

// NthField with n past the last field gives the last one, so "a;b" with 3 gives "b" and "solo"
// with 5 gives "solo".
TEST(ImportRoutines, FieldsRfcAndDates) {
    struct Campo {
        const char* linea;
        int n;
        const char* campo;
    };
    for (const Campo& c :
         {Campo{"a;b", 3, "b"}, Campo{"a;b", 1, "a"}, Campo{"a;b;c", 2, "b"}, Campo{"", 2, ""},
          Campo{";", 2, ""}, Campo{"a;;c", 2, ""}, Campo{"solo", 5, "solo"}})
        EXPECT_EQ(Unit8::NthField(c.linea, ";", c.n), c.campo) << c.linea << " " << c.n;
    struct Cuenta {
        const char* linea;
        int n;
    };
    // CountFields counts one more field than separators, except that "" has none; a trailing
    // separator adds an empty field, so "a;b;" has 3.
    for (const Cuenta& c :
         {Cuenta{"", 0}, Cuenta{";", 2}, Cuenta{"a", 1}, Cuenta{"a;b;", 3}, Cuenta{";;;;", 5}})
        EXPECT_EQ(Unit8::CountFields(c.linea, ";"), c.n) << c.linea;

    struct Rfc {
        const char* rfc;
        bool valido;
    };
    // Three or four letters, a six-character date part and a three-character homoclave, 12 or 13
    // characters in all. The date part takes a "." but not a letter.
    for (const Rfc& r : {Rfc{"AAA010101AB1", true},    // company, 12
                         Rfc{"GOMJ800101AB1", true},   // person, 13
                         Rfc{"aaa010101ab1", true},    // upper-cased first
                         Rfc{"ÑAÑ010101AB1", true},    // letters outside ASCII
                         Rfc{"AAA010101***", true},    // any homoclave
                         Rfc{"AAA01010AB1", false},    // 11
                         Rfc{"GOMJ800101AB12", false}, // 14
                         Rfc{"AA1010101AB1", false},   // a digit among the letters
                         Rfc{"GOM1800101AB1", false}, Rfc{"AAA0101X1AB1", false}, Rfc{"AA.010101AB1", false},
                         Rfc{"AAA0101.1AB1", true}, // "." reads as a number
                         Rfc{"", false}})
        EXPECT_EQ(Unit8::IsRfcFormat(r.rfc), r.valido) << r.rfc;

    struct Fecha {
        const char* texto;
        bool valida;
    };
    // IsDate takes d/m/yyyy with a one- or two-digit day and month, and checks the day against the
    // month and leap years: 29/2 passes in 2024 but not in 2023.
    for (const Fecha& f : {Fecha{"15/3/2014", true}, Fecha{"01/12/2026", true}, Fecha{"29/2/2024", true},
                           Fecha{"29/2/2023", false}, Fecha{"2014-03-15", false}, Fecha{"15-03-2014", false},
                           Fecha{"", false}, Fecha{"32/1/2014", false}})
        EXPECT_EQ(Unit8::IsDate(f.texto), f.valida) << f.texto;
}

class ComboTest : public EditorFixture {};

// The three selection routines run on one box whose list grows. The adds made by
// SelectOrAddComboItem stay for the later cases, so the count goes 4, 5, 6.
TEST_F(ComboTest, SelectionRoutines) {
    TForm8* f = Abre();
    TComboBox* c = f->ComboBox4;
    c->Items().Clear();
    for (const char* s : {"MATRIZ", "Centro", "NORTE", "Centro"})
        c->Items().Add(s);

    struct Caso {
        std::function<bool(TComboBox*, const std::string&)> rutina;
        const char* texto;
        bool resultado;
        int indice;
        int cuenta;
    };
    const auto item = [](TComboBox* x, const std::string& t) { return Unit8::SelectComboItem(x, t); };
    const auto texto = [](TComboBox* x, const std::string& t) { return Unit8::SelectComboText(x, t); };
    const auto agrega = [](TComboBox* x, const std::string& t) { return Unit8::SelectOrAddComboItem(x, t); };
    for (const Caso& k : {
             Caso{item, "norte", true, 2, 4},                                     // upper-cased, then exact
             Caso{item, "Centro", false, -1, 4},                                  // "CENTRO" is no item
             Caso{item, "MATRIZ", true, 0, 4}, Caso{texto, "Centro", true, 3, 4}, // the last equal item
             Caso{texto, "centro", false, 0, 4}, // exact: the first item instead
             Caso{agrega, "NORTE", true, 2, 4}, Caso{agrega, "SUR", true, 4, 5}, // added, then chosen
             Caso{agrega, "centro", true, 1, 6}, // added, but the list's own search finds "Centro" first
         }) {
        // The index is cleared before each case, so a leftover selection can't pass for a found
        // one.
        c->SetItemIndex(-1);
        EXPECT_EQ(k.rutina(c, k.texto), k.resultado) << k.texto;
        EXPECT_EQ(c->ItemIndex(), k.indice) << k.texto;
        EXPECT_EQ(c->Items().Count(), k.cuenta) << k.texto;
    }

    // SelectSeries matches the text before "->" without regard to case and takes the first such
    // item. "a" gives A->15 at 0, not A->20, "AB" is not taken for "A", and an unknown or empty
    // series leaves the index at -1.
    TComboBox* series = f->ComboBox9;
    series->Items().Clear();
    for (const char* s : {"A->15", "B->1", "A->20", "AB->3"})
        series->Items().Add(s);
    struct Serie {
        const char* serie;
        bool hallada;
        int indice;
    };
    for (const Serie& s : {Serie{"a", true, 0}, Serie{"B", true, 1}, Serie{"AB", true, 3},
                           Serie{"Z", false, -1}, Serie{"", false, -1}}) {
        EXPECT_EQ(Unit8::SelectSeries(series, s.serie), s.hallada) << s.serie;
        EXPECT_EQ(series->ItemIndex(), s.indice) << s.serie;
    }
}

// A full good file: the receptor's name is upper-cased with its accents and &, the RFC is
// upper-cased, each header value reaches its box and check box, and two concepts enter, the second
// with its customs data.
TEST_F(ImportTest, AGoodFileFillsTheEditorAndRegistersTheClient) {
    TForm8* f = Abre();
    Archivo a;
    a.receptor[1] = "José Peña & Hijos";
    // Element 1 is the due date in d/m/yyyy; it checks CheckBox1 and sets the picker.
    a.encabezado[1] = "31/1/2027";
    a.encabezado[11] = "2.5";
    a.encabezado[17] = "3";
    a.encabezado[18] = "RSF";
    a.encabezado[19] = "4";
    // The first concept keeps its case, its accents and the characters & < >. Its amount is 2 ×
    // 10.50 = 21.00, and it has no pedimento.
    a.conceptos = {Concepto("CAFÉ ÑANDÚ & CÍA <1>"), ConAduana("VERACRUZ", "123456789012345", "5/2/2026")};
    Importa(f, Guarda(a));

    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuario registrado"});
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(f->Edit1->Text(), "JOSÉ PEÑA & HIJOS");
    EXPECT_EQ(f->Edit2->Text(), "AAA010101AB1");
    EXPECT_EQ(f->Receptor.noi, "");
    EXPECT_EQ(f->Receptor.loc, "N/A");
    EXPECT_EQ(f->StaticText1->Caption(), "JUAREZ 10  CENTRO  72000\r\nPUEBLA PUEBLA MEXICO");
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", f->DateTimePicker1->Date()), "2027-01-31");
    EXPECT_TRUE(f->CheckBox4->Checked());
    EXPECT_EQ(f->Edit3->Text(), "2.5");
    EXPECT_EQ(f->ComboBox9->Text(), "A->15");
    EXPECT_TRUE(f->CheckBox3->Checked());
    EXPECT_EQ(f->Edit22->Text(), "3");
    EXPECT_EQ(f->ComboBox8->Text(), "RSF");
    EXPECT_EQ(f->Edit23->Text(), "4");
    EXPECT_EQ(f->Edit4->Text(), "OC-7");
    ASSERT_EQ(Unit8::RowCount, 2);
    const TConceptTable& t = Unit8::ConceptTable;
    EXPECT_EQ(t.At(colDescripcion, 1), "CAFÉ ÑANDÚ & CÍA <1>");
    EXPECT_EQ(t.At(colImporte, 1), "21.00");
    EXPECT_EQ(t.At(colPedimento, 1), "");
    EXPECT_EQ(t.At(colPedimento, 2), "123456789012345");
    EXPECT_EQ(t.At(colAduana, 2), "VERACRUZ");
    EXPECT_EQ(t.At(colFechaPedimento, 2), "2026-02-05");
    // The pedimento date 5/2/2026 is stored as 2026-02-05 and as 05-02-2026.
    EXPECT_EQ(t.At(colFechaPedimentoDMA, 2), "05-02-2026");
    // The batch flag is off again once the import ends.
    EXPECT_FALSE(Unit8::BatchConceptAdd);
    EXPECT_EQ(Clientes(), 1);

    // A second import of the same RFC finds the client: nothing is registered again.
    dialogs.ClearCalls();
    Importa(f, Guarda(a));
    EXPECT_EQ(Textos(), std::vector<std::string>{});
    EXPECT_EQ(f->Edit1->Text(), "JOSÉ PEÑA & HIJOS");
    // The second import replaces the rows, leaving two again rather than four.
    EXPECT_EQ(Unit8::RowCount, 2);

    // A cancelled dialog clears the editor and imports nothing.
    dialogs.AnswerFile(std::nullopt);
    f->ImportarFactura1->Click();
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_EQ(f->Edit2->Text(), "");
}

// Catalogue writes of an import: the concepts are written in one commit, and no write transaction
// is open while a box waits for the user.
TEST_F(ImportTest, AnImportWritesItsConceptsToTheCatalogueInOneCommitAndNoBoxWaitsOnALock) {
    TForm8* f = Abre();
    Importa(f, Guarda(Archivo{})); // registers the client: the import below writes concepts only
    ASSERT_EQ(Conceptos(), 1);

    Archivo a;
    a.conceptos = {Concepto("TUERCA", "1.00"),
                   Concepto("ARANDELA", "2.00"),
                   Campos{"PZA", "MAL"},
                   Concepto("Tuerca", "3.00"),
                   Concepto(std::string(451, 'X'), "4.00"),
                   Concepto("TORNILLO", "10.50")};
    int commits = 0;
    // The hook counts each commit on the session's connection; returning 0 lets every commit go
    // through.
    sqlite3_commit_hook(
        session.Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    bool escribiendoConCaja = false;
    // This runs while each box is open. sqlite3_get_autocommit returns 0 inside an open
    // transaction, which sets the flag.
    dialogs.WhileMessageOpen = [&](const DialogCall&) {
        escribiendoConCaja = escribiendoConCaja || !sqlite3_get_autocommit(session.Handle());
    };
    dialogs.ClearCalls();
    Importa(f, Guarda(a));
    // The hook points at the local counter, so it is removed before the test goes on.
    sqlite3_commit_hook(session.Handle(), nullptr, nullptr);
    dialogs.WhileMessageOpen = nullptr;

    EXPECT_EQ(Textos(), std::vector<std::string>{"Error en la linea: 5"});
    EXPECT_FALSE(escribiendoConCaja) << "a write transaction was open while a box waited for the user";
    // Five of the six lines enter the invoice; only the two-field line is left out.
    EXPECT_EQ(Unit8::RowCount, 5);
    EXPECT_EQ(commits, 1);
    // In the file's order: the second TUERCA rewrites the first one's row; the known TORNILLO and
    // the description over 450 characters add none.
    EXPECT_EQ(Conceptos(), 3);
    std::string precio;
    // The price lookup ignores case: "tuerca" finds the row, priced 3.00 by the later line.
    ASSERT_TRUE(TCatalogoConceptos(session).Precio("tuerca", precio));
    EXPECT_EQ(precio, "3.00");
    // The row keeps the later line's spelling, Tuerca.
    EXPECT_EQ(Cuenta("select count(*) from dbconcept where conceptos = 'Tuerca'"), 1);

    // A price too long for its catalogue row stops the import at its concept, as an immediate save
    // would; the concepts before it keep their rows.
    a.conceptos = {Concepto("BROCA", "5.00"), Concepto("LIJA", "50.0000000000000"), Concepto("CLAVO")};
    // The database error leaves Importa and reaches the caller.
    EXPECT_THROW(Importa(f, Guarda(a)), EDatabaseError);
    // Only BROCA, which comes before LIJA, stays in the invoice and the catalogue; CLAVO is never
    // reached.
    EXPECT_EQ(Unit8::RowCount, 1);
    EXPECT_EQ(Cuenta("select count(*) from dbconcept where conceptos in ('BROCA', 'LIJA', 'CLAVO')"), 1);
    ASSERT_TRUE(TCatalogoConceptos(session).Precio("BROCA", precio));
    EXPECT_EQ(precio, "5.00");
}

// TLoteCatalogo gathers saves while it lives. A read through the catalogue writes what has been
// gathered first, so it sees every save made before it.
TEST_F(ImportTest, ACatalogueReadDuringABatchSeesTheSavesBeforeIt) {
    TLoteCatalogo lote(&session);
    TCatalogoConceptos(session).Guarda("BROCA", "7.25");
    EXPECT_EQ(Conceptos(), 0) << "gathered, not yet written";
    std::string precio;
    // The lookup ignores case, and the read itself writes the gathered save, which the count then
    // shows.
    ASSERT_TRUE(TCatalogoConceptos(session).Precio("broca", precio));
    EXPECT_EQ(precio, "7.25");
    EXPECT_EQ(Conceptos(), 1);
    // A later save in the same batch is seen by the next search and the next price read.
    TCatalogoConceptos(session).Guarda("BROCA", "8.00");
    EXPECT_EQ(TCatalogoConceptos(session).Busca("BRO"), std::vector<std::string>{"BROCA"});
    ASSERT_TRUE(TCatalogoConceptos(session).Precio("BROCA", precio));
    EXPECT_EQ(precio, "8.00");
}

// Each failure runs twice: through the window, and unattended. With the window the boxes are
// compared; unattended the log lines are compared and GenerationResult must be false. In both
// modes the rows added and the editor's emptiness are checked.
TEST_F(ImportTest, FailureTableInBoxesAndInTheLog) {
    struct Caso {
        const char* nombre;
        std::function<void(Archivo&)> cambia;
        std::vector<std::string> cajas;    // besides "Usuario registrado"
        std::vector<std::string> bitacora; // the log lines, unattended
        int filas;                         // rows added
        bool vacio;                        // the editor left empty
    };
    // In the box the RFC text uses CR LF; in the log its two parts are joined by a comma.
    const std::string rfc = "¡Error en lectura de archivo!\r\n¡Formato RFC invalido!";
    const std::string iva = "¡Error en lectura de archivo!\r\n¡El valor capturado para el I.V.A. no es "
                            "correcto!\r\nSe admiten únicamente los siguientes valores: 11 | 16.";
    const std::string sucursal =
        "¡Error en lectura de archivo!\r\n¡No se encontro la sucursal!\r\nPuede dar de "
        "alta su sucursal en: Configuración>Mi Sistema";
    const std::string serie =
        "¡Error en lectura de archivo!\r\n¡No se encontro la serie a facturar!\r\nSi esta "
        "intentando realizar una nota de crédito verifique sus series de egreso.";
    const std::string adicionales = "¡Se encontraron campos adicionales!\r\n¡Active la opción para campos "
                                    "adicionales en: \r\nConfiguración>Avanzadas>Usar Campos Adicionales";
    // Box and log differ: CR LF and "línea" in the box, a comma and "renglón" in the log.
    const std::string aduanaCaja =
        "¡Error en el formato aduanal, se esperaban 15 dígitos!\r\nError en la línea: 3";
    const std::string aduanaLog =
        "¡Error en el formato aduanal, se esperaban 15 dígitos!,Error en el renglón: 3";
    const std::string fechaCaja = "¡El formato de la fecha no es valido!\r\nError en la linea: 3";
    const std::string fechaLog = "¡El formato de la fecha no es valido!,Error en la linea: 3";
    const auto campo1 = [&](int n) { return kGeneral + "\r\nrenglón 1\r\ncampo " + std::to_string(n); };
    const std::string sinMotivo =
        "¡Error en lectura de archivo!\r\n¡Un descuento requiere su motivo, de más de 7 "
        "caracteres!\r\nrenglón 1\r\ncampo 7";
    const std::string fueraDeRango = "¡Error en lectura de archivo!\r\n¡El descuento debe ser de 0 a menos "
                                     "de 100 %!\r\nrenglón 1\r\ncampo 15";
    const auto moneda = [](const std::string& texto) {
        return "¡Error en lectura de archivo!\r\n¡No se encontro la moneda \"" + texto +
               "\"!\r\nSe admiten únicamente los siguientes valores: MXN Moneda Nacional (Peso Mexicano) | "
               "USD "
               "Dolar Estadounidense | EUR Moneda Europea.";
    };

    // Format errors (too few fields, bad header numbers or dates, control characters, refused
    // discounts) leave the editor empty with no rows. Content errors (RFC, branch, series, VAT,
    // currency, additional fields) still add the concept.
    const std::vector<Caso> casos = {
        {"13 fields on line 0",
         [](Archivo& a) { a.receptor.pop_back(); },
         {kGeneral, "renglón 0\r\nSe encontraron 13/14 tokens"},
         {kGeneral + "\r\nrenglón 0\r\nSe encontraron 13/14 tokens"},
         0,
         true},
        {"two lines",
         [](Archivo& a) { a.lineas = 2; },
         {kGeneral, "renglón 2\r\nSe encontraron 0/12 tokens"},
         {kGeneral + "\r\nrenglón 2\r\nSe encontraron 0/12 tokens"},
         0,
         true},
        {"empty file",
         [](Archivo& a) { a.lineas = 0; },
         {kGeneral, "renglón 0\r\nSe encontraron 0/14 tokens", "renglón 1\r\nSe encontraron 0/21 tokens",
          "renglón 2\r\nSe encontraron 0/12 tokens"},
         {kGeneral + "\r\nrenglón 0\r\nSe encontraron 0/14 tokens",
          kGeneral + "\r\nrenglón 1\r\nSe encontraron 0/21 tokens",
          kGeneral + "\r\nrenglón 2\r\nSe encontraron 0/12 tokens"},
         0,
         true},
        {"x in field 17", [](Archivo& a) { a.encabezado[16] = "x"; }, {campo1(17)}, {campo1(17)}, 0, true},
        {"empty field 12", [](Archivo& a) { a.encabezado[11] = ""; }, {campo1(12)}, {campo1(12)}, 0, true},
        {"bad field 18", [](Archivo& a) { a.encabezado[17] = "3%"; }, {campo1(18)}, {campo1(18)}, 0, true},
        {"bad field 21", [](Archivo& a) { a.encabezado[20] = "1,000"; }, {campo1(21)}, {campo1(21)}, 0, true},
        {"bad due date",
         [](Archivo& a) { a.encabezado[1] = "2027-01-31"; },
         {campo1(2)},
         {campo1(2)},
         0,
         true},
        {"RFC",
         [](Archivo& a) { a.receptor[2] = "AAA01010AB1"; },
         {rfc},
         {"¡Error en lectura de archivo!,¡Formato RFC invalido!"},
         1,
         false},
        {"branch", [](Archivo& a) { a.encabezado[13] = "NORTE"; }, {sucursal}, {sucursal}, 1, false},
        {"series", [](Archivo& a) { a.encabezado[12] = "NC"; }, {serie}, {serie}, 1, false},
        {"VAT 15", [](Archivo& a) { a.encabezado[15] = "15"; }, {iva}, {iva}, 1, false},
        // A currency the box does not hold is named, not issued as pesos.
        {"currency usd dolar estadounidense",
         [](Archivo& a) { a.encabezado[0] = "usd dolar estadounidense"; },
         {moneda("usd dolar estadounidense")},
         {moneda("usd dolar estadounidense")},
         1,
         false},
        {"currency JPY Yen",
         [](Archivo& a) { a.encabezado[0] = "JPY Yen"; },
         {moneda("JPY Yen")},
         {moneda("JPY Yen")},
         1,
         false},
        {"currency empty", [](Archivo& a) { a.encabezado[0] = ""; }, {moneda("")}, {moneda("")}, 1, false},
        {"RFC and VAT",
         [](Archivo& a) {
             // Both faults are named, in a box each, so the checks go on after the RFC.
             a.receptor[2] = "1AA010101AB1";
             a.encabezado[15] = "";
         },
         {rfc, iva},
         {"¡Error en lectura de archivo!,¡Formato RFC invalido!", iva},
         1,
         false},
        {"additional fields, option off",
         [](Archivo& a) { a.adicionales = {"", "", "Proyecto", "P-1", "", "", "", "", "", "", "", ""}; },
         {adicionales},
         {adicionales},
         1,
         false},
        {"14-character pedimento",
         [](Archivo& a) { a.conceptos = {ConAduana("VERACRUZ", "12345678901234", "5/2/2026")}; },
         {aduanaCaja},
         {aduanaLog},
         1,
         false},
        {"short customs office and bad date",
         [](Archivo& a) { a.conceptos = {ConAduana("VE", "123456789012345", "31/2/2026")}; },
         {aduanaCaja, fechaCaja},
         {aduanaLog, fechaLog},
         1,
         false},
        // A control character is refused where the file enters, naming its line and place.
        {"control character in a description",
         [](Archivo& a) { a.conceptos = {Concepto("TORN\x01ILLO")}; },
         {kGeneral + "\r\nrenglón 3: carácter de control 0x01 en la posición 9"},
         {kGeneral + "\r\nrenglón 3: carácter de control 0x01 en la posición 9"},
         0,
         true},
        {"NUL in the receptor's name",
         [](Archivo& a) { a.receptor[1] = std::string("Acme\0 Comercial", 15); },
         {kGeneral + "\r\nrenglón 0: carácter de control NUL en la posición 7"},
         {kGeneral + "\r\nrenglón 0: carácter de control NUL en la posición 7"},
         0,
         true},
        {"DEL in an additional field",
         [](Archivo& a) { a.adicionales[0] = "\x7F"; },
         {kGeneral + "\r\nrenglón 2: carácter de control DEL en la posición 1"},
         {kGeneral + "\r\nrenglón 2: carácter de control DEL en la posición 1"},
         0,
         true},
        // A discount as the window allows it: from 0 to under 100 %, above 0 only with a reason.
        {"discount 10 % with reason N/A",
         [](Archivo& a) { a.encabezado[14] = "10"; },
         {sinMotivo},
         {sinMotivo},
         0,
         true},
        {"discount 10 % with a 7-character reason",
         [](Archivo& a) {
             // Seven characters are not enough: the reason must be longer than 7.
             a.encabezado[6] = "PRONTOP";
             a.encabezado[14] = "10";
         },
         {sinMotivo},
         {sinMotivo},
         0,
         true},
        {"discount -10 %",
         [](Archivo& a) { ConDescuento(a, "-10"); },
         {fueraDeRango},
         {fueraDeRango},
         0,
         true},
        {"discount 100 %",
         [](Archivo& a) { ConDescuento(a, "100"); },
         {fueraDeRango},
         {fueraDeRango},
         0,
         true},
        {"discount 150 %",
         [](Archivo& a) { ConDescuento(a, "150"); },
         {fueraDeRango},
         {fueraDeRango},
         0,
         true},
        {"discount not a number",
         [](Archivo& a) { ConDescuento(a, "diez"); },
         {fueraDeRango},
         {fueraDeRango},
         0,
         true},
        {"short concept line, then a good one",
         [](Archivo& a) {
             Campos corto = Concepto();
             corto.pop_back();
             a.conceptos = {corto, ConAduana("MANZANILLO", "543210987654321", "1/6/2026")};
         },
         {"Error en la linea: 3"},
         {"Error en la linea: 3"},
         1,
         false},
    };

    for (const Caso& c : casos) {
        for (bool desatendido : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (desatendido ? " (unattended)" : ""));
            TForm8* f = Abre();
            Archivo a;
            c.cambia(a);
            // Each case and mode writes its own file, and the unattended log is named after the
            // file, so no case reads another's log.
            const std::string ruta = Guarda(a, std::string("GENERAR-") + (desatendido ? "1-" : "0-") +
                                                   std::to_string(&c - casos.data()) + ".txt");
            dialogs.ClearCalls();
            if (desatendido) {
                ImportaDesatendido(f, ruta);
                EXPECT_EQ(Bitacora(), Renglones(c.bitacora));
                EXPECT_FALSE(Unit8::GenerationResult);
                // Unattended, no box appears at all.
                EXPECT_TRUE(Textos().empty());
            } else {
                Importa(f, ruta);
                EXPECT_EQ(Cajas(), c.cajas);
                // Every box carries the import's caption.
                for (const DialogCall& m : dialogs.Messages())
                    EXPECT_EQ(m.caption, "Quenthora Importar Facturas");
            }
            EXPECT_EQ(Unit8::RowCount, c.filas);
            if (c.vacio) {
                EXPECT_EQ(f->Edit1->Text(), "");
                EXPECT_EQ(f->Edit2->Text(), "");
                EXPECT_EQ(f->Edit4->Text(), "");
            }
            if (std::string(c.nombre) == "short concept line, then a good one") {
                EXPECT_EQ(Unit8::ConceptTable.At(colPedimento, 1), "543210987654321");
                EXPECT_EQ(Unit8::ConceptTable.At(colAduana, 1), "MANZANILLO");
            }
            // A refused customs datum leaves the row without a pedimento.
            if (std::string(c.nombre).find("pedimento") != std::string::npos ||
                std::string(c.nombre).find("customs") != std::string::npos) {
                EXPECT_EQ(Unit8::ConceptTable.At(colPedimento, 1), "");
            }
            // The refused rate 15 leaves the box at 16.
            if (std::string(c.nombre) == "VAT 15") {
                EXPECT_EQ(f->Edit16->Text(), "16");
            }
            // An unknown currency leaves the currency box with nothing chosen rather than pesos.
            if (std::string(c.nombre).rfind("currency", 0) == 0) {
                EXPECT_EQ(f->ComboBox1->ItemIndex(), -1);
            }
            // The window is closed and its pending work run, so the next Abre starts afresh.
            f->Close();
            Procesa();
        }
    }
}

// A header discount of 10 % with its reason: both reach their boxes, and the discount is 10 % of
// the 21.00 subtotal, 2.10.
TEST_F(ImportTest, ADiscountWithItsReasonIsTakenAsTheWindowTakesIt) {
    TForm8* f = Abre();
    Archivo a;
    ConDescuento(a, "10");
    Importa(f, Guarda(a));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuario registrado"});
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(f->Edit20->Text(), "PRONTO PAGO");
    EXPECT_EQ(f->Edit21->Text(), "10");
    EXPECT_TRUE(f->Edit21->Enabled());
    ASSERT_EQ(Unit8::RowCount, 1);
    EXPECT_DOUBLE_EQ(Unit8::Subtotal, 21.00);
    EXPECT_DOUBLE_EQ(Unit8::DiscountAmount, 2.10);

    // Without a reason the percentage box stays closed, as in the window.
    Importa(f, Guarda(Archivo{}));
    EXPECT_TRUE(Unit8::GenerationResult);
    // The second file keeps the default reason N/A.
    EXPECT_EQ(f->Edit20->Text(), "N/A");
    EXPECT_FALSE(f->Edit21->Enabled());
    EXPECT_DOUBLE_EQ(Unit8::DiscountAmount, 0);
}

// What the add button cuts with a message: in the window the boxes of the window, the cut concepts
// kept as the window keeps them; unattended the file is refused with the reason in its log, no box
// waits, and the editor is left as the reason found it.
TEST_F(ImportTest, CutsShowInTheWindowAndRefuseTheFileUnattended) {
    struct Caso {
        const char* nombre;
        std::vector<Campos> conceptos;
        std::vector<std::string> cajas;
        int filasVentana;
        std::vector<std::string> bitacora;
        int filasDesatendido;
    };
    const std::string tamanno = "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos";
    const std::string largo = "¡Texto demasiado largo, se ajusta a los primeros 800 caracteres!";
    // Unattended nothing is cut: the log says the file was refused.
    const std::string rechazado = "¡Texto demasiado largo, pasa de 800 caracteres: el archivo no se importó!";
    const std::string ieps = "¡No ha capturado un porcentaje válido para calcular el IEPS!";
    const std::string fuera = "¡El concepto no se agregó a la factura!,Error en la linea: ";
    const std::string fueraCaja = "¡El concepto no se agregó a la factura!\r\nError en la linea: ";
    const std::string sinPrecio =
        "¡El concepto no se agregó a la factura: el precio unitario (0) no es un número mayor que 0!";
    std::vector<Campos> milUno(1001, Concepto("TORNILLO", "1.00"));
    Campos conIeps = Concepto("TEQUILA");
    // Element 6 is the IEPS mark, and the concept has no rate to go with it.
    conIeps[6] = "1";
    // An 801-character description is cut to 800 with the window but refuses the whole file
    // unattended, leaving no rows; exactly 800 passes in both modes. The IEPS and zero-price cases
    // add the other concept in both modes.
    const std::vector<Caso> casos = {
        {"1,001 concepts",
         milUno,
         {tamanno, fueraCaja + "1003"},
         1000,
         {tamanno + ",Error en la linea: 1003"},
         0},
        {"an 801-character description",
         {Concepto("A"), Concepto(std::string(801, 'D'))},
         {largo},
         2,
         {rechazado + ",Error en la linea: 4"},
         0},
        {"an 800-character description", {Concepto(std::string(800, 'D'))}, {}, 1, {}, 1},
        {"a concept with the tobacco mark and no rate",
         {conIeps, Concepto("B")},
         {ieps, fueraCaja + "3"},
         1,
         {ieps, fuera + "3"},
         1},
        {"a concept of price 0",
         {Concepto("A", "0"), Concepto("B")},
         {sinPrecio + "\r\nError en la linea: 3"},
         1,
         {sinPrecio + ",Error en la linea: 3"},
         1},
    };
    for (const Caso& c : casos) {
        for (bool desatendido : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (desatendido ? " (unattended)" : ""));
            TForm8* f = Abre();
            Archivo a;
            a.conceptos = c.conceptos;
            const std::string ruta = Guarda(a, std::string("GENERAR-corte-") + (desatendido ? "1-" : "0-") +
                                                   std::to_string(&c - casos.data()) + ".txt");
            dialogs.ClearCalls();
            if (desatendido) {
                ImportaDesatendido(f, ruta);
                EXPECT_EQ(Bitacora(), Renglones(c.bitacora));
                // GenerationResult is true exactly when the case expects no log line.
                EXPECT_EQ(Unit8::GenerationResult, c.bitacora.empty());
                EXPECT_TRUE(Textos().empty());
                EXPECT_EQ(Unit8::RowCount, c.filasDesatendido);
            } else {
                Importa(f, ruta);
                EXPECT_EQ(Cajas(), c.cajas);
                EXPECT_EQ(Unit8::RowCount, c.filasVentana);
                // Only the 801-character case has this single box, and its second row holds the
                // first 800 characters.
                if (c.cajas == std::vector<std::string>{largo}) {
                    EXPECT_EQ(Unit8::ConceptTable.At(colDescripcion, 2), std::string(800, 'D'));
                }
            }
            f->Close();
            Procesa();
        }
    }
}

// Each concept line the add button leaves out is named with its reason: in a box, or unattended in
// the log, which refuses the file; the lines around it are added.
TEST_F(ImportTest, LeftOutConceptLinesAreNamedWithTheirReason) {
    const struct {
        Campos linea;
        std::string motivo;
        bool utf8 = false; // the file in UTF-8 (else Windows-1252)
    } casos[] = {
        {{"PZA", "TORNILLO", "0", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "la cantidad (0) no es un número mayor que 0"},
        {{"PZA", "TORNILLO", "-2", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "la cantidad (-2) no es un número mayor que 0"},
        {{"PZA", "TORNILLO", "dos", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "la cantidad (dos) no es un número mayor que 0"},
        {{"PZA", "TORNILLO", "2", "-5", "0", "0", "0", "0", "0", "0", "", "", ""},
         "el precio unitario (-5) no es un número mayor que 0"},
        {{"PZA", "TORNILLO", "0.333333", "0.01", "0", "0", "0", "0", "0", "0", "", "", ""},
         "su importe (0.333333 x 0.01) es 0.00 con 2 decimales"},
        {{"PZA", "", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""}, "no tiene descripción"},
        // Blanks alone are no description either.
        {{"PZA", "   ", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""}, "no tiene descripción"},
        {{"PZA", "\t", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""}, "no tiene descripción"},
        {{"PZA", " \t \t", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""}, "no tiene descripción"},
        // Nor are Unicode's spaces: the no-break space as Windows-1252 writes it (0xA0) and in UTF-8,
        // and the other spaces of a UTF-8 file.
        {{"PZA", "\u00A0\u00A0", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "no tiene descripción"},
        {{"PZA", " \u00A0\t", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "no tiene descripción",
         true},
        {{"PZA", "\u3000\u2003\u202F\u200B", "2", "10", "0", "0", "0", "0", "0", "0", "", "", ""},
         "no tiene descripción",
         true},
    };
    for (const auto& c : casos) {
        for (bool desatendido : {false, true}) {
            SCOPED_TRACE(Une(c.linea) + (desatendido ? " (unattended)" : ""));
            TForm8* f = Abre();
            Archivo a;
            a.conceptos = {Concepto("A"), c.linea, Concepto("B")};
            // Cases marked utf8 write the file in UTF-8; the others use Windows-1252.
            a.utf8 = c.utf8;
            const std::string ruta = Guarda(a, std::string("GENERAR-fuera-") + (desatendido ? "1-" : "0-") +
                                                   std::to_string(&c - casos) + ".txt");
            dialogs.ClearCalls();
            const std::string texto = "¡El concepto no se agregó a la factura: " + c.motivo + "!";
            if (desatendido) {
                ImportaDesatendido(f, ruta);
                // Unattended, the log holds the one line and the file counts as refused.
                EXPECT_EQ(Bitacora(), Renglones({texto + ",Error en la linea: 4"}));
                EXPECT_FALSE(Unit8::GenerationResult);
            } else {
                Importa(f, ruta);
                EXPECT_EQ(Cajas(), std::vector<std::string>{texto + "\r\nError en la linea: 4"});
            }
            EXPECT_EQ(Unit8::RowCount, 2);
            f->Close();
            Procesa();
        }
    }

    // An amount an earlier entry left in the box is not the line's: without a quantity the line
    // is left out, not added with an amount of 0.
    TForm8* f = Abre();
    // A stale 99.00 is left in the amount box before the import.
    f->Edit15->SetText("99.00");
    Archivo a;
    a.conceptos = {{"PZA", "TORNILLO", "0", "10", "0", "0", "0", "0", "0", "0", "", "", ""}};
    Importa(f, Guarda(a));
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_EQ(Cajas(),
              std::vector<std::string>{"¡El concepto no se agregó a la factura: la cantidad (0) no es un "
                                       "número mayor que 0!\r\nError en la linea: 3"});
}

// The receiver's RFC without the blanks around it, a leading blank as a trailing one: the same
// receiver in the editor and in the client catalogue.
TEST_F(ImportTest, TheReceiversRfcIsTakenWithoutTheBlanksAroundIt) {
    // Leading blank, trailing blank, both with lower case, and a tab: each import yields the same
    // upper-cased RFC and no RFC box.
    for (const char* rfc : {" CCC010101AB1", "CCC010101AB1 ", "  ccc010101ab1  ", "\tCCC010101AB1"}) {
        SCOPED_TRACE(std::string("[") + rfc + "]");
        TForm8* f = Abre();
        Archivo a;
        a.receptor[2] = rfc;
        dialogs.ClearCalls();
        Importa(f, Guarda(a));
        EXPECT_TRUE(Cajas().empty()) << ::testing::PrintToString(Cajas()); // no RFC message
        EXPECT_EQ(f->Edit2->Text(), "CCC010101AB1");
        f->Close();
        Procesa();
    }
    // Four imports of the same RFC leave one catalogue row, found by the trimmed RFC.
    TCliente c;
    ASSERT_TRUE(TCatalogoClientes(session).CargaPorRfc("CCC010101AB1", c));
    EXPECT_EQ(c.rfc, "CCC010101AB1");
    EXPECT_EQ(Clientes(), 1);
}

// Unattended success writes no log. A file with a bad VAT rate and a one-field concept writes both
// reasons to its own log, and a second file with the same content writes an equal log under its
// own name.
TEST_F(ImportTest, UnattendedSuccessAndOneLogPerFile) {
    TForm8* f = Abre();
    Archivo bien;
    ImportaDesatendido(f, Guarda(bien, "GENERAR-A.txt"));
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(Unit8::RowCount, 1);
    EXPECT_TRUE(Textos().empty()); // no "Usuario registrado" unattended
    // The log path is excepciones/excepcion- followed by the file name, and a good file leaves
    // none.
    EXPECT_FALSE(std::filesystem::exists(home.File("excepciones/excepcion-GENERAR-A.txt")));

    Archivo malo;
    malo.encabezado[15] = "15";
    malo.conceptos = {Concepto("A"), {"PZA"}};
    ImportaDesatendido(f, Guarda(malo, "GENERAR-B.txt"));
    EXPECT_FALSE(Unit8::GenerationResult);
    EXPECT_EQ(Unit8::RowCount, 1);
    const std::string b = Bitacora();
    // Two entries, each ending in "\n", plus the VAT text's own two breaks make 4.
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 2 + 2); // the VAT text holds two line breaks itself
    EXPECT_NE(b.find("Error en la linea: 4\n"), std::string::npos);

    ImportaDesatendido(f, Guarda(malo, "GENERAR-C.txt"));
    // GENERAR-C's log holds only its own lines, equal to B's rather than appended after them, and
    // B's log stays.
    EXPECT_EQ(Bitacora(), b);
    EXPECT_TRUE(std::filesystem::exists(home.File("excepciones/excepcion-GENERAR-B.txt")));
}

// RegisterImportedClient stores a new client upper-cased and updates the row of a known RFC. For
// an incomplete client it lists the faults in a box or in the log and stores nothing, and it never
// writes the generic RFCs.
TEST_F(ImportTest, RegisteredClients) {
    TForm8* f = Abre();
    // A new client: every text upper-cased, the e-mail address too; an empty inside number,
    // locality and telephone stored as "N/A".
    Unit8::RegisterImportedClient(Une(Receptor()), ";");
    TCliente c;
    ASSERT_TRUE(TCatalogoClientes(session).CargaPorRfc("AAA010101AB1", c));
    EXPECT_EQ(c.razon, "ACME COMERCIAL");
    EXPECT_EQ(c.rfc, "AAA010101AB1");
    EXPECT_EQ(c.noi, "N/A");
    EXPECT_EQ(c.loc, "N/A");
    EXPECT_EQ(c.tel, "N/A");
    EXPECT_EQ(c.mail, "VENTAS@ACME.MX");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuario registrado"});

    // The same RFC in another letter case updates that row.
    Campos otro = Receptor();
    // Receptor's RFC is lower case, while this one is upper case and matches the stored row.
    otro[1] = "Acme Comercial Nueva";
    otro[2] = "AAA010101AB1";
    otro[5] = "4";
    Unit8::RegisterImportedClient(Une(otro), ";");
    EXPECT_EQ(Clientes(), 1);
    ASSERT_TRUE(TCatalogoClientes(session).CargaPorRfc("AAA010101AB1", c));
    EXPECT_EQ(c.razon, "ACME COMERCIAL NUEVA");
    EXPECT_EQ(c.noi, "4");

    // An incomplete one is listed and not stored; "-checar no interior" shows with the others.
    dialogs.ClearCalls();
    // GenerationResult is set first so the registration can be seen clearing it.
    Unit8::GenerationResult = true;
    Campos malo = Receptor();
    malo[2] = "BBB020202AB2";
    // The street "AV" and the four-digit postal code 7200 are faults, and the still-empty inside
    // number is listed with them.
    malo[3] = "AV";
    malo[7] = "7200";
    Unit8::RegisterImportedClient(Une(malo), ";");
    EXPECT_FALSE(Unit8::GenerationResult);
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Revisar campos del usuario\r\n-checar dirección\r\n-checar no "
                                       "interior\r\n-checar codigo postal\r\n¡Llene los campos "
                                       "correctamente!"});
    // The catalogue still holds only the first client.
    EXPECT_EQ(Clientes(), 1);

    // Unattended, the same goes to the log.
    Unit8::SilentMode = true;
    // The log is named after the current file, so the name is set before the unattended call.
    Unit8::CurrentFileName = "GENERAR-R.txt";
    dialogs.ClearCalls();
    Unit8::RegisterImportedClient(Une(malo), ";");
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Bitacora(), "Revisar campos del usuario\r\n-checar dirección\r\n-checar no interior\r\n-checar "
                          "codigo postal\r\n¡Llene los campos correctamente!\n");
    Unit8::SilentMode = false;

    // The generic RFCs are taken from the file and never written, even when the table holds them.
    Cliente("PUBLICO EN GENERAL", "XAXX010101000");
    Archivo publico;
    publico.receptor[1] = "Mostrador";
    publico.receptor[2] = "XAXX010101000";
    dialogs.ClearCalls();
    // Imported with the window, the generic RFC shows no box, not even the registration one.
    Importa(f, Guarda(publico));
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(f->Edit1->Text(), "MOSTRADOR");
    // Two rows remain: the first client and the generic row from Cliente. The generic row keeps
    // its stored name, though the editor shows the file's MOSTRADOR.
    EXPECT_EQ(Clientes(), 2);
    ASSERT_TRUE(TCatalogoClientes(session).CargaPorRfc("XAXX010101000", c));
    EXPECT_EQ(c.razon, "PUBLICO EN GENERAL");
}
