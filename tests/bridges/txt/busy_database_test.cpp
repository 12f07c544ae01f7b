// The TXT bridge while another program holds the company database's write lock longer than the
// bridge's connection waits for it, at each step of a handover that writes there: the claim of the
// sale, the catalogue save of its import, the reservation of its folio and the registration of its
// document before stamping. No fault of the file: it waits in the work folder (claimed, once the
// claim was made), its log says once which step met which busy database, automatic invoicing goes
// on, and the sales after it stay in the drop folder. Once the lock is let go every sale is invoiced
// once, and nothing lands in excepciones or, but for the copies of issued files, in ignorados.

#include "DropFolderCycle.h"
#include "DropFolderFixture.h"
#include "ExceptionLog.h"
#include "FileContents.h"
#include "HeldAtStatement.h"
#include "IssueJournal.h"
#include "TxtSample.h"
#include "UnattendedInvoiceEditor.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The steps of a handover at which the other program takes the lock.
// Registros: after the stamp, at the document's records.
enum class Paso { Toma, Catalogo, Folio, Registro, Registros };

// The program's editor, telling the test where the handover is: the claim comes right after the
// right to invoice is asked, the catalogue's first save inside the import, the folio's reservation as
// "Generar Factura" begins.
class EditorConPasos : public BridgeTXT::TEditorFactura {
public:
    std::function<void(Paso)> en = [](Paso) {};
    bool PuedeFacturar() override {
        en(Paso::Toma);
        return TEditorFactura::PuedeFacturar();
    }
    void Importa(const std::string& path, const std::string& fileName) override {
        en(Paso::Catalogo);
        TEditorFactura::Importa(path, fileName);
    }
    void Genera() override {
        en(Paso::Folio);
        TEditorFactura::Genera();
    }
};

class BaseOcupadaTest : public DropFolderFixture<EditorConPasos>, public ::testing::WithParamInterface<Paso> {
protected:
    void SetUp() override {
        DropFolderFixture::SetUp();
        // The bridge's connection gives up on a held lock at once: the lock is held until the test
        // lets it go, however long the connection waits.
        sqlite3_busy_timeout(session.Handle(), 100);
        retenida = std::make_unique<HeldAtStatement>(session.Handle(), home.MakeFolder("otro-programa"),
                                                     [this](const std::string& sql) { return cuando(sql); });
        editor.en = [this](Paso paso) {
            // The registration opens the second write transaction of "Generar Factura", after the
            // folio's reservation.
            if (paso == Paso::Folio && GetParam() == Paso::Registro)
                cuando = HeldAtStatement::NthTransaction(2);
            else if (paso == Paso::Folio && GetParam() == Paso::Registros)
                cuando = HeldAtStatement::NthTransaction(3);
            else if (paso == GetParam())
                retenida->Hold();
        };
    }
    void TearDown() override {
        retenida.reset();
        DropFolderFixture::TearDown();
    }

    std::function<bool(const std::string&)> cuando = [](const std::string&) { return false; };
    std::unique_ptr<HeldAtStatement> retenida;

    void Deja(const std::string& name, const std::string& idVenta) {
        std::ofstream(drop + "/" + name, std::ios::binary) << txttest::Venta(idVenta);
    }
    Names En(const std::string& folder) {
        Names names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(folder), ec))
            if (e.path().filename().string().rfind("excepcion-", 0) != 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Log(const std::string& name) {
        return ReadFileContents(home.File("excepciones/" + ExceptionLog::ExceptionLogName(name)))
            .value_or("");
    }
    // The stamped documents filed.
    size_t Archivados() {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave), ec))
            n += e.path().extension() == ".xml";
        return n;
    }
    static size_t Veces(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// What the log names as the step that met the busy database.
std::string PasoDicho(Paso paso) {
    switch (paso) {
    case Paso::Toma:
        return "No se pudo tomar la venta \"V1\" en Facturaa";
    case Paso::Catalogo:
        return std::string("No se pudo registrar el cliente ") + roadtest::kReceptorRfc +
               " del archivo importado";
    case Paso::Folio:
        return "No se pudo reservar un folio de la serie A";
    case Paso::Registro:
        return "no se pudo registrar el documento antes de timbrarlo";
    case Paso::Registros:
        break;
    }
    return {};
}

} // namespace

