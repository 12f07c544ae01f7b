/*
 * Builds the CFDI 3.2 text pieces of the SAE bridge as plain strings: the declaration and the
 * Comprobante opening tag, then Emisor, Receptor, Conceptos and Impuestos. Each piece reads fixed
 * positions of a slot array, while Conceptos reads the sale rows' named columns through RowValue.
 * AttrIf makes optional attributes vanish when their slot is empty, and some are written only when
 * a companion slot has a value. EscapeCfdiText and BuildPaymentLegend prepare text that the
 * writers or their caller place into attributes.
 */
#include "SaeCfdiWriter.h"

#include "CfdiFragments.h"
#include "CfdiText.h"
#include "EditorRules.h"
#include "Format.h"
#include "TextImport.h"

namespace Factura_BQNT {

namespace {

// The tag is left open here; WriteComprobanteAttributes appends the attributes and closes it after
// the version.
constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3"
    " http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd\"";
constexpr const char* kCrLf = "\r\n";

// name="value" after one blank.
std::string Attr(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}
// Every optional attribute goes through here: an empty value writes nothing, not even the blank
// before the name.
std::string AttrIf(const std::string& name, const std::string& value) {
    return value.empty() ? std::string() : Attr(name, value);
}

// Receptor values: surrounding blanks go, "N/A" is no value.
std::string ReceptorValue(const std::string& slot) {
    return ReglasFactura::StripNA(Trim(slot));
}

// The quantity and the price keep the six decimals the schema allows, so that they are the
// figures the line's amount was computed from; the amount keeps four.
constexpr const char* kFactorPattern = "########0.00####";
constexpr const char* kAmountPattern = "########0.00##";

// An empty column gives "0.00" without parsing; any other value goes through StrToFloat, so it
// must read as a number. With kFactorPattern, "2.5" gives "2.50" and "1.1234567" gives "1.123457".
std::string Figure(const TSaeRow& line, const char* column, const char* pattern) {
    const std::string value = RowValue(line, column);
    return value.empty() ? std::string("0.00") : FormatFloat(pattern, StrToFloat(value));
}

std::string Quantity(const TSaeRow& line, const char* column, const char* attribute, const char* pattern) {
    // An empty value is written without the blank before it, as it always was.
    const std::string lead = RowValue(line, column).empty() ? "" : " ";
    // Example: an empty CANTIDAD gives cantidad="0.00" with no blank before it, while "3" gives a
    // blank and then cantidad="3.00".
    return lead + attribute + "=\"" + Figure(line, column, pattern) + "\"";
}

} // namespace

// The columns are scanned in order and the first match is returned, so a later column with the
// same name is never read.
std::string RowValue(const TSaeRow& row, const std::string& name) {
    for (const auto& [column, value] : row)
        if (SameText(column, name))
            return value;
    return {};
}

bool RowHas(const TSaeRow& row, const std::string& name) {
    for (const auto& column : row)
        if (SameText(column.first, name))
            return true;
    return false;
}

std::string EscapeCfdiText(const std::string& text) {
    std::string folded = text;
    // Each listed sequence is replaced, in list order, by the plain letter paired with it, and
    // CfdiText's escaping then runs on the result.
    for (const auto& [capital, plain] : {std::pair<const char*, const char*>{"\xC3\x81", "A"},
                                         {"\xC3\x89", "E"},
                                         {"\xC3\x8D", "I"},
                                         {"\xC3\x93", "O"},
                                         {"\xC3\x9A", "U"}})
        folded = StringReplaceAll(folded, capital, plain);
    return CfdiText::EscapeCfdiText(folded);
}

std::string BuildPaymentLegend(const std::string& condiciones, const std::string& payee,
                               const std::string& city, bool pagare, const std::string& interest) {
    if (condiciones.empty())
        return {};
    // Only slots 21, 22 and 23 are filled, as payee, city and interest, for PaymentLegend to read;
    // the escaping runs once over condiciones and the legend together.
    THeadSlots slots;
    slots[21] = payee;
    slots[22] = city;
    slots[23] = interest;
    return EscapeCfdiText(condiciones + PaymentLegend(slots, pagare));
}

std::string WriteComprobanteAttributes(const TSaeSlots& s, const TLegendBoxes& legend) {
    std::string out = kHead;
    out += AttrIf("fecha", s[4]);
    out += AttrIf("noCertificado", s[1]);
    out += AttrIf("metodoDePago", s[9]);
    // NumCtaPago depends on metodoDePago: with slot 9 empty, the account in slot 2 is not written
    // even when it holds a value.
    if (!s[9].empty())
        out += AttrIf("NumCtaPago", s[2]);
    if (!s[10].empty())
        out += Attr("condicionesDePago",
                    BuildPaymentLegend(s[10], s[14], legend.city, legend.pagare, legend.interest));
    out += AttrIf("descuento", s[12]);
    if (!s[12].empty())
        out += AttrIf("motivoDescuento", s[11]);
    out += AttrIf("formaDePago", s[15]);
    out += AttrIf("Moneda", s[19]);
    // TipoCambio is written only for a currency other than MXN or MN: with slot 19 "USD" and slot
    // 20 "17.5" it appears, and with "MXN" it is dropped.
    if (!s[19].empty() && s[19] != "MXN" && s[19] != "MN")
        out += AttrIf("TipoCambio", s[20]);
    // The certificate and the seal are written empty on every call.
    out += " certificado=\"\"";
    out += " sello=\"\"";
    out += AttrIf("subTotal", s[5]);
    out += AttrIf("total", s[6]);
    out += AttrIf("serie", s[7]);
    out += AttrIf("folio", s[8]);
    out += AttrIf("tipoDeComprobante", s[13]);
    out += AttrIf("FolioFiscalOrig", s[21]);
    out += AttrIf("MontoFolioFiscalOrig", s[22]);
    // Every blank in slot 23 becomes T, so a date and a time separated by a blank come out joined
    // by T.
    out += AttrIf("FechaFolioFiscalOrig", StringReplaceAll(s[23], " ", "T"));
    // This attribute is written even when slots 18 and 3 are both empty, and then reads ", ".
    out += Attr("LugarExpedicion", s[18] + ", " + s[3]);
    out += " version=\"3.2\">";
    return out;
}

std::string WriteEmisor(const TSaeSlots& s) {
    static const char* const names[] = {"calle",     "noExterior", "noInterior", "colonia", "codigoPostal",
                                        "localidad", "municipio",  "estado",     "pais"};
    // names[k] pairs with fiscal[k] and issuedAt[k]: the fiscal address reads slots 3 to 11 in
    // name order, while ExpedidoEn reads codigoPostal from 20, localidad from 13 and pais from 12.
    static const int fiscal[] = {3, 4, 5, 6, 7, 8, 9, 10, 11};
    static const int issuedAt[] = {16, 17, 18, 19, 20, 13, 14, 15, 12};
    std::string out = "<cfdi:Emisor" + AttrIf("rfc", s[1]) + AttrIf("nombre", s[2]) + ">";
    out += "<cfdi:DomicilioFiscal";
    for (int k = 0; k < 9; ++k)
        out += AttrIf(names[k], s[fiscal[k]]);
    out += "/><cfdi:ExpedidoEn";
    for (int k = 0; k < 9; ++k)
        out += AttrIf(names[k], s[issuedAt[k]]);
    out += "/><cfdi:RegimenFiscal" + AttrIf("Regimen", s[21]) + "/></cfdi:Emisor>";
    return out;
}

std::string WriteReceptor(const TSaeSlots& s) {
    // rfc is always written, even when empty; nombre is written only if it still has a value after
    // ReceptorValue drops the blanks and "N/A".
    std::string out = "<cfdi:Receptor" + Attr("rfc", s[1]) + AttrIf("nombre", ReceptorValue(s[2])) + " >";
    out += "<cfdi:Domicilio";
    // calle, noExterior, noInterior, colonia, localidad, municipio, estado, pais, codigoPostal.
    static const std::pair<const char*, int> order[] = {
        {"calle", 3},     {"noExterior", 4}, {"noInterior", 5}, {"colonia", 6},     {"localidad", 8},
        {"municipio", 9}, {"estado", 10},    {"pais", 11},      {"codigoPostal", 7}};
    for (const auto& [name, slot] : order)
        out += AttrIf(name, ReceptorValue(s[slot]));
    out += " /></cfdi:Receptor>";
    return out;
}

// The slots go in unchanged: no trimming, no "N/A" removal and no skipping of empty values. Of the
// address only pais is written, and a CRLF follows each piece.
std::string WriteGenericReceptor(const TSaeSlots& s) {
    return "<cfdi:Receptor rfc=\"" + s[1] + "\" nombre=\"" + s[2] + "\" >" + kCrLf +
           "<cfdi:Domicilio pais=\"" + s[11] + "\"/>" + kCrLf + "</cfdi:Receptor>" + kCrLf;
}

std::string WriteConceptos(const std::vector<TSaeRow>& lines) {
    std::string out = "<cfdi:Conceptos>";
    for (const TSaeRow& line : lines) {
        const std::string id = RowValue(line, "ID");
        const std::string unidad = RowValue(line, "UNIDAD");
        const std::string descrip = RowValue(line, "DESCRIP");
        const std::string iva = RowValue(line, "IVA");
        // When IVA is not "T", its value follows the description after a blank, so "Tornillo" with
        // "E" becomes "Tornillo E"; with "T", the escaped text is trimmed and gets one trailing
        // blank.
        std::string description;
        // Blanks alone are no description either.
        if (Unit8::IsBlankDescription(descrip))
            description = "descripcion=\"No hay Concepto Verificar consulta campo obligatorio\"";
        else if (iva != "T")
            description = Attr("descripcion", EscapeCfdiText(descrip + " " + iva));
        else
            description = Attr("descripcion", Trim(EscapeCfdiText(descrip)) + " ");
        const std::string cantidad = Quantity(line, "CANTIDAD", "cantidad", kFactorPattern);
        const std::string precio = Quantity(line, "PRECIO", "valorUnitario", kFactorPattern);
        const std::string importe = Quantity(line, "IMPORTE", "importe", kAmountPattern);
        // The pieces are joined by single blanks even when a piece is empty, so a line without ID
        // or UNIDAD carries extra blanks inside the tag.
        out += "<cfdi:Concepto " +
               (id.empty() ? std::string() : Attr("noIdentificacion", EscapeCfdiText(id))) + " " +
               (unidad.empty() ? std::string() : Attr("unidad", EscapeCfdiText(unidad))) + " " + description +
               " " + cantidad + " " + precio + " " + importe + " />";
    }
    out += "</cfdi:Conceptos>";
    return out;
}

// Uses the same Figure call and pattern as WriteConceptos, so the text returned equals the importe
// value written for the line.
std::string WrittenImporte(const TSaeRow& line) {
    return Figure(line, "IMPORTE", kAmountPattern);
}

std::string WriteImpuestos(const TSaeSlots& s) {
    // Slot 1 holds the transferred total and slot 5 the retained total; when both are empty the
    // element is written empty, and slots 3 and 4 are not read.
    if (s[1].empty() && s[5].empty())
        return std::string("<cfdi:Impuestos/>") + kCrLf;
    std::string out =
        "<cfdi:Impuestos " + (s[5].empty() ? std::string() : "totalImpuestosRetenidos=\"" + s[5] + "\"") +
        "  " + (s[1].empty() ? std::string() : "totalImpuestosTrasladados=\"" + s[1] + "\"") + " >" + kCrLf;
    // The retention is written from slot 4 alone, always with IVA as its tax, whether or not slot
    // 5 held a total.
    if (!s[4].empty())
        out += "<cfdi:Retenciones><cfdi:Retencion importe=\"" + s[4] + "\" impuesto=\"IVA\"/>" + kCrLf +
               "</cfdi:Retenciones>" + kCrLf;
    // Slot 3 is inserted as Traslado text that is already built, with no escaping here.
    if (!s[3].empty())
        out += std::string("<cfdi:Traslados>") + kCrLf + s[3] + "</cfdi:Traslados>" + kCrLf;
    out += std::string("</cfdi:Impuestos>") + kCrLf;
    return out;
}

} // namespace Factura_BQNT
