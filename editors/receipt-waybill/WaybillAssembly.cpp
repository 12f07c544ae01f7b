/*
 * Builds a waybill's CFDI XML text and, kept apart, the addenda to add after stamping.
 * TakeWaybillCurrency writes the currency code, kind and rate text into the run, and
 * AssembleWaybill reads all three from there. AssembleWaybill reuses one slot array for every
 * section: it refills the slots, hands them to a Unit39 builder and appends the returned fragment.
 * The sections run in order: head, Emisor, Receptor, Conceptos, Impuestos and Complemento. Along
 * the way it sets the run's parent or installment record when the payment form needs one. It then
 * closes the comprobante, resolves the "|c|" schema-location markers and builds the addenda from
 * the same slots.
 */
#include "WaybillAssembly.h"

#include "Format.h"
#include "FragmentCall.h"
#include "Unit39Fragmentos.h"
#include "bstr.h"

namespace {

// The receptor RFC is compared with this text exactly; on a match the receptor keeps only its RFC,
// its name and the country "MEXICO".
constexpr const char* kGenericRfc = "XAXX010101000";

// Writes a fixed two-decimal text, e.g. 1234.5 gives "1234.50"; Six below gives "1234.500000".
std::string Two(double v) {
    return FormatFloat("########0.00", v);
}
std::string Six(double v) {
    return FormatFloat("########0.000000", v);
}

// Yields 0 when the trimmed text does not parse, so an empty interest box writes an amount of
// zero.
double Number(const std::string& text) {
    double v = 0;
    return TryStrToFloat(Trim(text), v) ? v : 0;
}

} // namespace

// Currency 1 is dollars and 2 is euros, each with its sale rate as the rate text. Any other value
// takes the window's suffix as the code and the rate "1".
void TakeWaybillCurrency(const TWaybillSnapshot& snap, TIssueRun& run) {
    if (snap.currency == 1) {
        run.currencyCode = "USD";
        run.currencyKind = CurrencyKind::USD;
        run.rateText = FloatToStr(run.options.usdSale);
    } else if (snap.currency == 2) {
        run.currencyCode = "EUR";
        run.currencyKind = CurrencyKind::EUR;
        run.rateText = FloatToStr(run.options.eurSale);
    } else {
        // The national currency's text is the window's suffix setting.
        run.currencyCode = snap.currencySuffix;
        run.currencyKind = CurrencyKind::MXN;
        run.rateText = "1";
    }
}

