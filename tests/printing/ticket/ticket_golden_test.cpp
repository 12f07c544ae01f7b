// The text ticket of whole documents, compared byte for byte with reviewed files. Set
// QUENTHORA_WRITE_GOLDEN=1 to write the files anew after a deliberate change, and review them.

#include "CFDReader.h"
#include "EscPosTicket.h"
#include "TempFolder.h"
#include "TicketContent.h"
#include "TicketDocument.h"
#include "XMLDocument.h"
#include "cadena_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace tickettest;

// Each case is compared with the golden file named after it; a window of nullopt builds the ticket
// without window data.
struct Case {
    std::string name;
    Doc doc;
    std::optional<InvoiceWindowData> window;
};

// Four cases: the default document with a window; a document with a discount, customs data,
// retentions, two transfers and local taxes but no window; and two addenda with viewCoins and an
// exchange rate. Renaming a case changes which golden file it is checked against.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(
        {"two_concepts_iva", Doc{}, Window("$  1,160.00", "MXN Moneda Nacional (Peso Mexicano)")});

    Doc taxes;
    taxes.totals = R"(subTotal="1000.00" descuento="10.5" total="1010.80")";
    taxes.concepts =
        R"(<cfdi:Concepto cantidad="1.5" unidad="KG" descripcion="SERVICIO DE MANTENIMIENTO PREVENTIVO" valorUnitario="666.666" importe="1000.00">)"
        R"(<cfdi:InformacionAduanera numero="10 47 3807 0001234" fecha="2026-01-02" aduana="VERACRUZ"/></cfdi:Concepto>)";
    taxes.taxes =
        R"(<cfdi:Impuestos><cfdi:Retenciones><cfdi:Retencion impuesto="IVA" importe="106.70"/>)"
        R"(<cfdi:Retencion impuesto="ISR" importe="100.00"/></cfdi:Retenciones><cfdi:Traslados>)"
        R"(<cfdi:Traslado impuesto="IEPS" tasa="8.00" importe="80.00"/>)"
        R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/></cfdi:Traslados></cfdi:Impuestos>)";
    taxes.localTaxes =
        R"(<implocal:ImpuestosLocales version="1.0" TotaldeRetenciones="5.00" TotaldeTraslados="20.00">)"
        R"(<implocal:RetencionesLocales ImpLocRetenido="ICED" TasadeRetencion="0.50" Importe="5.00"/>)"
        R"(<implocal:TrasladosLocales ImpLocTrasladado="ISH" TasadeTraslado="2.00" Importe="20.00"/>)"
        R"(</implocal:ImpuestosLocales>)";
    taxes.addenda = R"(<q:moneda>MXN</q:moneda><q:services monto="12.3"/>)";
    cases.push_back({"taxes_customs_no_window", taxes, std::nullopt});

    Doc euro;
    euro.addenda = "<q:moneda>EUR</q:moneda><q:viewCoins>TRUE</q:viewCoins><q:tCambio>20.1234</q:tCambio>";
    cases.push_back({"euro_exchange", euro, Window("$  1,160.00", "EUR Moneda Europea")});

    Doc pesos;
    pesos.addenda =
        "<q:moneda>MXN</q:moneda><q:viewCoins>TRUE</q:viewCoins><q:tCambio>0.0571428571</q:tCambio>";
    cases.push_back({"pesos_exchange", pesos, Window("$  1,160.00", "MXN Moneda Nacional (Peso Mexicano)")});
    return cases;
}

class TicketGoldenTest : public ::testing::Test {
protected:
    // The test is skipped when the cadena stylesheet cannot be installed. Otherwise the temporary
    // folder becomes the current folder, because the cadena original needs ostring.xsl there.
    void SetUp() override {
        if (!InstallOstring(tmp.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        here = std::make_unique<CurrentFolder>(tmp.Path());
    }
    // Declared before here, so here is destroyed first and tmp after it.
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
};

TEST_F(TicketGoldenTest, TextTicketBytes) {
    // Only the variable's presence is checked, so any value turns writing on, even an empty one or
    // 0.
    const bool write = std::getenv("QUENTHORA_WRITE_GOLDEN") != nullptr;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.File(c.name + ".xml");
        WriteTextFile(path, Xml(c.doc));
        TXMLDocument document;
        TCFDReader reader(path, document);
        const std::string bytes = EscPosTicket(ReadTicketContent(reader, c.window));
        const std::string golden = std::string(TICKET_GOLDEN_DIR) + "/" + c.name + ".escpos";
        // In write mode the golden file is overwritten with these very bytes, so the comparison
        // below passes by construction; such a run only refreshes the files.
        if (write)
            WriteTextFile(golden, bytes);
        EXPECT_EQ(bytes, ReadTextFile(golden));
    }
}

} // namespace
