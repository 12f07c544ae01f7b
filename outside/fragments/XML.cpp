// The CFDI 3.2 fragments. Element and attribute names, their order and which of them are optional
// follow the tax authority's schemas (cfdv32.xsd and the complements' schemas).

#include "XML.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using Text = std::u16string;

// Ends the value of xsi:schemaLocation in the head. The leading space separates it from the last
// namespace and schema pair, so a caller that replaces "|c|" keeps the list space-separated.
constexpr char16_t kSchemaMarker[] = u" |c|";
// Compared with the Receptor's rfc slot as a whole, so any other spelling or any added spacing
// counts as an ordinary RFC.
constexpr char16_t kGenericRfc[] = u"XAXX010101000";

// The slots an export was given; anything past `high` or null is empty.
class Slots {
public:
    // A null array sets the last index to -1, so every index reads as empty and no export has to
    // test `values` itself.
    Slots(const BSTR* values, int32_t high) : m_values(values), m_high(values ? high : -1) {}

    // Copies SysStringLen characters, so an embedded zero stays in the value. With high 5, index 6
    // gives an empty text without reading the array.
    Text operator[](int index) const {
        if (index < 0 || index > m_high || m_values[index] == nullptr)
            return Text();
        return Text(m_values[index], SysStringLen(m_values[index]));
    }

    // Inclusive at both ends. This is how an optional child element is judged present: one
    // non-empty slot in the range is enough.
    bool AnyFilled(int first, int last) const {
        for (int i = first; i <= last; ++i)
            if (!(*this)[i].empty())
                return true;
        return false;
    }

private:
    const BSTR* m_values;
    int32_t m_high;
};

// Values arrive as the user meant them and are escaped here, once: a "&" is always a character of
// the value, also where it looks like the start of an entity ("P&G; CAJA", a typed "A &lt; B").
Text Escape(const Text& value) {
    // Reserves the input's size as a lower bound; each escaped character adds up to five more. For
    // example, "A <B>" becomes "A &lt;B&gt;".
    Text out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char16_t c = value[i];
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        // Among the quotes, only the double quote is turned into an entity, because every
        // attribute here is delimited by double quotes; an apostrophe passes unchanged.
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes ` name="value"` with its leading space, so calls can follow one another straight after
// the element name. The value is escaped here, and callers pass it raw.
void Attribute(Text& out, const char16_t* name, const Text& value) {
    out += u' ';
    out += name;
    out += u"=\"";
    out += Escape(value);
    out += u'"';
}

// An empty value leaves the attribute out altogether instead of writing it as name="".
void OptionalAttribute(Text& out, const char16_t* name, const Text& value) {
    if (!value.empty())
        Attribute(out, name, value);
}

// Only the content is escaped and the name is written as given. The element always gets a separate
// end tag, even when its content is empty.
void Element(Text& out, const char16_t* name, const Text& content) {
    out += u'<';
    out += name;
    out += u'>';
    out += Escape(content);
    out += u"</";
    out += name;
    out += u'>';
}

// A null result pointer allocates nothing; otherwise the caller owns the new string.
void Return(BSTR* result, const Text& text) {
    if (result)
        *result = SysAllocStringLen(text.data(), uint32_t(text.size()));
}

// Empty gives "0.00"; any other value, "0" included, passes unchanged.
Text AmountOrZero(const Text& value) {
    return value.empty() ? Text(u"0.00") : value;
}

// One address. The fiscal address of the issuer requires street, municipality, state, country and
// postal code; the other addresses require only the country.
enum class AddressKind : uint8_t { Fiscal, Other };

// The ten slots from `first` follow `names` in order, so pais is always slot first + 8. That is
// slot 11 for the issuer's DomicilioFiscal at first 3, and slot 10 for the receptor's Domicilio at
// first 2.
void Address(Text& out, const char16_t* element, const Slots& v, int first, AddressKind kind) {
    static constexpr const char16_t* names[10] = {u"calle",     u"noExterior",  u"noInterior", u"colonia",
                                                  u"localidad", u"referencia",  u"municipio",  u"estado",
                                                  u"pais",      u"codigoPostal"};
    static constexpr bool requiredInFiscal[10] = {true,  false, false, false, false,
                                                  false, true,  true,  true,  true};
    out += u'<';
    out += element;
    for (int i = 0; i < 10; ++i) {
        // Index 8 (pais) is written even when its slot is empty. In the fiscal address, calle,
        // municipio, estado and codigoPostal are written the same way, and every other attribute
        // only when filled.
        bool required = i == 8 || (kind == AddressKind::Fiscal && requiredInFiscal[i]);
        if (required)
            Attribute(out, names[i], v[first + i]);
        else
            OptionalAttribute(out, names[i], v[first + i]);
    }
    out += u"/>";
}

// The element name and the name and rate attributes depend on `retained`; the Importe attribute is
// shared by both forms.
void LocalTax(Text& out, bool retained, const Text& name, const Text& rate, const Text& amount) {
    if (retained) {
        out += u"<implocal:RetencionesLocales";
        Attribute(out, u"ImpLocRetenido", name);
        Attribute(out, u"TasadeRetencion", rate);
    } else {
        out += u"<implocal:TrasladosLocales";
        Attribute(out, u"ImpLocTrasladado", name);
        Attribute(out, u"TasadeTraslado", rate);
    }
    Attribute(out, u"Importe", amount);
    out += u"/>";
}

// Returns an open start tag; the caller adds the local tax children and then the closing tag.
// Empty totals become 0.00, so both totals are always present.
Text LocalTaxesStart(const Text& retainedTotal, const Text& transferredTotal) {
    Text out = u"<implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" "
               u"version=\"1.0\"";
    Attribute(out, u"TotaldeRetenciones", AmountOrZero(retainedTotal));
    Attribute(out, u"TotaldeTraslados", AmountOrZero(transferredTotal));
    out += u'>';
    return out;
}

// The export of one local tax: its name, rate and amount in the first three slots.
void ReturnLocalTax(BSTR* result, const BSTR* values, int32_t high, bool retained) {
    Slots v(values, high);
    Text out;
    LocalTax(out, retained, v[0], v[1], v[2]);
    Return(result, out);
}

} // namespace

