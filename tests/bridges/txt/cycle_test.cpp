// The cycle over a real drop folder and result folders, with a scripted invoice editor: which
// files each result folder gets, what stays in the drop folder, the logs, Facturaa, the poll.

#include "DropFolderCycle.h"
#include "ExceptionLog.h"
#include "Facturaa.h"
#include "FileContents.h"
#include "IssueJournal.h"
#include "ScriptedDialogs.h"
#include "TQuery.h"
#include "TSession.h"
#include "TempFolder.h"
#include "TrabajoTXT.h"
#include "UnattendedEditor.h"
#include "VigiaTXT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace BridgeTXT;

namespace {

// What the editor does with each file: a name listed in `rechaza` fails its import, one in
// `noTimbra` fails its generation; while `retienen` is set, every generation is refused
// before its folio, as the road refuses it while they hold the next one; the rest are issued, each
// under the next folio of serie A, which is tied to the claim before the stamp and then counted as
// filed.
class EditorPrueba : public TEditorDesatendido {
public:
    std::set<std::string> rechaza, noTimbra;
    std::optional<std::vector<std::string>> retienen;
    std::set<int>* archivados = nullptr;
    int folio = 0;
    std::map<std::string, std::string> leidos; // the bytes each import read
    bool derecho = true;
    bool abierto = false;
    bool desatendido = false;
    std::vector<std::string> importados, generados;
    std::string actual;
    bool resultado = false;

    bool PuedeFacturar() override { return derecho; }
    void Abre() override { abierto = true; }
    bool Abierto() override { return abierto; }
    void Desatendido(bool on) override { desatendido = on; }
    void Importa(const std::string& path, const std::string& fileName) override {
        EXPECT_TRUE(desatendido);
        EXPECT_TRUE(fs::exists(path));
        actual = fileName;
        importados.push_back(fileName);
        std::ifstream in(path, std::ios::binary);
        leidos[fileName].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        resultado = !rechaza.contains(fileName);
        if (!resultado)
            LogException("renglón 1 inválido", fileName);
    }
    void Genera() override {
        generados.push_back(actual);
        if (retienen)
            throw IssueJournal::EFolioHeld("Aún no se sabe si el documento A1 quedó timbrado: el servicio de "
                                           "timbrado sigue sin dar una respuesta definitiva.\nNo se emitirá "
                                           "otro documento de esta empresa hasta saberlo.",
                                           *retienen);
        ++folio;
        if (m_antesDeTimbrar)
            m_antesDeTimbrar("A", folio);
        resultado = !noTimbra.contains(actual);
        if (!resultado)
            LogException("El servicio de timbrado rechazó el documento", actual);
        else if (archivados)
            archivados->insert(folio);
    }
    bool Resultado() override { return resultado; }
    void Cierra() override { abierto = false; }
};

class CicloTXTTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        fs::create_directories(home.File("db"));
        session.Open(home.File("db/ZLQ.sqlite"));
        TFacturaa(session).CreaSiFalta();
        ciclo.carpeta = drop;
        ciclo.empresa = "AAA010101AAA";
        editor.archivados = &archivados;
        ciclo.Documento = [this](const std::string& serie, int folio, const std::string&) {
            return serie == "A" && archivados.contains(folio) ? EstadoDocumento::Archivado
                   : enCurso.contains(folio)                  ? EstadoDocumento::EnCurso
                                                              : EstadoDocumento::Ausente;
        };
        ciclo.Activa = [this] { return activa; };
        ciclo.Detiene = [this] { activa = false; };
        ciclo.Poll = [this](bool on) { poll = on; };
    }
    void TearDown() override { unsetenv("QUENTHORA_HOME"); }

    // A file in the invoice import's Windows-1252 format whose sale id is `id`.
    void Suelta(const std::string& name, const std::string& id) {
        WriteTextFile(drop + "/" + name, id + ";RECEPTOR S\xC9 SA;AAA010101AAA\r\n1;2\r\n");
    }
    // Lists the folder and runs one cycle, as the poll does.
    void Ciclo() {
        ciclo.cola = ListPendingTxtFiles(drop);
        ciclo.iniciaCiclo();
    }
    std::set<std::string> En(const std::string& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(folder), ec))
            if (e.path().filename().string().rfind("excepcion-", 0) != 0)
                names.insert(e.path().filename().string());
        return names;
    }
    std::string Log(const std::string& name) {
        const std::string path = home.File("excepciones/" + ExceptionLog::ExceptionLogName(name));
        return FileExists(path) ? ReadTextFile(path) : std::string();
    }
    static long Lineas(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }
    int Cuenta(const std::string& sql) {
        TQuery q(session);
        q.SQL.Add(sql);
        q.Open();
        return q.Fields[0].AsInteger();
    }
    // The open claims, with what their files' logs say.
    std::string Tomas() {
        std::string out;
        TQuery q(session);
        q.SQL.Add("select idventa, duenio, archivo, serie, folio, emitida from FacturaaTomas");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            for (int i = 0; i < 6; ++i)
                out += q.Fields[i].AsString() + " ";
            out += "\n" + Log(q.Fields[2].AsString());
        }
        return out;
    }
    // The sale ids of Facturaa among those the tests use.
    std::set<std::string> Ventas() {
        std::set<std::string> ids;
        for (const std::string id : {"V1", "V2", "V3", "V4"})
            if (TFacturaa(session).Conoce(id))
                ids.insert(id);
        return ids;
    }

    TempFolder home;
    std::string drop = home.MakeFolder("entrada");
    TSession session;
    EditorPrueba editor;
    std::set<int> archivados, enCurso;
    TTrabajoTXT trabajo{drop, home.Path()};
    TCicloTXT ciclo{editor, session, trabajo};
    ScriptedDialogs dialogs;
    bool activa = true;
    bool poll = false;
};

using Set = std::set<std::string>;

TEST_F(CicloTXTTest, ListsTxtFilesOfAnyCaseAndNothingElse) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.TXT", "V2");
    WriteTextFile(drop + "/GENERAR3.csv", "V3;");
    fs::create_directory(drop + "/carpeta.txt");
    const auto lista = ListPendingTxtFiles(drop);
    EXPECT_EQ(Set(lista.begin(), lista.end()), (Set{"GENERAR1.txt", "GENERAR2.TXT"}));
    EXPECT_TRUE(ListPendingTxtFiles(home.File("no-existe")).empty());
}

TEST_F(CicloTXTTest, SaleIdIsTheDecodedTextBeforeTheFirstSeparator) {
    EXPECT_EQ(IdVenta("V\xC9-1;x;y\r\n"), "V\xC3\x89-1");
    EXPECT_EQ(IdVenta("\xEF\xBB\xBFV1;x"), "V1");
    EXPECT_EQ(IdVenta("sin separador\r\n"), "");
    EXPECT_EQ(IdVenta(";x"), "");
}

