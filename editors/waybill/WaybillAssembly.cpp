#include "WaybillAssembly.h"

#include "DocumentSlots.h"
#include "Format.h"
#include "FragmentCall.h"
#include "Unit39Fragmentos.h"

TAssembledWaybill AssembleWaybill(const TWaybillSnapshot& snap, TIssueRun& run,
                                  const TIssueCompany& company) {
    THeadSlots s;

    // 1, 2. Installment record and head.
    THeadValues head = HeadValuesOf(snap);
    head.kind = "traslado";
    head.paymentMethod = snap.paymentMethod;
    FillHeadSlots(head, company, run, s);
    std::string doc = Unit39::BuildHeadFragment(s, snap.showPagare);

    // 3. Emisor with ExpedidoEn.
    FillEmisorSlots(company, run.branch, s);
    doc += Unit39::BuildEmisorFragment(s);

    // 4. Receptor.
    FillReceptorSlots(snap.receptorRfc, snap.receptorName, snap.receptor, s);
    doc += Unit39::BuildReceptorFragment(s);

    // 5. Conceptos; the waybill records no customs row.
    std::array<TStringList, 3> customs;
    doc += Unit39::BuildConceptosFragment(snap.concepts, snap.conceptCount, customs);

    // 6. Impuestos.
    FillImpuestosSlots(snap, s);
    doc += Unit39::BuildImpuestosFragment(s, snap.iepsByRate);

    // 7. Complemento.
    FillComplementoSlots(snap, run, s);
    doc += Unit39::BuildComplementoFragment(s);
    doc += "</cfdi:Comprobante>";

    // 8. Schema locations: the local taxes and the fiscal legends only.
    const auto add = [&doc](const std::string& pair) {
        doc = ReplaceEveryIgnoringCase(doc, "|c|", pair + " |c|");
    };
    if (LocalTaxSlotsUsed(s))
        add(fragment::Call(getImpLocalNameSpace));
    if (snap.retainIva)
        add(kLeyendasPair);
    doc = ReplaceEveryIgnoringCase(doc, " |c|", "");
    doc = ReplaceEveryIgnoringCase(doc, "|c|", "");

    // 9. The payment legend capitalised. The text is UTF-8 throughout, so the byte repairs of an
    // 8-bit text have nothing to mend.
    TAssembledWaybill out;
    out.document = StringReplaceAll(doc, "pago en una sola exhibicion", "Pago en una sola exhibicion");

    // 10. Addenda, kept for after the stamp; its moneda slot shows the order number.
    s[1] = snap.orderNumber;
    FillAddendaSlots(snap, run, s);
    TAddendaCartaPorte extras;
    extras.showCurrencies = snap.showCurrencies;
    extras.servicesEnabled = snap.servicesEnabled;
    extras.servicesAmount = snap.servicesAmount;
    extras.additionalFieldsEnabled = snap.additionalFieldsEnabled;
    extras.additionalInfo = snap.additionalInfo;
    extras.transport = snap.transport;
    out.addenda = Unit39::BuildAddenda(s, extras);
    return out;
}