extern "C" {

void getHead(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               u"<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
               u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               u"xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
               u"http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd";
    // The marker goes inside the quoted value, right before the closing quote that the next line
    // writes.
    out += kSchemaMarker;
    out += u"\" version=\"3.2\"";
    OptionalAttribute(out, u"serie", v[0]);
    OptionalAttribute(out, u"folio", v[1]);
    Attribute(out, u"fecha", v[2]);
    // sello and certificado are written empty, in their places among the attributes, for the
    // sealer to fill. They take no slot, so slot 4 is noCertificado.
    out += u" sello=\"\"";
    Attribute(out, u"formaDePago", v[3]);
    Attribute(out, u"noCertificado", v[4]);
    out += u" certificado=\"\"";
    OptionalAttribute(out, u"condicionesDePago", v[5]);
    Attribute(out, u"subTotal", v[6]);
    OptionalAttribute(out, u"descuento", v[7]);
    OptionalAttribute(out, u"motivoDescuento", v[8]);
    OptionalAttribute(out, u"TipoCambio", v[9]);
    OptionalAttribute(out, u"Moneda", v[10]);
    Attribute(out, u"total", v[11]);
    Attribute(out, u"tipoDeComprobante", v[12]);
    Attribute(out, u"metodoDePago", v[13]);
    Attribute(out, u"LugarExpedicion", v[14]);
    OptionalAttribute(out, u"NumCtaPago", v[15]);
    OptionalAttribute(out, u"FolioFiscalOrig", v[16]);
    OptionalAttribute(out, u"SerieFolioFiscalOrig", v[17]);
    OptionalAttribute(out, u"FechaFolioFiscalOrig", v[18]);
    OptionalAttribute(out, u"MontoFolioFiscalOrig", v[19]);
    out += u'>';
    Return(result, out);
}

void getEmisor(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Emisor";
    Attribute(out, u"rfc", v[0]);
    OptionalAttribute(out, u"nombre", v[1]);
    out += u'>';
    // Each address is written only when one of its ten slots is filled, and then its required
    // attributes appear even if empty. The RegimenFiscal child is always written, after both
    // addresses.
    if (v.AnyFilled(3, 12))
        Address(out, u"cfdi:DomicilioFiscal", v, 3, AddressKind::Fiscal);
    if (v.AnyFilled(13, 22))
        Address(out, u"cfdi:ExpedidoEn", v, 13, AddressKind::Other);
    out += u"<cfdi:RegimenFiscal";
    Attribute(out, u"Regimen", v[2]);
    out += u"/></cfdi:Emisor>";
    Return(result, out);
}

void getReceptor(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Receptor";
    Attribute(out, u"rfc", v[0]);
    OptionalAttribute(out, u"nombre", v[1]);
    // The public in general (generic RFC) has no address but the country.
    bool generic = v[0] == kGenericRfc;
    // For the generic RFC only the pais slot (10) decides, and the other nine address slots are
    // ignored even when filled.
    bool hasAddress = generic ? !v[10].empty() : v.AnyFilled(2, 11);
    if (!hasAddress) {
        // Without an address the element is self-closed and has no Domicilio child.
        out += u"/>";
    } else {
        out += u'>';
        if (generic) {
            out += u"<cfdi:Domicilio";
            Attribute(out, u"pais", v[10]);
            out += u"/>";
        } else {
            Address(out, u"cfdi:Domicilio", v, 2, AddressKind::Other);
        }
        out += u"</cfdi:Receptor>";
    }
    Return(result, out);
}

void getConceptosOpen(BSTR* result) {
    Return(result, u"<cfdi:Conceptos>");
}

void getConcepto(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Concepto";
    Attribute(out, u"cantidad", v[0]);
    Attribute(out, u"unidad", v[1]);
    OptionalAttribute(out, u"noIdentificacion", v[2]);
    Attribute(out, u"descripcion", v[3]);
    Attribute(out, u"valorUnitario", v[4]);
    Attribute(out, u"importe", v[5]);
    // Any one of numero, fecha or aduana brings in InformacionAduanera; once it is present, numero
    // and fecha are written even if empty. The customs element always precedes CuentaPredial.
    bool customs = v.AnyFilled(6, 8);
    bool predial = !v[9].empty();
    // A concept with neither child is self-closed.
    if (!customs && !predial) {
        out += u"/>";
    } else {
        out += u'>';
        if (customs) {
            out += u"<cfdi:InformacionAduanera";
            Attribute(out, u"numero", v[6]);
            Attribute(out, u"fecha", v[7]);
            OptionalAttribute(out, u"aduana", v[8]);
            out += u"/>";
        }
        if (predial) {
            out += u"<cfdi:CuentaPredial";
            Attribute(out, u"numero", v[9]);
            out += u"/>";
        }
        out += u"</cfdi:Concepto>";
    }
    Return(result, out);
}

void getConceptosClose(BSTR* result) {
    Return(result, u"</cfdi:Conceptos>");
}

void getImpuestosTotales(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Impuestos";
    // Retained comes before transferred in the element's attribute order, so slot 1 is written
    // before slot 0.
    OptionalAttribute(out, u"totalImpuestosRetenidos", v[1]);
    OptionalAttribute(out, u"totalImpuestosTrasladados", v[0]);
    // Without totals the callers close the element themselves (" />") or add its children.
    if (!v[0].empty() || !v[1].empty())
        out += u'>';
    Return(result, out);
}

void getImpuestoRetenidoAbrir(BSTR* result) {
    Return(result, u"<cfdi:Retenciones>");
}

void getRetencion(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Retencion";
    Attribute(out, u"impuesto", v[0]);
    Attribute(out, u"importe", v[1]);
    out += u"/>";
    Return(result, out);
}

void getImpuestoRetenidoCerrar(BSTR* result) {
    Return(result, u"</cfdi:Retenciones>");
}

void getImpuestoTrasladadoAbrir(BSTR* result) {
    Return(result, u"<cfdi:Traslados>");
}

void getTraslado(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = u"<cfdi:Traslado";
    Attribute(out, u"impuesto", v[0]);
    Attribute(out, u"tasa", v[1]);
    // An exempt transfer comes without an amount; the standard requires one.
    Attribute(out, u"importe", AmountOrZero(v[2]));
    out += u"/>";
    Return(result, out);
}

void getImpuestoTrasladadoCerrar(BSTR* result) {
    Return(result, u"</cfdi:Traslados>");
}

void getImpuestosCerrar(BSTR* result) {
    Return(result, u"</cfdi:Impuestos>");
}

void getComplementoAbrir(BSTR* result) {
    Return(result, u"<cfdi:Complemento>");
}

void getComplementoCerrar(BSTR* result) {
    Return(result, u"</cfdi:Complemento>");
}

void getImpuestosLocalesTotales(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    // Slot 0 is the retained total and slot 1 the transferred one, the order LocalTaxesStart takes
    // them in.
    Return(result, LocalTaxesStart(v[0], v[1]));
}

void getRetencionLocal(BSTR* result, const BSTR* values, int32_t high) {
    ReturnLocalTax(result, values, high, true);
}

void getTrasladoLocal(BSTR* result, const BSTR* values, int32_t high) {
    ReturnLocalTax(result, values, high, false);
}

void getImpuestosLocalesCerrar(BSTR* result) {
    Return(result, u"</implocal:ImpuestosLocales>");
}

void getImpuestosLocales(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    Text out = LocalTaxesStart(v[9], v[10]);
    // Each local tax is a name, a rate and an amount in three slots.
    auto item = [&](int nameSlot, bool retained) {
        // A local tax whose name slot is empty is skipped whole, whatever its rate and amount
        // slots hold.
        if (!v[nameSlot].empty())
            LocalTax(out, retained, v[nameSlot], v[nameSlot + 1], v[nameSlot + 2]);
    };
    // Exact comparison: only "RSF" in slot 6 makes that tax retained; any other name, "ISSH" for
    // one, is written as transferred.
    bool sixIsRetained = v[6] == u"RSF";
    // Every retained entry is written before every transferred one. The order is slot 3, slot 6
    // when it is RSF, slot 21, slot 6 when it is not RSF, then slot 17. With "ISSH" in slot 6 the
    // order is 3, 21, 6, 17.
    item(3, true);
    if (sixIsRetained)
        item(6, true);
    item(21, true);
    if (!sixIsRetained)
        item(6, false);
    item(17, false);
    out += u"</implocal:ImpuestosLocales>";
    Return(result, out);
}

void getLeyendaFiscalRetencionIVA(BSTR* result) {
    // Fixed text with no slots: a single legend, with its namespace declared on the element
    // itself.
    Return(result, u"<leyendasFisc:LeyendasFiscales "
                   u"xmlns:leyendasFisc=\"http://www.sat.gob.mx/leyendasFiscales\" version=\"1.0\">"
                   u"<leyendasFisc:Leyenda disposicionFiscal=\"LIVA\" norma=\"Articulo 1-A\" "
                   u"textoLeyenda=\"Impuesto retenido de conformidad con la Ley del Impuesto al Valor "
                   u"Agregado\"/></leyendasFisc:LeyendasFiscales>");
}

void getDetallista(BSTR* result, const BSTR* values, int32_t high) {
    Slots v(values, high);
    // The order number is written twice, in orderIdentification and in AdditionalInformation, and
    // is escaped each time.
    Text order = v[11];
    Text out = u"<detallista:detallista xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
               u"type=\"SimpleInvoiceType\" contentVersion=\"1.3.1\" "
               u"documentStructureVersion=\"AMC8.1\" documentStatus=\"ORIGINAL\">"
               u"<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE"
               u"</detallista:entityType></detallista:requestForPaymentIdentification>"
               u"<detallista:orderIdentification>"
               u"<detallista:referenceIdentification type=\"ON\">";
    out += Escape(order);
    out += u"</detallista:referenceIdentification>";
    // ReferenceDate here and totalAmount further on appear only when their slots are filled; the
    // rest of the structure is fixed.
    if (!v[24].empty())
        Element(out, u"detallista:ReferenceDate", v[24]);
    out += u"</detallista:orderIdentification><detallista:AdditionalInformation>"
           u"<detallista:referenceIdentification type=\"ON\">";
    out += Escape(order);
    // The buyer's location number is required and no caller knows it: it is written as unknown.
    out += u"</detallista:referenceIdentification></detallista:AdditionalInformation>"
           u"<detallista:buyer><detallista:gln>0000000000000</detallista:gln></detallista:buyer>";
    if (!v[25].empty()) {
        out += u"<detallista:totalAmount>";
        Element(out, u"detallista:Amount", v[25]);
        out += u"</detallista:totalAmount>";
    }
    out += u"</detallista:detallista>";
    Return(result, out);
}

// The namespace and schema pair that a caller puts in place of "|c|" in the head's schemaLocation
// when it adds the detallista complement.
void getDetallistaNameSpace(BSTR* result) {
    Return(result, u"http://www.sat.gob.mx/detallista "
                   u"http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd");
}

// The same kind of pair for the local taxes complement.
void getImpLocalNameSpace(BSTR* result) {
    Return(result, u"http://www.sat.gob.mx/implocal "
                   u"http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd");
}

// Ends the document that getHead opens; every other element must already be closed by the callers.
void getComprobanteCerrar(BSTR* result) {
    Return(result, u"</cfdi:Comprobante>");
}
}