TEST_F(CicloTXTTest, ThreeValidFilesAreIssuedInListingOrderThenTheEditorClosesAndThePollResumes) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.TXT", "V2");
    Suelta("GENERAR3.txt", "V3");
    WriteTextFile(drop + "/otro.csv", "x");
    const auto orden = ListPendingTxtFiles(drop);
    Ciclo();
    EXPECT_EQ(editor.importados, orden);
    EXPECT_EQ(En("procesados"), (Set{"GENERAR1.txt", "GENERAR2.TXT", "GENERAR3.txt"}));
    EXPECT_EQ(En("ignorados"), (Set{"GENERAR1.txt", "GENERAR2.TXT", "GENERAR3.txt"}));
    EXPECT_EQ(En("entrada"), Set{"otro.csv"});
    EXPECT_EQ(Ventas(), (Set{"V1", "V2", "V3"}));
    // The copies keep the dropped bytes.
    EXPECT_EQ(ReadTextFile(home.File("procesados/GENERAR1.txt")),
              "V1;RECEPTOR S\xC9 SA;AAA010101AAA\r\n1;2\r\n");
    EXPECT_FALSE(editor.abierto);
    EXPECT_FALSE(editor.desatendido);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Names as long as the file system takes: each file is issued, copied into ignorados and put away
// in procesados, and automatic invoicing goes on.
TEST_F(CicloTXTTest, TheLongestFileNamesAreIssuedCopiedAndPutAway) {
    const Set nombres = {"GENERAR" + std::string(235, 'x') + ".txt",
                         "GENERAR" + std::string(244, 'y') + ".txt"};
    int n = 0;
    for (const std::string& name : nombres)
        Suelta(name, "V" + std::to_string(++n));
    ASSERT_EQ((*nombres.begin()).size(), 246u);
    ASSERT_EQ((*nombres.rbegin()).size(), 255u);
    Ciclo();
    EXPECT_EQ(editor.generados.size(), 2u);
    EXPECT_EQ(En("procesados"), nombres);
    EXPECT_EQ(En("ignorados"), nombres);
    EXPECT_EQ(En("entrada"), Set{});
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(CicloTXTTest, ARepeatedSaleIdGoesToRepetidos) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V1");
    Ciclo();
    EXPECT_EQ(editor.generados.size(), 1u);
    EXPECT_EQ(En("procesados").size() + En("repetidos").size(), 2u);
    EXPECT_EQ(En("repetidos").size(), 1u);
    EXPECT_EQ(En("entrada"), Set{});
    EXPECT_TRUE(poll);
}

// procesados keeps every file an invoice was made from. A later file of that name of another sale is
// put beside it under a numbered name; one of the same sale is a copy sent again, which goes to
// repetidos even while its sale's claim stays open, marked issued (its closing met the database busy).
TEST_F(CicloTXTTest, NothingInProcesadosIsWrittenOver) {
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    const std::string primero = ReadTextFile(home.File("procesados/GENERAR1.txt"));
    Suelta("GENERAR1.txt", "V2");
    Ciclo();
    EXPECT_EQ(En("procesados"), (Set{"GENERAR1.txt", "GENERAR1 (2).txt"}));
    EXPECT_EQ(ReadTextFile(home.File("procesados/GENERAR1.txt")), primero);
    EXPECT_EQ(IdVenta(ReadTextFile(home.File("procesados/GENERAR1 (2).txt"))), "V2");
    EXPECT_NE(Log("GENERAR1.txt")
                  .find("En procesados ya hay un archivo GENERAR1.txt de otra venta, que se "
                        "conserva; este, de la venta \"V2\", se guardó allí como GENERAR1 (2).txt."),
              std::string::npos)
        << Log("GENERAR1.txt");
    // A name at the longest the file systems take keeps its extension when numbered.
    const std::string largo = "GENERAR" + std::string(244, 'x') + ".txt";
    Suelta(largo, "V3");
    Ciclo();
    Suelta(largo, "V4");
    Ciclo();
    EXPECT_TRUE(En("procesados").contains(largo));
    EXPECT_TRUE(En("procesados").contains("GENERAR" + std::string(240, 'x') + " (2).txt")) << Tomas();

    // V1's claim stays open, marked issued, and a copy of its file is in the work folder already.
    TQuery toma(session);
    toma.SQL.Add(
        "insert into FacturaaTomas (idventa, empresa, duenio, archivo, serie, folio, emitida, propietario) "
        "values ('V1', 'AAA010101AAA', :duenio, 'GENERAR1.txt', '', 0, 1, :propietario)");
    toma.ParamByName("duenio").SetAsInteger(trabajo.Numero());
    toma.ParamByName("propietario").SetAsString(trabajo.Duenio());
    toma.ExecSQL();
    WriteTextFile(trabajo.Ruta("GENERAR1.txt"), "V1;OTRA COPIA;AAA010101AAA\r\n1;2\r\n");
    editor.generados.clear();
    Ciclo();
    EXPECT_EQ(ReadTextFile(home.File("procesados/GENERAR1.txt")), primero);
    EXPECT_EQ(En("repetidos"), Set{"GENERAR1.txt"});
    EXPECT_NE(ReadTextFile(home.File("repetidos/GENERAR1.txt")).find("OTRA COPIA"), std::string::npos);
    EXPECT_NE(Log("GENERAR1.txt").find("El archivo GENERAR1.txt es otra copia de la venta \"V1\""),
              std::string::npos)
        << Log("GENERAR1.txt");
    EXPECT_FALSE(TFacturaa(session).Abierta("V1"));
    EXPECT_EQ(editor.generados, std::vector<std::string>{});
    EXPECT_TRUE(activa);
}

// Each refused file: its copy in excepciones, the reason in its log, the file gone, the warning
// shown, automatic invoicing stopped, the poll off, and the file after it left in the folder.
TEST_F(CicloTXTTest, RefusedFilesStopAutomaticInvoicing) {
    const std::string largoSinPrefijo = "generar" + std::string(239, 'x') + ".txt";
    const std::string largoRechazado = "GENERAR-" + std::string(238, 'y') + ".txt";
    struct Caso {
        const char* name;
        std::string id;
        bool derecho;
        bool rechazaImport;
        const char* logLine;
    };
    const Caso casos[] = {
        {"generar0001.txt", "V1", true, false, "¡no se encontro el identificador \"GENERAR\" (mayusculas)!"},
        {"GENERAR-vacio.txt", "", true, false, "identificador de la venta antes del primer"},
        {"GENERAR-largo.txt", std::string(51, 'X'), true, false, "pasa de 50 caracteres"},
        {"GENERAR-derecho.txt", "V1", false, false, "sin el derecho de facturar"},
        {"GENERAR-import.txt", "V1", true, true, "renglón 1 inválido"},
        // Names of 250 bytes: their logs' names would pass the file systems' 255.
        {largoSinPrefijo.c_str(), "V1", true, false, "(mayusculas)"},
        {largoRechazado.c_str(), "V1", true, true, "renglón 1 inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.File("excepciones"));
        activa = true;
        editor = EditorPrueba();
        editor.archivados = &archivados;
        editor.derecho = c.derecho;
        if (c.rechazaImport)
            editor.rechaza.insert(c.name);
        if (c.id.empty())
            WriteTextFile(drop + "/" + c.name, "sin separador\r\n");
        else
            Suelta(c.name, c.id);
        ciclo.cola = {c.name, "GENERAR9.txt"};
        Suelta("GENERAR9.txt", "V4");
        ciclo.iniciaCiclo();
        EXPECT_EQ(En("excepciones"), Set{c.name});
        EXPECT_NE(Log(c.name).find(c.logLine), std::string::npos) << Log(c.name);
        // One log, beside the file.
        EXPECT_EQ(std::distance(fs::directory_iterator(home.File("excepciones")), fs::directory_iterator()),
                  2);
        EXPECT_EQ(En("entrada"), Set{"GENERAR9.txt"});
        EXPECT_FALSE(activa);
        EXPECT_FALSE(poll);
        EXPECT_EQ(ciclo.cola, std::vector<std::string>{"GENERAR9.txt"});
        EXPECT_EQ(editor.generados, std::vector<std::string>{});
        EXPECT_EQ(Ventas(), Set{});
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().text, MensajeDetenida(c.name));
        EXPECT_EQ(dialogs.Messages().back().caption, " Importar Facturas");
        EXPECT_EQ(dialogs.Messages().back().icon, MsgIcon::Warning);
        // Files left: the editor stays as the handover left it.
        EXPECT_EQ(editor.abierto, c.rechazaImport);
        fs::remove(drop + "/GENERAR9.txt");
    }
}

