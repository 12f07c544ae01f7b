/*
 * Builds CFDI XML documents as plain strings for the cadena original tests, with no parser
 * involved. Pieces holds the default parts of a CFDI 3.2 document and Build joins them under one
 * Comprobante root. DocumentWith fills one entry of ComplementCases through FilledValues and
 * places it either inside the single concept or in the document's Complemento before the fixed
 * stamp. EarlierVersions gives CFD 2.0, CFD 2.2 and CFDI 3.0 pieces with their values left as "?",
 * which Filled turns into a variant through the same FilledValues.
 */
#pragma once
// CFDI 3.2 documents for the cadena original tests: a document put together from pieces, and one
// small document for each complement the tax authority's CFDI 3.2 chain covers.
//
// A complement is written once, with "?" for each of its values. FilledValues turns it into the
// text of one variant:
//   - Rotated 0 and Rotated 1: every "?" gets a value of its own, taken in turn from plain text,
//     runs of blanks with accents, "&", line breaks and tabs (as character references and as a
//     raw line break), markup characters and the empty value; the two rotations differ by half a
//     turn, so every value is non-empty in at least one of them;
//   - Bare: every attribute valued "?" is left out and every "?" text is empty, so each required
//     value of the chain is empty and each optional value is absent.
// A value spelled out in the text (a version that chooses a layout) stays as it is.

#include <string>
#include <vector>

namespace cfdi_documents {

// The CFDI pieces; a case replaces the pieces it is about. The earlier CFD versions use the same
// pieces under their own namespace.
struct Pieces {
    // Namespace URI that Build binds to the cfdi prefix; the earlier versions change only this
    // URI, so their elements still carry the cfdi prefix.
    std::string ns = "http://www.sat.gob.mx/cfd/3";
    // Root attributes, written with no leading or trailing blank because Build adds the
    // separators. The amounts agree with the other pieces: one concept of 1000.00 plus a 16.00
    // transfer of 160.00 gives the total 1160.00. LugarExpedicion holds non-ASCII text in UTF-8.
    std::string comprobante =
        R"(version="3.2" serie="A" folio="17" fecha="2026-12-10T09:15:00" sello="" )"
        R"(formaDePago="PAGO EN UNA SOLA EXHIBICION" noCertificado="20001000000200000192" )"
        R"(certificado="" subTotal="1000.00" total="1160.00" tipoDeComprobante="ingreso" )"
        R"(metodoDePago="01" LugarExpedicion="Monterrey, Nuevo León")";
    // Issuer with a fiscal address and one regime, and no ExpedidoEn element.
    std::string emisor =
        R"(<cfdi:Emisor rfc="ESI920427886" nombre="EMPRESA DE SERVICIOS">)"
        R"(<cfdi:DomicilioFiscal calle="JUAREZ" noExterior="100" colonia="CENTRO" municipio="MONTERREY" )"
        R"(estado="NUEVO LEON" pais="MEXICO" codigoPostal="64000"/>)"
        R"(<cfdi:RegimenFiscal Regimen="REGIMEN GENERAL DE LEY PERSONAS MORALES"/>)"
        R"(</cfdi:Emisor>)";
    // Receiver whose address carries only the country.
    std::string receptor = R"(<cfdi:Receptor rfc="XAXX010101000" nombre="PUBLICO EN GENERAL">)"
                           R"(<cfdi:Domicilio pais="MEXICO"/></cfdi:Receptor>)";
    // One self-closing concept; DocumentWith replaces this whole piece when a complement belongs
    // to a concept.
    std::string conceptos =
        R"(<cfdi:Conceptos><cfdi:Concepto cantidad="1" unidad="PIEZA" descripcion="SERVICIO" )"
        R"(valorUnitario="1000.00" importe="1000.00"/></cfdi:Conceptos>)";
    // Only transferred taxes, with one entry whose amount equals totalImpuestosTrasladados.
    std::string impuestos = R"(<cfdi:Impuestos totalImpuestosTrasladados="160.00"><cfdi:Traslados>)"
                            R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="160.00"/>)"
                            R"(</cfdi:Traslados></cfdi:Impuestos>)";
    // Empty by default, which leaves an indented empty line in Build's output; DocumentWith always
    // sets it, to the stamp alone or to a complement followed by the stamp.
    std::string complemento;
};

// Joins the pieces in the fixed order issuer, receiver, concepts, taxes, complement, each on its
// own line indented by two blanks, after a declaration announcing UTF-8. The root declares the
// cfdi prefix on p.ns and the xsi namespace; ns is pasted between quotes as it is, so it must hold
// no double quote.
inline std::string Build(const Pieces& p) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + R"(<cfdi:Comprobante xmlns:cfdi=")" +
           p.ns + "\" " + R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )" + p.comprobante +
           ">\n  " + p.emisor + "\n  " + p.receptor + "\n  " + p.conceptos + "\n  " + p.impuestos + "\n  " +
           p.complemento + "\n</cfdi:Comprobante>\n";
}

// Wraps already built XML in cfdi:Complemento without checking it.
inline std::string Complement(const std::string& inner) {
    return "<cfdi:Complemento>" + inner + "</cfdi:Complemento>";
}

// Stamp placed last in the Complemento of every document DocumentWith builds. It declares its own
// namespace and holds only literal values, and it never passes through FilledValues, so it is the
// same in all variants.
const std::string kStamp =
    R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" version="1.0" )"
    R"(UUID="6F1B2C3D-1111-2222-3333-444455556666" FechaTimbrado="2026-12-10T09:16:00" )"
    R"(selloCFD="QUJD" noCertificadoSAT="20001000000100005761" selloSAT="REVG"/>)";

// The two rotations differ only in the offset FilledValues passes to RotatedValue; Bare never
// calls RotatedValue.
enum class Variant { Rotated0, Rotated1, Bare };

// Any value other than the two rotations is labelled bare.
inline const char* VariantName(Variant v) {
    return v == Variant::Rotated0 ? "rotated 0" : v == Variant::Rotated1 ? "rotated 1" : "bare";
}

