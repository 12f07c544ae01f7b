/*
 * Fills the waybill's window-free data from the company's advanced and printer settings, and runs
 * the concept entry against the shared Unit39 concept table. AddConcept asks about the entry's
 * flags through the injected dialogs, works out the amount, writes one numbered row with its marks
 * and customs columns, and then clears the entry's flags. Totals recomputes the figures over the
 * rows and writes the IEPS per rate and the retained-VAT percentage back into the data. A valid
 * customs record made by a question is taken by the next row added and then dropped.
 */
#include "WaybillData.h"

#include "ConceptCatalogue.h"
#include "Format.h"
#include "IepsCalculation.h"
#include "TextImport.h"
#include "Unit39State.h"
#include "Utf8.h"

void TDatosCartaPorte::TakeSettings(const AdvancedSettings& a) {
    // Indexes a.aditional with each index of Labels, so the settings must hold at least that many
    // entries. A field is enabled only when its label is non-empty.
    for (size_t k = 0; k < AdditionalInfo.Labels.size(); ++k) {
        AdditionalInfo.Labels[k] = a.aditional[k];
        AdditionalInfo.Enabled[k] = !a.aditional[k].empty();
    }
    AdditionalFieldsEnabled = a.see;
    ServicesEnabled = a.services;
    Donataria = a.donataria;
    DonationNumber = a.nautorizacion;
    DonationDate = a.fautorizacion;
    ViewUses = a.uses;
    TemplateFile = a.templateFile;
    FormatFile = a.invoiceFormat;
    SixDecimals = a.precision;
    CurrencySuffix = a.sufijo;
    // A donation date equal to the no-authorization value turns Donataria off, whatever the
    // setting said.
    if (DonationDate == AdvancedSettings::NoAuthorizationDate())
        Donataria = false;
}

void TDatosCartaPorte::TakePrinter(const PrinterSettings& p) {
    TicketAlways = p.always;
    MiniprinterDriver = p.driver;
    MiniprinterPort = p.port;
}

void TDatosCartaPorte::ResetReceptor() {
    for (std::string* parte : {&Receptor.direccion, &Receptor.noe, &Receptor.colonia, &Receptor.cp,
                               &Receptor.mun, &Receptor.edo, &Receptor.pais})
        parte->clear();
    Receptor.noi = "N/A";
    Receptor.loc = "N/A";
}

