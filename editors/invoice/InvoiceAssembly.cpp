/*
 * Builds an invoice's CFDI text in one pass. Head values from the snapshot fill a shared slot
 * array, and each fragment (head, emisor, receptor, conceptos, impuestos, complemento) is appended
 * after its Fill call updates the slots. The conceptos fragment also gathers the customs lists
 * into the result. Schema-location pairs are spliced in at a |c| marker, and the text gets fixed
 * repairs. The slots, with the currency code placed in slot 1, then feed the addenda, which is
 * returned next to the document.
 */
#include "InvoiceAssembly.h"

#include "DocumentSlots.h"
#include "Format.h"
#include "FragmentCall.h"

namespace {

constexpr const char* kDonatPair =
    "http://www.sat.gob.mx/donat http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xsd";

using fragment::Call;

} // namespace

TAssembledCfdi AssembleCfdi(const TIssueSnapshot& snap, TIssueRun& run, const TIssueCompany& company,
                            const std::string& donatariasNode) {
    THeadSlots s;

    // 1. Head.
    THeadValues head = HeadValuesOf(snap);
    // A credit note is an egreso document; anything else is ingreso.
    head.kind = snap.creditNote ? "egreso" : "ingreso";
    head.paymentMethod = snap.paymentMethodCodes;
    FillHeadSlots(head, company, run, s);

    // 2. Head fragment.
    TAssembledCfdi out;
    // Each Build reads s as the preceding Fill calls left it, so moving a Fill after its Build
    // changes that fragment.
    std::string doc = CfdiFragments::BuildHeadFragment(s, snap.showPagare);

    // 3. Emisor.
    FillEmisorSlots(company, run.branch, s);
    doc += CfdiFragments::BuildEmisorFragment(s);

    // 4. Receptor.
    FillReceptorSlots(snap.receptorRfc, snap.receptorName, snap.receptor, s);
    doc += CfdiFragments::BuildReceptorFragment(s);

    // 5. Conceptos.
    doc += CfdiFragments::BuildConceptosFragment(snap.concepts, out.customs);

    // 6. Impuestos.
    FillImpuestosSlots(snap, s);
    doc += CfdiFragments::BuildImpuestosFragment(s, snap.iepsByRate);

    // 7. Complemento.
    FillComplementoSlots(snap, run, s);
    doc += CfdiFragments::BuildComplementoFragment(s, run.options.donataria, donatariasNode);
    doc += "</cfdi:Comprobante>";

    // 8. Schema locations of the complements used.
    const bool local = LocalTaxSlotsUsed(s);
    // A non-empty slot 11 is what adds the detallista namespace pair.
    if (!s[11].empty() || local || run.options.donataria || snap.retainIva) {
        const auto add = [&doc](const std::string& pair) {
            // Each pair goes in front of every |c| marker and keeps the marker for the next pair;
            // the two replacements after this block drop the marker with or without its leading
            // blank.
            doc = ReplaceEveryIgnoringCase(doc, "|c|", pair + " |c|");
        };
        if (!s[11].empty())
            add(Call(getDetallistaNameSpace));
        if (local)
            add(Call(getImpLocalNameSpace));
        if (run.options.donataria)
            add(kDonatPair);
        if (snap.retainIva)
            add(kLeyendasPair);
    }
    doc = ReplaceEveryIgnoringCase(doc, " |c|", "");
    doc = ReplaceEveryIgnoringCase(doc, "|c|", "");

    // 9. Repairs: the payment legend in capitals, a replacement character (also as it reads when
    // decoded twice) is the Ñ it stood for.
    doc = StringReplaceAll(doc, "pago en una sola exhibicion", "PAGO EN UNA SOLA EXHIBICION");
    doc = StringReplaceAll(doc, "\xC3\xAF\xC2\xBF\xC2\xBD", "\xC3\x91");
    doc = StringReplaceAll(doc, "\xEF\xBF\xBD", "\xC3\x91");
    out.document = std::move(doc);

    // 10. Addenda.
    s[1] = run.currencyCode;
    FillAddendaSlots(snap, run, s);
    TAddendaExtras extras;
    extras.showCurrencies = snap.showCurrencies;
    extras.servicesEnabled = snap.servicesEnabled;
    extras.servicesAmount = snap.servicesAmount;
    extras.additionalFieldsShown = snap.additionalFieldsShown;
    extras.additionalInfo = snap.additionalInfo;
    extras.descriptionActive = snap.descriptionActive;
    extras.descriptionText = snap.descriptionText;
    out.addenda = CfdiFragments::BuildAddenda(s, extras);
    return out;
}