// The value given to the n-th "?" of a text, already escaped for XML.
inline std::string RotatedValue(int n, int offset) {
    // The number goes into every non-empty value, so two non-empty values of one text never
    // coincide.
    const std::string id = std::to_string(n);
    // The six kinds repeat every six values. With offset 0, n = 1, 2, 3 give kinds 1, 2, 3 and n =
    // 4 is the empty value; offset 3 shifts each n by half a turn, so there n = 1 is empty and n =
    // 4 becomes kind 1.
    switch ((n + offset) % 6) {
    // Plain text with no blank or special character.
    case 0:
        return "V" + id;
    // Leading, trailing and doubled blanks around accented letters, so any blank normalisation of
    // the chain shows up in the result.
    case 1:
        return "  Ñandú " + id + "   con  blancos ";
    // The escaped ampersand parses to a literal & that any writer of the value must escape again.
    case 2:
        return "Pérez &amp; Cía " + id;
    // Character references for a line feed, a carriage return with line feed, and a tab; as
    // references they reach the parsed value as those characters, while the same raw whitespace
    // inside an attribute would be normalised to blanks by an XML parser.
    case 3:
        return "línea " + id + "&#10;segunda&#13;&#10;tercera&#9;fin";
    // The empty value: an attribute stays present with no text, and element text leaves the
    // element empty.
    case 4:
        return "";
    // Escaped markup characters and quotes around a raw line feed; inside an attribute an XML
    // parser turns that line feed into a blank, while as element text it stays a line break.
    default:
        return "&lt;" + id + "&gt; &quot;dos\nrenglones&quot; &apos;ü&apos;";
    }
}

// Copies the snippet, replacing each "?" that is a whole quoted attribute value or the whole text
// between two tags; a "?" anywhere else is copied as it is. Values are numbered from 1 in order of
// appearance and each call restarts the count, so the same snippet and variant always give the
// same text.
inline std::string FilledValues(const std::string& snippet, Variant variant) {
    const bool bare = variant == Variant::Bare;
    const int offset = variant == Variant::Rotated0 ? 0 : 3;
    std::string out;
    // Pre-incremented at each use, so the first "?" is value 1.
    int n = 0;
    for (size_t i = 0; i < snippet.size();) {
        // compare clips the three characters at the end of the text, so a match that would run
        // past the end just fails.
        if (snippet.compare(i, 3, "\"?\"") == 0) {
            // Bare erases from the last blank already copied to the end, which removes the blank
            // and the attribute name: out ending in `<a:B Version` becomes `<a:B`. The attribute
            // must therefore follow a blank and its name must hold none; with no blank in out,
            // rfind gives npos and erase throws std::out_of_range.
            if (bare)
                out.erase(out.rfind(' ')); // drop ` name="?"` as a whole
            else
                out += "\"" + RotatedValue(++n, offset) + "\"";
            // The whole quoted "?" is consumed in both cases; the filled case has already written
            // its own quotes.
            i += 3;
        } else if (snippet.compare(i, 3, ">?<") == 0) {
            // Only the "?" is replaced and the two brackets are written back, so Bare keeps the
            // element with empty text, unlike an attribute, which it drops.
            out += ">" + (bare ? std::string() : RotatedValue(++n, offset)) + "<";
            i += 3;
        } else {
            // Any other character, including each byte of a multi-byte UTF-8 sequence, is copied
            // unchanged.
            out += snippet[i++];
        }
    }
    return out;
}

// One complement of the published chain. A concept complement goes into the concept's
// ComplementoConcepto, the others into the document's Complemento (after it, the stamp).
struct ComplementCase {
    // Label of the case in words; it is not part of the XML.
    const char* name;
    // True puts the filled snippet inside the single concept's ComplementoConcepto and leaves only
    // the stamp in the document's Complemento.
    bool ofConcept;
    // Complement XML with "?" for each value to fill; every snippet declares its own prefix on its
    // root element, since Build declares only cfdi and xsi.
    std::string snippet;
    // Set to false for two cases below: a payroll snippet with literal Version 1.2 under the
    // namespace of payroll 1.0 and 1.1, and the providers-to-taxpayers snippet labelled CFD only.
    bool readsValues = true; // false: the chain takes nothing from it
};

// The document of `base` carrying the complement.
inline std::string DocumentWith(const ComplementCase& c, Variant variant, Pieces p = {}) {
    // Only the complement is filled; the values in p are used as they stand, so filled pieces must
    // come through Filled first.
    const std::string filled = FilledValues(c.snippet, variant);
    if (c.ofConcept) {
        // Replaces whatever concepts p held with one concept carrying the default attributes,
        // closed explicitly so that it can hold ComplementoConcepto.
        p.conceptos = R"(<cfdi:Conceptos><cfdi:Concepto cantidad="1" unidad="PIEZA" descripcion="SERVICIO" )"
                      R"(valorUnitario="1000.00" importe="1000.00"><cfdi:ComplementoConcepto>)" +
                      filled + R"(</cfdi:ComplementoConcepto></cfdi:Concepto></cfdi:Conceptos>)";
        // The stamp still goes in the document's Complemento, alone.
        p.complemento = Complement(kStamp);
    } else {
        // The complement comes first and the stamp after it, inside one Complemento.
        p.complemento = Complement(filled + kStamp);
    }
    return Build(p);
}

