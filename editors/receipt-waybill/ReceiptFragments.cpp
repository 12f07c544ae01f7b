/*
 * Builds a receipt's CFDI XML text and, separately, its addenda. AssembleReceipt fills one
 * THeadSlots array per section from the snapshot, the run and the company. It passes each array to
 * the matching Unit13 Build*Fragment, which hands the slots to the fragment library through Call,
 * and appends the results in document order. "|c|" markers in the text are filled with schema
 * locations and then removed, and the document is closed. For installment payment forms it also
 * fills run.parent or run.installment, so the caller's run is changed.
 */
#include "ReceiptFragments.h"

#include "AddendaRecibo.h"
#include "Format.h"
#include "FragmentCall.h"
#include "IssueRun.h"
#include "ReceiptSnapshot.h"
#include "Unit13State.h"

#include <cmath>

namespace {

using fragment::Call;

double Number(const std::string& text) {
    return StrToFloat(Trim(text));
}

// A local total: held to four decimals, shown with two, empty when not above 0.
std::string LocalTotal(const std::string& slot) {
    // Rounded to four decimals and formatted with two: "12.34567" gives "12.35", while "0" or a
    // negative amount gives "".
    const double v = std::round(Number(slot) * 10000) / 10000;
    return v > 0 ? FormatFloat("########0.00", v) : std::string();
}

} // namespace