TEST_P(BaseOcupadaTest, TheSaleWaitsForTheDatabaseAndIsInvoicedOnceWhenItIsFree) {
    const Paso paso = GetParam();
    Deja("GENERAR1.txt", "V1");
    Deja("GENERAR2.txt", "V2");
    // The first cycle takes the files in the order the poll listed them.
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    ASSERT_TRUE(retenida->Taken()) << "the step was never reached";
    // The poll comes back while the other program still holds the lock.
    Ciclo();

    const std::string log = Log("GENERAR1.txt");
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_TRUE(activa);
    EXPECT_TRUE(poll);
    EXPECT_TRUE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_EQ(En("entrada"), Names{"GENERAR2.txt"});
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(En("ignorados"), Names{});
    EXPECT_EQ(En("procesados"), Names{});
    // Once the claim is made it stays: no other bridge takes the sale meanwhile.
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), paso == Paso::Toma ? 0 : 1);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 0);
    // One line, naming the step, the database and why; nothing said of the file itself.
    EXPECT_EQ(Veces(log, "espera a que se desocupe la base de datos de la empresa"), 1u) << log;
    EXPECT_NE(log.find(PasoDicho(paso) + " en la base de datos de la empresa " + session.DatabasePath() +
                       ": la base de datos está ocupada por otro proceso"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Error en lectura"), std::string::npos) << log;
    EXPECT_EQ(Log("GENERAR2.txt"), "");

    retenida->Release();
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"})) << Log("GENERAR1.txt");
    // Copies of the files handed to "Generar Factura" whose invoices were issued, and nothing else.
    EXPECT_EQ(En("ignorados"), (Names{"GENERAR1.txt", "GENERAR2.txt"}));
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_FALSE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 2);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    EXPECT_EQ(Archivados(), 2u);
    // The sale was this bridge's own all along: nothing said of a bridge that stopped.
    const std::string despues = Log("GENERAR1.txt");
    EXPECT_EQ(Veces(despues, "espera a que se desocupe la base de datos de la empresa"), 1u) << despues;
    EXPECT_EQ(despues.find("al detenerse el puente"), std::string::npos) << despues;
}

INSTANTIATE_TEST_SUITE_P(Pasos, BaseOcupadaTest,
                         ::testing::Values(Paso::Toma, Paso::Catalogo, Paso::Folio, Paso::Registro),
                         [](const ::testing::TestParamInfo<Paso>& info) {
                             switch (info.param) {
                             case Paso::Toma:
                                 return std::string("Claim");
                             case Paso::Catalogo:
                                 return std::string("CatalogueSave");
                             case Paso::Folio:
                                 return std::string("FolioReservation");
                             case Paso::Registro:
                                 return std::string("RegistrationBeforeStamping");
                             case Paso::Registros:
                                 break;
                             }
                             return std::string();
                         });

// After the stamp the sale is issued, whatever its records meet: its file goes to procesados at once,
// and the next sale, once the database is free, has them written first (the journal's entry of the
// stamped document holds the next folio until then). No sale is issued twice.
class BaseOcupadaTrasTimbreTest : public BaseOcupadaTest {
protected:
    // The journal's entries still open: those handed back are done with.
    int Abiertas() {
        return Cuenta("select count(*) from " + IssueJournal::EntryTable(kClave) +
                      " where estado <> 'devuelto'");
    }
};

TEST_P(BaseOcupadaTrasTimbreTest, TheStampedSaleIsPutAwayAndItsRecordsAreWrittenOnce) {
    Deja("GENERAR1.txt", "V1");
    Deja("GENERAR2.txt", "V2");
    ciclo.cola = {"GENERAR1.txt", "GENERAR2.txt"};
    ciclo.iniciaCiclo();
    ASSERT_TRUE(retenida->Taken()) << "the step was never reached";
    // Told as the road tells a filing that failed after the stamp, in the log alone: nobody is there
    // to click a box.
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    const std::string log = Log("GENERAR1.txt");
    EXPECT_NE(log.find("La factura A1 fue timbrada"), std::string::npos) << log;
    EXPECT_NE(log.find("ocupada por otro proceso"), std::string::npos) << log;
    EXPECT_TRUE(activa);
    EXPECT_EQ(En("procesados"), Names{"GENERAR1.txt"}) << Log("GENERAR1.txt");
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Archivados(), 1u);
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), 0);
    // The next sale met the database still held: it waits.
    EXPECT_NE(Log("GENERAR2.txt").find("espera a que se desocupe la base de datos de la empresa"),
              std::string::npos)
        << Log("GENERAR2.txt");

    retenida->Release();
    dialogs.ClearCalls();
    Ciclo();
    EXPECT_EQ(En("procesados"), (Names{"GENERAR1.txt", "GENERAR2.txt"})) << Log("GENERAR2.txt");
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    EXPECT_EQ(Archivados(), 2u);
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), 2);
    EXPECT_EQ(Cuenta("select count(distinct folio) from " + Table("CFD_Reports")), 2);
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 2);
    // A claim may stay open only for a sale issued already (closed by the next program's bridge).
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas where emitida = 0"), 0);
    EXPECT_EQ(Abiertas(), 0);
}