// Every complement the published CFDI 3.2 chain covers, each with every value it reads, lists
// of two where it reads a list, and some elements and text it does not read.
inline std::vector<ComplementCase> ComplementCases() {
    // Literal values survive every variant: the payroll and vehicle-sale versions, the retail
    // type, contentVersion and documentStatus, the bank statement's periodo, sucursal,
    // descriptions and non-fiscal movement, the SPEI cadenaCDA, and the quantity, unit and
    // description of the third-party and vehicle parts. Retail is the only case with "?" element
    // texts, so Bare empties elements only there. Accented attribute names such as Año are copied
    // byte for byte and dropped whole by Bare, since only blanks delimit them.
    return {
        {"IEPS credit (concept)", true,
         R"(<aieps:acreditamientoIEPS xmlns:aieps="http://www.sat.gob.mx/acreditamiento" Version="?" TAR="?"/>)"},
        {"airlines", false,
         R"(<aerolineas:Aerolineas xmlns:aerolineas="http://www.sat.gob.mx/aerolineas" Version="?" TUA="?">)"
         R"(<aerolineas:OtrosCargos TotalCargos="?"><aerolineas:Cargo CodigoCargo="?" Importe="?"/>)"
         R"(<aerolineas:Cargo CodigoCargo="?" Importe="?"/></aerolineas:OtrosCargos></aerolineas:Aerolineas>)"},
        {"works of art and antiques", false,
         R"(<obrasarte:obrasarteantiguedades xmlns:obrasarte="http://www.sat.gob.mx/arteantiguedades" )"
         R"(Version="?" TipoBien="?" OtrosTipoBien="?" TituloAdquirido="?" OtrosTituloAdquirido="?" )"
         R"(Subtotal="?" IVA="?" FechaAdquisicion="?" CaracterísticasDeObraoPieza="?"/>)"},
        {"certificate of destruction", false,
         R"(<destruccion:certificadodedestruccion xmlns:destruccion="http://www.sat.gob.mx/certificadodestruccion" )"
         R"(Version="?" Serie="?" NumFolDesVeh="?"><destruccion:VehiculoDestruido Marca="?" TipooClase="?" )"
         R"(Año="?" Modelo="?" NIV="?" NumSerie="?" NumPlacas="?" NumMotor="?" NumFolTarjCir="?"/>)"
         R"(<destruccion:InformacionAduanera NumPedImp="?" Fecha="?" Aduana="?"/>)"
         R"(</destruccion:certificadodedestruccion>)"},
        {"foreign trade 1.0", false,
         R"(<cce:ComercioExterior xmlns:cce="http://www.sat.gob.mx/ComercioExterior" Version="?" )"
         R"(TipoOperacion="?" ClaveDePedimento="?" CertificadoOrigen="?" NumCertificadoOrigen="?" )"
         R"(NumeroExportadorConfiable="?" Incoterm="?" Subdivision="?" Observaciones="?" TipoCambioUSD="?" )"
         R"(TotalUSD="?"><cce:Emisor Curp="?"/><cce:Receptor Curp="?" NumRegIdTrib="?"/>)"
         R"(<cce:Destinatario NumRegIdTrib="?" Rfc="?" Curp="?" Nombre="?"><cce:Domicilio Calle="?" )"
         R"(NumeroExterior="?" NumeroInterior="?" Colonia="?" Localidad="?" Referencia="?" Municipio="?" )"
         R"(Estado="?" Pais="?" CodigoPostal="?"/></cce:Destinatario><cce:Mercancias>)"
         R"(<cce:Mercancia NoIdentificacion="?" FraccionArancelaria="?" CantidadAduana="?" UnidadAduana="?" )"
         R"(ValorUnitarioAduana="?" ValorDolares="?"><cce:DescripcionesEspecificas Marca="?" Modelo="?" )"
         R"(SubModelo="?" NumeroSerie="?"/><cce:DescripcionesEspecificas Marca="?" Modelo="?" SubModelo="?" )"
         R"(NumeroSerie="?"/></cce:Mercancia><cce:Mercancia NoIdentificacion="?" ValorDolares="?"/>)"
         R"(</cce:Mercancias></cce:ComercioExterior>)"},
        {"foreign trade 1.1", false,
         R"(<cce11:ComercioExterior xmlns:cce11="http://www.sat.gob.mx/ComercioExterior11" Version="?" )"
         R"(MotivoTraslado="?" TipoOperacion="?" ClaveDePedimento="?" CertificadoOrigen="?" )"
         R"(NumCertificadoOrigen="?" NumeroExportadorConfiable="?" Incoterm="?" Subdivision="?" )"
         R"(Observaciones="?" TipoCambioUSD="?" TotalUSD="?"><cce11:Emisor Curp="?"><cce11:Domicilio )"
         R"(Calle="?" NumeroExterior="?" NumeroInterior="?" Colonia="?" Localidad="?" Referencia="?" )"
         R"(Municipio="?" Estado="?" Pais="?" CodigoPostal="?"/></cce11:Emisor>)"
         R"(<cce11:Propietario NumRegIdTrib="?" ResidenciaFiscal="?"/>)"
         R"(<cce11:Propietario NumRegIdTrib="?" ResidenciaFiscal="?"/>)"
         R"(<cce11:Receptor NumRegIdTrib="?"><cce11:Domicilio Calle="?" Estado="?" Pais="?" )"
         R"(CodigoPostal="?"/></cce11:Receptor>)"
         R"(<cce11:Destinatario NumRegIdTrib="?" Nombre="?"><cce11:Domicilio Calle="?" Estado="?" )"
         R"(Pais="?" CodigoPostal="?"/><cce11:Domicilio Calle="?" Municipio="?" Estado="?" Pais="?" )"
         R"(CodigoPostal="?"/></cce11:Destinatario><cce11:Destinatario Nombre="?"/>)"
         R"(<cce11:Mercancias><cce11:Mercancia NoIdentificacion="?" FraccionArancelaria="?" )"
         R"(CantidadAduana="?" UnidadAduana="?" ValorUnitarioAduana="?" ValorDolares="?">)"
         R"(<cce11:DescripcionesEspecificas Marca="?" Modelo="?" SubModelo="?" NumeroSerie="?"/>)"
         R"(</cce11:Mercancia></cce11:Mercancias></cce11:ComercioExterior>)"},
        {"fuel consumption", false,
         R"(<consumodecombustibles:ConsumoDeCombustibles xmlns:consumodecombustibles="http://www.sat.gob.mx/consumodecombustibles" )"
         R"(version="?" tipoOperacion="?" numeroDeCuenta="?" subTotal="?" total="?">)"
         R"(<consumodecombustibles:Conceptos><consumodecombustibles:ConceptoConsumoDeCombustibles )"
         R"(identificador="?" fecha="?" rfc="?" claveEstacion="?" cantidad="?" nombreCombustible="?" )"
         R"(folioOperacion="?" valorUnitario="?" importe="?"><consumodecombustibles:Determinados>)"
         R"(<consumodecombustibles:Determinado impuesto="?" tasa="?" importe="?"/>)"
         R"(<consumodecombustibles:Determinado impuesto="?" tasa="?" importe="?"/>)"
         R"(</consumodecombustibles:Determinados></consumodecombustibles:ConceptoConsumoDeCombustibles>)"
         R"(<consumodecombustibles:ConceptoConsumoDeCombustibles identificador="?" fecha="?" rfc="?" )"
         R"(claveEstacion="?" cantidad="?" nombreCombustible="?" folioOperacion="?" valorUnitario="?" )"
         R"(importe="?"/></consumodecombustibles:Conceptos></consumodecombustibles:ConsumoDeCombustibles>)"},
        {"retail", false,
         R"(<detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista" type="SimpleInvoiceType" )"
         R"(contentVersion="1.3.1" documentStructureVersion="?" documentStatus="ORIGINAL">)"
         R"(<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE</detallista:entityType>)"
         R"(</detallista:requestForPaymentIdentification>)"
         R"(<detallista:orderIdentification>)"
         R"(<detallista:referenceIdentification type="ON">?</detallista:referenceIdentification>)"
         R"(<detallista:referenceIdentification type="ON">?</detallista:referenceIdentification>)"
         R"(<detallista:ReferenceDate>?</detallista:ReferenceDate>)"
         R"(</detallista:orderIdentification>)"
         R"(<detallista:buyer><detallista:gln>?</detallista:gln></detallista:buyer>)"
         R"(<detallista:seller><detallista:gln>?</detallista:gln>)"
         R"(<detallista:alternatePartyIdentification type="SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY">?)"
         R"(</detallista:alternatePartyIdentification></detallista:seller>)"
         R"(<detallista:totalAmount><detallista:Amount>?</detallista:Amount></detallista:totalAmount>)"
         R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="ALLOWANCE">)"
         R"(<detallista:specialServicesType>?</detallista:specialServicesType>)"
         R"(<detallista:Amount>?</detallista:Amount></detallista:TotalAllowanceCharge>)"
         R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="CHARGE">)"
         R"(<detallista:specialServicesType>?</detallista:specialServicesType>)"
         R"(<detallista:Amount>?</detallista:Amount></detallista:TotalAllowanceCharge>)"
         R"(</detallista:detallista>)"},
        {"foreign currency", false,
         R"(<divisas:Divisas xmlns:divisas="http://www.sat.gob.mx/divisas" version="?" tipoOperacion="?"/>)"},
        {"donees", false,
         R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="?" noAutorizacion="?" )"
         R"(fechaAutorizacion="?" leyenda="?"/>)"},
        {"bank statement", false,
         R"(<ecb:EstadoDeCuentaBancario xmlns:ecb="http://www.sat.gob.mx/ecb" version="?" numeroCuenta="?" )"
         R"(nombreCliente="?" periodo="DICIEMBRE" sucursal="CENTRO"><ecb:Movimientos>)"
         R"(<ecb:MovimientoECB fecha="2026-12-01T00:00:00" descripcion="NO FISCAL" importe="1.00"/>)"
         R"(<ecb:MovimientoECBFiscal fecha="?" descripcion="X" RFCenajenante="?" Importe="?"/>)"
         R"(<ecb:MovimientoECBFiscal fecha="?" descripcion="Y" RFCenajenante="?" Importe="?"/>)"
         R"(</ecb:Movimientos></ecb:EstadoDeCuentaBancario>)"},
        {"fuel account statement", false,
         R"(<ecc:EstadoDeCuentaCombustible xmlns:ecc="http://www.sat.gob.mx/ecc" tipoOperacion="?" )"
         R"(numeroDeCuenta="?" subTotal="?" total="?"><ecc:Conceptos>)"
         R"(<ecc:ConceptoEstadoDeCuentaCombustible identificador="?" fecha="?" rfc="?" claveEstacion="?" )"
         R"(cantidad="?" nombreCombustible="?" folioOperacion="?" valorUnitario="?" importe="?">)"
         R"(<ecc:Traslados><ecc:Traslado impuesto="?" tasa="?" importe="?"/>)"
         R"(<ecc:Traslado impuesto="?" tasa="?" importe="?"/></ecc:Traslados>)"
         R"(</ecc:ConceptoEstadoDeCuentaCombustible><ecc:ConceptoEstadoDeCuentaCombustible identificador="?" )"
         R"(fecha="?" rfc="?" claveEstacion="?" cantidad="?" nombreCombustible="?" folioOperacion="?" )"
         R"(valorUnitario="?" importe="?"/></ecc:Conceptos></ecc:EstadoDeCuentaCombustible>)"},
        {"fuel account statement 1.1", false,
         R"(<ecc11:EstadoDeCuentaCombustible xmlns:ecc11="http://www.sat.gob.mx/EstadoDeCuentaCombustible" )"
         R"(Version="?" TipoOperacion="?" NumeroDeCuenta="?" SubTotal="?" Total="?"><ecc11:Conceptos>)"
         R"(<ecc11:ConceptoEstadoDeCuentaCombustible Identificador="?" Fecha="?" Rfc="?" ClaveEstacion="?" )"
         R"(TAR="?" Cantidad="?" NoIdentificacion="?" Unidad="?" NombreCombustible="?" FolioOperacion="?" )"
         R"(ValorUnitario="?" Importe="?"><ecc11:Traslados><ecc11:Traslado Impuesto="?" TasaoCuota="?" )"
         R"(Importe="?"/><ecc11:Traslado Impuesto="?" TasaoCuota="?" Importe="?"/></ecc11:Traslados>)"
         R"(</ecc11:ConceptoEstadoDeCuentaCombustible></ecc11:Conceptos></ecc11:EstadoDeCuentaCombustible>)"},
        {"school fees (concept)", true,
         R"(<iedu:instEducativas xmlns:iedu="http://www.sat.gob.mx/iedu" version="?" nombreAlumno="?" )"
         R"(CURP="?" nivelEducativo="?" autRVOE="?" rfcPago="?"/>)"},
        {"local taxes", false,
         R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="?" )"
         R"(TotaldeRetenciones="?" TotaldeTraslados="?">)"
         R"(<implocal:RetencionesLocales ImpLocRetenido="?" TasadeRetencion="?" Importe="?"/>)"
         R"(<implocal:TrasladosLocales ImpLocTrasladado="?" TasadeTraslado="?" Importe="?"/>)"
         R"(<implocal:RetencionesLocales ImpLocRetenido="?" TasadeRetencion="?" Importe="?"/>)"
         R"(<implocal:TrasladosLocales ImpLocTrasladado="?" TasadeTraslado="?" Importe="?"/>)"
         R"(</implocal:ImpuestosLocales>)"},
        {"electoral institute", false,
         R"(<ine:INE xmlns:ine="http://www.sat.gob.mx/ine" Version="?" TipoProceso="?" TipoComite="?" )"
         R"(IdContabilidad="?"><ine:Entidad ClaveEntidad="?" Ambito="?"><ine:Contabilidad IdContabilidad="?"/>)"
         R"(<ine:Contabilidad IdContabilidad="?"/></ine:Entidad><ine:Entidad ClaveEntidad="?"/></ine:INE>)"},
        {"fiscal legends", false,
         R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" )"
         R"(version="?"><leyendasFisc:Leyenda disposicionFiscal="?" norma="?" textoLeyenda="?"/>)"
         R"(<leyendasFisc:Leyenda disposicionFiscal="?" norma="?" textoLeyenda="?"/>)"
         R"(</leyendasFisc:LeyendasFiscales>)"},
        {"payroll 1.0", false,
         R"(<nomina:Nomina xmlns:nomina="http://www.sat.gob.mx/nomina" Version="1.0" RegistroPatronal="?" )"
         R"(NumEmpleado="?" CURP="?" TipoRegimen="?" NumSeguridadSocial="?" CLABE="?" Banco="?">)"
         R"(<nomina:Ingresos TotalGravado="?" TotalExento="?"/><nomina:Descuentos Total="?"/></nomina:Nomina>)"},
        {"payroll 1.1", false,
         R"(<nomina:Nomina xmlns:nomina="http://www.sat.gob.mx/nomina" Version="1.1" RegistroPatronal="?" )"
         R"(NumEmpleado="?" CURP="?" TipoRegimen="?" NumSeguridadSocial="?" FechaPago="?" FechaInicialPago="?" )"
         R"(FechaFinalPago="?" NumDiasPagados="?" Departamento="?" CLABE="?" Banco="?" FechaInicioRelLaboral="?" )"
         R"(Antiguedad="?" Puesto="?" TipoContrato="?" TipoJornada="?" PeriodicidadPago="?" )"
         R"(SalarioBaseCotApor="?" RiesgoPuesto="?" SalarioDiarioIntegrado="?">)"
         R"(<nomina:Percepciones TotalGravado="?" TotalExento="?"><nomina:Percepcion TipoPercepcion="?" )"
         R"(Clave="?" Concepto="?" ImporteGravado="?" ImporteExento="?"/><nomina:Percepcion TipoPercepcion="?" )"
         R"(Clave="?" Concepto="?" ImporteGravado="?" ImporteExento="?"/></nomina:Percepciones>)"
         R"(<nomina:Deducciones TotalGravado="?" TotalExento="?"><nomina:Deduccion TipoDeduccion="?" )"
         R"(Clave="?" Concepto="?" ImporteGravado="?" ImporteExento="?"/></nomina:Deducciones>)"
         R"(<nomina:Incapacidades><nomina:Incapacidad DiasIncapacidad="?" TipoIncapacidad="?" Descuento="?"/>)"
         R"(<nomina:Incapacidad DiasIncapacidad="?" TipoIncapacidad="?" Descuento="?"/></nomina:Incapacidades>)"
         R"(<nomina:HorasExtras><nomina:HorasExtra Dias="?" TipoHoras="?" HorasExtra="?" ImportePagado="?"/>)"
         R"(</nomina:HorasExtras></nomina:Nomina>)"},
        {"payroll of another version", false,
         R"(<nomina:Nomina xmlns:nomina="http://www.sat.gob.mx/nomina" Version="1.2" NumEmpleado="?" CURP="?"/>)",
         false},
        {"payroll 1.2", false,
         R"(<nomina12:Nomina xmlns:nomina12="http://www.sat.gob.mx/nomina12" Version="?" TipoNomina="?" )"
         R"(FechaPago="?" FechaInicialPago="?" FechaFinalPago="?" NumDiasPagados="?" TotalPercepciones="?" )"
         R"(TotalDeducciones="?" TotalOtrosPagos="?"><nomina12:Emisor Curp="?" RegistroPatronal="?" )"
         R"(RfcPatronOrigen="?"><nomina12:EntidadSNCF OrigenRecurso="?" MontoRecursoPropio="?"/></nomina12:Emisor>)"
         R"(<nomina12:Receptor Curp="?" NumSeguridadSocial="?" FechaInicioRelLaboral="?" Antigüedad="?" )"
         R"(TipoContrato="?" Sindicalizado="?" TipoJornada="?" TipoRegimen="?" NumEmpleado="?" Departamento="?" )"
         R"(Puesto="?" RiesgoPuesto="?" PeriodicidadPago="?" Banco="?" CuentaBancaria="?" SalarioBaseCotApor="?" )"
         R"(SalarioDiarioIntegrado="?" ClaveEntFed="?"><nomina12:SubContratacion RfcLabora="?" PorcentajeTiempo="?"/>)"
         R"(<nomina12:SubContratacion RfcLabora="?" PorcentajeTiempo="?"/></nomina12:Receptor>)"
         R"(<nomina12:Percepciones TotalSueldos="?" TotalSeparacionIndemnizacion="?" )"
         R"(TotalJubilacionPensionRetiro="?" TotalGravado="?" TotalExento="?">)"
         R"(<nomina12:Percepcion TipoPercepcion="?" Clave="?" Concepto="?" ImporteGravado="?" ImporteExento="?">)"
         R"(<nomina12:AccionesOTitulos ValorMercado="?" PrecioAlOtorgarse="?"/>)"
         R"(<nomina12:HorasExtra Dias="?" TipoHoras="?" HorasExtra="?" ImportePagado="?"/>)"
         R"(<nomina12:HorasExtra Dias="?" TipoHoras="?" HorasExtra="?" ImportePagado="?"/></nomina12:Percepcion>)"
         R"(<nomina12:Percepcion TipoPercepcion="?" Clave="?" Concepto="?" ImporteGravado="?" ImporteExento="?"/>)"
         R"(<nomina12:JubilacionPensionRetiro TotalUnaExhibicion="?" TotalParcialidad="?" MontoDiario="?" )"
         R"(IngresoAcumulable="?" IngresoNoAcumulable="?"/><nomina12:SeparacionIndemnizacion TotalPagado="?" )"
         R"(NumAñosServicio="?" UltimoSueldoMensOrd="?" IngresoAcumulable="?" IngresoNoAcumulable="?"/>)"
         R"(</nomina12:Percepciones><nomina12:Deducciones TotalOtrasDeducciones="?" TotalImpuestosRetenidos="?">)"
         R"(<nomina12:Deduccion TipoDeduccion="?" Clave="?" Concepto="?" Importe="?"/>)"
         R"(<nomina12:Deduccion TipoDeduccion="?" Clave="?" Concepto="?" Importe="?"/></nomina12:Deducciones>)"
         R"(<nomina12:OtrosPagos><nomina12:OtroPago TipoOtroPago="?" Clave="?" Concepto="?" Importe="?">)"
         R"(<nomina12:SubsidioAlEmpleo SubsidioCausado="?"/></nomina12:OtroPago><nomina12:OtroPago )"
         R"(TipoOtroPago="?" Clave="?" Concepto="?" Importe="?"><nomina12:CompensacionSaldosAFavor )"
         R"(SaldoAFavor="?" Año="?" RemanenteSalFav="?"/></nomina12:OtroPago></nomina12:OtrosPagos>)"
         R"(<nomina12:Incapacidades><nomina12:Incapacidad DiasIncapacidad="?" TipoIncapacidad="?" )"
         R"(ImporteMonetario="?"/></nomina12:Incapacidades></nomina12:Nomina>)"},
        {"notaries public", false,
         R"(<notariospublicos:NotariosPublicos xmlns:notariospublicos="http://www.sat.gob.mx/notariospublicos" )"
         R"(Version="?"><notariospublicos:DescInmuebles><notariospublicos:DescInmueble TipoInmueble="?" )"
         R"(Calle="?" NoExterior="?" NoInterior="?" Colonia="?" Localidad="?" Referencia="?" Municipio="?" )"
         R"(Estado="?" Pais="?" CodigoPostal="?"/><notariospublicos:DescInmueble TipoInmueble="?" Calle="?" )"
         R"(Municipio="?" Estado="?" Pais="?" CodigoPostal="?"/></notariospublicos:DescInmuebles>)"
         R"(<notariospublicos:DatosOperacion NumInstrumentoNotarial="?" FechaInstNotarial="?" )"
         R"(MontoOperacion="?" Subtotal="?" IVA="?"/><notariospublicos:DatosNotario CURP="?" NumNotaria="?" )"
         R"(EntidadFederativa="?" Adscripcion="?"/><notariospublicos:DatosEnajenante CoproSocConyugalE="?">)"
         R"(<notariospublicos:DatosEnajenantesCopSC><notariospublicos:DatosEnajenanteCopSC Nombre="?" )"
         R"(ApellidoPaterno="?" ApellidoMaterno="?" RFC="?" CURP="?" Porcentaje="?"/>)"
         R"(<notariospublicos:DatosEnajenanteCopSC Nombre="?" RFC="?" Porcentaje="?"/>)"
         R"(</notariospublicos:DatosEnajenantesCopSC><notariospublicos:DatosUnEnajenante Nombre="?" )"
         R"(ApellidoPaterno="?" ApellidoMaterno="?" RFC="?" CURP="?"/></notariospublicos:DatosEnajenante>)"
         R"(<notariospublicos:DatosAdquiriente CoproSocConyugalE="?"><notariospublicos:DatosUnAdquiriente )"
         R"(Nombre="?" ApellidoPaterno="?" ApellidoMaterno="?" RFC="?" CURP="?"/>)"
         R"(<notariospublicos:DatosAdquirientesCopSC><notariospublicos:DatosAdquirienteCopSC Nombre="?" )"
         R"(ApellidoPaterno="?" ApellidoMaterno="?" RFC="?" CURP="?" Porcentaje="?"/>)"
         R"(</notariospublicos:DatosAdquirientesCopSC></notariospublicos:DatosAdquiriente>)"
         R"(</notariospublicos:NotariosPublicos>)"},
        {"payment in kind", false,
         R"(<pagoenespecie:PagoEnEspecie xmlns:pagoenespecie="http://www.sat.gob.mx/pagoenespecie" Version="?" )"
         R"(CvePIC="?" FolioSolDon="?" PzaArtNombre="?" PzaArtTecn="?" PzaArtAProd="?" PzaArtDim="?"/>)"},
        {"coordinated natural persons", false,
         R"(<pfic:PFintegranteCoordinado xmlns:pfic="http://www.sat.gob.mx/pfic" version="?" )"
         R"(ClaveVehicular="?" Placa="?" RFCPF="?"/>)"},
        {"CFD service providers", false,
         R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd="http://www.sat.gob.mx/psgecfd" nombre="?" )"
         R"(rfc="?" noCertificado="?" fechaAutorizacion="?" noAutorizacion="?"/>)"},
        {"CFD service providers to taxpayers (CFD only)", false,
         R"(<psgcfdsp:PrestadoresDeServiciosDeCFDSP xmlns:psgcfdsp="http://www.sat.gob.mx/psgcfdsp" )"
         R"(version="?" nombre="?" rfc="?" noCertificado="?" fechaPublicacion="?" noAutorizacion="?"/>)",
         false},
        {"fiscal registry", false,
         R"(<registrofiscal:CFDIRegistroFiscal xmlns:registrofiscal="http://www.sat.gob.mx/registrofiscal" )"
         R"(Version="?" Folio="?"/>)"},
        {"vehicle renewal and replacement", false,
         R"(<decreto:renovacionysustitucionvehiculos xmlns:decreto="http://www.sat.gob.mx/renovacionysustitucionvehiculos" )"
         R"(Version="?" TipoDeDecreto="?"><decreto:DecretoRenovVehicular VehEnaj="?">)"
         R"(<decreto:VehiculosUsadosEnajenadoPermAlFab PrecioVehUsado="?" TipoVeh="?" Marca="?" TipooClase="?" )"
         R"(Año="?" Modelo="?" NIV="?" NumSerie="?" NumPlacas="?" NumMotor="?" NumFolTarjCir="?" NumPedIm="?" )"
         R"(Aduana="?" FechaRegulVeh="?" Foliofiscal="?"/><decreto:VehiculosUsadosEnajenadoPermAlFab )"
         R"(PrecioVehUsado="?" TipoVeh="?" Marca="?" TipooClase="?" Año="?" NumPlacas="?" NumFolTarjCir="?" )"
         R"(Foliofiscal="?"/><decreto:VehiculoNuvoSemEnajenadoFabAlPerm Año="?" Modelo="?" NumPlacas="?" )"
         R"(RFC="?"/></decreto:DecretoRenovVehicular><decreto:DecretoSustitVehicular VehEnaj="?">)"
         R"(<decreto:VehiculoUsadoEnajenadoPermAlFab PrecioVehUsado="?" TipoVeh="?" Marca="?" TipooClase="?" )"
         R"(Año="?" Modelo="?" NIV="?" NumSerie="?" NumPlacas="?" NumMotor="?" NumFolTarjCir="?" )"
         R"(NumFolAvisoint="?" NumPedIm="?" Aduana="?" FechaRegulVeh="?" Foliofiscal="?"/>)"
         R"(<decreto:VehiculoNuvoSemEnajenadoFabAlPerm Año="?" NumPlacas="?"/></decreto:DecretoSustitVehicular>)"
         R"(</decreto:renovacionysustitucionvehiculos>)"},
        {"partial construction services", false,
         R"(<servicioparcial:parcialesconstruccion xmlns:servicioparcial="http://www.sat.gob.mx/servicioparcialconstruccion" )"
         R"(Version="?" NumPerLicoAut="?"><servicioparcial:Inmueble Calle="?" NoExterior="?" NoInterior="?" )"
         R"(Colonia="?" Localidad="?" Referencia="?" Municipio="?" Estado="?" CodigoPostal="?"/>)"
         R"(<servicioparcial:Inmueble Calle="?" Municipio="?" Estado="?" CodigoPostal="?"/>)"
         R"(</servicioparcial:parcialesconstruccion>)"},
        {"interbank transfers", false,
         R"(<spei:Complemento_SPEI xmlns:spei="http://www.sat.gob.mx/spei"><spei:SPEI_Tercero )"
         R"(FechaOperacion="?" Hora="?" ClaveSPEI="?" sello="?" numeroCertificado="?" cadenaCDA="NO VA">)"
         R"(<spei:Ordenante BancoEmisor="?" Nombre="?" TipoCuenta="?" Cuenta="?" RFC="?"/>)"
         R"(<spei:Beneficiario BancoReceptor="?" Nombre="?" TipoCuenta="?" Cuenta="?" RFC="?" Concepto="?" )"
         R"(IVA="?" MontoPago="?"/></spei:SPEI_Tercero><spei:SPEI_Tercero FechaOperacion="?" Hora="?" )"
         R"(ClaveSPEI="?" sello="?" numeroCertificado="?"><spei:Ordenante BancoEmisor="?" Nombre="?" )"
         R"(TipoCuenta="?" Cuenta="?" RFC="?"/><spei:Beneficiario BancoReceptor="?" Nombre="?" TipoCuenta="?" )"
         R"(Cuenta="?" RFC="?" Concepto="?" MontoPago="?"/></spei:SPEI_Tercero></spei:Complemento_SPEI>)"},
        {"third parties (concept)", true,
         R"(<terceros:PorCuentadeTerceros xmlns:terceros="http://www.sat.gob.mx/terceros" version="?" rfc="?" )"
         R"(nombre="?"><terceros:InformacionFiscalTercero calle="?" noExterior="?" noInterior="?" colonia="?" )"
         R"(localidad="?" referencia="?" municipio="?" estado="?" pais="?" codigoPostal="?"/>)"
         R"(<terceros:InformacionAduanera numero="?" fecha="?" aduana="?"/>)"
         R"(<terceros:Parte cantidad="2" unidad="PZ" descripcion="PARTE"><terceros:InformacionAduanera )"
         R"(numero="?" fecha="?"/></terceros:Parte><terceros:CuentaPredial numero="?"/>)"
         R"(<terceros:Impuestos><terceros:Retenciones><terceros:Retencion impuesto="?" importe="?"/>)"
         R"(<terceros:Retencion impuesto="?" importe="?"/></terceros:Retenciones><terceros:Traslados>)"
         R"(<terceros:Traslado impuesto="?" tasa="?" importe="?"/><terceros:Traslado impuesto="?" tasa="?" )"
         R"(importe="?"/></terceros:Traslados></terceros:Impuestos></terceros:PorCuentadeTerceros>)"},
        {"foreign tourist passengers", false,
         R"(<tpe:TuristaPasajeroExtranjero xmlns:tpe="http://www.sat.gob.mx/TuristaPasajeroExtranjero" )"
         R"(version="?" fechadeTransito="?" tipoTransito="?"><tpe:datosTransito Via="?" TipoId="?" NumeroId="?" )"
         R"(Nacionalidad="?" EmpresaTransporte="?" IdTransporte="?"/></tpe:TuristaPasajeroExtranjero>)"},
        {"grocery vouchers", false,
         R"(<valesdedespensa:ValesDeDespensa xmlns:valesdedespensa="http://www.sat.gob.mx/valesdedespensa" )"
         R"(version="?" tipoOperacion="?" registroPatronal="?" numeroDeCuenta="?" total="?">)"
         R"(<valesdedespensa:Conceptos><valesdedespensa:Concepto identificador="?" fecha="?" rfc="?" curp="?" )"
         R"(nombre="?" numSeguridadSocial="?" importe="?"/><valesdedespensa:Concepto identificador="?" )"
         R"(fecha="?" rfc="?" curp="?" nombre="?" importe="?"/></valesdedespensa:Conceptos>)"
         R"(</valesdedespensa:ValesDeDespensa>)"},
        {"used vehicle", false,
         R"(<vehiculousado:VehiculoUsado xmlns:vehiculousado="http://www.sat.gob.mx/vehiculousado" Version="?" )"
         R"(montoAdquisicion="?" montoEnajenacion="?" claveVehicular="?" marca="?" tipo="?" modelo="?" )"
         R"(numeroMotor="?" numeroSerie="?" NIV="?" valor="?"><vehiculousado:InformacionAduanera numero="?" )"
         R"(fecha="?" aduana="?"/><vehiculousado:InformacionAduanera numero="?" fecha="?"/>)"
         R"(</vehiculousado:VehiculoUsado>)"},
        {"sale of vehicles 1.1 (concept)", true,
         R"(<ventavehiculos:VentaVehiculos xmlns:ventavehiculos="http://www.sat.gob.mx/ventavehiculos" )"
         R"(version="1.1" ClaveVehicular="?" Niv="?"><ventavehiculos:InformacionAduanera numero="?" fecha="?" )"
         R"(aduana="?"/><ventavehiculos:Parte cantidad="1" descripcion="MOTOR"><ventavehiculos:InformacionAduanera )"
         R"(numero="?" fecha="?"/></ventavehiculos:Parte></ventavehiculos:VentaVehiculos>)"},
        {"sale of vehicles 1.0 (concept)", true,
         R"(<ventavehiculos:VentaVehiculos xmlns:ventavehiculos="http://www.sat.gob.mx/ventavehiculos" )"
         R"(version="1.0" ClaveVehicular="?" Niv="?"/>)"},
    };
}

