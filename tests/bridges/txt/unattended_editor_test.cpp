// The cycle with the program's own invoice editor, unattended, over a real drop folder: Windows-1252
// files in the invoice import format, issued against a copy of the stamping client.

#include "BridgeTXT.h"
#include "CodePage.h"
#include "CompanyTables.h"
#include "ConceptCatalogue.h"
#include "DropFolderCycle.h"
#include "DropFolderFixture.h"
#include "ExceptionLog.h"
#include "Facturaa.h"
#include "FigureCheck.h"
#include "FileContents.h"
#include "ForeignLog.h"
#include "Format.h"
#include "Forms.h"
#include "InputHold.h"
#include "IssueJournal.h"
#include "IssueJournalKinds.h"
#include "IssuedChecks.h"
#include "Program.h"
#include "RoadFixture.h"
#include "ScreenShot.h"
#include "ShellCommand.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "TestProcess.h"
#include "TrabajoTXT.h"
#include "TxtSample.h"
#include "UnattendedInvoiceEditor.h"
#include "Unit1.h"
#include "Unit8State.h"
#include "WindowsToCome.h"
#include "bstr.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The program's editor, remembering whether it was ever mapped.
class EditorVigilado : public BridgeTXT::TEditorFactura {
public:
    bool mapeado = false;
    void Abre() override {
        TEditorFactura::Abre();
        mapeado = mapeado || (Form8 && Form8->Visible());
    }
    void Genera() override {
        mapeado = mapeado || (Form8 && Form8->Visible());
        TEditorFactura::Genera();
    }
};

class UnattendedBridgeTest : public DropFolderFixture<EditorVigilado> {
protected:
    // One cash invoice of the main office's series A to the test receiver, sale id first.
    void Suelta(const std::string& name, const std::string& idVenta,
                const std::string& descripcion = txttest::kDescripcion, bool utf8 = false) {
        std::ofstream(drop + "/" + name, std::ios::binary) << txttest::Venta(idVenta, descripcion, utf8);
    }
    std::vector<std::string> En(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(folder), ec))
            if (e.path().filename().string().rfind("excepcion-", 0) != 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Facturadas() { return Cuenta("select count(*) from Facturaa"); }
    std::string Log(const std::string& name) {
        return ReadFileContents(home.File("excepciones/" + ExceptionLog::ExceptionLogName(name)))
            .value_or("");
    }
};

using Names = std::vector<std::string>;

TEST_F(UnattendedBridgeTest, ThreeFilesAreIssuedWithoutABoxAndTheEditorIsNeverMapped) {
    IssueRoadOutput = true; // each issued invoice gets its PDF, as in the running program
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    Suelta("GENERAR3.txt", "V3");
    const auto orden = BridgeTXT::ListPendingTxtFiles(drop);
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt", "GENERAR3.txt"}));
    EXPECT_EQ(En("ignorados"), (Names{"GENERAR1.txt", "GENERAR2.txt", "GENERAR3.txt"}));
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(Facturadas(), 3) << Log("GENERAR1.txt") << Log("GENERAR2.txt") << Log("GENERAR3.txt");
    // One PDF beside each filed document.
    size_t pdfs = 0;
    for (const auto& e : fs::directory_iterator(home.File(std::string("pdfexped/") + kClave)))
        if (e.path().extension() == ".pdf" &&
            ReadFileContents(e.path().string()).value_or("").rfind("%PDF-", 0) == 0)
            ++pdfs;
    EXPECT_EQ(pdfs, 3u);
    EXPECT_FALSE(editor.mapeado);
    EXPECT_EQ(Form8, nullptr);
    EXPECT_FALSE(Unit8::SilentMode);
    EXPECT_FALSE(Unit8::ImportFromFile);
    EXPECT_EQ(Unit8::CurrentFileName, orden.back());
    EXPECT_TRUE(poll);
    // The copies keep the dropped Windows-1252 bytes.
    EXPECT_NE(ReadFileContents(home.File("procesados/GENERAR1.txt"))
                  ->find("\xD1"
                         "AND\xDA"),
              std::string::npos);
}

// The company database is checked, repaired and backed up by the tools every SQLite user has: after
// issuing and importing, the stock sqlite3 shell checks it, vacuums it, writes the concept
// catalogue and restores a dump of it that the program opens. A database of an earlier version,
// whose catalogue was indexed under the program's collation, loses that index at opening.
TEST_F(UnattendedBridgeTest, StockSqliteChecksVacuumsWritesAndRestoresTheCompanyDatabase) {
    session.CreateLookupIndex("dbconcept", "conceptos");
    CreateCompanyTables(session, kClave, 1, 2026);
    Suelta("GENERAR1.txt", "V1", "TORNILLO ÑANDÚ");
    Suelta("GENERAR2.txt", "V2", "tornillo ñandú");
    Ciclo();
    ASSERT_EQ(Facturadas(), 2) << Log("GENERAR1.txt") << Log("GENERAR2.txt");
    ASSERT_EQ(Cuenta("select count(*) from dbconcept"), 1);

    const std::string db = home.File("db/ZLQ.sqlite");
    const auto sqlite = [](const std::string& file, const std::string& sql) {
        return RunShellCommand("sqlite3 -bail '" + file + "' \"" + sql + "\" 2>&1");
    };
    const ShellCommandResult check = sqlite(db, "pragma integrity_check;");
    EXPECT_TRUE(check.Succeeded()) << check.output;
    EXPECT_EQ(check.output, "ok\n");
    for (const char* sql : {"VACUUM;", "REINDEX;",
                            "insert into dbconcept (conceptos, precio) values ('BROCA', '7.25');"
                            "delete from dbconcept where conceptos = 'BROCA';"}) {
        const ShellCommandResult run = sqlite(db, sql);
        EXPECT_TRUE(run.Succeeded()) << sql << ": " << run.output;
        EXPECT_EQ(run.output, "") << sql;
    }
    const std::string copy = home.File("db/copia.sqlite");
    const ShellCommandResult restore =
        RunShellCommand("sqlite3 -bail '" + db + "' .dump | sqlite3 -bail '" + copy + "' 2>&1");
    ASSERT_TRUE(restore.Succeeded()) << restore.output;
    EXPECT_EQ(sqlite(copy, "pragma integrity_check;").output, "ok\n");

    // The program opens the copy, finds its catalogue's rows ignoring letter case and keeps one
    // row per description.
    TSession restored("COPIA");
    restored.Open(copy);
    CreateCompanyTables(restored, kClave, 1, 2026);
    std::string precio;
    EXPECT_TRUE(TCatalogoConceptos(restored).Precio("Tornillo Ñandú", precio));
    TCatalogoConceptos(restored).Guarda("TORNILLO ñANDÚ", precio);
    {
        TLoteCatalogo lote(&restored);
        TCatalogoConceptos(restored).Guarda("tornillo ÑANDÚ", precio);
        TCatalogoConceptos(restored).Guarda("TUERCA", "1.00");
        lote.Escribe();
    }
    TQuery q(restored);
    q.SQL.SetText("select conceptos from dbconcept order by rowid");
    EXPECT_EQ(FirstColumnTexts(q), (std::vector<std::string>{"tornillo ÑANDÚ", "TUERCA"}));
    EXPECT_EQ(Facturadas(), 2);
    restored.Close();
    EXPECT_EQ(sqlite(copy, "pragma integrity_check;").output, "ok\n");
    fs::remove(copy);
}

