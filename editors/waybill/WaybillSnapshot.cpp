/*
 * Copies the waybill's state that lives outside the window into a snapshot the caller has already
 * filled with the window's boxes. The state comes from Unit39's concept table, totals, VAT text
 * and transport details, then from the fields of TDatosCartaPorte.
 */
#include "WaybillSnapshot.h"

#include "WaybillData.h"

// The boxes come in by value and go back with only the state fields overwritten, so every box
// field the caller set passes through unchanged. The totals are copied as Unit39 holds them, not
// recalculated here.
TWaybillSnapshot TakeWaybillSnapshot(const TDatosCartaPorte& d, TWaybillSnapshot s) {
    s.concepts = Unit39::ConceptTable;
    s.conceptCount = Unit39::ConceptCount;
    TIssueTotals& t = s.totals;
    t.subtotal = Unit39::Subtotal;
    t.discount = Unit39::Discount;
    t.iva = Unit39::Iva;
    t.retainedIva = Unit39::RetainedIva;
    t.ieps = Unit39::Ieps;
    t.isn = Unit39::Isn;
    t.issh = Unit39::Issh;
    t.rsf = Unit39::Rsf;
    t.localTransferred = Unit39::LocalTransferred;
    t.localRetained = Unit39::LocalRetained;
    t.localTransferredTotal = Unit39::LocalTransferredTotal;
    t.localRetainedTotal = Unit39::LocalRetainedTotal;
    t.total = Unit39::Total;
    s.tipoIva = Unit39::TipoIva;
    s.transport = Unit39::rDetallesTransporte;
    s.receptor = d.Receptor;
    s.iepsByRate = d.IepsByRate;
    s.additionalInfo = d.AdditionalInfo;
    s.additionalFieldsEnabled = d.AdditionalFieldsEnabled;
    s.servicesEnabled = d.ServicesEnabled;
    s.specialData = d.SpecialData;
    s.precision = d.SixDecimals;
    s.currencySuffix = d.CurrencySuffix;
    s.ticketAlways = d.TicketAlways;
    s.miniprinterDriver = d.MiniprinterDriver;
    s.miniprinterPort = d.MiniprinterPort;
    return s;
}