// A document of an earlier version whose seal the program still checks, and the published
// stylesheet (below the reference data's folder) that gives its cadena.
struct EarlierVersion {
    const char* name;
    // The 2.0 and 2.2 stylesheets sit in the same cadenaoriginal_2_0 folder; 3.0 has its own under
    // cfd/3.
    const char* stylesheet;
    // Unfilled; Filled turns it into a variant, and its complemento stays empty.
    Pieces pieces; // every value "?", but the version and a date of its time
};

// Starts from the default 3.2 pieces and replaces every piece except ns and complemento with
// "?"-valued versions, so all three versions share the same issuer, receiver, concepts and taxes
// and differ only in ns and comprobante.
inline std::vector<EarlierVersion> EarlierVersions() {
    Pieces common;
    // Full address attribute list, used for the issuer's DomicilioFiscal and ExpedidoEn and for
    // the receiver's Domicilio. It starts without a blank and each use follows one, which Bare
    // needs to drop the first attribute.
    const std::string address = R"(calle="?" noExterior="?" noInterior="?" colonia="?" localidad="?" )"
                                R"(referencia="?" municipio="?" estado="?" pais="?" codigoPostal="?")";
    // Within one piece the values are numbered across both addresses, so the fiscal and issuing
    // addresses receive different values; the receiver is a separate piece and restarts at 1,
    // repeating the issuer's first values.
    common.emisor = R"(<cfdi:Emisor rfc="?" nombre="?"><cfdi:DomicilioFiscal )" + address +
                    R"(/><cfdi:ExpedidoEn )" + address +
                    R"(/><cfdi:RegimenFiscal Regimen="?"/></cfdi:Emisor>)";
    common.receptor =
        R"(<cfdi:Receptor rfc="?" nombre="?"><cfdi:Domicilio )" + address + "/></cfdi:Receptor>";
    // Two concepts, one with customs information and one with a property account; only the first
    // has noIdentificacion.
    common.conceptos =
        R"(<cfdi:Conceptos><cfdi:Concepto cantidad="?" unidad="?" noIdentificacion="?" descripcion="?" )"
        R"(valorUnitario="?" importe="?"><cfdi:InformacionAduanera numero="?" fecha="?" aduana="?"/>)"
        R"(</cfdi:Concepto><cfdi:Concepto cantidad="?" unidad="?" descripcion="?" valorUnitario="?" )"
        R"(importe="?"><cfdi:CuentaPredial numero="?"/></cfdi:Concepto></cfdi:Conceptos>)";
    // Each tax list holds one entry.
    common.impuestos =
        R"(<cfdi:Impuestos totalImpuestosRetenidos="?" totalImpuestosTrasladados="?"><cfdi:Retenciones>)"
        R"(<cfdi:Retencion impuesto="?" importe="?"/></cfdi:Retenciones><cfdi:Traslados>)"
        R"(<cfdi:Traslado impuesto="?" tasa="?" importe="?"/></cfdi:Traslados></cfdi:Impuestos>)";
    // Seal and certificate stay empty literals in every variant and only the certificate number is
    // filled; the trailing blank separates it from the next attribute.
    const std::string sealPart = R"(sello="" noCertificado="?" certificado="" )";

    Pieces cfd20 = common, cfd22 = common, cfdi30 = common;
    // 2.0 and 2.2 share the cfd/2 namespace; 3.0 keeps the default cfd/3 from Pieces.
    cfd20.ns = cfd22.ns = "http://www.sat.gob.mx/cfd/2";
    // The version and fecha are literal, so Bare keeps them; each version has its own fixed date.
    cfd20.comprobante = R"(version="2.0" serie="?" folio="?" fecha="2010-06-01T10:00:00" )" + sealPart +
                        R"(noAprobacion="?" anoAprobacion="?" tipoDeComprobante="?" formaDePago="?" )"
                        R"(condicionesDePago="?" subTotal="?" descuento="?" total="?")";
    cfd22.comprobante = R"(version="2.2" serie="?" folio="?" fecha="2012-03-01T10:00:00" )" + sealPart +
                        R"(noAprobacion="?" anoAprobacion="?" tipoDeComprobante="?" formaDePago="?" )"
                        R"(condicionesDePago="?" subTotal="?" descuento="?" total="?" metodoDePago="?" )"
                        R"(LugarExpedicion="?" NumCtaPago="?" TipoCambio="?" Moneda="?" FolioFiscalOrig="?" )"
                        R"(SerieFolioFiscalOrig="?" FechaFolioFiscalOrig="?" MontoFolioFiscalOrig="?")";
    // Unlike the two CFD versions, 3.0 carries no noAprobacion or anoAprobacion.
    cfdi30.comprobante = R"(version="3.0" serie="?" folio="?" fecha="2011-06-01T10:00:00" )" + sealPart +
                         R"(tipoDeComprobante="?" formaDePago="?" condicionesDePago="?" subTotal="?" )"
                         R"(descuento="?" TipoCambio="?" Moneda="?" total="?" metodoDePago="?" )"
                         R"(LugarExpedicion="?")";
    return {{"CFD 2.0", "sat/cfd/2/cadenaoriginal_2_0/cadenaoriginal_2_0.xslt", cfd20},
            {"CFD 2.2", "sat/cfd/2/cadenaoriginal_2_0/cadenaoriginal_2_2.xslt", cfd22},
            {"CFDI 3.0", "sat/cfd/3/cadenaoriginal_3_0/cadenaoriginal_3_0.xslt", cfdi30}};
}

// The pieces with their values filled for the variant.
inline Pieces Filled(Pieces p, Variant variant) {
    // Only these five pieces are filled, each numbered from 1 on its own; ns and complemento are
    // copied unchanged.
    for (std::string* piece : {&p.comprobante, &p.emisor, &p.receptor, &p.conceptos, &p.impuestos})
        *piece = FilledValues(*piece, variant);
    return p;
}

} // namespace cfdi_documents
