// The text ticket of whole documents, compared byte for byte with reviewed files. Set
// QUENTHORA_WRITE_GOLDEN=1 to write the files anew after a deliberate change, and review them.

#include "CFDReader.h"
#include "EscPosTicket.h"
#include "TempFolder.h"
#include "TicketContent.h"
#include "XMLDocument.h"
#include "cadena_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Doc {
    std::string totals = R"(subTotal="1000.00" total="1160.00")";
    std::string concepts =
        R"(<cfdi:Concepto cantidad="2" unidad="PZA" descripcion="TORNILLO" valorUnitario="250.00" importe="500.00"/>)"
        R"(<cfdi:Concepto cantidad="1" unidad="PZA" descripcion="TUERCA" valorUnitario="500" importe="500"/>)";
    std::string taxes =
        R"(<cfdi:Impuestos totalImpuestosTrasladados="160.00"><cfdi:Traslados>)"
        R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/></cfdi:Traslados></cfdi:Impuestos>)";
    std::string localTaxes;
    std::string addenda = "<q:moneda>MXN</q:moneda>";
};

std::string Xml(const Doc& d) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
           R"(xmlns:implocal="http://www.sat.gob.mx/implocal" version="3.2" serie="T" folio="12" )"
           R"(fecha="2026-12-13T09:00:00" sello="U0VMTE8=" formaDePago="PAGO EN UNA SOLA EXHIBICION" )"
           R"(noCertificado="20001000000300022815" certificado="Q0VSVA==" )" +
           d.totals +
           R"( tipoDeComprobante="ingreso" metodoDePago="EFECTIVO" LugarExpedicion="Querétaro">)"
           R"(<cfdi:Emisor rfc="PEÑ010101AB1" nombre="PEÑA &amp; HIJOS SA DE CV">)"
           R"(<cfdi:DomicilioFiscal calle="JUÁREZ" noExterior="5" colonia="CENTRO" municipio="QUERÉTARO" )"
           R"(estado="QUERÉTARO" pais="MÉXICO" codigoPostal="76000"/>)"
           R"(<cfdi:ExpedidoEn calle="MADERO" noExterior="10" pais="MÉXICO"/>)"
           R"(<cfdi:RegimenFiscal Regimen="GENERAL"/></cfdi:Emisor>)"
           R"(<cfdi:Receptor rfc="XAXX010101000" nombre="PÚBLICO EN GENERAL"><cfdi:Domicilio pais="MÉXICO"/></cfdi:Receptor>)"
           "<cfdi:Conceptos>" +
           d.concepts + "</cfdi:Conceptos>" + d.taxes + "<cfdi:Complemento>" + d.localTaxes +
           R"(<tfd:TimbreFiscalDigital version="1.0" UUID="6F1D2B3A-0000-4000-8000-000000000001" )"
           R"(FechaTimbrado="2026-12-13T09:01:00" selloCFD="U0VMTE8=" noCertificadoSAT="20001000000100003992" selloSAT="U0FU"/>)"
           R"(</cfdi:Complemento><cfdi:Addenda><q:InfoAddons xmlns:q="http://www.quenthora.mx/addenda"><q:facturaQnt>)" +
           d.addenda + "</q:facturaQnt></q:InfoAddons></cfdi:Addenda></cfdi:Comprobante>";
}

InvoiceWindowData Window(const std::string& total, const std::string& currency) {
    InvoiceWindowData w;
    w.additionalInfo[0] = {"Pedido", "PO-77"};
    w.additionalInfo[2] = {"Vendedor", ""}; // a label without a value prints nothing
    w.additionalInfo[5] = {"Caja", "3"};
    w.displayedTotal = total;
    w.currencyText = currency;
    return w;
}

struct Case {
    std::string name;
    Doc doc;
    std::optional<InvoiceWindowData> window;
};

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
    void SetUp() override {
        if (!InstallOstring(tmp.Path()))
            GTEST_SKIP() << "no cadena stylesheet available";
        here = std::make_unique<CurrentFolder>(tmp.Path());
    }
    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
};

TEST_F(TicketGoldenTest, TextTicketBytes) {
    const bool write = std::getenv("QUENTHORA_WRITE_GOLDEN") != nullptr;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.File(c.name + ".xml");
        WriteTextFile(path, Xml(c.doc));
        TXMLDocument document;
        TCFDReader reader(path, document);
        const std::string bytes = EscPosTicket(ReadTicketContent(reader, c.window));
        const std::string golden = std::string(TICKET_GOLDEN_DIR) + "/" + c.name + ".escpos";
        if (write)
            WriteTextFile(golden, bytes);
        EXPECT_EQ(bytes, ReadTextFile(golden));
    }
}

} // namespace
