// The recovery's step for the TXT bridge: the open claims whose invoice is filed are closed, or
// marked issued while a work folder still holds their file; the others stay as they are.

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
    bool enTrabajo; // a work folder holds the claim's file
    // What is left: nothing (closed), an open claim marked issued or not.
    enum class Queda : uint8_t { Nada, Emitida, Igual } queda;
};

const ClaimCase kCases[] = {
    {"V1", "AAA010101AAA", "A", 1, EstadoDocumento::Archivado, false, ClaimCase::Queda::Nada},
    {"V2", "AAA010101AAA", "A", 2, EstadoDocumento::Archivado, true, ClaimCase::Queda::Emitida},
    {"V3", "AAA010101AAA", "A", 3, EstadoDocumento::EnCurso, false, ClaimCase::Queda::Igual},
    {"V4", "AAA010101AAA", "A", 4, EstadoDocumento::Ausente, false, ClaimCase::Queda::Igual},
    {"V5", "AAA010101AAA", "", 0, EstadoDocumento::Archivado, false, ClaimCase::Queda::Igual},
    {"V6", "OTRA010101AA", "A", 6, EstadoDocumento::Archivado, false, ClaimCase::Queda::Igual},
};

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
        ASSERT_TRUE(facturaa.Toma(c.idVenta, {c.empresa, 1, archivo, "", 0, false}));
        if (*c.serie)
            facturaa.Liga(c.idVenta, c.serie, c.folio);
        if (c.enTrabajo)
            std::ofstream(raiz + "/3/" + archivo) << c.idVenta << ";\r\n";
    }

    const TTomasCerradas hecho = CierraTomasArchivadas(
        session, "AAA010101AAA", {raiz, home.File("sin-carpeta")}, [](const std::string& serie, int folio) {
            for (const ClaimCase& c : kCases)
                if (serie == c.serie && folio == c.folio)
                    return c.documento;
            return EstadoDocumento::Ausente;
        });
    EXPECT_EQ(hecho.cerradas, 1);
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