TEST_F(UnattendedBridgeTest, AStampingFailureIsIgnoredAndTheCorrectedFileIsIssued) {
    Suelta("GENERAR1.txt", "V1");
    IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::u16string&) {
        return bstr::FromUtf8("Error 501: no quedan timbres para la serie");
    };
    Ciclo();
    // The refusal is the one box the unattended editor still shows.
    EXPECT_EQ(Textos(), Names{"Error 501: no quedan timbres para la serie"});
    EXPECT_EQ(En("ignorados"), Names{"GENERAR1.txt"});
    EXPECT_EQ(En("procesados"), Names{});
    EXPECT_EQ(Facturadas(), 0);
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);

    IssueStamping::Call = client->AsCall();
    Suelta("GENERAR1-corregido.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("procesados"), Names{"GENERAR1-corregido.txt"});
    EXPECT_EQ(Facturadas(), 1);
    // The same sale dropped again is not invoiced twice.
    Suelta("GENERAR1-otra-vez.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1-otra-vez.txt"});
    EXPECT_EQ(Facturadas(), 1);
}

// The service could not use its ledger (another database's -wal lies beside it) and stamped
// nothing: no fault of the sale, and every sale after it would meet the same. The sale is not put
// away as not issued: its file stays claimed in the work folder, the next one stays in the drop
// folder, and automatic invoicing stops with the service's answer, which names the ledger. Once the
// ledger is set right and the bridge armed again, both sales are invoiced, once each.
TEST_F(UnattendedBridgeTest, AServiceThatCannotUseItsLedgerStopsTheBridgeAndKeepsTheSale) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    const std::string ledger = home.File("Lib/TimbradoZLQ.sqlite");
    IssueStamping::Call = [ledger](bool, const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::u16string&) {
        return bstr::FromUtf8(
            "Error 901: el servicio de timbrado no puede usar su libro de timbres y no timbró "
            "la solicitud: La base de datos " +
            ledger + " no se abrió: el archivo " + ledger +
            "-wal que tiene al lado es de otra base de datos. No se escribió nada en "
            "ninguno de los dos archivos.");
    };
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0].rfind("¡No se timbró la factura del archivo GENERAR1.txt: Error 901: ", 0), 0u)
        << Textos()[0];
    EXPECT_NE(Textos()[0].find(ledger + "-wal que tiene al lado es de otra base de datos"), std::string::npos)
        << Textos()[0];
    EXPECT_NE(Textos()[0].find("¡Facturacion automatica detenida!"), std::string::npos) << Textos()[0];
    EXPECT_FALSE(activa);
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_EQ(En("entrada"), Names{"GENERAR2.txt"});
    EXPECT_EQ(En("ignorados"), Names{});
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_NE(Log("GENERAR1.txt").find(ledger), std::string::npos) << Log("GENERAR1.txt");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 0);

    IssueStamping::Call = client->AsCall();
    activa = true;
    dialogs.ClearCalls();
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"})) << Log("GENERAR1.txt");
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(Facturadas(), 2);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
}

// An answer of the service that leaves the stamp unknown even when asked again: the sale stays
// claimed by its document and its file waits, the log says the document may be stamped, and the next
// program's recovery files it once; the same sale dropped again is not invoiced twice.
TEST_F(UnattendedBridgeTest, AStampLeftUnknownKeepsTheSaleUntilItsDocumentIsFiled) {
    Suelta("GENERAR1.txt", "V1");
    IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::u16string&) {
        return bstr::FromUtf8("Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de "
                              "timbres: la base de datos está ocupada por otro proceso");
    };
    Ciclo();
    const std::string log = Log("GENERAR1.txt");
    EXPECT_NE(log.find("No se sabe si el documento A1 quedó timbrado"), std::string::npos) << log;
    EXPECT_NE(log.find("ocupada por otro proceso"), std::string::npos) << log;
    EXPECT_EQ(En("ignorados"), Names{});
    EXPECT_EQ(En("procesados"), Names{});
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_FALSE(activa);

    // The program ends; the next one, with the service answering, files the document first and
    // puts the sale's file away.
    IssueStamping::Call = client->AsCall();
    IssueJournal::EndProgramForTesting();
    activa = true;
    Ciclo();
    EXPECT_EQ(En("procesados"), Names{"GENERAR1.txt"}) << Log("GENERAR1.txt");
    EXPECT_EQ(Facturadas(), 1);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    Suelta("GENERAR1-otra-vez.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1-otra-vez.txt"});
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

// One bridge and two sales while the service is busy (it answers that its ledger is held by
// another process). The first sale's stamp stays unknown: automatic invoicing stops saying so, not
// as a file it could not read. Armed again with the service still busy, the second sale waits for
// that document: its file stays in the work folder, claimed, the poll goes on, and the reservation
// of a folio is refused the same way. Once the service answers, the next cycle files the first
// document and issues the second: both sales invoiced once, none in excepciones, and only the one
// handed to "Generar Factura" copied into ignorados.
TEST_F(UnattendedBridgeTest, WithTheServiceBusyTwoSalesWaitAndAreInvoicedOnceWhenItAnswers) {
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    bool ocupado = true;
    const IssueStamping::StampCall servicio = client->AsCall();
    IssueStamping::Call = [&](bool prueba, const std::string& id, const std::string& palabra,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& pedido) {
        if (ocupado)
            return bstr::FromUtf8("Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de "
                                  "timbres: la base de datos está ocupada por otro proceso");
        return servicio(prueba, id, palabra, rfc, serie, pedido);
    };
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(
        Textos()[0].rfind("¡No se sabe aún si quedó timbrada la factura A1 del archivo GENERAR1.txt!", 0), 0u)
        << Textos()[0];
    EXPECT_EQ(Textos()[0].find("lectura de archivo"), std::string::npos) << Textos()[0];
    EXPECT_FALSE(activa);
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_EQ(En("entrada"), Names{"GENERAR2.txt"});

    activa = true;
    dialogs.ClearCalls();
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR2.txt")));
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(En("excepciones"), Names{});
    const std::optional<BridgeTXT::TTomaVenta> toma = BridgeTXT::TFacturaa(session).Abierta("V2");
    ASSERT_TRUE(toma);
    EXPECT_EQ(toma->serie, "");
    const std::string log = Log("GENERAR2.txt");
    EXPECT_EQ(log.rfind("La venta \"V2\" del archivo GENERAR2.txt espera a que se sepa si el documento A1 "
                        "quedó timbrado",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("ocupada por otro proceso"), std::string::npos) << log;
    EXPECT_EQ(IssueJournal::DocumentsHoldingFolio(Company()), Names{"A1"});
    try {
        IssueJournal::TAttempt intento(Company(), "MATRIZ", "A", IssueJournal::kInvoiceKind);
        ADD_FAILURE() << "a folio was reserved: " << intento.Folio();
    } catch (const IssueJournal::EFolioHeld& e) {
        EXPECT_EQ(e.Documents(), Names{"A1"});
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 0);

    ocupado = false;
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"})) << Log("GENERAR1.txt") << log;
    EXPECT_EQ(En("ignorados"), Names{"GENERAR2.txt"});
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(Facturadas(), 2);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_EQ(Log("GENERAR2.txt").find("al detenerse el puente"), std::string::npos) << Log("GENERAR2.txt");
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);
    // The same sales dropped again are not invoiced twice.
    Suelta("GENERAR1-otra-vez.txt", "V1");
    Suelta("GENERAR2-otra-vez.txt", "V2");
    Ciclo();
    EXPECT_EQ(En("repetidos"), (Names{"GENERAR1-otra-vez.txt", "GENERAR2-otra-vez.txt"}));
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
}

