// The cycle over a real drop folder and result folders, with a scripted invoice editor: which
// files each result folder gets, what stays in the drop folder, the logs, Facturaa, the poll.

#include "DropFolderCycle.h"
#include "Facturaa.h"
#include "ScriptedDialogs.h"
#include "TSession.h"
#include "TempFolder.h"
#include "UnattendedEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace BridgeTXT;

namespace {

// What the editor does with each file: a name listed in `rechaza` fails its import, one in
// `noTimbra` fails its generation; the rest are issued.
class EditorPrueba : public TEditorDesatendido {
public:
    std::set<std::string> rechaza, noTimbra;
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
        resultado = !rechaza.contains(fileName);
        if (!resultado)
            LogException("renglón 1 inválido", fileName);
    }
    void Genera() override {
        generados.push_back(actual);
        resultado = !noTimbra.contains(actual);
        if (!resultado)
            LogException("El servicio de timbrado rechazó el documento", actual);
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
        drop = home.MakeFolder("entrada");
        ciclo.carpeta = drop;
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
        const std::string path = home.File("excepciones/excepcion-" + name);
        return FileExists(path) ? ReadTextFile(path) : std::string();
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
    std::string drop;
    TSession session;
    EditorPrueba editor;
    TCicloTXT ciclo{editor, session};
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

// Each refused file: its copy in excepciones, the reason in its log, the file gone, the warning
// shown, automatic invoicing stopped, the poll off, and the file after it left in the folder.
TEST_F(CicloTXTTest, RefusedFilesStopAutomaticInvoicing) {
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
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.File("excepciones"));
        activa = true;
        editor = EditorPrueba();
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

TEST_F(CicloTXTTest, AFileRemovedAfterTheListingIsSkipped) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR0.txt", "GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_NE(Log("GENERAR0.txt").find("ya no está"), std::string::npos);
    EXPECT_EQ(Ventas(), (Set{"V1", "V2"}));
    EXPECT_TRUE(poll);
}

TEST_F(CicloTXTTest, AnIssuedInvoiceWhoseCopyCannotBeWrittenStaysAndIsNeverIssuedTwice) {
    // A file in the folder's place: no user, root included, can write into it.
    WriteTextFile(home.File("procesados"), "");
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_EQ(En("entrada"), (Set{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(Ventas(), Set{"V1"});
    EXPECT_NE(Log("GENERAR1.txt").find("No se pudo guardar la copia"), std::string::npos);
    EXPECT_FALSE(activa);
    EXPECT_FALSE(poll);
    // Re-armed: the file left behind is a repeated sale, the other one is issued.
    fs::remove(home.File("procesados"));
    activa = true;
    Ciclo();
    EXPECT_EQ(En("repetidos"), Set{"GENERAR1.txt"});
    EXPECT_EQ(En("procesados"), Set{"GENERAR2.txt"});
    EXPECT_EQ(editor.generados, (std::vector<std::string>{"GENERAR1.txt", "GENERAR2.txt"}));
}

TEST_F(CicloTXTTest, ASaleThatCannotBeStoredGoesToExcepciones) {
    session.Close();
    session.Open(home.File("db/otra.sqlite")); // no Facturaa there
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    EXPECT_EQ(editor.generados, std::vector<std::string>{});
    EXPECT_FALSE(activa);
    EXPECT_EQ(En("entrada"), Set{"GENERAR1.txt"});
}

TEST_F(CicloTXTTest, UntickedBoxStopsBeforeTheNextFile) {
    Suelta("GENERAR1.txt", "V1");
    activa = false;
    Ciclo();
    EXPECT_TRUE(editor.importados.empty());
    EXPECT_FALSE(poll);
    EXPECT_EQ(En("entrada"), Set{"GENERAR1.txt"});
}

} // namespace
