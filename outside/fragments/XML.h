#pragma once
// The fragment library: each export returns one piece of CFDI 3.2 text, and the callers join the
// pieces in document order (head, Emisor, Receptor, Conceptos, Impuestos, Complemento, end).
//
// Text crosses as UTF-16 system strings (platform/bstr). The first argument is the result, filled
// with a new string that the caller frees. Exports that take values read them from an array of
// strings by slot number: `values` points at slot 0 and `high` is the index of the last slot; a
// slot beyond `high`, or a null string, is empty. Callers pass longer arrays than any export reads.
//
// Values are handed over as they are meant, unescaped, and written into attributes and element
// texts XML-escaped exactly once: "&", "<", ">" and '"' become entities (a value "&amp;" is
// written "&amp;amp;" and reads back "&amp;"). Other characters pass unchanged.
//
// Optional attributes of the standard are written only when their slot is not empty; required ones
// always. The head leaves `sello=""` and `certificado=""` for the sealer and ends the value of
// xsi:schemaLocation with " |c|": a caller that adds a complement puts its namespace and schema
// pair in place of "|c|" followed again by " |c|", and removes the marker at the end. Complement
// elements declare their own namespace prefix.
//
// Slots:
//   getHead              0 serie, 1 folio, 2 fecha, 3 formaDePago, 4 noCertificado,
//                        5 condicionesDePago, 6 subTotal, 7 descuento, 8 motivoDescuento,
//                        9 TipoCambio, 10 Moneda, 11 total, 12 tipoDeComprobante, 13 metodoDePago,
//                        14 LugarExpedicion, 15 NumCtaPago, 16 FolioFiscalOrig,
//                        17 SerieFolioFiscalOrig, 18 FechaFolioFiscalOrig, 19 MontoFolioFiscalOrig
//   getEmisor            0 rfc, 1 nombre, 2 Regimen, 3-12 DomicilioFiscal, 13-22 ExpedidoEn, each
//                        address as calle, noExterior, noInterior, colonia, localidad, referencia,
//                        municipio, estado, pais, codigoPostal; an address whose ten slots are all
//                        empty is left out
//   getReceptor          0 rfc, 1 nombre, 2-11 Domicilio in the same order; the generic RFC
//                        XAXX010101000 gets pais alone
//   getConcepto          0 cantidad, 1 unidad, 2 noIdentificacion, 3 descripcion, 4 valorUnitario,
//                        5 importe, 6-8 InformacionAduanera numero, fecha, aduana (left out when
//                        all three are empty), 9 CuentaPredial numero (left out when empty)
//   getImpuestosTotales  0 totalImpuestosTrasladados, 1 totalImpuestosRetenidos; the start tag is
//                        ended with ">" when a total is given; with both empty it stays open and
//                        the caller closes the element with " />"
//   getRetencion         0 impuesto, 1 importe
//   getTraslado          0 impuesto, 1 tasa, 2 importe (an empty importe is written 0.00)
//   getImpuestosLocalesTotales  0 TotaldeRetenciones, 1 TotaldeTraslados (empty is 0.00)
//   getRetencionLocal    0 ImpLocRetenido, 1 TasadeRetencion, 2 Importe
//   getTrasladoLocal     0 ImpLocTrasladado, 1 TasadeTraslado, 2 Importe
//   getImpuestosLocales  9 TotaldeRetenciones, 10 TotaldeTraslados (empty is 0.00); each local tax
//                        as name, rate, amount, written when its name slot is not empty:
//                        3-5 retained, 6-8 retained when named "RSF" and transferred otherwise
//                        ("ISSH"), 17-19 transferred, 21-23 retained
//   getDetallista        11 order number, 24 order date (yyyy-mm-dd), 25 total

#include "bstr.h"

#include <cstdint>

#if defined(__GNUC__)
#define QUENTHORA_FRAGMENTS_API __attribute__((visibility("default")))
#else
#define QUENTHORA_FRAGMENTS_API
#endif

extern "C" {

QUENTHORA_FRAGMENTS_API void getHead(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getEmisor(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getReceptor(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getConceptosOpen(BSTR* result);
QUENTHORA_FRAGMENTS_API void getConcepto(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getConceptosClose(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpuestosTotales(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getImpuestoRetenidoAbrir(BSTR* result);
QUENTHORA_FRAGMENTS_API void getRetencion(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getImpuestoRetenidoCerrar(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpuestoTrasladadoAbrir(BSTR* result);
QUENTHORA_FRAGMENTS_API void getTraslado(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getImpuestoTrasladadoCerrar(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpuestosCerrar(BSTR* result);
QUENTHORA_FRAGMENTS_API void getComplementoAbrir(BSTR* result);
QUENTHORA_FRAGMENTS_API void getComplementoCerrar(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpuestosLocalesTotales(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getRetencionLocal(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getTrasladoLocal(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getImpuestosLocalesCerrar(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpuestosLocales(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getLeyendaFiscalRetencionIVA(BSTR* result);
QUENTHORA_FRAGMENTS_API void getDetallista(BSTR* result, const BSTR* values, int32_t high);
QUENTHORA_FRAGMENTS_API void getDetallistaNameSpace(BSTR* result);
QUENTHORA_FRAGMENTS_API void getImpLocalNameSpace(BSTR* result);
QUENTHORA_FRAGMENTS_API void getComprobanteCerrar(BSTR* result);
}