// The service's answer while its ledger is held by another process: the stamp stays unknown.
constexpr const char* kServicioOcupado =
    "Error 900: el servicio de timbrado no pudo atender la solicitud: Libro "
    "de timbres: la base de datos está ocupada por otro proceso";

// The service as the test sets it: the answer `respuesta` while it holds one, else the stamping client's.
class ServicioFijado {
public:
    explicit ServicioFijado(IssueStamping::StampCall servicio) : m_servicio(std::move(servicio)) {
        IssueStamping::Call = [this](bool prueba, const std::string& id, const std::string& palabra,
                                     const std::string& rfc, const std::string& serie,
                                     const std::u16string& pedido) {
            if (!respuesta.empty())
                return bstr::FromUtf8(respuesta);
            if (ocupadas > 0) {
                --ocupadas;
                return bstr::FromUtf8(kServicioOcupado);
            }
            return m_servicio(prueba, id, palabra, rfc, serie, pedido);
        };
    }
    std::string respuesta;
    // The next requests answered busy, one each.
    int ocupadas = 0;

private:
    IssueStamping::StampCall m_servicio;
};

// A sale is finished by its own document, never by another one of its folio. A bridge leaves A1
// unknown for sale V1 (the service busy) and stops; the opening asks again and the service refuses
// it (no stamps left, or past its 72 hours), so A1 is handed back; the invoice window takes A1 for a
// document of its own. The next bridge invoices V1 once, with a document that carries its sale, and
// its log says why; A1, the window's, does not finish it.
class RefusedWhenAskedAgainTest : public UnattendedBridgeTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedWhenAskedAgainTest, AnotherRoadsDocumentUnderTheFolioHandedBackDoesNotFinishTheSale) {
    constexpr const char* kConcepto = "CAJA DE LA VENTA UNO";
    Suelta("GENERAR1.txt", "V1", kConcepto);
    ServicioFijado servicio(client->AsCall());
    servicio.respuesta = kServicioOcupado;
    Ciclo();
    ASSERT_FALSE(activa);
    ASSERT_NE(Log("GENERAR1.txt").find("Puede estar timbrado: no lo emita de nuevo"), std::string::npos)
        << Log("GENERAR1.txt");

    IssueJournal::EndProgramForTesting();
    servicio.respuesta = GetParam();
    const IssueJournal::TRecovery apertura = IssueJournal::Recover(Company());
    ASSERT_EQ(apertura.handedBack, Names{"A1"}) << ::testing::PrintToString(apertura.problems);
    servicio.respuesta.clear();
    ASSERT_EQ(Run(roadtest::CashSnapshot()), IssueOutcome::Issued) << ::testing::PrintToString(Textos());

    activa = true;
    Ciclo();
    const std::string log = Log("GENERAR1.txt");
    EXPECT_EQ(En("procesados"), Names{"GENERAR1.txt"}) << log;
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(Facturadas(), 1);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    // Each stamped document carries its own sale: A1 the window's, A2 the file's.
    std::map<std::string, bool> conVenta;
    for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave)))
        conVenta[e.path().filename().string().substr(0, 3)] =
            ReadFileContents(e.path().string()).value_or("").find(kConcepto) != std::string::npos;
    EXPECT_EQ(conVenta, (std::map<std::string, bool>{{"A1-", false}, {"A2-", true}}));
    EXPECT_NE(log.find("La factura A1 de la venta \"V1\" no quedó timbrada: el servicio de timbrado la "
                       "rechazó y su folio se devolvió. La venta se factura ahora."),
              std::string::npos)
        << log;
    EXPECT_TRUE(activa);
    Suelta("GENERAR1-otra-vez.txt", "V1", kConcepto);
    Ciclo();
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1-otra-vez.txt"});
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWhenAskedAgainTest,
                         ::testing::Values("Error 501: no quedan timbres para la serie",
                                           "Error 401: el CFDI excede el plazo de 72 horas para timbrarse; "
                                           "no se timbran CFDI con 75 horas desde su generación"));

// A bridge has left sale V1's document A1 unknown, the service busy, and stopped its invoicing.
class LeftUnknownTest : public UnattendedBridgeTest {
protected:
    void SetUp() override {
        UnattendedBridgeTest::SetUp();
        servicio = std::make_unique<ServicioFijado>(client->AsCall());
        Suelta("GENERAR1.txt", "V1");
        servicio->respuesta = kServicioOcupado;
        Ciclo();
        ASSERT_FALSE(activa);
    }
    std::unique_ptr<ServicioFijado> servicio;
};

// The service frees while a sale's road asks again about an earlier sale's document before taking
// a folio: that document is filed, the sale is invoiced after it, and its log does not end saying
// that its document was not made.
TEST_F(LeftUnknownTest, ASaleWhoseRoadSettlesAnEarlierDocumentSaysItGoesOn) {
    Suelta("GENERAR2.txt", "V2");
    servicio->respuesta.clear();
    // The cycle's recovery still finds the service busy; the road's own look finds it free.
    servicio->ocupadas = 1;
    activa = true;
    Ciclo();
    Ciclo();
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"})) << Log("GENERAR1.txt");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    const std::string log = Log("GENERAR2.txt");
    EXPECT_NE(log.find("El documento A1 quedó timbrado"), std::string::npos) << log;
    EXPECT_EQ(log.find("No se generó el documento nuevo"), std::string::npos) << log;
    EXPECT_NE(log.find("Se sigue con el documento nuevo."), std::string::npos) << log;
}

