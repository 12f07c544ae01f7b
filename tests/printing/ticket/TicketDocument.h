/*
 * Builds the text of a stamped CFDI for the ticket tests from a Doc, and the invoice window data
 * that a ticket shows. Xml splices the five string fields of a Doc into a fixed comprobante
 * exactly as they are, with nothing escaped. Each field must therefore already be well-formed XML
 * that uses only the cfdi, implocal or q prefixes the fixed text declares. Window is built on its
 * own and paired with a document wherever a test wants the window's lines.
 */
#pragma once
// A stamped CFDI for the ticket tests, written as the test wants it (concepts, taxes, local taxes,
// addenda), and the invoice window's data of its ticket. Its cadena original needs "ostring.xsl" in
// the current folder.

#include "TicketContent.h"

#include <string>

namespace tickettest {

// The defaults agree with one another: the two amounts are 500.00 + 500 = 1000.00 of subtotal,
// 16.00 % of that is the 160.00 transfer, and 1000.00 + 160.00 = 1160.00 of total.
struct Doc {
    std::string totals = R"(subTotal="1000.00" total="1160.00")";
    std::string concepts =
        R"(<cfdi:Concepto cantidad="2" unidad="PZA" descripcion="TORNILLO" valorUnitario="250.00" importe="500.00"/>)"
        R"(<cfdi:Concepto cantidad="1" unidad="PZA" descripcion="TUERCA" valorUnitario="500" importe="500"/>)";
    std::string taxes =
        R"(<cfdi:Impuestos totalImpuestosTrasladados="160.00"><cfdi:Traslados>)"
        R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/></cfdi:Traslados></cfdi:Impuestos>)";
    // Empty by default, so Complemento holds only the stamp unless a test sets local taxes, which
    // go in front of the stamp.
    std::string localTaxes;
    std::string addenda = "<q:moneda>MXN</q:moneda>";
};

// Joins the parts in comprobante order: header attributes with the totals spliced in, issuer,
// receiver, concepts, taxes, Complemento, then the addenda inside q:facturaQnt. The UUID attribute
// is written with one trailing space, and a test erases it by that exact text.
inline std::string Xml(const Doc& d) {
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

// Fills slots 0, 2 and 5 of the additional info and leaves the rest default; the total and
// currency are kept as text, not derived from any document.
inline InvoiceWindowData Window(const std::string& total, const std::string& currency) {
    InvoiceWindowData w;
    w.additionalInfo[0] = {"Pedido", "PO-77"};
    w.additionalInfo[2] = {"Vendedor", ""}; // a label without a value prints nothing
    w.additionalInfo[5] = {"Caja", "3"};
    w.displayedTotal = total;
    w.currencyText = currency;
    return w;
}

} // namespace tickettest