TEST_F(CicloTXTTest, AFailedStampingIsIgnoredAndTheCorrectedFileIsIssuedLater) {
    Suelta("GENERAR1.txt", "V1");
    editor.noTimbra.insert("GENERAR1.txt");
    Ciclo();
    EXPECT_EQ(En("ignorados"), Set{"GENERAR1.txt"});
    EXPECT_EQ(En("procesados"), Set{});
    EXPECT_EQ(Ventas(), Set{});
    EXPECT_NE(Log("GENERAR1.txt").find("rechazó"), std::string::npos);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(activa);
    editor.noTimbra.clear();
    Suelta("GENERAR1b.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("procesados"), Set{"GENERAR1b.txt"});
    EXPECT_EQ(Ventas(), Set{"V1"});
}

// Earlier documents that hold the next folio make the sale wait, a sound file: it stays in the work
// folder, claimed, logged once for each thing the journal says, the file after it stays in the drop
// folder, and the poll goes on without a box; once the documents are settled the next cycle issues
// both sales once, as sales handed to "Generar Factura".
TEST_F(CicloTXTTest, ASaleMetByADocumentThatHoldsTheFolioWaitsAndIsIssuedOnce) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    const auto orden = ListPendingTxtFiles(drop);
    const std::string primero = orden.at(0), segundo = orden.at(1);
    const std::string venta = primero == "GENERAR1.txt" ? "V1" : "V2";
    struct Caso {
        std::vector<std::string> retienen;
        std::string dice;
        long lineas; // of the file's log
    };
    const std::string espera = "La venta \"" + venta + "\" del archivo " + primero + " espera a que se ";
    const Caso casos[] = {
        {{"A1"}, espera + "sepa si el documento A1 quedó timbrado: mientras no se sepa", 2},
        {{"A1"}, espera + "sepa si el documento A1 quedó timbrado", 2},
        {{"A1", "A7"}, espera + "sepa si los documentos A1 y A7 quedaron timbrados", 4},
        // Settled as the road looked, by another program.
        {{}, espera + "termine un documento anterior de esta empresa, que retiene el siguiente folio", 6},
    };
    size_t vez = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dice);
        editor.retienen = c.retienen;
        Ciclo();
        EXPECT_EQ(editor.generados, std::vector<std::string>(++vez, primero));
        EXPECT_TRUE(fs::exists(trabajo.Ruta(primero)));
        EXPECT_EQ(En("entrada"), Set{segundo});
        const std::optional<TTomaVenta> toma = TFacturaa(session).Abierta(venta);
        ASSERT_TRUE(toma);
        EXPECT_EQ(toma->serie, "");
        EXPECT_EQ(toma->propietario, trabajo.Duenio());
        EXPECT_EQ(En("excepciones"), Set{});
        const std::string log = Log(primero);
        EXPECT_NE(log.find(c.dice), std::string::npos) << log;
        EXPECT_NE(log.find("queda en " + trabajo.Carpeta()), std::string::npos) << log;
        EXPECT_EQ(log.find("No se emitirá"), std::string::npos) << log;
        EXPECT_EQ(Lineas(log), c.lineas) << log;
        EXPECT_TRUE(activa);
        EXPECT_TRUE(poll);
        EXPECT_FALSE(editor.abierto);
        EXPECT_TRUE(dialogs.Messages().empty());
    }
    editor.retienen.reset();
    Ciclo();
    EXPECT_EQ(editor.generados.size(), vez + 2);
    EXPECT_EQ(En("procesados"), (Set{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(En("ignorados"), (Set{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(En("excepciones"), Set{});
    EXPECT_EQ(En("entrada"), Set{});
    EXPECT_EQ(Ventas(), (Set{"V1", "V2"}));
    EXPECT_FALSE(TFacturaa(session).Abierta("V1"));
    EXPECT_FALSE(TFacturaa(session).Abierta("V2"));
    // It waited in a running bridge: no bridge stopped.
    EXPECT_EQ(Log(primero).find("al detenerse el puente"), std::string::npos) << Log(primero);
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A file gone before its turn (another bridge took it, or it was removed) is no exception of that
// file: it is skipped without a log.
TEST_F(CicloTXTTest, AFileRemovedAfterTheListingIsSkipped) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR0.txt", "GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_FALSE(FileExists(home.File("excepciones/" + ExceptionLog::ExceptionLogName("GENERAR0.txt"))));
    EXPECT_EQ(Ventas(), (Set{"V1", "V2"}));
    EXPECT_TRUE(poll);
}

TEST_F(CicloTXTTest, AnIssuedInvoiceWhoseFileCannotBePutAwayStaysAndIsNeverIssuedTwice) {
    // A file in the folder's place: no user, root included, can write into it.
    WriteTextFile(home.File("procesados"), "");
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_EQ(En("entrada"), Set{"GENERAR2.txt"});
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_EQ(Ventas(), Set{"V1"});
    EXPECT_NE(Log("GENERAR1.txt").find("No se pudo mover el archivo"), std::string::npos);
    EXPECT_FALSE(activa);
    EXPECT_FALSE(poll);
    // Re-armed: the file left in the work folder is put away as issued, the other one is issued.
    fs::remove(home.File("procesados"));
    activa = true;
    Ciclo();
    EXPECT_EQ(En("procesados"), (Set{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(En("repetidos"), Set{});
    EXPECT_EQ(editor.generados, (std::vector<std::string>{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_FALSE(TFacturaa(session).Abierta("V1"));
}

// Facturaa out of reach: the file waits in the work folder, nothing is issued, and it is issued
// once the table is there.
TEST_F(CicloTXTTest, ASaleThatCannotBeTakenWaitsInTheWorkFolder) {
    session.Close();
    session.Open(home.File("db/otra.sqlite")); // no Facturaa there
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    EXPECT_EQ(editor.generados, std::vector<std::string>{});
    EXPECT_FALSE(activa);
    EXPECT_EQ(En("entrada"), Set{});
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    TFacturaa(session).CreaSiFalta();
    activa = true;
    Ciclo();
    EXPECT_EQ(editor.generados, std::vector<std::string>{"GENERAR1.txt"});
    EXPECT_EQ(En("procesados"), Set{"GENERAR1.txt"});
}

TEST_F(CicloTXTTest, UntickedBoxStopsBeforeTheNextFile) {
    Suelta("GENERAR1.txt", "V1");
    activa = false;
    Ciclo();
    EXPECT_TRUE(editor.importados.empty());
    EXPECT_FALSE(poll);
    EXPECT_EQ(En("entrada"), Set{"GENERAR1.txt"});
}

// Clocks of the test's own for a watcher, and files stamped by them as a writer would stamp them at
// that moment: what the watcher takes depends on them alone, not on the machine's speed.
class VigiaConReloj {
public:
    explicit VigiaConReloj(TVigiaTXT& vigia) {
        vigia.Ahora = [this] { return m_reloj; };
        vigia.Hora = [this] { return m_hora; };
    }
    void Avanza(int ms) {
        m_reloj += std::chrono::milliseconds(ms);
        m_hora += std::chrono::milliseconds(ms);
    }
    // The file's time of last change, `antes` before the test's present hour.
    void Cambiado(const std::string& path, std::chrono::milliseconds antes = {}) const {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>((m_hora - antes).time_since_epoch()).count();
        const timespec cambio[2] = {{time_t(ns / 1000000000), long(ns % 1000000000)},
                                    {time_t(ns / 1000000000), long(ns % 1000000000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), cambio, 0), 0) << path;
    }

private:
    TVigiaTXT::Reloj::time_point m_reloj = TVigiaTXT::Reloj::now();
    std::chrono::system_clock::time_point m_hora = std::chrono::system_clock::now();
};

// The watcher over a clock of the test's own: a file is taken once its size and time stayed the same
// for two seconds, or once its time of last change is two seconds old; entries that are no regular
// files are refused with one line in their log and stay where they are.
TEST_F(CicloTXTTest, TheWatcherTakesOnlyWholeRegularFiles) {
    TVigiaTXT vigia;
    VigiaConReloj reloj(vigia);
    vigia.Anota = LogException;

    Suelta("GENERAR1.txt", "V1"); // just written
    reloj.Cambiado(drop + "/GENERAR1.txt");
    WriteTextFile(drop + "/GENERAR2.txt", "V2;viejo\r\n");
    reloj.Cambiado(drop + "/GENERAR2.txt", std::chrono::seconds(10));
    fs::create_symlink(drop + "/GENERAR2.txt", drop + "/GENERAR3.txt");
    ASSERT_EQ(::mkfifo((drop + "/GENERAR4.txt").c_str(), 0644), 0);
    fs::create_directory(drop + "/GENERAR5.txt");

    EXPECT_EQ(vigia.Listos(drop), std::vector<std::string>{"GENERAR2.txt"});
    reloj.Avanza(1500);
    // Still being written.
    std::ofstream(drop + "/GENERAR1.txt", std::ios::binary | std::ios::app) << "PZA;MAS;1;1\r\n";
    reloj.Cambiado(drop + "/GENERAR1.txt");
    EXPECT_EQ(vigia.Listos(drop), std::vector<std::string>{"GENERAR2.txt"});
    reloj.Avanza(1900);
    EXPECT_EQ(vigia.Listos(drop), std::vector<std::string>{"GENERAR2.txt"});
    reloj.Avanza(200);
    const auto listos = vigia.Listos(drop);
    EXPECT_EQ(Set(listos.begin(), listos.end()), (Set{"GENERAR1.txt", "GENERAR2.txt"}));

    for (const char* name : {"GENERAR3.txt", "GENERAR4.txt", "GENERAR5.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Log(name).find("no un archivo regular"), std::string::npos) << Log(name);
        // One line, not one a poll.
        EXPECT_EQ(Lineas(Log(name)), 1);
        std::error_code ec;
        EXPECT_TRUE(fs::symlink_status(drop + "/" + name, ec).type() != fs::file_type::not_found);
    }
    // The listing of the cycle never lists a link either.
    const auto lista = ListPendingTxtFiles(drop);
    EXPECT_EQ(Set(lista.begin(), lista.end()), (Set{"GENERAR1.txt", "GENERAR2.txt"}));
}

// A file written in three parts with pauses shorter than two seconds is read only once whole: the
// bridge's cycles run every 100 ms of the test's clock while it is written.
TEST_F(CicloTXTTest, ASlowWritersFileIsIssuedWhole) {
    const std::string partes[] = {"V1;RECEPTOR;AAA010101AAA\r\n", "1;2\r\nPZA;UNO;1;1\r\n",
                                  "PZA;DOS;1;1\r\nPZA;TRES;1;1\r\n"};
    TVigiaTXT vigia;
    VigiaConReloj reloj(vigia);
    const auto ciclos = [&](int ms) {
        for (int t = 0; t < ms && editor.importados.empty(); t += 100) {
            reloj.Avanza(100);
            ciclo.cola = vigia.Listos(drop);
            ciclo.iniciaCiclo();
        }
    };
    {
        std::ofstream out(drop + "/GENERAR1.txt", std::ios::binary);
        for (const std::string& parte : partes) {
            out << parte << std::flush;
            reloj.Cambiado(drop + "/GENERAR1.txt");
            ciclos(1900);
            EXPECT_TRUE(editor.importados.empty()) << "taken half written";
        }
    }
    ciclos(2100);
    ASSERT_EQ(editor.importados, std::vector<std::string>{"GENERAR1.txt"});
    EXPECT_EQ(editor.leidos["GENERAR1.txt"], partes[0] + partes[1] + partes[2]);
    EXPECT_EQ(ReadTextFile(home.File("procesados/GENERAR1.txt")), partes[0] + partes[1] + partes[2]);
}

// Two bridges, each with its own work folder, session and editor, over one drop folder: every file
// is taken by one of them and every sale issued once.
TEST_F(CicloTXTTest, TwoBridgesOverOneFolderIssueEverySaleOnce) {
    constexpr int kArchivos = 200;
    for (int i = 0; i < kArchivos; ++i)
        Suelta("GENERAR" + std::to_string(i) + ".txt", "V" + std::to_string(i));
    // A sale dropped twice under two names.
    Suelta("GENERAR-otra.txt", "V7");
    // Readers beside a writer, as several processes on one company need the database.
    session.Execute("PRAGMA journal_mode=WAL");
    std::atomic<int> emitidas{0};
    const auto puente = [&](std::vector<std::string>& generados) {
        TSession propia;
        propia.Open(home.File("db/ZLQ.sqlite"));
        EditorPrueba suyo;
        std::set<int> propios;
        suyo.archivados = &propios;
        TTrabajoTXT trabajoPropio(drop, home.Path());
        TCicloTXT otro(suyo, propia, trabajoPropio);
        otro.carpeta = drop;
        otro.empresa = "AAA010101AAA";
        otro.Activa = [] { return true; };
        otro.Documento = [](const std::string&, int, const std::string&) { return EstadoDocumento::Ausente; };
        for (int vuelta = 0; vuelta < 1000 && !ListPendingTxtFiles(drop).empty(); ++vuelta) {
            otro.cola = ListPendingTxtFiles(drop);
            otro.iniciaCiclo();
        }
        generados = suyo.generados;
        emitidas += int(suyo.generados.size());
    };
    std::vector<std::string> primero, segundo;
    std::thread a([&] { puente(primero); });
    std::thread b([&] { puente(segundo); });
    a.join();
    b.join();
    // A file whose sale the other bridge held, with no document yet, waited in its bridge's work
    // folder; the program's next bridge takes it over.
    Ciclo();
    EXPECT_EQ(emitidas.load(), kArchivos);
    EXPECT_FALSE(primero.empty());
    EXPECT_FALSE(segundo.empty());
    std::set<std::string> todos(primero.begin(), primero.end());
    todos.insert(segundo.begin(), segundo.end());
    EXPECT_EQ(todos.size(), size_t(kArchivos));
    EXPECT_EQ(En("procesados").size(), size_t(kArchivos));
    EXPECT_EQ(En("repetidos").size(), 1u);
    EXPECT_EQ(En("entrada"), Set{});
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), kArchivos);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0) << Tomas();
    // The races each bridge lost left no exception log: every file was issued or repeated, but for
    // the wait of a file of V7 taken while the other was on its way.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home.File("excepciones"), ec)) {
        const std::string log = e.path().filename().string();
        EXPECT_TRUE(log == "excepcion-GENERAR7.txt" || log == "excepcion-GENERAR-otra.txt") << log;
        EXPECT_NE(ReadTextFile(e.path().string()).find("está tomada por otro puente en marcha"),
                  std::string::npos);
    }
}

// A bridge stopped with a file in its work folder, in each state its claim can be left in; the next
// bridge finishes it: the sale issued once, and the file put away.
TEST_F(CicloTXTTest, WhatAStoppedBridgeLeftIsFinishedOnce) {
    enum class Toma { Ninguna, Abierta, Ligada, LigadaArchivada, LigadaEnCurso, Emitida };
    struct Caso {
        const char* name;
        Toma toma;
        bool otraCarpeta; // the stopped bridge held another work folder than the next one
        bool generaOtraVez;
        const char* carpetaFinal;
        bool yaApartado = false; // stopped after putting the file away, before closing the claim
    };
    const Caso casos[] = {
        {"sin toma", Toma::Ninguna, false, true, "procesados"},
        {"tomada", Toma::Abierta, true, true, "procesados"},
        {"ligada sin timbre", Toma::Ligada, true, true, "procesados"},
        {"ligada y archivada", Toma::LigadaArchivada, false, false, "procesados"},
        {"emitida", Toma::Emitida, true, false, "procesados"},
        {"timbre por recuperar", Toma::LigadaEnCurso, true, false, nullptr},
        {"emitida y apartada", Toma::Emitida, true, false, "procesados", true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        const std::string id = "R" + std::to_string(++n);
        const std::string name = "GENERAR-" + id + ".txt";
        // The stopped bridge: a second work folder while this fixture's stays, or this one's own.
        std::unique_ptr<TTrabajoTXT> detenido;
        if (c.otraCarpeta)
            detenido = std::make_unique<TTrabajoTXT>(drop, home.Path());
        const int duenio = detenido ? detenido->Numero() : trabajo.Numero();
        const std::string propietario = detenido ? detenido->Duenio() : trabajo.Duenio();
        const std::string carpeta = detenido ? detenido->Carpeta() : trabajo.Carpeta();
        if (c.yaApartado)
            fs::create_directories(home.File("procesados"));
        WriteTextFile(c.yaApartado ? home.File("procesados/" + name) : carpeta + "/" + name,
                      id + ";RECEPTOR;AAA010101AAA\r\n1;2\r\n");
        TFacturaa facturaa(session);
        if (c.toma != Toma::Ninguna) {
            TTomaVenta toma;
            toma.empresa = "AAA010101AAA";
            toma.duenio = duenio;
            toma.propietario = propietario;
            toma.archivo = name;
            ASSERT_TRUE(facturaa.Toma(id, toma));
        }
        if (c.toma == Toma::Ligada || c.toma == Toma::LigadaArchivada || c.toma == Toma::LigadaEnCurso)
            facturaa.Liga(id, "A", 100 + n);
        if (c.toma == Toma::LigadaArchivada)
            archivados.insert(100 + n);
        if (c.toma == Toma::LigadaEnCurso)
            enCurso.insert(100 + n);
        if (c.toma == Toma::Emitida)
            facturaa.Emitida(id);
        if (detenido) {
            // Its lock held, its files and claims are a running bridge's and nobody touches them.
            Ciclo();
            EXPECT_TRUE(c.yaApartado || fs::exists(carpeta + "/" + name));
            EXPECT_TRUE(TFacturaa(session).Abierta(id));
        }
        detenido.reset();
        editor.generados.clear();
        Ciclo();
        ciclo.iniciaCiclo();
        EXPECT_EQ(editor.generados.size(), c.generaOtraVez ? 1u : 0u);
        EXPECT_TRUE(TFacturaa(session).Conoce(id));
        if (c.carpetaFinal) {
            EXPECT_TRUE(En(c.carpetaFinal).contains(name));
            EXPECT_FALSE(TFacturaa(session).Abierta(id));
            EXPECT_FALSE(fs::exists(carpeta + "/" + name));
            // A copy in ignorados only of a file this bridge handed to "Generar Factura".
            EXPECT_EQ(En("ignorados").contains(name), c.generaOtraVez);
        } else {
            // Its stamp waits for the recovery: the file waits, logged once.
            EXPECT_TRUE(fs::exists(trabajo.Ruta(name)));
            EXPECT_NE(Log(name).find("espera la recuperación del timbre"), std::string::npos);
            EXPECT_EQ(Lineas(Log(name)), 1);
        }
        EXPECT_TRUE(activa);
    }
}

// Claims tied to documents whose stamped files are gone go by what the journal said of each, by
// its seal: V1's document refused (its folio then V2's), V2's recorded, V3's without a word (a
// claim of an earlier version). V2 is put away without a new document; V1 and V3 are invoiced
// again, and only V1's log speaks of a refusal.
TEST_F(CicloTXTTest, AClaimWhoseDocumentIsGoneGoesByWhatTheJournalSaidOfItsSeal) {
    TFacturaa facturaa(session);
    const struct {
        const char* id;
        int folio;
        const char* sello;
    } tomas[] = {{"V1", 1, "S1"}, {"V2", 1, "S2"}, {"V3", 7, "S3"}};
    for (const auto& t : tomas) {
        TTomaVenta toma;
        toma.empresa = "AAA010101AAA";
        toma.duenio = trabajo.Numero();
        toma.propietario = trabajo.Duenio();
        toma.archivo = std::string("GENERAR-") + t.id + ".txt";
        ASSERT_TRUE(facturaa.Toma(t.id, toma));
        facturaa.Liga(t.id, "A", t.folio, t.sello);
        WriteTextFile(trabajo.Ruta(toma.archivo), std::string(t.id) + ";RECEPTOR;AAA010101AAA\r\n1;2\r\n");
    }
    facturaa.Desenlace("A", 1, "S1", false);
    facturaa.Desenlace("A", 1, "S2", true);
    // Another document's seal leaves a claim as it was.
    facturaa.Desenlace("A", 7, "OTRO", true);
    facturaa.Desenlace("A", 7, "OTRO", false);
    ASSERT_FALSE(facturaa.Abierta("V3")->emitida);
    ASSERT_FALSE(facturaa.Abierta("V3")->rechazada);

    ciclo.iniciaCiclo();
    EXPECT_EQ(Set(editor.generados.begin(), editor.generados.end()),
              (Set{"GENERAR-V1.txt", "GENERAR-V3.txt"}));
    EXPECT_EQ(En("procesados"), (Set{"GENERAR-V1.txt", "GENERAR-V2.txt", "GENERAR-V3.txt"}));
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0) << Tomas();
    EXPECT_NE(Log("GENERAR-V1.txt")
                  .find("La factura A1 de la venta \"V1\" no quedó timbrada: el servicio de timbrado la "
                        "rechazó y su folio se devolvió. La venta se factura ahora."),
              std::string::npos)
        << Log("GENERAR-V1.txt");
    EXPECT_EQ(Log("GENERAR-V2.txt"), "");
    EXPECT_NE(Log("GENERAR-V3.txt").find("La factura A7 de la venta \"V3\" no se encontró timbrada"),
              std::string::npos)
        << Log("GENERAR-V3.txt");
    EXPECT_EQ(Log("GENERAR-V3.txt").find("rechaz"), std::string::npos) << Log("GENERAR-V3.txt");
}

// A bridge stopped with a claimed sale; its file reached this bridge's work folder without its
// claim, and a new bridge took the stopped one's work-folder number meanwhile. The claim is still
// the stopped bridge's, whatever bridge holds that number now: the sale is issued once, never
// filed as a repeat.
TEST_F(CicloTXTTest, AClaimWhoseFolderNumberANewBridgeTookIsIssuedNotRepeated) {
    const std::string name = "GENERAR-V1.txt";
    auto detenido = std::make_unique<TTrabajoTXT>(drop, home.Path());
    const int numero = detenido->Numero();
    TTomaVenta toma;
    toma.empresa = "AAA010101AAA";
    toma.duenio = numero;
    toma.propietario = detenido->Duenio();
    toma.archivo = name;
    ASSERT_TRUE(TFacturaa(session).Toma("V1", toma));
    detenido.reset();
    WriteTextFile(trabajo.Ruta(name), "V1;RECEPTOR;AAA010101AAA\r\n1;2\r\n");
    TTrabajoTXT nuevo(drop, home.Path());
    ASSERT_EQ(nuevo.Numero(), numero);
    ASSERT_NE(nuevo.Duenio(), toma.propietario);

    ciclo.iniciaCiclo();
    EXPECT_EQ(editor.generados, std::vector<std::string>{name});
    EXPECT_EQ(En("procesados"), Set{name});
    EXPECT_EQ(En("repetidos"), Set{});
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0) << Tomas();
    EXPECT_NE(Log(name).find("quedó sin factura al detenerse el puente"), std::string::npos);
}

// The files of a stopped bridge's work folder move into the next bridge's with their claims, in
// that order: a claim of a stopped bridge passes to the bridge that moves its file, one of a
// running bridge keeps its file where it lies (logged once), and a file without a claim moves.
TEST_F(CicloTXTTest, AStoppedBridgesFilesMoveWithTheirClaims) {
    auto detenido = std::make_unique<TTrabajoTXT>(drop, home.Path());
    const std::string carpeta = detenido->Carpeta();
    TTrabajoTXT enMarcha(drop, home.Path());
    struct Caso {
        const char* id;
        std::string propietario; // empty: no claim
        bool sigue;              // the claim's bridge runs: the file stays
    };
    const Caso casos[] = {
        {"V1", detenido->Duenio(), false},
        {"V2", enMarcha.Duenio(), true},
        {"V3", "", false},
    };
    for (const Caso& c : casos) {
        const std::string name = std::string("GENERAR-") + c.id + ".txt";
        WriteTextFile(carpeta + "/" + name, std::string(c.id) + ";RECEPTOR;AAA010101AAA\r\n1;2\r\n");
        if (c.propietario.empty())
            continue;
        TTomaVenta toma;
        toma.empresa = "AAA010101AAA";
        toma.propietario = c.propietario;
        toma.archivo = name;
        ASSERT_TRUE(TFacturaa(session).Toma(c.id, toma));
    }
    detenido.reset();
    std::map<std::string, std::string> propietarios; // the claim's owner as each file moved
    const std::vector<std::string> tomados =
        trabajo.Pendientes([&](const std::string& ruta, const std::string& nombre) {
            // What the cycle asks before a move, seen at that moment.
            const bool mueve = ciclo.Adopta(ruta, nombre);
            const std::optional<TTomaVenta> toma = TFacturaa(session).Abierta(IdVenta(ReadTextFile(ruta)));
            propietarios[nombre] = toma ? toma->propietario : "";
            return mueve;
        });
    EXPECT_EQ(Set(tomados.begin(), tomados.end()), (Set{"GENERAR-V1.txt", "GENERAR-V3.txt"}));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const std::string name = std::string("GENERAR-") + c.id + ".txt";
        EXPECT_EQ(fs::exists(carpeta + "/" + name), c.sigue);
        EXPECT_EQ(fs::exists(trabajo.Ruta(name)), !c.sigue);
        EXPECT_EQ(propietarios[name], c.propietario.empty() ? ""
                                      : c.sigue             ? c.propietario
                                                            : trabajo.Duenio());
    }
    EXPECT_NE(Log("GENERAR-V2.txt").find("está tomada por otro puente en marcha"), std::string::npos);
    trabajo.Pendientes(
        [this](const std::string& ruta, const std::string& nombre) { return ciclo.Adopta(ruta, nombre); });
    EXPECT_EQ(Lineas(Log("GENERAR-V2.txt")), 1);
}

// Whether the bridge that owns a claim runs: a bridge of this program while it is open, a bridge of
// another program while that program holds its owner lock; a name of no bridge never.
TEST_F(CicloTXTTest, AClaimsOwnerRunsWhileItsBridgeIsOpenAndItsProgramHoldsItsLock) {
    auto cerrado = std::make_unique<TTrabajoTXT>(drop, home.Path());
    const std::string deCerrado = cerrado->Duenio();
    cerrado.reset();
    // Another program's owner lock, held or left by a program that was killed.
    const std::string trabajoDiario = home.File("trabajo");
    fs::create_directories(trabajoDiario);
    const int candado = ::open((trabajoDiario + "/p999999-0123abcd.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(candado, 0);
    ASSERT_EQ(::flock(candado, LOCK_EX), 0);
    WriteTextFile(trabajoDiario + "/p999998-4567cdef.lock", "");
    struct Caso {
        std::string duenio;
        bool vivo;
    };
    const Caso casos[] = {
        {trabajo.Duenio(), true},
        {deCerrado, false},
        {"p999999-0123abcd.1", true},
        {"p999998-4567cdef.1", false}, // its lock file, free
        {"p999997-89abcdef.1", false}, // no lock file
        {"", false},                   // let go by its bridge
        {"2", false},                  // a work-folder number of an earlier version
        {"../p999999-0123abcd.1", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.duenio);
        EXPECT_EQ(trabajo.Vivo(c.duenio), c.vivo);
    }
    ::close(candado);
    EXPECT_FALSE(trabajo.Vivo("p999999-0123abcd.1"));
}

// A bridge that closes while its program runs on is gone to that program at once: its next bridge
// takes the folder. To other programs its claims are a running bridge's until the program ends, so
// the folder stays locked until then (the process lets it go after the program's owner lock), unless
// its claims were let go.
TEST_F(CicloTXTTest, AClosedBridgesFolderStaysLockedToOtherProgramsWhileItsClaimsBearTheProgramsName) {
    // What another program sees of a work folder's lock.
    const auto bloqueada = [this](int numero) {
        const int fd = ::open(home.File("trabajotxt/" + std::to_string(numero) + ".lock").c_str(), O_RDWR);
        const bool libre = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !libre;
    };
    auto cerrado = std::make_unique<TTrabajoTXT>(drop, home.Path());
    const int numero = cerrado->Numero();
    WriteTextFile(cerrado->Ruta("GENERAR-V1.txt"), "V1;RECEPTOR;AAA010101AAA\r\n1;2\r\n");
    cerrado.reset();
    EXPECT_TRUE(bloqueada(numero));
    // Its files are this program's to finish.
    EXPECT_TRUE(trabajo.HayPendientes());
    EXPECT_EQ(trabajo.Pendientes(), std::vector<std::string>{"GENERAR-V1.txt"});
    EXPECT_TRUE(bloqueada(numero));
    {
        TTrabajoTXT siguiente(drop, home.Path());
        EXPECT_EQ(siguiente.Numero(), numero);
        EXPECT_TRUE(bloqueada(numero));
    }
    EXPECT_TRUE(bloqueada(numero));
    // Its claims let go, a bridge closed names nobody.
    auto liberado = std::make_unique<TTrabajoTXT>(drop, home.Path());
    ASSERT_EQ(liberado->Numero(), numero);
    liberado->TomasLiberadas();
    liberado.reset();
    EXPECT_FALSE(bloqueada(numero));
}

// A sale dropped again while a claim on it is open goes to repetidos only once a document of it
// exists (the claim says issued, or its document is filed). Until then the file waits in the work
// folder, logged once, naming who holds the sale and with which file; it goes to repetidos once that
// sale is issued, and is invoiced when the sale is let go. A stopped bridge's claim whose file no work
// folder holds is finished with the file dropped again: its sale invoiced once. Of a claim of another
// program that is still open, only that is said: its bridge may have stopped.
TEST_F(CicloTXTTest, ASaleDroppedAgainIsRepeatedOnlyOnceItHasADocument) {
    TTrabajoTXT enMarcha(drop, home.Path());
    const std::string detenido = TTrabajoTXT(drop, home.Path()).Duenio();
    // A bridge of another program that is still open (its owner lock held): whether that bridge runs
    // or stopped is not known here.
    fs::create_directories(home.File("trabajo"));
    const int otroPrograma =
        ::open(home.File("trabajo/p999999-0123abcd.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(otroPrograma, 0);
    ASSERT_EQ(::flock(otroPrograma, LOCK_EX), 0);
    const std::string deOtroPrograma = "p999999-0123abcd.1";
    enum class Fin { Emitida, Suelta };
    struct Caso {
        const char* id;
        std::string propietario;
        bool archivada;    // its claim is tied to a document that is filed
        bool emitida;      // its claim says issued
        const char* ahora; // where the file goes at once; null: it waits
        const char* quien; // who holds the sale while the file waits
        Fin fin;           // what becomes of that sale then
    };
    const Caso casos[] = {
        {"D1", enMarcha.Duenio(), false, false, nullptr, " por otro puente en marcha", Fin::Emitida},
        {"D2", enMarcha.Duenio(), false, false, nullptr, " por otro puente en marcha", Fin::Suelta},
        {"D3", trabajo.Duenio(), false, false, nullptr, "", Fin::Emitida},
        {"D4", enMarcha.Duenio(), true, false, "repetidos", "", Fin::Emitida},
        {"D5", detenido, false, true, "repetidos", "", Fin::Emitida},
        {"D6", detenido, false, false, "procesados", "", Fin::Suelta},
        {"D7", deOtroPrograma, false, false, nullptr, " por un puente de otro programa que sigue abierto",
         Fin::Suelta},
    };
    int folio = 50;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const std::string name = std::string("GENERAR-") + c.id + ".txt";
        const std::string primero = std::string("GENERAR-") + c.id + "-primero.txt";
        TFacturaa facturaa(session);
        TTomaVenta toma;
        toma.empresa = "AAA010101AAA";
        toma.propietario = c.propietario;
        toma.archivo = primero;
        ASSERT_TRUE(facturaa.Toma(c.id, toma));
        facturaa.Liga(c.id, "A", ++folio);
        if (c.archivada)
            archivados.insert(folio);
        if (c.emitida)
            facturaa.Emitida(c.id);
        Suelta(name, c.id);
        editor.generados.clear();
        Ciclo();
        if (c.ahora) {
            EXPECT_TRUE(En(c.ahora).contains(name)) << Log(name);
            EXPECT_FALSE(fs::exists(trabajo.Ruta(name)));
            EXPECT_EQ(editor.generados.size(), std::string(c.ahora) == "procesados" ? 1u : 0u);
            continue;
        }
        EXPECT_EQ(En("repetidos").contains(name), false);
        EXPECT_TRUE(fs::exists(trabajo.Ruta(name)));
        EXPECT_NE(Log(name).find(std::string("La venta \"") + c.id + "\" del archivo " + name +
                                 " está tomada" + c.quien + " con el archivo " + primero +
                                 " y aún no tiene factura."),
                  std::string::npos)
            << Log(name);
        Ciclo();
        EXPECT_EQ(Lineas(Log(name)), 1);
        EXPECT_EQ(editor.generados, std::vector<std::string>{});
        if (c.fin == Fin::Emitida) {
            facturaa.Emitida(c.id);
            facturaa.Cierra(c.id);
        } else {
            facturaa.Suelta(c.id);
        }
        Ciclo();
        EXPECT_FALSE(fs::exists(trabajo.Ruta(name)));
        EXPECT_EQ(En("repetidos").contains(name), c.fin == Fin::Emitida);
        EXPECT_EQ(En("procesados").contains(name), c.fin == Fin::Suelta);
        EXPECT_EQ(editor.generados.size(), c.fin == Fin::Suelta ? 1u : 0u);
    }
    EXPECT_NE(
        Log("GENERAR-D6.txt")
            .find("La venta \"D6\" quedó tomada con el archivo GENERAR-D6-primero.txt por un puente que "
                  "se detuvo, y ese archivo no está en ninguna carpeta de trabajo; la venta se termina "
                  "con el archivo GENERAR-D6.txt."),
        std::string::npos)
        << Log("GENERAR-D6.txt");
    // Of a bridge of another program, what the file waits for should that bridge have stopped.
    EXPECT_NE(Log("GENERAR-D7.txt")
                  .find("este archivo. Si ese puente está detenido, la venta espera a que se active de nuevo "
                        "su facturación automática o a que termine ese programa."),
              std::string::npos)
        << Log("GENERAR-D7.txt");
    EXPECT_EQ(Log("GENERAR-D1.txt").find("Si ese puente está detenido"), std::string::npos);
    // The running bridge's claim of D4 is its own to close.
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1) << Tomas();
    EXPECT_TRUE(activa);
    ::close(otroPrograma);
}

// Where the document a claim was tied to stands: its stamped file or its report row make it filed;
// the stamp journal's entry still stamping makes it wait; nothing of it lets the sale be issued.
TEST_F(CicloTXTTest, TheDocumentOfAClaimIsFiledOnItsWayOrAbsent) {
    const std::string rfc = "AAA010101AAA";
    const auto estado = [&](int folio) { return DocumentoDe(session, home.Path(), rfc, rfc, "A", folio); };
    EXPECT_EQ(estado(1), EstadoDocumento::Ausente);
    fs::create_directories(home.File("xmlexped/" + rfc));
    WriteTextFile(home.File("xmlexped/" + rfc + "/A1-6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.xml"), "<x/>");
    WriteTextFile(home.File("xmlexped/" + rfc + "/A10.xml"), "<x/>"); // no UUID name: not A1's
    session.Execute("create table \"" + rfc + "CFD_Reports\" (serie text, folio integer)");
    session.Execute("insert into \"" + rfc + "CFD_Reports\" values ('A', 2)");
    session.Execute("create table \"" + rfc + "ctr_emision\" (serie text, folio integer, estado text)");
    session.Execute("insert into \"" + rfc +
                    "ctr_emision\" values ('A', 3, 'timbrando'), ('A', 4, 'devuelto')");
    EXPECT_EQ(estado(1), EstadoDocumento::Archivado);
    EXPECT_EQ(estado(2), EstadoDocumento::Archivado);
    EXPECT_EQ(estado(3), EstadoDocumento::EnCurso);
    EXPECT_EQ(estado(4), EstadoDocumento::Ausente);
    EXPECT_EQ(estado(10), EstadoDocumento::Ausente);
}

// A claim that keeps its document's seal is finished by that document alone: another document of
// its folio (its folio handed back and taken again), filed or on its way, leaves the sale to be
// issued; its own, stamping, recorded, filed or waiting in the pending folder, does not.
TEST_F(CicloTXTTest, TheDocumentOfASealedClaimIsItsOwnNotItsFolios) {
    const std::string rfc = "AAA010101AAA";
    const auto sellado = [](const std::string& sello) {
        return "<cfdi:Comprobante serie=\"A\" sello=\"" + sello + "\"/>";
    };
    const auto timbrado = [](const std::string& sello) {
        return "<cfdi:Comprobante sello=\"" + sello +
               "\"><tfd:TimbreFiscalDigital UUID=\"x\"/></cfdi:Comprobante>";
    };
    session.Execute("create table \"" + rfc + "CFD_Reports\" (serie text, folio integer)");
    session.Execute("create table \"" + rfc +
                    "ctr_emision\" (serie text, folio integer, estado text, solicitud text)");
    fs::create_directories(home.File("xmlexped/" + rfc));
    fs::create_directories(home.File("pendientes/" + rfc));
    const auto entrada = [&](int folio, const std::string& estado, const std::string& sello) {
        TQuery q(session);
        q.SQL.Add("insert into \"" + rfc + "ctr_emision\" values ('A', :folio, :estado, :solicitud)");
        q.ParamByName("folio").SetAsInteger(folio);
        q.ParamByName("estado").SetAsString(estado);
        q.ParamByName("solicitud").SetAsString(sello.empty() ? std::string() : sellado(sello));
        q.ExecSQL();
    };
    const auto archivo = [&](const std::string& carpeta, int folio, const std::string& sello) {
        WriteTextFile(home.File(carpeta + "/" + rfc + "/A" + std::to_string(folio) +
                                "-6F1B2C3D-4E5F-4A6B-8C7D-" + std::to_string(100000000000 + folio) + ".xml"),
                      timbrado(sello));
        session.Execute("insert into \"" + rfc + "CFD_Reports\" values ('A', " + std::to_string(folio) + ")");
    };
    // Another document holds each folio now; the claim's own is "PROPIO" where it lies.
    entrada(1, "devuelto", "");
    archivo("xmlexped", 2, "OTRO");
    entrada(3, "timbrando", "OTRO");
    entrada(4, "registrado", "OTRO");
    entrada(5, "timbrando", "PROPIO");
    entrada(6, "registrado", "PROPIO");
    archivo("xmlexped", 7, "PROPIO");
    archivo("pendientes", 8, "PROPIO");
    archivo("xmlexped", 9, "OTRO");
    archivo("pendientes", 9, "OTRA-COPIA");
    const struct {
        int folio;
        EstadoDocumento estado;
    } casos[] = {
        {1, EstadoDocumento::Ausente},   {2, EstadoDocumento::Ausente},   {3, EstadoDocumento::Ausente},
        {4, EstadoDocumento::Ausente},   {5, EstadoDocumento::EnCurso},   {6, EstadoDocumento::Archivado},
        {7, EstadoDocumento::Archivado}, {8, EstadoDocumento::Archivado}, {9, EstadoDocumento::Ausente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.folio);
        EXPECT_EQ(DocumentoDe(session, home.Path(), rfc, rfc, "A", c.folio, "PROPIO"), c.estado);
    }
    // A claim of an earlier version, without a seal, still goes by its folio.
    EXPECT_EQ(DocumentoDe(session, home.Path(), rfc, rfc, "A", 2), EstadoDocumento::Archivado);
    EXPECT_EQ(DocumentoDe(session, home.Path(), rfc, rfc, "A", 3), EstadoDocumento::EnCurso);
    // The seal a claim keeps is the one the journal holds for its document.
    EXPECT_EQ(SelloDelDiario(session, rfc, "A", 5), "PROPIO");
    EXPECT_EQ(SelloDelDiario(session, rfc, "A", 1), "");
    EXPECT_EQ(SelloDelDiario(session, rfc, "A", 99), "");
}

} // namespace

// The disk check's small file is new and of a name nobody knows beforehand: links planted under the
// names a check could take leave their targets as they were, and the check leaves nothing behind.
TEST_F(CicloTXTTest, TheDiskCheckWritesNothingThroughAPlantedLink) {
    const std::string contenido(300000, 'x');
    const std::string destino = home.File("otro.dat");
    std::ofstream(destino, std::ios::binary) << contenido;
    const std::string vigilada = home.MakeFolder("vigilada");
    const std::string enlace = vigilada + "/.prueba-escritura-" + std::to_string(::getpid());
    fs::create_symlink(destino, enlace);
    fs::create_symlink(home.File("no-existe.dat"), enlace + "-suelto");
    EXPECT_EQ(BridgeTXT::ProblemaDeDisco(vigilada), "");
    EXPECT_EQ(ReadFileContents(destino).value_or(""), contenido);
    EXPECT_FALSE(fs::exists(home.File("no-existe.dat")));
    Set quedan;
    for (const auto& e : fs::directory_iterator(vigilada))
        quedan.insert(e.path().filename().string());
    EXPECT_EQ(quedan,
              (Set{fs::path(enlace).filename().string(), fs::path(enlace).filename().string() + "-suelto"}));
}