// A stopped bridge left A1 unknown (the service busy); the next bridge's recovery finds it stamped.
// Its log says so with the sale A1 holds, and not what a person typing that sale again is to do:
// nobody types a sale at the bridge, and its sale V1 is finished by A1 itself.
TEST_F(LeftUnknownTest, TheRecoveryLogSaysWhatWasStampedWithoutAdviceToWhoeverTypesASale) {
    IssueJournal::EndProgramForTesting();
    servicio->respuesta.clear();
    activa = true;
    Ciclo();
    const std::string log = Log("recuperacion.txt");
    EXPECT_NE(log.find("- A1 con UUID "), std::string::npos) << log;
    EXPECT_NE(log.find(". Es para CLIENTE DE PRUEBA (RFC BBB010101BB1), por un total de 116.00 MXN"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("no lo emita de nuevo"), std::string::npos) << log;
    EXPECT_EQ(log.find("capturar"), std::string::npos) << log;
    EXPECT_EQ(En("procesados"), Names{"GENERAR1.txt"});
    EXPECT_EQ(Facturadas(), 1);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

TEST_F(UnattendedBridgeTest, ARejectedImportStopsWithTheEditorsReasonInTheLog) {
    std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << "V1;solo una linea\r\n";
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_EQ(En("excepciones"), Names{"GENERAR1.txt"});
    EXPECT_NE(Log("GENERAR1.txt").find("¡Error en lectura de archivo!"), std::string::npos)
        << Log("GENERAR1.txt");
    EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida("GENERAR1.txt")});
    EXPECT_EQ(En("entrada"), Names{"GENERAR2.txt"});
    EXPECT_FALSE(activa);
    EXPECT_FALSE(poll);
    // Files left: the editor stays open (unmapped) where the handover left it.
    ASSERT_NE(Form8, nullptr);
    EXPECT_FALSE(Form8->Visible());
}

// A file without concept lines is not issued, and its log says why, not only that the fields
// must be filled; the cycle goes on with the next file.
TEST_F(UnattendedBridgeTest, AFileWithoutConceptsSaysSo) {
    std::string texto = txttest::Venta("V1");
    texto.erase(texto.find("PZA;"));
    std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << texto;
    Suelta("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    EXPECT_EQ(Log("GENERAR1.txt"), "¡La factura no tiene conceptos!\n¡Llene los campos correctamente!\n");
    EXPECT_EQ(En("ignorados"), (Names{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(Facturadas(), 1);
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
}

// A concept of nothing but blanks has no description: the import refuses its file naming the line,
// and no road takes a folio for it.
TEST_F(UnattendedBridgeTest, AConceptOfBlanksAloneIsRefusedByTheImportNamingItsLine) {
    const struct {
        const char* archivo;
        const char* descripcion;
        bool utf8 = false; // the file in UTF-8 (else Windows-1252, where a no-break space is 0xA0)
    } casos[] = {{"GENERAR-espacios.txt", "   "},
                 {"GENERAR-tab.txt", "\t"},
                 {"GENERAR-mezcla.txt", " \t \t"},
                 {"GENERAR-nbsp.txt", "\u00A0\u00A0"},
                 {"GENERAR-nbsp-utf8.txt", " \u00A0\t", true},
                 {"GENERAR-unicode.txt", "\u3000\u2003\u202F\u200B", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo);
        dialogs.ClearCalls();
        activa = true;
        Suelta(c.archivo, "V1", c.descripcion, c.utf8);
        Ciclo();
        EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida(c.archivo)});
        EXPECT_EQ(Log(c.archivo),
                  "¡El concepto no se agregó a la factura: no tiene descripción!,Error en la linea: 3\n");
        EXPECT_TRUE(fs::exists(home.File(std::string("excepciones/") + c.archivo)));
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 0);
    EXPECT_EQ(Facturadas(), 0);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
}

TEST_F(UnattendedBridgeTest, WithoutTheRightToInvoiceNoKeyIsAskedAndInvoicingStops) {
    TTable usuarios(session, "dbpass");
    usuarios.Open();
    usuarios.Append();
    usuarios.FieldByName("usuario").SetAsString("ANA");
    usuarios.FieldByName("pass").SetAsString("x");
    usuarios.FieldByName("tipo").SetAsInteger(1);
    usuarios.Post();
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    EXPECT_EQ(Form8, nullptr);
    EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida("GENERAR1.txt")});
    EXPECT_NE(Log("GENERAR1.txt").find("sin el derecho de facturar"), std::string::npos);
    EXPECT_EQ(En("excepciones"), Names{"GENERAR1.txt"});
    EXPECT_FALSE(activa);
}

TEST_F(UnattendedBridgeTest, TheGenerationAlertAsksBeforeIssuing) {
    VentanaPorVenir::InterruptoresTXT = [] {
        VentanaPorVenir::InterruptoresBridgeTXT txt;
        txt.alertaGeneracion = true;
        return txt;
    };
    Suelta("GENERAR1.txt", "V1");
    dialogs.AnswerMessage(ModalResult::Yes);
    Ciclo();
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_NE(Textos()[0].find("¿Desea generar la factura?"), std::string::npos);
    EXPECT_EQ(Facturadas(), 1) << Log("GENERAR1.txt") << ::testing::PrintToString(Textos());
}

} // namespace

namespace {

// As a newcomer watches it: the window shown and closed on the running main window, then files
// dropped; the poll issues them while the main window stays usable and no editor appears.
TEST_F(UnattendedBridgeTest, ThePollIssuesDroppedFilesBehindTheMainWindow) {
    Form1 = new TForm1(app.get());
    Form1->Show();
    BridgeTXTForma = new TBridgeTXTForma(app.get());
    BridgeTXTForma->Show();
    dialogs.AnswerFile(drop);
    BridgeTXTForma->SpeedButton1->Click();
    BridgeTXTForma->CheckBox1->SetChecked(true);
    Foto("01-configuracion-bridge-txt");
    BridgeTXTForma->Close();
    ASSERT_TRUE(Form1->Timer5->Enabled());
    Suelta("GENERAR1.txt", "V1");
    Suelta("GENERAR2.txt", "V2");
    // The poll's ticks: the files are taken once they have stood still for two seconds. The limit
    // guards against a poll that never takes them; it measures nothing.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (En("procesados").size() < 2 && std::chrono::steady_clock::now() < limite)
        Form1->Timer5Timer(Form1->Timer5);
    Foto("02-main-window-after-the-cycle");
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(Form8, nullptr);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_TRUE(Form1->Timer5->Enabled());
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    delete BridgeTXTForma;
}

} // namespace

