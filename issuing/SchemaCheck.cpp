/*
 * Checks a CFDI text against the schema file in the program folder and turns each schema fault
 * into a Spanish sentence a user can act on. Compiled schemas are cached per path behind one mutex
 * for the life of the process. FieldWords and Owner build the field's noun phrase with its
 * article, Agreeing and Capitalised fit the rest of the sentence to that phrase, and FaultLine
 * picks the sentence by the kind of fault. CheckDocument joins the distinct sentences and lists
 * one key per fault for the caller to mark.
 */
#include "SchemaCheck.h"

#include "XMLError.h"
#include "XmlSchema.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace IssueValidation {

namespace {

// Compiled schemas by file, kept for the life of the process.
const XmlSchema& SchemaOf(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, XmlSchema> schemas;
    // The lock is held through compilation, so threads asking for the same uncompiled file build
    // it once. Because std::map never moves its elements, the returned reference stays valid.
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = schemas.find(path);
    if (it == schemas.end())
        it = schemas.emplace(path, XmlSchema::FromFile(path)).first;
    return it->second;
}

// What an element is called for the user, with the article ("el concepto 2").
std::string Owner(const std::string& e, int position) {
    // The number is shown from the second occurrence on, but always for a concept: Traslado 1
    // gives "del traslado", Traslado 2 gives "del traslado 2", and Concepto 1 gives "del concepto
    // 1".
    const std::string n = position > 1 || e == "Concepto" ? " " + std::to_string(position) : "";
    if (e == "Comprobante")
        return "";
    if (e == "Emisor")
        return " del emisor";
    if (e == "Receptor")
        return " del receptor";
    if (e == "RegimenFiscal")
        return " del emisor";
    if (e == "DomicilioFiscal")
        return " del domicilio fiscal del emisor";
    if (e == "ExpedidoEn")
        return " del domicilio de la sucursal";
    if (e == "Domicilio")
        return " del domicilio del receptor";
    if (e == "Concepto")
        return " del concepto" + n;
    if (e == "Parte")
        return " de la parte" + n + " de un concepto";
    if (e == "InformacionAduanera")
        return " de la información aduanera" + n;
    if (e == "CuentaPredial")
        return " de la cuenta predial";
    if (e == "Retencion")
        return " de la retención" + n;
    if (e == "Traslado")
        return " del traslado" + n;
    if (e == "Impuestos")
        return "";
    if (e == "RetencionesLocales")
        return " de la retención local" + n;
    if (e == "TrasladosLocales")
        return " del traslado local" + n;
    if (e == "ImpuestosLocales")
        return " de los impuestos locales";
    if (e == "Donatarias")
        return " de la donataria";
    if (e == "Leyenda")
        return " de la leyenda fiscal";
    // Elements not listed here are named as they stand, after "de".
    return " de " + e;
}

// The field's name for the user, with its article.
std::string FieldWords(const std::string& element, const std::string& attribute) {
    static const std::map<std::string, std::string> comprobante = {
        {"version", "la versión del comprobante"},
        {"serie", "la serie"},
        {"folio", "el folio"},
        {"fecha", "la fecha de emisión"},
        {"sello", "el sello"},
        {"formaDePago", "la forma de pago"},
        {"noCertificado", "el número de certificado de la sucursal"},
        {"certificado", "el certificado"},
        {"condicionesDePago", "las condiciones de pago"},
        {"subTotal", "el subtotal"},
        {"descuento", "el descuento"},
        {"motivoDescuento", "el motivo del descuento"},
        {"TipoCambio", "el tipo de cambio"},
        {"Moneda", "la moneda"},
        {"total", "el total"},
        {"tipoDeComprobante", "el tipo de comprobante"},
        {"metodoDePago", "el método de pago"},
        {"LugarExpedicion", "el lugar de expedición"},
        {"NumCtaPago", "el número de cuenta de pago"},
        {"FolioFiscalOrig", "el folio fiscal del documento original"},
        {"SerieFolioFiscalOrig", "la serie y folio del documento original"},
        {"FechaFolioFiscalOrig", "la fecha del documento original"},
        {"MontoFolioFiscalOrig", "el monto del documento original"},
    };
    static const std::map<std::string, std::string> common = {
        {"rfc", "el RFC"},
        {"nombre", "el nombre"},
        {"Regimen", "el régimen fiscal"},
        {"calle", "la calle"},
        {"noExterior", "el número exterior"},
        {"noInterior", "el número interior"},
        {"colonia", "la colonia"},
        {"localidad", "la localidad"},
        {"referencia", "la referencia"},
        {"municipio", "el municipio"},
        {"estado", "el estado"},
        {"pais", "el país"},
        {"codigoPostal", "el código postal"},
        {"cantidad", "la cantidad"},
        {"unidad", "la unidad"},
        {"noIdentificacion", "el número de identificación"},
        {"descripcion", "la descripción"},
        {"valorUnitario", "el precio unitario"},
        {"importe", "el importe"},
        {"Importe", "el importe"},
        {"impuesto", "el impuesto"},
        {"tasa", "la tasa"},
        {"numero", "el número"},
        {"aduana", "la aduana"},
        {"totalImpuestosRetenidos", "el total de impuestos retenidos"},
        {"totalImpuestosTrasladados", "el total de impuestos trasladados"},
        {"ImpLocRetenido", "el nombre"},
        {"ImpLocTrasladado", "el nombre"},
        {"TasadeRetencion", "la tasa"},
        {"TasadeTraslado", "la tasa"},
        {"TotaldeRetenciones", "el total de retenciones"},
        {"TotaldeTraslados", "el total de traslados"},
        {"noAutorizacion", "el número de autorización"},
        {"fechaAutorizacion", "la fecha de autorización"},
        {"leyenda", "la leyenda"},
        {"textoLeyenda", "el texto"},
    };
    // Comprobante's own attributes are looked up first; an attribute not found there, or one on
    // any other element, falls through to the common names.
    if (element == "Comprobante") {
        const auto it = comprobante.find(attribute);
        if (it != comprobante.end())
            return it->second;
    }
    // fecha means the issue date only on Comprobante; on InformacionAduanera it is the bare date.
    if (element == "InformacionAduanera" && attribute == "fecha")
        return "la fecha";
    const auto it = common.find(attribute);
    // An unknown attribute reads as "el dato" followed by its raw name.
    return it != common.end() ? it->second : "el dato " + attribute;
}

// Also true for the empty text.
bool Blank(const std::string& value) {
    return value.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

// Picks the ending from the phrase's article: "la tasa" with "válid" gives "válida", "las
// condiciones de pago" gives "válidas", and "el" or anything else gives the masculine "o".
std::string Agreeing(const std::string& field, const std::string& stem) {
    if (field.rfind("las ", 0) == 0)
        return stem + "as";
    if (field.rfind("los ", 0) == 0)
        return stem + "os";
    if (field.rfind("la ", 0) == 0)
        return stem + "a";
    return stem + "o";
}

std::string Capitalised(std::string text) {
    // Only an ASCII lowercase first letter is raised; anything else is returned unchanged.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

std::string FieldName(const std::string& element, const std::string& attribute, int position) {
    return FieldWords(element, attribute) + Owner(element, position);
}

std::string FaultLine(const TSchemaFault& f) {
    if (f.notWellFormed)
        return "El documento no es un XML bien formado: " + f.text;
    if (!f.attribute.empty()) {
        const std::string field = FieldName(f.element, f.attribute, f.position);
        // An attribute that is absent or holds only whitespace counts as missing rather than
        // invalid.
        if (!f.present || Blank(f.value))
            return "Falta " + field + ".";
        // For example, importe on Concepto 2 with the value "abc" reads: El importe del concepto 2
        // no es válido: "abc".
        return Capitalised(field) + (field.rfind("las ", 0) == 0 ? " no son " : " no es ") +
               Agreeing(field, "válid") + ": \"" + f.value + "\".";
    }
    if (!f.missingChild.empty()) {
        if (f.missingChild == "RegimenFiscal")
            return "Falta el régimen fiscal del emisor.";
        if (f.missingChild == "Concepto")
            return "Falta al menos un concepto.";
        return "Falta " + f.missingChild + Owner(f.element, f.position) + ".";
    }
    return "El documento no es válido" + Owner(f.element, f.position) + ": " + f.text;
}

TDocumentCheck CheckDocument(const std::string& programFolder, const std::string& document) {
    TDocumentCheck check;
    const std::string path = (std::filesystem::path(programFolder) / kSchemaFile).string();
    std::vector<TSchemaFault> faults;
    try {
        faults = SchemaOf(path).Check(document);
    } catch (const EXMLDocError& e) {
        check.message =
            "No se pudo revisar el comprobante contra el esquema del CFDI: " + std::string(e.what());
        check.fields.push_back("schema");
        return check;
    }
    if (faults.empty()) {
        check.valid = true;
        return check;
    }
    for (const TSchemaFault& f : faults) {
        const std::string line = FaultLine(f);
        // A sentence already contained in the message is skipped along with its field key, so
        // identical faults show only once.
        if (check.message.find(line) != std::string::npos)
            continue;
        if (!check.message.empty())
            check.message += "\n";
        check.message += line;
        // Keys read Element@attribute for attribute faults and Element/child for missing children,
        // for example Concepto@importe.
        check.fields.push_back(f.element + (f.attribute.empty() ? "/" + f.missingChild : "@" + f.attribute));
    }
    return check;
}

} // namespace IssueValidation