namespace Unit13 {

// slots is taken by copy, so the due date in slot 5 can get the payment legend appended and be
// escaped without touching the caller's array. An empty due date, meaning no credit, is passed
// through as is.
std::string BuildHeadFragment(THeadSlots slots, bool showPagare) {
    if (!slots[5].empty())
        slots[5] = EscapeCfdiText(slots[5] + PaymentLegend(slots, showPagare));
    return Call(getHead, slots);
}

std::string BuildEmisorFragment(const THeadSlots& slots) {
    return Call(getEmisor, slots);
}

std::string BuildReceptorFragment(const THeadSlots& slots) {
    return Call(getReceptor, slots);
}

std::string BuildConceptosFragment(const THeadSlots& slots) {
    // Slot 5 (quantity) goes to item 0, slot 4 (unit) to 1, slot 1 (description) to 3, and slot 6
    // (amount) to both 4 and 5. Slot 3 (predial account) goes to item 9, and the rest stay empty.
    // Open and close wrap exactly one concept.
    std::array<std::string, 24> item;
    item[0] = slots[5];
    item[1] = slots[4];
    item[3] = slots[1];
    item[4] = slots[6];
    item[5] = slots[6];
    item[9] = slots[3];
    return Call(getConceptosOpen) + Call(getConcepto, item) + Call(getConceptosClose);
}

std::string BuildImpuestosFragment(const THeadSlots& slots) {
    std::array<std::string, 6> totals;
    // Item 0 is the transferred IVA amount and item 1 the retained total.
    totals[0] = Trim(slots[5]);
    totals[1] = Trim(slots[1]);
    std::string out = Call(getImpuestosTotales, totals);
    // The retention block opens only when the retained total is above zero.
    if (Number(slots[1]) > 0) {
        out += Call(getImpuestoRetenidoAbrir);
        const auto retention = [&out](const char* tax, const std::string& amount) {
            // An empty or non-positive retention is left out: IVA "10.00" with ISR "0.00" writes
            // only the IVA line.
            if (amount.empty() || Number(amount) <= 0)
                return;
            std::array<std::string, 6> values;
            values[0] = tax;
            values[1] = Trim(amount);
            out += Call(getRetencion, values);
        };
        retention("IVA", slots[3]);
        retention("ISR", slots[4]);
        out += Call(getImpuestoRetenidoCerrar);
    }
    // The transfer is written whenever a rate is present in slot 6, with the rate in item 1 and
    // the amount from slot 5 in item 2.
    if (!slots[6].empty()) {
        std::array<std::string, 6> transfer;
        transfer[0] = "IVA";
        transfer[1] = slots[6];
        transfer[2] = slots[5];
        out += Call(getImpuestoTrasladadoAbrir) + Call(getTraslado, transfer) +
               Call(getImpuestoTrasladadoCerrar);
    }
    if (!totals[0].empty() || !totals[1].empty())
        out += Call(getImpuestosCerrar);
    else
        out += " />"; // the library leaves the start tag of an element without totals open
    return out;
}

std::string BuildComplementoFragment(const THeadSlots& slots) {
    // Slot 1 holds the transferred local total, slot 2 the retained one, slots 3–5 and 6–8 the
    // transferred and retained name, rate and amount, and slot 26 the retained-IVA legend flag
    // ("1" or "0").
    const std::string retained = LocalTotal(slots[2]);
    const std::string transferred = LocalTotal(slots[1]);
    const bool legend = slots[26] == "1";
    // No local taxes and no legend: no complement element is produced at all.
    if (retained.empty() && transferred.empty() && !legend)
        return {};
    std::string out = Call(getComplementoAbrir);
    if (!retained.empty() || !transferred.empty()) {
        std::array<std::string, 26> local;
        // The library's items 9 and 10 are the two totals. Items 3–5 carry the retained tax's
        // detail and items 17–19 the transferred tax's, each set only when its total is present.
        local[9] = retained;
        local[10] = transferred;
        if (!retained.empty()) {
            local[3] = slots[6];
            local[4] = slots[7];
            local[5] = slots[8];
        }
        if (!transferred.empty()) {
            local[17] = slots[3];
            local[18] = slots[4];
            local[19] = slots[5];
        }
        out += Call(getImpuestosLocales, local);
    }
    if (legend)
        out += Call(getLeyendaFiscalRetencionIVA);
    return out + Call(getComplementoCerrar);
}

// Slot 1 holds the currency, 2 the total, 3–5 the colour components, 6 the mail, 7 the telephone
// and 8 the exchange rate. The returned text also closes cfdi:Comprobante after the addenda.
std::string BuildAddenda(const THeadSlots& s, const TReceiptAddendaExtras& extras) {
    const std::string p = kReceiptAddendaPrefix;
    const auto open = [&p](const std::string& rest) { return "<" + p + rest; };
    const auto close = [&p](const std::string& name) { return "</" + p + ":" + name + ">"; };
    std::string out = std::string("<cfdi:Addenda xmlns:") + p + "=\"" + kReceiptAddendaNamespace +
                      "\" xsi:schemaLocation=\"" + kReceiptAddendaNamespace + " " + kReceiptAddendaSchema +
                      "\">";
    out += open(":InfoAddons>") + open(":facturaQnt>");
    out += open(":colorDocument red=\"" + s[3] + "\" green=\"" + s[4] + "\" blue=\"" + s[5] + "\"/>");
    // The mail, telephone and currency are the branch's and the settings' own texts: escaped once.
    out += open(":moneda >") + EscapeCfdiText(s[1]) + close("moneda");
    out += open(":viewCoins>") + (extras.showCurrency ? "TRUE" : "FALSE") + close("viewCoins");
    out += open(":tCambio>") + s[8] + close("tCambio");
    out += open(":pImpCedular>0") + close("pImpCedular");
    out += open(":impCedular>0.00") + close("impCedular");
    out +=
        open(":contacto mail=\"" + EscapeCfdiText(s[6]) + "\"  telephone=\"" + EscapeCfdiText(s[7]) + "\"/>");
    // Two to six decimals: 12.5 gives "12.50" and 1.234567 gives "1.234567".
    out += open(":total>") + FormatFloat("########0.00####", Number(s[2])) + close("total");
    if (extras.showAdditionalFields)
        for (size_t k = 0; k < 6; ++k) {
            const TAditionalInfo& info = extras.additionalInfo;
            if (!info.Enabled[k] || info.Values[k].empty())
                continue;
            out += open(":OPC" + std::to_string(k + 1) + " value=\"" + EscapeCfdiText(info.Labels[k]) +
                        "\" field=\"" + EscapeCfdiText(info.Values[k]) + "\" />");
        }
    return out + close("facturaQnt") + close("InfoAddons") + "</cfdi:Addenda></cfdi:Comprobante>";
}

} // namespace Unit13

namespace {

constexpr const char* kGenericRfc = "XAXX010101000";

std::string Two(double v) {
    return FormatFloat("########0.00", v);
}

} // namespace