// The recovery at a cycle's start may wait for the stamping service: a document that a program now
// gone sent to stamping, whose stamp it never learnt, is asked for again. Meanwhile the windows keep
// their events under the program's hold, as in every other wait for the service. The service here
// answers only once the windows were served three times under the hold (it gives up, unanswered,
// after a hundred turns without).
TEST_F(UnattendedBridgeTest, TheCyclesRecoveryKeepsTheWindowsAnsweringWhileItWaitsForTheService) {
    struct Espera {
        Espera() { KeepWindowsAliveWhileStamping(); }
        ~Espera() {
            IssueJournal::WhileStampWaits() = nullptr;
            IssueJournal::StampWaitNotice() = nullptr;
        }
    } espera;
    IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::u16string&) {
        return bstr::FromUtf8("Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de "
                              "timbres: la base de datos está ocupada por otro proceso");
    };
    TIssueSettings enVentana;
    enVentana.output = false;
    ASSERT_EQ(Run(roadtest::CashSnapshot(), enVentana), IssueOutcome::Failed);
    IssueJournal::EndProgramForTesting();

    auto vueltas = std::make_shared<std::atomic<int>>(0);
    auto retenidas = std::make_shared<std::atomic<int>>(0);
    auto atendida = std::make_shared<std::atomic<bool>>(false);
    auto atendidaAlResponder = std::make_shared<std::atomic<bool>>(false);
    IssueJournal::WhileStampWaits() = [vueltas, retenidas] {
        ++*vueltas;
        if (TInputHold::Active() && Application) {
            Application->ProcessMessages();
            ++*retenidas;
        }
    };
    const IssueStamping::StampCall servicio = client->AsCall();
    IssueStamping::Call = [=](bool prueba, const std::string& id, const std::string& palabra,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& pedido) {
        while (*retenidas < 3 && *vueltas < 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        *atendidaAlResponder = atendida->load();
        return *retenidas >= 3 ? servicio(prueba, id, palabra, rfc, serie, pedido) : std::u16string();
    };
    // An event of the windows, waiting to be handled when the cycle begins.
    QTimer::singleShot(0, [atendida] { *atendida = true; });

    BridgeTXTForma = new TBridgeTXTForma(app.get());
    BridgeTXTForma->Edit1->SetText(drop);
    BridgeTXTForma->CheckBox1->SetChecked(true);
    BridgeTXTForma->iniciaCiclo();
    EXPECT_GE(retenidas->load(), 3) << vueltas->load();
    EXPECT_TRUE(atendidaAlResponder->load());
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), 1);
    EXPECT_NE(Log("recuperacion.txt").find("A1 con UUID"), std::string::npos) << Log("recuperacion.txt");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    delete BridgeTXTForma;
}

TEST_F(UnattendedBridgeTest, DroppedTextReachesTheStampedDocumentAsWrittenAndControlCharactersAreRefused) {
    // Written in a file (without ";", the field separator, so "&lt" stands for an entity): read back
    // from the filed XML as written,
    // accents included, with the payment method the file names.
    const std::string written[] = {"Café de Córdoba", "A &lt B &amp C", "<>\"'", "ÑOÑO & P&G"};
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(written); ++i) {
        names.push_back("GENERAR" + std::to_string(i + 1) + ".txt");
        Suelta(names.back(), "V" + std::to_string(i + 1), written[i]);
    }
    Ciclo();
    EXPECT_EQ(Facturadas(), 4) << Log("GENERAR1.txt") << Log("GENERAR2.txt") << Log("GENERAR3.txt")
                               << Log("GENERAR4.txt") << ::testing::PrintToString(Textos());
    std::vector<std::string> read;
    for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave))) {
        const std::string file = e.path().string();
        if (e.path().extension() != ".xml")
            continue;
        const auto value = [&](const std::string& xpath) {
            std::string v = issuedcheck::Shell("xmllint --xpath \"string(" + xpath + ")\" '" + file + "'");
            if (!v.empty() && v.back() == '\n')
                v.pop_back();
            return v;
        };
        read.push_back(value("//*[local-name()='Concepto']/@descripcion"));
        EXPECT_EQ(value("/*/@metodoDePago"), "01");
    }
    std::sort(read.begin(), read.end());
    std::vector<std::string> expected(std::begin(written), std::end(written));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);

    // A control character stops the file where it enters, naming its line and place.
    Suelta("GENERAR9.txt", "V9", "TORNI\x02LLO");
    activa = true;
    Ciclo();
    EXPECT_EQ(Facturadas(), 4);
    EXPECT_NE(Log("GENERAR9.txt").find("renglón 3: carácter de control 0x02 en la posición 10"),
              std::string::npos)
        << Log("GENERAR9.txt");

    // So are the two characters a UTF-8 file holds and XML refuses, named where they are, not left
    // for the document to be found malformed.
    for (const char* caracter : {"\uFFFE", "\uFFFF"}) {
        const std::string nombre =
            std::string("GENERAR-") + (caracter[2] == '\xBE' ? "fffe" : "ffff") + ".txt";
        SCOPED_TRACE(nombre);
        std::string texto = AnsiToUtf8Cp1252(txttest::Venta("V10", "TORNIXLLO"));
        texto.replace(texto.find("TORNIXLLO"), 9, std::string("TORNI") + caracter + "LLO");
        std::ofstream(drop + "/" + nombre, std::ios::binary) << texto;
        activa = true;
        Ciclo();
        EXPECT_EQ(Facturadas(), 4);
        EXPECT_NE(Log(nombre).find(std::string("renglón 3: carácter no válido U+") +
                                   (caracter[2] == '\xBE' ? "FFFE" : "FFFF") + " en la posición 10"),
                  std::string::npos)
            << Log(nombre);
        EXPECT_EQ(Log(nombre).find("bien formado"), std::string::npos) << Log(nombre);
    }
}

// The file of txttest::Venta with the header's discount reason (field 7) and percentage (field
// 15), and more concept lines.
std::string ConDescuento(const std::string& idVenta, const std::string& motivo, const std::string& porcentaje,
                         const std::string& masConceptos = {}) {
    std::string texto = txttest::Venta(idVenta);
    const auto cambia = [&](const std::string& de, const std::string& a) {
        const size_t p = texto.find(de);
        ASSERT_NE(p, std::string::npos) << de;
        texto.replace(p, de.size(), a);
    };
    cambia(";N/A;Factura Normal;", ";" + motivo + ";Factura Normal;");
    cambia(";MATRIZ;0;16;", ";MATRIZ;" + porcentaje + ";16;");
    return texto + Utf8ToAnsiCp1252(masConceptos, '?');
}

