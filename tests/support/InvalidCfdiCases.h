/*
 * Supplies one unsealed CFDI 3.2 text and a fixed table of single edits to it. Apply turns each
 * case's from/to pair into a broken document. Each case also carries the two error texts expected
 * for it: the program's check and the stamping service's. Cases builds the table once, on its
 * first call, and hands out the same reference afterwards.
 */
#pragma once
// The invalid documents every check of the CFDI schema is tried on: a valid document of the roads
// (the invoice road's cash invoice, unsealed) changed in one place each, with the line the
// program's check gives for it and the attribute the stamping service names.

#include <string>
#include <vector>

namespace invalidcfdi {

// The cash invoice as the invoice road assembles it, before it is sealed.
inline std::string ValidDocument() {
    // The amounts agree with each other: subTotal 100.00 is 2 × 50.00, the IVA Traslado at tasa 16
    // gives 16.00, and total 116.00 is their sum. Each case therefore breaks one thing only. The
    // only importe="100.00" is the Concepto's, since the Traslado's is 16.00, and
    // rfc="BBB010101BB1" occurs only in the Receptor, since the Emisor's is AAA010101AAA.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
           "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd\" version=\"3.2\" serie=\"A\" folio=\"1\" "
           "fecha=\"2026-12-13T12:00:00\" sello=\"\" formaDePago=\"PAGO EN UNA SOLA EXHIBICION\" "
           "noCertificado=\"20001000000300022815\" certificado=\"\" subTotal=\"100.00\" TipoCambio=\"1\" "
           "Moneda=\"MXN\" total=\"116.00\" tipoDeComprobante=\"ingreso\" metodoDePago=\"01\" "
           "LugarExpedicion=\"CUAUHTEMOC, DISTRITO FEDERAL\"><cfdi:Emisor rfc=\"AAA010101AAA\" "
           "nombre=\"EMPRESA DE PRUEBA SA DE CV\"><cfdi:DomicilioFiscal calle=\"AV. REFORMA\" "
           "noExterior=\"100\" "
           "colonia=\"JUAREZ\" municipio=\"CUAUHTEMOC\" estado=\"DISTRITO FEDERAL\" pais=\"MEXICO\" "
           "codigoPostal=\"06600\"/><cfdi:RegimenFiscal Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/>"
           "</cfdi:Emisor><cfdi:Receptor rfc=\"BBB010101BB1\" nombre=\"CLIENTE DE PRUEBA SA DE CV\">"
           "<cfdi:Domicilio calle=\"AV. JUAREZ\" noExterior=\"10\" colonia=\"CENTRO\" localidad=\"PUEBLA\" "
           "municipio=\"PUEBLA\" estado=\"PUEBLA\" pais=\"MEXICO\" codigoPostal=\"72000\"/></cfdi:Receptor>"
           "<cfdi:Conceptos><cfdi:Concepto cantidad=\"2\" unidad=\"PZA\" descripcion=\"TORNILLO\" "
           "valorUnitario=\"50.00\" importe=\"100.00\"/></cfdi:Conceptos><cfdi:Impuestos "
           "totalImpuestosTrasladados=\"16.00\"><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16\" "
           "importe=\"16.00\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Comprobante>";
}

// One edit of the valid document and what both checks are expected to say about it. Several cases
// share a message while their stampingText differs. For example, the three payment-method cases
// all give "Falta el método de pago.", but the service tells an empty, a blank and a missing
// attribute apart.
struct Case {
    std::string name;
    // Only the first occurrence changes, so `from` must be specific enough to hit the intended
    // place. The receptor's country is picked by including codigoPostal="72000", because the
    // issuer's DomicilioFiscal also has pais="MEXICO" (with 06600). An empty `to` deletes `from`
    // outright: that drops a whole element in the regime-missing and no-concepts cases. The
    // payment-method-missing case includes the leading blank in `from`, so the blank goes with the
    // attribute.
    std::string from, to;     // the change: the first `from` becomes `to`
    std::string message;      // the line of the program's check
    std::string stampingText; // what the stamping service's "Error 301" names
};

// A function-local static: the vector is built once, on the first call, with initialization that
// C++11 and later make thread-safe, and every call returns the same object.
inline const std::vector<Case>& Cases() {
    // The number and date cases keep the shape of a valid value and break it in one detail.
    // "1,000.00" has a thousands separator and "116.0000001" has seven decimals. November has only
    // 30 days, February 2026 has 28, and hour 25 is out of range.
    static const std::vector<Case> cases = {
        {"payment method empty", "metodoDePago=\"01\"", "metodoDePago=\"\"", "Falta el método de pago.",
         "el atributo metodoDePago de Comprobante no es válido: \"\""},
        {"payment method blank", "metodoDePago=\"01\"", "metodoDePago=\"  \"", "Falta el método de pago.",
         "el atributo metodoDePago de Comprobante no es válido: \"  \""},
        {"payment method missing", " metodoDePago=\"01\"", "", "Falta el método de pago.",
         "el atributo metodoDePago de Comprobante es requerido y falta"},
        {"regime empty", "Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"", "Regimen=\"\"",
         "Falta el régimen fiscal del emisor.", "el atributo Regimen de RegimenFiscal no es válido: \"\""},
        {"regime missing", "<cfdi:RegimenFiscal Regimen=\"REGIMEN GENERAL DE LEY PERSONAS MORALES\"/>", "",
         "Falta el régimen fiscal del emisor.", "falta el elemento RegimenFiscal en Emisor"},
        {"receptor RFC short", "rfc=\"BBB010101BB1\"", "rfc=\"BBB0101\"",
         "El RFC del receptor no es válido: \"BBB0101\".",
         "el atributo rfc de Receptor no es válido: \"BBB0101\""},
        {"receptor RFC empty", "rfc=\"BBB010101BB1\"", "rfc=\"\"", "Falta el RFC del receptor.",
         "el atributo rfc de Receptor no es válido: \"\""},
        {"receptor RFC not an RFC", "rfc=\"BBB010101BB1\"", "rfc=\"123456789012\"",
         "El RFC del receptor no es válido: \"123456789012\".",
         "el atributo rfc de Receptor no es válido: \"123456789012\""},
        {"receptor country empty", "pais=\"MEXICO\" codigoPostal=\"72000\"",
         "pais=\"\" codigoPostal=\"72000\"", "Falta el país del domicilio del receptor.",
         "el atributo pais de Domicilio no es válido: \"\""},
        {"subtotal with thousands", "subTotal=\"100.00\"", "subTotal=\"1,000.00\"",
         "El subtotal no es válido: \"1,000.00\".",
         "el atributo subTotal de Comprobante no es válido: \"1,000.00\""},
        {"total of seven decimals", "total=\"116.00\"", "total=\"116.0000001\"",
         "El total no es válido: \"116.0000001\".",
         "el atributo total de Comprobante no es válido: \"116.0000001\""},
        {"concept amount empty", "importe=\"100.00\"", "importe=\"\"", "Falta el importe del concepto 1.",
         "el atributo importe de Concepto no es válido: \"\""},
        {"unit price not a number", "valorUnitario=\"50.00\"", "valorUnitario=\"$50\"",
         "El precio unitario del concepto 1 no es válido: \"$50\".",
         "el atributo valorUnitario de Concepto no es válido: \"$50\""},
        {"date 31 November", "fecha=\"2026-12-13T12:00:00\"", "fecha=\"2026-11-31T12:00:00\"",
         "La fecha de emisión no es válida: \"2026-11-31T12:00:00\".",
         "el atributo fecha de Comprobante no es válido: \"2026-11-31T12:00:00\""},
        {"date 30 February", "fecha=\"2026-12-13T12:00:00\"", "fecha=\"2026-02-30T12:00:00\"",
         "La fecha de emisión no es válida: \"2026-02-30T12:00:00\".",
         "el atributo fecha de Comprobante no es válido: \"2026-02-30T12:00:00\""},
        {"time 25 hours", "fecha=\"2026-12-13T12:00:00\"", "fecha=\"2026-12-13T25:00:00\"",
         "La fecha de emisión no es válida: \"2026-12-13T25:00:00\".",
         "el atributo fecha de Comprobante no es válido: \"2026-12-13T25:00:00\""},
        {"issuer address empty",
         "<cfdi:DomicilioFiscal calle=\"AV. REFORMA\" noExterior=\"100\" colonia=\"JUAREZ\" "
         "municipio=\"CUAUHTEMOC\" "
         "estado=\"DISTRITO FEDERAL\" pais=\"MEXICO\" codigoPostal=\"06600\"/>",
         "<cfdi:DomicilioFiscal/>", "Falta la calle del domicilio fiscal del emisor.",
         "el atributo calle de DomicilioFiscal es requerido y falta"},
        {"place of issue empty", "LugarExpedicion=\"CUAUHTEMOC, DISTRITO FEDERAL\"", "LugarExpedicion=\"\"",
         "Falta el lugar de expedición.", "el atributo LugarExpedicion de Comprobante no es válido: \"\""},
        {"no concepts",
         "<cfdi:Concepto cantidad=\"2\" unidad=\"PZA\" descripcion=\"TORNILLO\" valorUnitario=\"50.00\" "
         "importe=\"100.00\"/>",
         "", "Falta al menos un concepto.", "falta el elemento Concepto en Conceptos"},
    };
    return cases;
}

// The valid document with the case's change.
inline std::string Apply(const Case& c, std::string text = ValidDocument()) {
    // If `from` is not found, the text comes back unchanged. A case whose `from` no longer matches
    // ValidDocument, or the text passed in, then yields a valid document rather than a broken one.
    const size_t at = text.find(c.from);
    // `text` is taken by value, so the caller's string is never modified. The default argument
    // builds a fresh ValidDocument on each call.
    if (at != std::string::npos)
        text.replace(at, c.from.size(), c.to);
    return text;
}

} // namespace invalidcfdi
