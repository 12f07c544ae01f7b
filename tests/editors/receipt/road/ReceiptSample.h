#pragma once
// The receipt the road's tests and benchmark start from: a cash fee of 1,000.00 with 16% IVA to
// the invoice road's receptor, on the series A of the main office, with its totals and labels
// computed as the window computes them.

#include "ReceiptSnapshot.h"
#include "ReceiptTotals.h"
#include "RoadSupport.h"

namespace receipttest {

// The boxes the totals are computed from, beside the snapshot.
struct TReceiptBoxes {
    std::string amount = "1000.00";
    std::string discount = "0";
    RetencionIva retention = RetencionIva::Ninguna;
};

inline TReceiptSnapshot Fee() {
    TReceiptSnapshot s;
    roadtest::SampleReceptorAndSeries(s, "A->1");
    s.unit = "SERVICIO";
    s.conceptText = "HONORARIOS POR ASESORIA CONTABLE";
    s.ivaRate = "16";
    s.isrRate = "0";
    s.paymentMethod = "EFECTIVO";
    s.dueDate = EncodeDate(2027, 1, 12);
    return s;
}

// The totals and their labels as the window computes them from the boxes.
inline void Compute(TReceiptSnapshot& s, const TReceiptBoxes& b) {
    TEntradaRecibo e;
    e.monto = b.amount;
    e.descuento = b.discount;
    e.iva = s.ivaRate;
    e.isr = s.isrRate;
    e.localTrasladado = s.localTransferredRate;
    e.localRetenido = s.localRetainedRate;
    e.retencion = b.retention;
    e.seisDecimales = s.sixDecimals;
    s.amountText = b.amount;
    s.retainIva = b.retention != RetencionIva::Ninguna;
    s.twoThirds = b.retention == RetencionIva::DosTercios;
    s.allIva = b.retention == RetencionIva::Toda;
    s.totals = TotalesRecibo::Calcula(e);
    const TEtiquetasRecibo l = TotalesRecibo::Etiquetas(s.totals, s.sixDecimals);
    s.subtotalCaption = l.subtotal;
    s.ivaCaption = l.iva;
    s.localTransferredCaption = l.localTrasladado;
    s.retainedIvaCaption = l.ivaRetenido;
    s.retainedIsrCaption = l.isrRetenido;
    s.localRetainedCaption = l.localRetenido;
}

inline TReceiptSnapshot Computed(TReceiptSnapshot s, const TReceiptBoxes& b = {}) {
    Compute(s, b);
    return s;
}

} // namespace receipttest