// Unattended, a discount is taken only with its reason and within 0 to under 100 %, and what the
// editor would cut with a box refuses the file: each refused file goes to excepciones with the
// reason in its log, the one box being the bridge's own stop; the file that is issued adds up.
TEST_F(UnattendedBridgeTest, DiscountsAndCutsAreRefusedWithTheirLogAndTheIssuedDiscountAddsUp) {
    std::string milUno;
    for (int i = 0; i < 1000; ++i)
        milUno += "PZA;ARANDELA;1;1;0;0;0;0;0;0;;;\r\n";
    struct Caso {
        std::string archivo;
        std::string texto;
        std::string razon; // in the log; empty: issued
    };
    const std::vector<Caso> casos = {
        {"GENERAR-na.txt", ConDescuento("V1", "N/A", "10"), "renglón 1\r\ncampo 7"},
        {"GENERAR-menos.txt", ConDescuento("V2", "PRONTO PAGO", "-10"), "renglón 1\r\ncampo 15"},
        {"GENERAR-cien.txt", ConDescuento("V3", "PRONTO PAGO", "100"), "renglón 1\r\ncampo 15"},
        {"GENERAR-150.txt", ConDescuento("V4", "PRONTO PAGO", "150"), "renglón 1\r\ncampo 15"},
        {"GENERAR-1001.txt", ConDescuento("V5", "N/A", "0", milUno),
         "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos,Error en la linea: 1003"},
        {"GENERAR-801.txt",
         ConDescuento("V6", "N/A", "0", "PZA;" + std::string(801, 'L') + ";1;1;0;0;0;0;0;0;;;\r\n"),
         "¡Texto demasiado largo, pasa de 800 caracteres: el archivo no se importó!,Error en la linea: 4"},
        {"GENERAR-bien.txt", ConDescuento("V7", "PRONTO PAGO", "10"), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        dialogs.ClearCalls();
        activa = true;
        std::ofstream(drop + "/" + c.archivo, std::ios::binary) << c.texto;
        Ciclo();
        if (c.razon.empty()) {
            EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
            EXPECT_EQ(En("procesados"), Names{c.archivo}) << Log(c.archivo);
            continue;
        }
        EXPECT_EQ(Textos(), Names{BridgeTXT::MensajeDetenida(c.archivo)});
        EXPECT_NE(Log(c.archivo).find(c.razon), std::string::npos) << Log(c.archivo);
        EXPECT_TRUE(fs::exists(home.File("excepciones/" + c.archivo)));
    }
    EXPECT_EQ(Facturadas(), 1);
    // Two concepts of 50: 100.00, less 10 %, plus 16 % of the 90.
    std::vector<std::string> archivados;
    for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave)))
        if (e.path().extension() == ".xml")
            archivados.push_back(ReadFileContents(e.path().string()).value_or(""));
    ASSERT_EQ(archivados.size(), 1u);
    const std::string& xml = archivados[0];
    EXPECT_EQ(issuedcheck::Attribute(xml, "<cfdi:Comprobante", "subTotal"), "100.00");
    EXPECT_EQ(issuedcheck::Attribute(xml, "<cfdi:Comprobante", "descuento"), "10.00");
    EXPECT_EQ(issuedcheck::Attribute(xml, "<cfdi:Comprobante", "motivoDescuento"), "PRONTO PAGO");
    EXPECT_EQ(issuedcheck::Attribute(xml, "<cfdi:Comprobante", "total"), "104.40");
    const IssueValidation::TDocumentCheck cifras = IssueValidation::CheckFigures(xml);
    EXPECT_TRUE(cifras.valid) << cifras.message;
}

namespace {

// The invoice editor of a bridge that is killed at one point of its first file: "importa" once the
// sale is taken and before the road, "timbrar" while its claim is tied to the document, inside the
// transaction that records the stamp journal's entry, "genera" once the invoice is issued and
// before the bridge marks it so. ("enviar", in the stamping call, is the bridge's own.)
class EditorQueMuere : public BridgeTXT::TEditorFactura {
public:
    explicit EditorQueMuere(std::string punto) : m_punto(std::move(punto)) {}
    void Importa(const std::string& path, const std::string& fileName) override {
        if (m_punto == "importa")
            ::raise(SIGKILL);
        TEditorFactura::Importa(path, fileName);
    }
    void AntesDeTimbrar(std::function<void(const std::string&, int)> hook) override {
        if (hook && m_punto == "timbrar")
            hook = [hook](const std::string& serie, int folio) {
                hook(serie, folio);
                ::raise(SIGKILL);
            };
        TEditorFactura::AntesDeTimbrar(std::move(hook));
    }
    void Genera() override {
        TEditorFactura::Genera();
        if (m_punto == "genera" || m_punto == "rechazada")
            ::raise(SIGKILL);
    }

private:
    std::string m_punto;
};

// Bridges as users run them: each one a process of its own, this test program started again on
// the test below, over the program folder and drop folder of the test that starts it.
class TxtBridgeProcessesTest : public UnattendedBridgeTest {
protected:
    pid_t Arranca(const std::string& muerte = {}, const std::string& alto = {}) {
        std::vector<std::string> env{"QUENTHORA_TXT_PADRE=" + home.Path(),
                                     // The temporary folders of a bridge, which a killed one cannot
                                     // remove, go with this test's.
                                     "TMPDIR=" + suyos.Path()};
        if (!muerte.empty())
            env.push_back("QUENTHORA_TXT_MUERTE=" + muerte);
        if (!alto.empty())
            env.push_back("QUENTHORA_TXT_ALTO=" + alto);
        return StartThisTestProgram("UnattendedBridgeTest.ABridgeInAProcessOfItsOwn",
                                    {"QUENTHORA_TXT_", "TMPDIR="}, env);
    }
    // The wait status of the bridge process.
    static int Espera(pid_t pid) { return WaitForProcess(pid); }
    int Timbres() { return int(roadtest::StampsGiven(home.File("Lib"))); }
    // The file lies in the work folder of some bridge.
    bool EnTrabajo(const std::string& name) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File("trabajotxt"), ec))
            if (e.is_directory() && fs::exists(e.path() / name))
                return true;
        return false;
    }
    // The filed documents (<serie><folio>-<UUID>.xml), those whose names begin with `prefix`.
    int Archivado(const std::string& prefix) {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave), ec)) {
            const std::string name = e.path().filename().string();
            n += name.rfind(prefix, 0) == 0 && name.find('-') != std::string::npos;
        }
        return n;
    }
    int Archivados() { return Archivado(""); }

private:
    TempFolder suyos;
};

} // namespace

// One bridge over the program folder of the test that started it, until its drop folder and work
// folder are empty: run only as a process of TxtBridgeProcessesTest.
TEST_F(UnattendedBridgeTest, ABridgeInAProcessOfItsOwn) {
    const char* padre = std::getenv("QUENTHORA_TXT_PADRE");
    if (!padre)
        GTEST_SKIP() << "a bridge that the tests of bridge processes start";
    const std::string folder = padre;
    setenv("QUENTHORA_HOME", padre, 1);
    here.reset();
    here = std::make_unique<CurrentFolder>(folder);
    session.Close();
    session.Open(folder + "/db/ZLQ.sqlite");
    Data->carpetaEmpresa = folder;
    IssueStamping::Call = IssueStamping::ClientCall;
    client.reset();
    client = std::make_unique<roadtest::StampingClient>(folder + "/Lib");
    IssueStamping::Call = client->AsCall();
    const char* muerte = std::getenv("QUENTHORA_TXT_MUERTE");
    // Killed in the stamping call, before the service sees the document.
    if (muerte && std::string(muerte) == "enviar")
        IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::u16string&) -> std::u16string {
            ::raise(SIGKILL);
            return {};
        };
    // The service refuses the document; the bridge is killed once its road is over (EditorQueMuere).
    if (muerte && std::string(muerte) == "rechazada")
        IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::u16string&) {
            return bstr::FromUtf8("Error 501: no quedan timbres para la serie");
        };
    EditorQueMuere suyo(muerte ? muerte : "");
    const std::string entrada = folder + "/entrada";
    {
        BridgeTXT::TTrabajoTXT propio(entrada, folder);
        BridgeTXT::TCicloTXT puente(suyo, session, propio);
        puente.carpeta = entrada;
        puente.empresa = kClave;
        puente.Recupera = BridgeTXT::RecuperaDiario;
        bool detenido = false;
        puente.Activa = [&detenido] { return !detenido; };
        puente.Detiene = [&detenido] { detenido = true; };
        puente.Documento = [&](const std::string& serie, int folio, const std::string& sello) {
            return BridgeTXT::DocumentoDe(session, folder, kClave, Data->emisorRFC, serie, folio, sello);
        };
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!detenido && std::chrono::steady_clock::now() < limite) {
            puente.cola = BridgeTXT::ListPendingTxtFiles(entrada);
            if (puente.cola.empty() && !propio.HayPendientes())
                break;
            puente.iniciaCiclo();
        }
    }
    EXPECT_TRUE(BridgeTXT::ListPendingTxtFiles(entrada).empty());
    // Stopped as its program ends, its bridge closed: "cerrado" with its program's owner lock still
    // held, "sin-duenio" once the program let that lock go.
    const char* alto = std::getenv("QUENTHORA_TXT_ALTO");
    if (alto && std::string(alto) == "sin-duenio")
        IssueJournal::EndProgramForTesting();
    if (alto)
        ::raise(SIGSTOP);
}