TAssembledReceipt AssembleReceipt(const TReceiptSnapshot& snap, TIssueRun& run,
                                  const TIssueCompany& company) {
    const TTotalesRecibo& t = snap.totals;
    // Amounts use the pattern chosen by the six-decimals option, while tax amounts below go
    // through Two and always have two decimals.
    const char* pattern = TotalesRecibo::PatronMonto(snap.sixDecimals);
    const auto amount = [pattern](double v) { return FormatFloat(pattern, v); };
    const TBranchData& b = run.branch;
    using Unit13::EscapeCfdiText;

    // Head.
    THeadSlots h;
    h[0] = run.serie;
    h[1] = std::to_string(run.folio);
    h[2] = run.issueDateText;
    // Any other form is lowercased: "PAGO EN UNA SOLA EXHIBICION" becomes "pago en una sola
    // exhibicion", which the repairs at the end capitalize again.
    if (snap.paymentFormText == "PARCIALIDADES")
        h[3] = "Parcialidades " + snap.installments.count;
    else if (snap.paymentFormText == "PARCIALIDAD X DE Y")
        h[3] = "Parcialidad " + snap.installments.number + " de " + snap.installments.of;
    else
        h[3] = AnsiLowerCase(snap.paymentFormText);
    h[4] = b.certificateNumber;
    // The due date goes out only for a credit receipt.
    h[5] = snap.credit ? DateToStr(snap.dueDate) : std::string();
    // The subtotal written is the amount before the discount is taken off.
    h[6] = amount(t.subtotal + t.discount);
    // The discount is written only when the reason has at least five UTF-8 characters. A reason
    // such as "N/A" leaves both slots empty.
    const bool discount = Utf8Length(snap.discountReason) >= 5;
    h[7] = discount ? Two(t.discount) : std::string();
    h[8] = discount ? snap.discountReason : std::string();
    // No exchange rate is written for pesos, whether coded "MXN" or "MN"; an empty currency code
    // is written as "MXN".
    h[9] = run.currencyCode == "MXN" || run.currencyCode == "MN" ? std::string() : run.rateText;
    h[10] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    h[11] = amount(t.total);
    h[12] = "ingreso";
    h[13] = EscapeCfdiText(snap.paymentMethod);
    h[14] = b.muni + ", " + b.edo;
    // An account number of three characters or fewer is left out.
    h[15] = Utf8Length(snap.accountNumber) > 3 ? snap.accountNumber : std::string();
    if (snap.paymentFormText == "PARCIALIDAD X DE Y") {
        h[16] = snap.installments.originalUuid;
        h[18] = snap.installments.originalDate;
        std::string original = snap.installments.originalAmount;
        // For example, "$ 1,500.00" becomes "1500.00".
        for (const char* gone : {"$", " ", ","})
            original = StringReplaceAll(original, gone, "");
        h[19] = original;
    }
    h[20] = amount(StrToFloatDef(Trim(snap.interest), 0));
    h[21] = company.issuerName;
    h[22] = b.muni;
    // Slot 23 repeats the interest amount from slot 20.
    h[23] = h[20];
    if (snap.paymentFormText == "PARCIALIDADES") {
        // Only one of run.parent and run.installment is set, depending on the payment form.
        // Neither is reset here for a single payment. Their strings are copies of slots already
        // filled above.
        run.parent = std::make_unique<TComprobantePadre>();
        run.parent->nParcialidad = bstr::Alloc(snap.installments.count);
        run.parent->total = bstr::Alloc(h[11]);
        run.parent->fecha = bstr::Alloc(h[2]);
        run.parent->serie = bstr::Alloc(h[0]);
        run.parent->folio = bstr::Alloc(h[1]);
    } else if (snap.paymentFormText == "PARCIALIDAD X DE Y") {
        run.installment = std::make_unique<TComprobanteParcialidad>();
        run.installment->uuidComprobantePadre = bstr::Alloc(h[16]);
        run.installment->seriePadre = bstr::Alloc("");
        run.installment->folioPadre = bstr::Alloc("");
        run.installment->serieParcialidad = bstr::Alloc(h[0]);
        run.installment->folioParcialidad = bstr::Alloc(h[1]);
        run.installment->xParcialidad = bstr::Alloc(snap.installments.number);
        run.installment->totalParcialidad = bstr::Alloc(h[11]);
    }
    std::string doc = Unit13::BuildHeadFragment(h, snap.showPagare);

    // Issuer and place of issue.
    const TDomicilioEmisor& a = company.address;
    // Slots 0–12 hold the issuer's fiscal address and slots 13–22 the branch's place of issue.
    // Slots 8 and 18 are empty, and every entry is escaped before use.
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
    THeadSlots e;
    for (size_t i = 0; i < std::size(emisor); ++i)
        e[i] = EscapeCfdiText(emisor[i]);
    doc += Unit13::BuildEmisorFragment(e);

    // Receptor.
    const TReceptorCliente& r = snap.receptor;
    // When the RFC equals kGenericRfc, the receptor's address is blanked and the country is fixed
    // to "MEXICO".
    const bool generic = snap.receptorRfc == kGenericRfc;
    const std::string receptor[] = {
        snap.receptorRfc,     snap.receptorName,        generic ? "" : r.direccion,  generic ? "" : r.noe,
        generic ? "" : r.noi, generic ? "" : r.colonia, generic ? "" : r.loc,        "",
        generic ? "" : r.mun, generic ? "" : r.edo,     generic ? "MEXICO" : r.pais, generic ? "" : r.cp};
    THeadSlots rs;
    for (size_t i = 0; i < std::size(receptor); ++i)
        rs[i] = EscapeCfdiText(receptor[i]);
    doc += Unit13::BuildReceptorFragment(rs);

    // The one concept.
    THeadSlots c;
    c[1] = EscapeCfdiText(snap.conceptText);
    c[3] = snap.cuentaPredial;
    c[4] = snap.unit;
    // The receipt always has one concept, with quantity "1" and the whole amount.
    c[5] = "1";
    c[6] = amount(t.amount);
    doc += Unit13::BuildConceptosFragment(c);

    // Taxes.
    THeadSlots x;
    x[1] = Two(t.ivaRetained + t.isrRetained);
    x[3] = Two(t.ivaRetained);
    x[4] = Two(t.isrRetained);
    // An exempt receipt sends an empty IVA amount.
    x[5] = snap.Exempt() ? std::string() : Two(t.iva);
    x[6] = snap.ivaRate;
    doc += Unit13::BuildImpuestosFragment(x);

    // Complement.
    THeadSlots k;
    k[1] = k[5] = Two(t.localTransferred);
    k[2] = k[8] = Two(t.localRetained);
    k[3] = snap.localTransferredName;
    k[4] = snap.localTransferredRate;
    k[6] = snap.localRetainedName;
    k[7] = snap.localRetainedRate;
    k[26] = snap.retainIva ? "1" : "0";
    doc += Unit13::BuildComplementoFragment(k);

    // Schema locations: the local taxes' always, the fiscal legends' when IVA is retained.
    doc = ReplaceEveryIgnoringCase(doc, "|c|", fragment::Call(getImpLocalNameSpace) + " |c|");
    if (snap.retainIva)
        doc = ReplaceEveryIgnoringCase(doc, "|c|", std::string(kLeyendasPair) + " |c|");
    doc = ReplaceEveryIgnoringCase(doc, "|c|", "");

    // The addenda waits for the stamp.
    THeadSlots d;
    d[1] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    d[2] = Two(t.total);
    d[3] = std::to_string(run.options.red);
    d[4] = std::to_string(run.options.green);
    d[5] = std::to_string(run.options.blue);
    d[6] = b.mail;
    d[7] = b.tel;
    // The addenda's rate is the sale rate with six decimals: 20.5 gives "20.500000".
    d[8] = FormatFloat("########0.000000", run.SaleRate());
    d[26] = k[26];
    TAssembledReceipt out;
    out.addenda =
        Unit13::BuildAddenda(d, {snap.showCurrency, snap.showAdditionalFields, snap.additionalInfo});
    // The document is closed here, while the addenda is returned in out.addenda rather than added
    // to it.
    doc += "</cfdi:Comprobante>";

    // Repairs: the payment legend as the receipt writes it; a replacement character or a broken
    // two-byte sequence is the Ñ it stood for. Well-formed UTF-8 stays as it is.
    doc = StringReplaceAll(doc, "pago en una sola exhibicion", "Pago en una sola exhibicion");
    for (const char* broken : {"\xC3\xAF\xC2\xBF\xC2\xBD", "\xEF\xBF\xBD", "\xC3\x3F"})
        doc = StringReplaceAll(doc, broken, "\xC3\x91");
    out.document = std::move(doc);
    return out;
}
