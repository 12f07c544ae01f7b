#pragma once
// TXMLFile: the unsealed CFDI 3.2 text of a document model, put together from the fragment
// library's pieces. The ODBC bridge joins
//   BuildHead + BuildEmisor + BuildReceptor + BuildConceptos + BuildImpuestos + BuildComplemento,
// resolves the schema-location marker over the whole with FillSchemaLocation and appends
// BuildCierre. The text keeps the empty sello and certificado attributes for the sealer.
//
// Texts are the program's UTF-8. The writer keeps no state; one instance serves any number of
// documents. It checks nothing: the references each operation reads must be set (the issuer with
// its three sub-objects, the lists, the document's Impuestos for BuildComplemento, and the
// TImpLocal whenever a local total is present).

#include "Comprobante.h"
#include "Domicilio.h"
#include "ImpLocal.h"
#include "Impuestos.h"
#include "KeyedList.h"
#include "Receptor.h"

#include <string>

// The namespace and schema pair of the tax authority's fiscal-legends complement.
inline constexpr char kLeyendasFiscalesSchemaPair[] =
    "http://www.sat.gob.mx/leyendasFiscales "
    "http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd";

// The text made safe for an attribute value: "&", "<", ">" and '"' become entities, and the
// capitals "Í" and "Á" lose their accent (the small letters keep theirs).
std::string EscapeXmlText(const std::string& text);
// A value as the fragment library takes it (which escapes it itself): the capitals "Í" and "Á"
// lose their accent, nothing else changes.
std::string SlotText(const std::string& text);
// An address value without the placeholder the client and branch windows put in an empty box:
// "N/A" is no value, in a printed address as in the document's attributes.
std::string AddressValue(const std::string& text);

class TXMLFile {
public:
    std::string BuildHead(TComprobante* comprobante);
    std::string BuildEmisor(TComprobante* comprobante);
    std::string BuildReceptor(TDomicilio* domicilio, TReceptor* receptor);
    std::string BuildConceptos(TKeyedList<TConcepto>* conceptos);
    std::string BuildImpuestos(TImpuestos* impuestos, TComprobante* comprobante);
    std::string BuildComplemento(TImpLocal* impLocal, TComprobante* comprobante);
    std::string FillSchemaLocation(const std::string& text);
    std::string BuildCierre();
    // Payment-method names ("Efectivo, Tarjeta de Crédito") as the tax authority's codes ("01,04").
    std::string PaymentMethodCodes(const std::string& text);
};