// Two bridge processes over 200 dropped files: every sale issued once, every file in one place.
TEST_F(TxtBridgeProcessesTest, TwoBridgesOverTwoHundredFilesGiveTwoHundredInvoices) {
    constexpr int kArchivos = 200;
    for (int i = 0; i < kArchivos; ++i)
        Suelta("GENERAR" + std::to_string(i) + ".txt", "V" + std::to_string(i));
    Suelta("GENERAR-repetido.txt", "V17");
    // Readers beside a writer, as several processes on one company need the database.
    session.Execute("PRAGMA journal_mode=WAL");
    const pid_t a = Arranca();
    const pid_t b = Arranca();
    const int sa = Espera(a), sb = Espera(b);
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
    EXPECT_EQ(Facturadas(), kArchivos);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_EQ(En("procesados").size(), size_t(kArchivos));
    // Of the two files of sale V17, the one taken second is the repeated one.
    const Names repetidos = En("repetidos");
    EXPECT_TRUE(repetidos == Names{"GENERAR-repetido.txt"} || repetidos == Names{"GENERAR17.txt"})
        << ::testing::PrintToString(repetidos);
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), kArchivos);
    EXPECT_EQ(Cuenta("select count(distinct uuid) from " + Table("CFD_Reports")), kArchivos);
    EXPECT_EQ(Archivados(), kArchivos);
    EXPECT_EQ(Timbres(), kArchivos);
}

// A bridge killed at each point of a file's way; the bridge started again issues its sale once.
TEST_F(TxtBridgeProcessesTest, AFileClaimedByAKilledBridgeIsIssuedOnceAfterTheRestart) {
    int facturas = 0;
    for (const std::string punto : {"importa", "timbrar", "enviar", "genera"}) {
        SCOPED_TRACE(punto);
        const std::string name = "GENERAR-" + punto + ".txt";
        Suelta(name, "K-" + punto);
        const int muerto = Espera(Arranca(punto));
        ASSERT_TRUE(WIFSIGNALED(muerto) && WTERMSIG(muerto) == SIGKILL) << muerto;
        // Taken by the killed bridge: out of the drop folder, in its work folder.
        EXPECT_EQ(En("entrada"), Names{});
        EXPECT_TRUE(EnTrabajo(name));
        const int vivo = Espera(Arranca());
        EXPECT_TRUE(WIFEXITED(vivo) && WEXITSTATUS(vivo) == 0) << vivo;
        ++facturas;
        EXPECT_EQ(Facturadas(), facturas);
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
        EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), facturas);
        EXPECT_EQ(Archivados(), facturas);
        EXPECT_EQ(Timbres(), facturas);
        EXPECT_TRUE(fs::exists(home.File("procesados/" + name)));
        EXPECT_FALSE(EnTrabajo(name));
        // Killed while tying its claim: neither the claim's tie nor the journal's entry was kept,
        // and the restarted bridge issued the sale under the folio handed back.
        if (punto == "timbrar") {
            EXPECT_EQ(Log("recuperacion.txt").find("- A2 con UUID "), std::string::npos);
            EXPECT_EQ(Archivado("A2-"), 1);
        }
        // Killed in its stamping call, its entry and tie recorded: the restarted bridge's recovery
        // stamped and filed it, and its log says so.
        if (punto == "enviar") {
            EXPECT_NE(Log("recuperacion.txt").find("- A3 con UUID "), std::string::npos);
        }
    }
}

// A bridge killed once its sale's road was over and before its file moved on, the filed document
// then gone (removed by hand, a disk restored from a copy): the next bridge goes by what the company
// recorded. A document stamped and recorded finishes the sale, with no second stamp and no word of a
// refusal; one the service refused lets the sale be invoiced once, and its log says so.
TEST_F(TxtBridgeProcessesTest, AKilledBridgesSaleIsFinishedByWhatItsDocumentBecameWithItsFileGone) {
    struct Caso {
        const char* punto;
        bool rechazo; // the service refused the document
    };
    for (const Caso& caso : {Caso{"genera", false}, Caso{"rechazada", true}}) {
        SCOPED_TRACE(caso.punto);
        const int antes = Timbres();
        const int facturas = Facturadas();
        const std::string name = std::string("GENERAR-") + caso.punto + ".txt";
        Suelta(name, std::string("Z-") + caso.punto);
        const int muerto = Espera(Arranca(caso.punto));
        ASSERT_TRUE(WIFSIGNALED(muerto) && WTERMSIG(muerto) == SIGKILL) << muerto;
        ASSERT_TRUE(EnTrabajo(name));
        ASSERT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1);
        std::error_code ec;
        fs::remove_all(home.File(std::string("xmlexped/") + kClave), ec);
        ASSERT_EQ(Archivados(), 0);

        const int vivo = Espera(Arranca());
        EXPECT_TRUE(WIFEXITED(vivo) && WEXITSTATUS(vivo) == 0) << vivo;
        const std::string log = Log(name);
        // The sale's one stamp: the recorded document's, or the next bridge's after the refusal.
        EXPECT_EQ(Timbres(), antes + 1) << log;
        // One report row for the sale's one document.
        EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), antes + 1) << log;
        EXPECT_EQ(Facturadas(), facturas + 1);
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
        EXPECT_TRUE(fs::exists(home.File("procesados/" + name))) << log;
        EXPECT_FALSE(EnTrabajo(name));
        if (caso.rechazo)
            EXPECT_NE(log.find("La factura A2 de la venta \"Z-rechazada\" no quedó timbrada: el servicio de "
                               "timbrado la rechazó y su folio se devolvió. La venta se factura ahora."),
                      std::string::npos)
                << log;
        else
            EXPECT_EQ(log.find("rechaz"), std::string::npos) << log;
    }
}