TAssembledWaybill AssembleWaybill(const TWaybillSnapshot& snap, TIssueRun& run,
                                  const TIssueCompany& company) {
    const TIssueTotals& t = snap.totals;
    // Only the amounts formatted through this follow the precision flag; the discount and the
    // local taxes always use two decimals.
    const auto amount = [&](double v) { return snap.precision ? Six(v) : Two(v); };
    const TBranchData& b = run.branch;
    THeadSlots s;

    // 1, 2. Installment record and head.
    s[0] = run.serie;
    s[1] = std::to_string(run.folio);
    s[2] = run.issueDateText;
    // Form 1 writes the installment count and form 2 writes "Parcialidad n de m". Any other form
    // is the lowercased form text, which is why step 9 capitalises the single-payment legend
    // again.
    if (snap.paymentForm == 1)
        s[3] = "Parcialidades " + snap.installments.count;
    else if (snap.paymentForm == 2)
        s[3] = "Parcialidad " + snap.installments.number + " de " + snap.installments.of;
    else
        s[3] = AnsiLowerCase(snap.paymentFormText);
    s[4] = b.certificateNumber;
    s[5] = snap.credit ? DateToStr(snap.dueDate) : std::string();
    s[6] = amount(t.subtotal);
    // The discount is written only when its reason has at least five characters; with a shorter
    // reason both slots stay empty, even when the amount is not zero.
    const bool discount = Utf8Length(snap.discountReason) >= 5;
    s[7] = discount ? Two(t.discount) : std::string();
    s[8] = discount ? snap.discountReason : std::string();
    // The rate is left out for "MXN" and "MN". A national suffix with any other text still carries
    // the rate "1".
    s[9] = run.currencyCode == "MXN" || run.currencyCode == "MN" ? std::string() : run.rateText;
    s[10] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    s[11] = amount(t.total);
    s[12] = "traslado";
    s[13] = Unit39::EscapeCfdiText(snap.paymentMethod);
    s[14] = b.muni + ", " + b.edo;
    // An account number of three characters or fewer is dropped.
    s[15] = Utf8Length(snap.accountNumber) > 3 ? snap.accountNumber : std::string();
    if (snap.paymentForm == 2) {
        s[16] = snap.installments.originalUuid;
        s[17].clear();
        s[18] = snap.installments.originalDate;
        std::string original = snap.installments.originalAmount;
        // Strips the shown amount to a plain number, e.g. "$ 1,250.00" becomes "1250.00".
        for (const char* gone : {"$", " ", ","})
            original = StringReplaceAll(original, gone, "");
        s[19] = original;
    }
    s[20] = amount(Number(snap.interest));
    s[21] = company.issuerName;
    s[22] = b.muni;
    // Slot 23 repeats the interest text of slot 20.
    s[23] = s[20];
    // The parent and installment records copy the slot texts, so their total, date, serie and
    // folio match the head exactly; each call replaces any record left in the run.
    if (snap.paymentForm == 1) {
        run.parent = std::make_unique<TComprobantePadre>();
        run.parent->nParcialidad = bstr::Alloc(snap.installments.count);
        run.parent->total = bstr::Alloc(s[11]);
        run.parent->fecha = bstr::Alloc(s[2]);
        run.parent->serie = bstr::Alloc(s[0]);
        run.parent->folio = bstr::Alloc(s[1]);
    } else if (snap.paymentForm == 2) {
        run.installment = std::make_unique<TComprobanteParcialidad>();
        run.installment->uuidComprobantePadre = bstr::Alloc(s[16]);
        run.installment->serieParcialidad = bstr::Alloc(s[0]);
        run.installment->folioParcialidad = bstr::Alloc(s[1]);
        run.installment->xParcialidad = bstr::Alloc(snap.installments.number);
        run.installment->totalParcialidad = bstr::Alloc(s[11]);
    }
    std::string doc = Unit39::BuildHeadFragment(s, snap.showPagare);

    // 3. Emisor with ExpedidoEn.
    const TDomicilioEmisor& a = company.address;
    // There are 23 values, in the order the Emisor builder reads slots 0 to 22; the two empty
    // entries fill the slot after each localidad, and higher slots keep their head values.
    const std::string emisor[] = {company.issuerRfc,
                                  company.issuerName,
                                  company.regime,
                                  Trim(a.calle),
                                  a.noExterior,
                                  a.noInterior,
                                  a.colonia,
                                  a.localidad,
                                  "",
                                  a.municipio,
                                  a.estado,
                                  a.pais,
                                  a.cp,
                                  b.direccion,
                                  b.noe,
                                  b.noi,
                                  b.colonia,
                                  b.local,
                                  "",
                                  b.muni,
                                  b.edo,
                                  b.pais,
                                  b.cp};
    // Each value is escaped before it goes into its slot.
    for (size_t i = 0; i < std::size(emisor); ++i)
        s[i] = Unit39::EscapeCfdiText(emisor[i]);
    doc += Unit39::BuildEmisorFragment(s);

    // 4. Receptor: the generic RFC carries only its country.
    const TReceptorCliente& r = snap.receptor;
    // The comparison is exact, so an RFC with padding or lowercase letters is not treated as
    // generic.
    const bool generic = snap.receptorRfc == kGenericRfc;
    const std::string receptor[] = {
        snap.receptorRfc,     snap.receptorName,        generic ? "" : r.direccion,  generic ? "" : r.noe,
        generic ? "" : r.noi, generic ? "" : r.colonia, generic ? "" : r.loc,        "",
        generic ? "" : r.mun, generic ? "" : r.edo,     generic ? "MEXICO" : r.pais, generic ? "" : r.cp};
    for (size_t i = 0; i < std::size(receptor); ++i)
        s[i] = Unit39::EscapeCfdiText(receptor[i]);
    doc += Unit39::BuildReceptorFragment(s);

    // 5. Conceptos; the waybill records no customs row.
    std::array<TStringList, 3> customs;
    // The customs lists are passed empty.
    doc += Unit39::BuildConceptosFragment(snap.concepts, snap.conceptCount, customs);

    // 6. Impuestos.
    const bool localChosen = snap.localTax >= 0;
    // An exempt waybill writes no IVA amount or rate. Slot 1 holds the local tax plus IEPS only
    // when a local tax is chosen; otherwise it is empty.
    if (snap.ivaExempt) {
        s[1].clear();
        s[2].clear();
        s[3].clear();
        if (localChosen)
            s[1] = Two(t.issh + t.ieps);
    } else {
        s[1] = amount(t.iva + t.ieps + (localChosen ? t.issh : 0));
        s[2] = amount(t.iva);
        s[3] = snap.ivaRate;
    }
    // Retained IVA fills slots 4 and 5 with the same two-decimal text, or leaves both empty.
    s[4] = s[5] = snap.retainIva ? Two(t.retainedIva) : std::string();
    doc += Unit39::BuildImpuestosFragment(s, snap.iepsByRate);

    // 7. Complemento, in the slots the builder reads: name, rate, amount of ISSH or RSF in 6 to 8.
    for (int i = 1; i <= 23; ++i)
        s[size_t(i)].clear();
    // Index 0 is ISSH and 1 is RSF; the amount goes in slots 1 and 8. Slots 1 to 23 were cleared
    // just before, so no Impuestos value leaks into the complement.
    if (snap.localTax == 0 || snap.localTax == 1) {
        const double v = snap.localTax == 0 ? t.issh : t.rsf;
        s[1] = s[8] = Two(v);
        s[6] = snap.localTax == 0 ? "ISSH" : "RSF";
        s[7] = snap.localTaxRate;
    }
    if (snap.isn) {
        s[2] = s[5] = Two(t.isn);
        s[3] = "ISN";
        s[4] = snap.isnRate;
    }
    if (snap.localTransferredName != "N/A") {
        s[16] = s[19] = Two(t.localTransferred);
        s[17] = snap.localTransferredName;
        s[18] = snap.localTransferredRate;
    }
    if (snap.localRetainedName != "N/A") {
        s[20] = s[23] = Two(t.localRetained);
        s[21] = snap.localRetainedName;
        s[22] = snap.localRetainedRate;
    }
    // The order number goes in slot 11 after the clearing, so it survives into the complement
    // builder.
    s[11] = snap.orderNumber;
    // Only the first ten characters of the issue date text are kept.
    s[24] = run.issueDateText.substr(0, 10);
    s[25] = Six(t.total);
    s[26] = snap.retainIva ? "1" : "0";
    doc += Unit39::BuildComplementoFragment(s);
    doc += "</cfdi:Comprobante>";

    // 8. Schema locations: the local taxes and the fiscal legends only.
    const auto add = [&doc](const std::string& pair) {
        // Each marker becomes the pair followed by a new marker, so a later pair is added after
        // the earlier one.
        doc = ReplaceEveryIgnoringCase(doc, "|c|", pair + " |c|");
    };
    // The names set in step 7 decide whether the local-taxes namespace is added: ISSH/RSF in slot
    // 6, ISN in slot 3, or a named transferred or retained tax.
    if (!s[6].empty() || !s[3].empty() || !s[17].empty() || !s[21].empty())
        add(fragment::Call(getImpLocalNameSpace));
    if (snap.retainIva)
        add(kLeyendasPair);
    // The spaced marker is removed first so no trailing space stays, then any bare marker.
    doc = ReplaceEveryIgnoringCase(doc, " |c|", "");
    doc = ReplaceEveryIgnoringCase(doc, "|c|", "");

    // 9. The payment legend capitalised. The text is UTF-8 throughout, so the byte repairs of an
    // 8-bit text have nothing to mend.
    TAssembledWaybill out;
    out.document = StringReplaceAll(doc, "pago en una sola exhibicion", "Pago en una sola exhibicion");

    // 10. Addenda, kept for after the stamp.
    s[1] = snap.orderNumber;
    // The addenda total uses two to six decimals, e.g. 100.5 gives "100.50" and 100.123456 keeps
    // all six.
    s[2] = FormatFloat("########0.00####", t.total);
    s[3] = std::to_string(run.options.red);
    s[4] = std::to_string(run.options.green);
    s[5] = std::to_string(run.options.blue);
    s[6] = b.mail;
    s[7] = b.tel;
    // For dollars and euros the addenda rate is the sale rate; for the national currency it is the
    // inverse of the dollar purchase rate, e.g. 20 gives "0.050000".
    s[8] = Six(run.currencyKind == CurrencyKind::USD   ? run.options.usdSale
               : run.currencyKind == CurrencyKind::EUR ? run.options.eurSale
                                                       : 1.0 / run.options.usdPurchase);
    s[9] = snap.specialData[0];
    s[10] = snap.specialData[1];
    s[11] = snap.specialData[2];
    s[12].clear();
    TAddendaCartaPorte extras;
    extras.showCurrencies = snap.showCurrencies;
    extras.servicesEnabled = snap.servicesEnabled;
    extras.servicesAmount = snap.servicesAmount;
    extras.additionalFieldsEnabled = snap.additionalFieldsEnabled;
    extras.additionalInfo = snap.additionalInfo;
    extras.transport = snap.transport;
    // The addenda is returned apart from the document, which ends at its own closing tag.
    out.addenda = Unit39::BuildAddenda(s, extras);
    return out;
}