// The one sale stamped while the database is held, and nothing after it: the bridge writes its
// document's records at its next cycle once the database is free, with no file to take, as the poll
// runs it while something of the sale is left. Meanwhile the log says the sale is invoiced and which
// database was busy, and another copy of the sale goes to repetidos: it is never said to have no
// invoice.
TEST_P(BaseOcupadaTrasTimbreTest, TheStampedSalesRecordsAreWrittenAtTheNextCycleAndItsCopyIsRepeated) {
    Deja("GENERAR1b.txt", "V1");
    Ciclo();
    ASSERT_TRUE(retenida->Taken()) << "the step was never reached";
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(En("procesados"), Names{"GENERAR1b.txt"});
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), 0);
    EXPECT_TRUE(trabajo.PorTerminar());
    const std::string log = Log("GENERAR1b.txt");
    EXPECT_NE(
        log.find("La venta \"V1\" está facturada, pero no se pudo cerrar la venta en Facturaa en la base de "
                 "datos de la empresa " +
                 session.DatabasePath() + ": la base de datos está ocupada por otro proceso."),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("¡No se pudo cerrar"), std::string::npos) << log;

    // A point of sale sends the sale again, while the other program still holds the database.
    Deja("GENERAR1c.txt", "V1");
    Ciclo();
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1c.txt"}) << Log("GENERAR1c.txt");
    EXPECT_EQ(Log("GENERAR1c.txt").find("aún no tiene factura"), std::string::npos) << Log("GENERAR1c.txt");
    EXPECT_EQ(En("excepciones"), Names{});
    EXPECT_TRUE(trabajo.PorTerminar());

    retenida->Release();
    Ciclo();
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Cuenta("select count(*) from " + Table("CFD_Reports")), 1);
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_EQ(Abiertas(), 0);
    EXPECT_FALSE(trabajo.PorTerminar());
    EXPECT_EQ(En("procesados"), Names{"GENERAR1b.txt"});
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1c.txt"});
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Archivados(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Despues, BaseOcupadaTrasTimbreTest, ::testing::Values(Paso::Registros),
                         [](const ::testing::TestParamInfo<Paso>&) { return std::string("Records"); });

// The claim of an invoiced sale could not be closed, the company database held by another program as
// its file was put away. A file of the same name dropped again for that sale (a point of sale that
// sends it again) is a copy: it goes to repetidos with a line in its log, and the file the invoice
// was made from stays in procesados as it was. Once the database is free a cycle closes the claim,
// with no file to take.
class CierreOcupadoTest : public BaseOcupadaTest {
protected:
    void SetUp() override {
        BaseOcupadaTest::SetUp();
        editor.en = [](Paso) {};
        // The closing of the claim, not that of a claim an earlier bridge left (CierraDe).
        cuando = [](const std::string& sql) {
            return sql.rfind("delete from FacturaaTomas where idventa = :idventa", 0) == 0 &&
                   sql.find("propietario") == std::string::npos;
        };
    }
};

TEST_F(CierreOcupadoTest, ACopyOfAnInvoicedSaleWhoseClaimStayedOpenGoesToRepetidos) {
    Deja("GENERAR1.txt", "V1");
    Ciclo();
    ASSERT_TRUE(retenida->Taken()) << "the claim was never closed";
    const std::string original = ReadFileContents(home.File("procesados/GENERAR1.txt")).value_or("");
    ASSERT_NE(original, "");
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1);
    EXPECT_TRUE(trabajo.PorTerminar());
    EXPECT_NE(
        Log("GENERAR1.txt")
            .find("La venta \"V1\" está facturada, pero no se pudo cerrar la venta en Facturaa en la base "
                  "de datos de la empresa " +
                  session.DatabasePath() +
                  ": la base de datos está ocupada por otro proceso. Se cerrará en un ciclo siguiente"),
        std::string::npos)
        << Log("GENERAR1.txt");

    std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << txttest::Venta("V1", "OTRA COPIA");
    Ciclo();
    EXPECT_EQ(ReadFileContents(home.File("procesados/GENERAR1.txt")).value_or(""), original);
    EXPECT_EQ(En("repetidos"), Names{"GENERAR1.txt"});
    EXPECT_NE(ReadFileContents(home.File("repetidos/GENERAR1.txt")).value_or("").find("OTRA COPIA"),
              std::string::npos);
    EXPECT_NE(Log("GENERAR1.txt").find("El archivo GENERAR1.txt es otra copia de la venta \"V1\""),
              std::string::npos)
        << Log("GENERAR1.txt");
    EXPECT_EQ(En("entrada"), Names{});
    EXPECT_FALSE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);

    retenida->Release();
    Ciclo();
    EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
    EXPECT_FALSE(trabajo.PorTerminar());
    EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 1);
    EXPECT_EQ(ReadFileContents(home.File("procesados/GENERAR1.txt")).value_or(""), original);
}