// A bridge that stops on the ledger's "Error 901" (another database's -wal beside it) keeps its sale
// claimed in its work folder. Stopped itself as its program ends, its bridge closed (with the
// program's owner lock still held, or after it), while another bridge starts and invoices a sale of
// its own: the starting bridge leaves the first sale alone, and nothing goes to repetidos. Once the
// first program is gone, the next bridge invoices that sale once and its log says why.
TEST_F(TxtBridgeProcessesTest, ASaleKeptByABridgeStoppedAsItsProgramEndsIsInvoicedOnceByTheNext) {
    session.Execute("PRAGMA journal_mode=WAL");
    const std::string ledger = home.File("Lib/TimbradoZLQ.sqlite");
    int facturas = 0;
    for (const std::string alto : {"cerrado", "sin-duenio"}) {
        SCOPED_TRACE(alto);
        const std::string name = "GENERAR-" + alto + ".txt";
        // Each sale's concept names it: two documents of one folio are never the same text.
        Suelta(name, "W-" + alto, std::string(txttest::kDescripcion) + " W-" + alto);
        {
            TempFolder otra;
            std::ofstream(ledger + "-wal", std::ios::binary) << ForeignLog(otra.Path(), false);
        }
        const pid_t primero = Arranca({}, alto);
        int estado = 0;
        while (::waitpid(primero, &estado, WUNTRACED) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFSTOPPED(estado)) << estado;
        fs::remove(ledger + "-wal");
        ASSERT_TRUE(EnTrabajo(name));
        ASSERT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1);
        EXPECT_NE(Log(name).find("Error 901"), std::string::npos) << Log(name);

        const std::string otro = "GENERAR-otro-" + alto + ".txt";
        Suelta(otro, "X-" + alto, std::string(txttest::kDescripcion) + " X-" + alto);
        const int segundo = Espera(Arranca());
        EXPECT_TRUE(WIFEXITED(segundo) && WEXITSTATUS(segundo) == 0) << segundo;
        ++facturas;
        EXPECT_TRUE(fs::exists(home.File("procesados/" + otro)));
        EXPECT_EQ(En("repetidos"), Names{});
        EXPECT_TRUE(EnTrabajo(name));
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1);
        EXPECT_EQ(Timbres(), facturas);

        ::kill(primero, SIGCONT);
        const int fin = Espera(primero);
        EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << fin;
        const int tercero = Espera(Arranca());
        EXPECT_TRUE(WIFEXITED(tercero) && WEXITSTATUS(tercero) == 0) << tercero;
        ++facturas;
        const std::string log = Log(name);
        EXPECT_TRUE(fs::exists(home.File("procesados/" + name))) << log;
        EXPECT_EQ(En("repetidos"), Names{});
        EXPECT_FALSE(EnTrabajo(name));
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
        EXPECT_EQ(Facturadas(), facturas);
        EXPECT_EQ(Timbres(), facturas);
        EXPECT_EQ(Archivados(), facturas);
        EXPECT_NE(log.find("de la venta \"W-" + alto +
                           "\" no quedó timbrada: el servicio de timbrado la rechazó y su folio se devolvió. "
                           "La venta se factura ahora."),
                  std::string::npos)
            << log;
    }
}

// The company database fails the handover, for no fault of the file: a table of the bridge is gone,
// the pages of one are damaged, a table of the stamp journal is gone. The stop's message says what
// the log says: the step, the database and why, not that the file could not be read; and where the
// file is.
struct BaseDanada {
    const char* nombre;
    const char* paso;  // the step the message names
    const char* causa; // why, as the program says it
    bool enTrabajo;    // the file waits in the work folder (else it went to excepciones)
};

void PrintTo(const BaseDanada& caso, std::ostream* os) {
    *os << caso.nombre;
}

class BaseDanadaTest : public UnattendedBridgeTest, public ::testing::WithParamInterface<BaseDanada> {
protected:
    // The pages of the table overwritten, as a damaged disk leaves them, and the database opened
    // again, as the program opened after it.
    void Dana(const std::string& tabla) {
        session.Execute("pragma wal_checkpoint(TRUNCATE)");
        const int raiz = Cuenta("select rootpage from sqlite_schema where name = '" + tabla + "'");
        const int pagina = Cuenta("pragma page_size");
        const std::string db = session.DatabasePath();
        session.Close();
        const int fd = ::open(db.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string basura(size_t(pagina), '\x5a');
        ASSERT_EQ(::pwrite(fd, basura.data(), basura.size(), off_t(raiz - 1) * pagina), pagina);
        ::close(fd);
        session.Open(db);
    }
};

TEST_P(BaseDanadaTest, TheStopSaysTheStepTheDatabaseAndWhy) {
    const BaseDanada& caso = GetParam();
    Suelta("GENERAR1.txt", "V1");
    Ciclo();
    ASSERT_EQ(En("procesados"), Names{"GENERAR1.txt"});
    const std::string nombre = caso.nombre;
    if (nombre == "FacturaaTomas dañada")
        Dana("FacturaaTomas");
    else if (nombre == "sin FacturaaTomas")
        session.Execute("drop table FacturaaTomas");
    else
        session.Execute("drop table " + IssueJournal::EntryTable(kClave));
    Suelta("GENERAR2.txt", "V2");
    Ciclo();
    EXPECT_FALSE(activa);
    ASSERT_EQ(Textos().size(), 1u) << ::testing::PrintToString(Textos());
    const std::string texto = Textos()[0];
    const std::string causa = std::string(caso.paso) + " en la base de datos de la empresa " +
                              session.DatabasePath() + ": " + caso.causa;
    EXPECT_EQ(texto.rfind("¡No se pudo facturar el archivo GENERAR2.txt: " + causa, 0), 0u) << texto;
    EXPECT_EQ(texto.find("Error en lectura"), std::string::npos) << texto;
    EXPECT_NE(texto.find("¡Facturacion automatica detenida!"), std::string::npos) << texto;
    EXPECT_NE(Log("GENERAR2.txt").find(causa), std::string::npos) << Log("GENERAR2.txt");
    EXPECT_EQ(fs::exists(trabajo.Ruta("GENERAR2.txt")), caso.enTrabajo);
    EXPECT_NE(texto.find(caso.enTrabajo ? "queda en " + trabajo.Carpeta()
                                        : "El archivo pasó a " + home.File("excepciones")),
              std::string::npos)
        << texto;
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BaseDanadaTest,
    ::testing::Values(BaseDanada{"sin FacturaaTomas", "No se pudo consultar la venta en Facturaa",
                                 "la instrucción no se pudo ejecutar", true},
                      BaseDanada{"FacturaaTomas dañada", "No se pudo tomar la venta \"V2\" en Facturaa",
                                 "el archivo está dañado o no es una base de datos", true},
                      BaseDanada{"sin diario", "No se pudieron revisar los documentos enviados a timbrar",
                                 "la instrucción no se pudo ejecutar", false}),
    [](const ::testing::TestParamInfo<BaseDanada>& info) {
        const std::string nombre = info.param.nombre;
        return nombre == "sin FacturaaTomas"      ? std::string("ClaimsTableGone")
               : nombre == "FacturaaTomas dañada" ? std::string("ClaimsTableDamaged")
                                                  : std::string("JournalTableGone");
    });
