// The recovery's step for the TXT bridge: the open claims of gone bridges whose invoice was issued
// are closed, or marked issued while a work folder still holds their file; the others stay as they
// are.

#include "ClaimsRecovery.h"
#include "Facturaa.h"

#include "TSession.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace BridgeTXT;

namespace {

struct ClaimCase {
    const char* idVenta;
    const char* empresa;
    const char* serie; // empty: not tied to a document yet
    int folio;
    EstadoDocumento documento;
    bool emitida;   // the claim says issued already
    bool enTrabajo; // a work folder holds the claim's file
    bool vivo;      // the bridge that holds the claim runs
    // What is left: nothing (closed), an open claim marked issued or not.
    enum class Queda : uint8_t { Nada, Emitida, Igual } queda;
};

using Q = ClaimCase::Queda;
constexpr auto kArchivado = EstadoDocumento::Archivado;

const ClaimCase kCases[] = {
    {"V1", "AAA010101AAA", "A", 1, kArchivado, false, false, false, Q::Nada},
    {"V2", "AAA010101AAA", "A", 2, kArchivado, false, true, false, Q::Emitida},
    {"V3", "AAA010101AAA", "A", 3, EstadoDocumento::EnCurso, false, false, false, Q::Igual},
    {"V4", "AAA010101AAA", "A", 4, EstadoDocumento::Ausente, false, false, false, Q::Igual},
    {"V5", "AAA010101AAA", "", 0, kArchivado, false, false, false, Q::Igual},
    {"V6", "OTRA010101AA", "A", 6, kArchivado, false, false, false, Q::Igual},
    // Marked issued: put away and closed, or its file waits for the bridge that takes it.
    {"V7", "AAA010101AAA", "", 0, EstadoDocumento::Ausente, true, false, false, Q::Nada},
    {"V8", "AAA010101AAA", "", 0, EstadoDocumento::Ausente, true, true, false, Q::Emitida},
    // A running bridge finishes its own claims, its file wherever it is.
    {"V9", "AAA010101AAA", "A", 9, kArchivado, false, false, true, Q::Igual},
    {"V10", "AAA010101AAA", "", 0, EstadoDocumento::Ausente, true, false, true, Q::Emitida},
    // Taken over by a running bridge while the recovery looks (its file on the move): it stays.
    {"V11", "AAA010101AAA", "A", 11, kArchivado, false, false, false, Q::Igual},
};
constexpr int kTomadaEntretanto = 11;

std::string Propietario(const ClaimCase& c) {
    return std::string("p1-") + (c.vivo ? "a" : "b") + "." + c.idVenta;
}

} // namespace

TEST(ClaimsRecovery, ClaimsWhoseInvoiceIsFiledAreClosedOrMarkedIssued) {
    TempFolder home;
    TSession session;
    fs::create_directories(home.File("db"));
    session.Open(home.File("db/ZLQ.sqlite"));
    TFacturaa facturaa(session);
    facturaa.CreaSiFalta();
    const std::string raiz = home.File("trabajotxt");
    fs::create_directories(raiz + "/3");
    for (const ClaimCase& c : kCases) {
        const std::string archivo = std::string("GENERAR") + c.idVenta + ".txt";
        ASSERT_TRUE(facturaa.Toma(c.idVenta, {c.empresa, 1, archivo, "", 0, false, Propietario(c), ""}));
        if (*c.serie)
            facturaa.Liga(c.idVenta, c.serie, c.folio);
        if (c.emitida)
            facturaa.Emitida(c.idVenta);
        if (c.enTrabajo)
            std::ofstream(raiz + "/3/" + archivo) << c.idVenta << ";\r\n";
    }

    const TTomasCerradas hecho = CierraTomasArchivadas(
        session, "AAA010101AAA", {raiz, home.File("sin-carpeta")},
        [&facturaa](const TTomaVenta& toma) {
            for (const ClaimCase& c : kCases)
                if (toma.serie == c.serie && toma.folio == c.folio) {
                    if (toma.folio == kTomadaEntretanto) {
                        EXPECT_TRUE(facturaa.Adopta(c.idVenta, Propietario(c), "p2-c.1", 4));
                    }
                    return c.documento;
                }
            return EstadoDocumento::Ausente;
        },
        [](const std::string& propietario) { return propietario.rfind("p1-a.", 0) == 0; });
    EXPECT_EQ(hecho.cerradas, 2);
    EXPECT_EQ(hecho.marcadas, 1);
    for (const ClaimCase& c : kCases) {
        SCOPED_TRACE(c.idVenta);
        const std::optional<TTomaVenta> toma = facturaa.Abierta(c.idVenta);
        ASSERT_EQ(toma.has_value(), c.queda != ClaimCase::Queda::Nada);
        if (toma) {
            EXPECT_EQ(toma->emitida, c.queda == ClaimCase::Queda::Emitida);
        }
        // The sale stays invoiced whatever happens to its claim.
        EXPECT_TRUE(facturaa.Conoce(c.idVenta));
    }
}

// A claims table of the version before owners were named (every database made by it): the step
// reads it without an error, its column added first, and a claim of that time is closed as a gone
// owner's once its invoice is filed.
TEST(ClaimsRecovery, AClaimsTableOfTheVersionBeforeOwnersIsReadWithoutAnError) {
    TempFolder home;
    TSession session;
    fs::create_directories(home.File("db"));
    session.Open(home.File("db/ZLQ.sqlite"));
    session.Execute("create table Facturaa (idventa text not null)");
    session.Execute(
        "create table FacturaaTomas (idventa text not null, empresa text, duenio integer, archivo "
        "text, serie text, folio integer, emitida integer)");
    session.Execute("insert into Facturaa values ('V1')");
    session.Execute("insert into FacturaaTomas values ('V1', 'AAA010101AAA', 2, 'GENERARV1.txt', 'A', 1, 0)");
    TTomasCerradas hecho;
    ASSERT_NO_THROW(hecho = CierraTomasArchivadas(
                        session, "AAA010101AAA", {home.File("trabajotxt")},
                        [](const TTomaVenta&) { return EstadoDocumento::Archivado; },
                        [](const std::string& propietario) { return !propietario.empty(); }));
    EXPECT_EQ(hecho.cerradas, 1);
    TFacturaa facturaa(session);
    EXPECT_FALSE(facturaa.Abierta("V1").has_value());
    EXPECT_TRUE(facturaa.Conoce("V1"));
}