// The same, for a sale whose file came under the name of another sale's file in procesados and was
// kept there under a numbered name. The file dropped again, as it was or corrected, is a copy of that
// sale whatever name its archived file has: it goes to repetidos, its log names the numbered file,
// and nothing is said of another sale or of a bridge that stopped; procesados keeps only files an
// invoice was made from.
class CierreOcupadoNumeradoTest : public CierreOcupadoTest {
protected:
    void CopiaDeArchivadaNumerada(const std::string& copia) {
        fs::create_directories(home.File("procesados"));
        const std::string otra = txttest::Venta("V9");
        ASSERT_TRUE(WriteNewFileContents(home.File("procesados/GENERAR1.txt"), otra));
        const std::string venta = txttest::Venta("V1");
        std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << venta;
        Ciclo();
        ASSERT_TRUE(retenida->Taken()) << "the claim was never closed";
        ASSERT_EQ(En("procesados"), (Names{"GENERAR1 (2).txt", "GENERAR1.txt"})) << Log("GENERAR1.txt");
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 1);
        EXPECT_EQ(Veces(Log("GENERAR1.txt"), "de otra venta"), 1u) << Log("GENERAR1.txt");

        std::ofstream(drop + "/GENERAR1.txt", std::ios::binary) << copia;
        Ciclo();
        const std::string log = Log("GENERAR1.txt");
        EXPECT_EQ(En("procesados"), (Names{"GENERAR1 (2).txt", "GENERAR1.txt"})) << log;
        EXPECT_EQ(ReadFileContents(home.File("procesados/GENERAR1.txt")).value_or(""), otra);
        EXPECT_EQ(ReadFileContents(home.File("procesados/GENERAR1 (2).txt")).value_or(""), venta);
        EXPECT_EQ(En("repetidos"), Names{"GENERAR1.txt"}) << log;
        EXPECT_EQ(ReadFileContents(home.File("repetidos/GENERAR1.txt")).value_or(""), copia);
        EXPECT_NE(
            log.find("El archivo GENERAR1.txt es otra copia de la venta \"V1\", que ya se facturó con el "
                     "archivo GENERAR1 (2).txt que está en procesados; esta copia va a repetidos."),
            std::string::npos)
            << log;
        // The one line of another sale is the one said as the sale's own file was kept.
        EXPECT_EQ(Veces(log, "de otra venta"), 1u) << log;
        EXPECT_EQ(log.find("detenerse el puente"), std::string::npos) << log;
        EXPECT_EQ(En("entrada"), Names{});
        EXPECT_FALSE(fs::exists(trabajo.Ruta("GENERAR1.txt")));
        EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());

        retenida->Release();
        Ciclo();
        EXPECT_EQ(Cuenta("select count(*) from FacturaaTomas"), 0);
        EXPECT_EQ(Cuenta("select count(*) from Facturaa"), 1);
        EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
        EXPECT_EQ(Archivados(), 1u);
        // The invoice was made from the archived file, of two pieces.
        for (const auto& e : fs::directory_iterator(home.File(std::string("xmlexped/") + kClave))) {
            const std::string filed = ReadFileContents(e.path().string()).value_or("");
            EXPECT_TRUE(e.path().extension() != ".xml" || filed.find("cantidad=\"2\"") != std::string::npos)
                << e.path();
        }
        EXPECT_EQ(En("procesados"), (Names{"GENERAR1 (2).txt", "GENERAR1.txt"}));
    }
};

TEST_F(CierreOcupadoNumeradoTest, TheSameBytesGoToRepetidos) {
    CopiaDeArchivadaNumerada(txttest::Venta("V1"));
}

TEST_F(CierreOcupadoNumeradoTest, ACorrectedCopyGoesToRepetidos) {
    std::string corregida = txttest::Venta("V1");
    const size_t dos = corregida.find(";2;50;");
    ASSERT_NE(dos, std::string::npos);
    corregida.replace(dos, 6, ";3;50;");
    CopiaDeArchivadaNumerada(corregida);
}