namespace Unit39 {

namespace {

// The questions of the concept's flags; false when the last one asked was answered No.
bool Pregunta(TDatosCartaPorte& d, TEntradaConcepto& e, const TDialogosConcepto& dlg) {
    // Starts true, so a concept with no flag passes. Of issh, isf and ieps only the first one set
    // is asked about. For example, issh answered No and aduana answered Yes returns true, and the
    // row is added without ISSH.
    bool si = true;
    if (e.issh) {
        si = dlg.pregunta(" - Impuesto Sobre Servicio de Hospedaje",
                          "Este concepto generara impuesto ISSH, ¿Desea agregarlo?");
        e.issh = si;
    } else if (e.isf) {
        si = dlg.pregunta(" - Retención Sobre FLETE",
                          "Este concepto generara retención sobre fletes, ¿Desea agregarlo?");
        e.isf = si;
    } else if (e.ieps) {
        si = dlg.pregunta(" - Impuesto Especial de Produccion Y Servicios",
                          "Este concepto generara impuesto IEPS, ¿Desea agregarlo?");
        // The percentage dialog opens only on Yes, outside a draft load and when a dialog is
        // given; otherwise Value2 keeps its previous percentage.
        if (si && !d.LoadingDraft && dlg.porcentajeIeps)
            dlg.porcentajeIeps(d.TaxRates);
        e.ieps = si;
    }
    if (e.aduana) {
        si = dlg.pregunta(" - Información Aduanera",
                          "Este concepto tiene pedimento de ADUANA, ¿Desea agregarlo?");
        // A new record replaces any pending one. While a draft loads, none is made.
        if (si && !d.LoadingDraft) {
            d.CustomsData = std::make_unique<TInfoAduanas>();
            if (dlg.aduana)
                dlg.aduana(*d.CustomsData);
        }
        e.aduana = si;
    }
    return si;
}

} // namespace

bool AddConcept(TDatosCartaPorte& d, TEntradaConcepto& e, TSession* catalogo, const TDialogosConcepto& dlg) {
    // 1: a description of blanks alone is none, and no document carries a concept without one.
    if (Unit8::IsBlankDescription(e.descripcion))
        return false;
    // With BatchConceptAdd set, no question is asked and the flags stay as given.
    if (!BatchConceptAdd && !Pregunta(d, e, dlg))
        return false;
    // 2, 3
    const char* patron = TTotalesFactura::PatronImporte(d.SixDecimals);
    // The quantity and price written are the ones the amount is computed from.
    const TCifraConcepto cifraCantidad = CifraDeCaja(e.cantidad);
    const TCifraConcepto cifraPrecio = CifraDeCaja(e.precio);
    const double cantidad = cifraCantidad.valor;
    const double precio = cifraPrecio.valor;
    // Both quantity and price must be positive, unless the issuer is a donee, for the amount to be
    // written here. Otherwise the amount box as it stands decides whether the concept is refused.
    if ((cantidad > 0 && precio > 0) || d.Donataria)
        e.importe = FormatFloat(patron, cantidad * precio);
    if (!(MonedaDeCaja(e.importe) > 0) && !d.Donataria)
        return false;
    // 5 before 4: a refused concept writes nothing, not even its catalogue row.
    if (ConceptCount >= TConceptTable::kMaxRows) {
        if (dlg.aviso)
            dlg.aviso(" - Conceptos CFD",
                      "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos");
        return false;
    }
    if (catalogo)
        TCatalogoConceptos(*catalogo).GuardaDe("la carta porte", e.descripcion, e.precio);
    // 6
    e.importe = FormatFloat(patron, cantidad * precio);
    // Rows are 1-based, and ConceptCount is the number of rows in use: the first concept goes to
    // row 1.
    const int r = ++ConceptCount;
    TConceptTable& t = ConceptTable;
    t.At(colUnidad, r) = e.unidad;
    t.At(colCantidad, r) = cifraCantidad.texto;
    t.At(colPrecio, r) = cifraPrecio.texto;
    t.At(colImporte, r) = e.importe;
    // Clears the marks and IEPS cells so that nothing already in this row carries over into the
    // new concept.
    for (int c : {colMarcas, colTasaIEPS, colImporteIEPS, colPorcentajeIEPS})
        t.At(c, r).clear();
    // 7
    if (d.CustomsData && d.CustomsData->Valid) {
        t.At(colPedimento, r) = d.CustomsData->Pedimento;
        t.At(colFechaPedimento, r) = d.CustomsData->Fecha;
        t.At(colAduana, r) = d.CustomsData->Aduana;
        t.At(colFechaPedimentoDMA, r) = d.CustomsData->FechaDMA;
        d.CustomsData.reset();
    } else {
        for (int c : {colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA})
            t.At(c, r).clear();
    }
    // 8: descriptions are kept as typed, freight rows too; the document escapes them once.
    const bool ticket = d.TicketAlways;
    std::string& marcas = t.At(colMarcas, r);
    std::string& texto = t.At(colDescripcion, r);
    if (e.issh) {
        marcas = "issh;";
        texto = e.descripcion + (ticket ? " H" : " concepto susceptible a causar impuesto ISSH");
    } else if (e.isf) {
        marcas = "isf;";
        texto = e.descripcion + (ticket ? " F" : " concepto susceptible a causar retención sobre fletes");
    } else if (e.ieps) {
        const double p = d.TaxRates.Value2;
        marcas = "ieps;";
        t.At(colTasaIEPS, r) = FormatFloat(patron, p);
        // Worked example: 2 × 50.00 at an 8 % IEPS gives 8.00 in the IEPS amount column.
        t.At(colImporteIEPS, r) = FormatFloat(patron, cantidad * precio * p / 100);
        texto = e.descripcion + (ticket ? " E" : " concepto susceptible a causar impuesto IEPS");
    } else {
        texto = e.descripcion;
    }
    // Exempt and zero-rate marks come after the tax mark, for example "ieps;ivae;".
    if (e.exento) {
        marcas += "ivae;";
        texto += ticket ? " *" : " exento de IVA";
    }
    if (e.tasa0) {
        marcas += "ivat;";
        texto += ticket ? " I" : " IVA 0%";
    }
    // 9
    e.issh = e.isf = e.ieps = e.exento = e.tasa0 = e.aduana = false;
    return true;
}

std::string PaymentFormText(const std::string& texto, bool& aviso) {
    static const std::string kUnaSola = "PAGO EN UNA SOLA EXHIBICION";
    aviso = false;
    // A text of 7 characters or fewer, counted in UTF-8 characters, is taken as the single
    // payment.
    if (Utf8Length(texto) <= 7)
        return kUnaSola;
    const size_t pago = texto.find("PAGO");
    const size_t de = texto.find("DE");
    if (pago == std::string::npos || de == std::string::npos)
        return texto;
    // x lies between the end of "PAGO" and the first "DE", and is empty when "DE" does not come
    // after "PAGO". For example, "PAGO  1  DE  3" gives x "1", y "3" and the result "PAGO 1 DE 3".
    const std::string x = Trim(de > pago + 4 ? texto.substr(pago + 4, de - pago - 4) : std::string());
    const std::string y = Trim(texto.substr(de + 2));
    // Only the uppercase letters A–Z in the first two characters count, so "PAGO UNO DE TRES"
    // becomes the single payment with aviso set.
    const auto letra = [](const std::string& t) {
        for (size_t i = 0; i < 2 && i < t.size(); ++i)
            if (t[i] >= 'A' && t[i] <= 'Z')
                return true;
        return false;
    };
    if (letra(x) || letra(y)) {
        aviso = true;
        return kUnaSola;
    }
    return "PAGO " + x + " DE " + y;
}

TResultadoTotales Totals(TDatosCartaPorte& d, TOpcionesTotales op, int n) {
    op.cartaPorte = true;
    op.ivaNormal = IvaRateText;
    op.tasaRetenida = d.TaxRates.Value;
    op.servicios = d.ServicesEnabled;
    op.precision = d.SixDecimals;
    op.preciosCombustible.clear();
    // The fuel price table is read only when some row's description is a fuel price line, and the
    // search stops at the first one found; otherwise the list stays empty.
    for (int i = 1; i <= n; ++i)
        if (TTotalesFactura::LineaPrecioCombustible(ConceptTable.At(colDescripcion, i)) >= 0) {
            op.preciosCombustible = CalculoIEPS::LeeOCrea(CalculoIEPS::RutaArchivo());
            break;
        }
    // The local totals are zeroed before the calculation, so a run with no local tax leaves them
    // at 0.
    LocalTransferredTotal = LocalRetainedTotal = 0;
    const TResultadoTotales r = TTotalesFactura::Calcula(ConceptTable, n, op);
    AssignTotals(r);
    d.IepsByRate = r.iepsPorTasa;
    d.TaxRates.Value = r.tasaRetenida;
    return r;
}

} // namespace Unit39
