/*
 * Assembles a receipt's CFDI XML and its addenda. AssembleReceipt fills a fresh slot array for
 * each section, from the snapshot, company and run, and passes it to a Unit13 builder. The head,
 * Emisor and Receptor builders hand their slots to the invoice's fragments; Conceptos, Impuestos,
 * Complemento and the addenda map slot indexes into fragment calls here. After the comprobante is
 * closed the "|c|" markers are resolved and the text repairs applied; the addenda is returned
 * apart.
 */
#include "ReceiptFragments.h"

#include "DocumentSlots.h"
#include "Format.h"
#include "FragmentCall.h"
#include "ImpuestosElement.h"
#include "IssueRun.h"
#include "ReceiptSnapshot.h"
#include "ReceiptWaybillAddenda.h"
#include "Unit13State.h"
#include "WrittenAmount.h"

#include <cmath>
#include <optional>

namespace {

using fragment::Call;

double Number(const std::string& text) {
    return StrToFloat(Trim(text));
}

// A local total: held to four decimals, shown with two, empty when not above 0.
std::string LocalTotal(const std::string& slot) {
    // Rounds to four decimals and shows two, e.g. "12.3449" becomes "12.34"; zero or a negative
    // amount gives an empty text, which later means no local tax.
    const double v = std::round(Number(slot) * 10000) / 10000;
    return v > 0 ? FormatFloat("########0.00", v) : std::string();
}

} // namespace

namespace Unit13 {

// The head, Emisor and Receptor are the invoice's pieces.
std::string BuildHeadFragment(THeadSlots slots, bool showPagare) {
    return CfdiFragments::BuildHeadFragment(slots, showPagare);
}

std::string BuildEmisorFragment(const THeadSlots& slots) {
    return CfdiFragments::BuildEmisorFragment(slots);
}

std::string BuildReceptorFragment(const THeadSlots& slots) {
    return CfdiFragments::BuildReceptorFragment(slots);
}

std::string BuildConceptosFragment(const THeadSlots& slots) {
    // Moves concept slots to the positions getConcepto reads: slot 5 to 0, 4 to 1, 1 to 3, 6 to
    // both 4 and 5, and 3 to 9; the other positions stay empty.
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
    TImpuestosRows taxes;
    // Slot 5 holds the transferred total and slot 1 the retained total.
    taxes.transferredTotal = Trim(slots[5]);
    taxes.retainedTotal = Trim(slots[1]);
    // A retention row is added only when its trimmed amount is not empty and above zero.
    const auto retention = [&taxes](const char* tax, const std::string& amount) {
        if (!Trim(amount).empty() && Number(amount) > 0)
            taxes.retained.push_back({tax, "", Trim(amount)});
    };
    // The IVA and ISR rows are looked at only when the retained total is above zero.
    if (Number(slots[1]) > 0) {
        retention("IVA", slots[3]);
        retention("ISR", slots[4]);
    }
    // The transferred IVA row depends on the rate in slot 6 and takes slot 5 as its amount.
    if (!slots[6].empty())
        taxes.transferred.push_back({"IVA", slots[6], slots[5]});
    return ImpuestosElement(taxes);
}

std::string BuildComplementoFragment(const THeadSlots& slots) {
    // The retained amount comes from slot 2 and the transferred from slot 1; their names, rates
    // and amounts are read from slots 6 to 8 and 3 to 5.
    const std::string retained = LocalTotal(slots[2]);
    const std::string transferred = LocalTotal(slots[1]);
    const bool legend = slots[26] == "1";
    // With no local tax and no legend the complement is left out entirely.
    if (retained.empty() && transferred.empty() && !legend)
        return {};
    std::string out = Call(getComplementoAbrir);
    if (!retained.empty() || !transferred.empty()) {
        std::array<std::string, 26> local;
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
    // The total is parsed again and written with two to six decimals.
    out += open(":total>") + FormatFloat("########0.00####", Number(s[2])) + close("total");
    // OPC1 to OPC6 are written only when the switch is on, and only for enabled fields with a
    // value.
    if (extras.showAdditionalFields)
        for (size_t k = 0; k < 6; ++k) {
            const TAditionalInfo& info = extras.additionalInfo;
            if (!info.Enabled[k] || info.Values[k].empty())
                continue;
            out += open(":OPC" + std::to_string(k + 1) + " value=\"" + EscapeCfdiText(info.Labels[k]) +
                        "\" field=\"" + EscapeCfdiText(info.Values[k]) + "\" />");
        }
    // The addenda text also carries the comprobante's closing tag.
    return out + close("facturaQnt") + close("InfoAddons") + "</cfdi:Addenda></cfdi:Comprobante>";
}

} // namespace Unit13

namespace {

using slots_detail::Two;

} // namespace

TAssembledReceipt AssembleReceipt(const TReceiptSnapshot& snap, TIssueRun& run,
                                  const TIssueCompany& company) {
    const TTotalesRecibo& t = snap.totals;
    const char* pattern = TotalesRecibo::PatronMonto(snap.sixDecimals);
    const auto amount = [pattern](double v) { return FormatFloat(pattern, v); };
    const TBranchData& b = run.branch;
    using Unit13::EscapeCfdiText;

    // Head.
    THeadValues head;
    head.sixDecimals = snap.sixDecimals;
    // The form is chosen by exact text, so any other wording is a single payment.
    head.form = snap.paymentFormText == "PARCIALIDADES"        ? InstallmentForm::Parent
                : snap.paymentFormText == "PARCIALIDAD X DE Y" ? InstallmentForm::Installment
                                                               : InstallmentForm::Single;
    head.paymentFormText = snap.paymentFormText;
    head.installments = snap.installments;
    head.credit = snap.credit;
    head.dueDate = snap.dueDate;
    // The head subtotal is the amount before discount, i.e. the stored subtotal plus the discount.
    head.subtotal = t.subtotal + t.discount;
    head.discount = t.discount;
    head.discountReason = snap.discountReason;
    head.total = t.total;
    head.kind = "ingreso";
    head.paymentMethod = snap.paymentMethod;
    head.accountNumber = snap.accountNumber;
    head.interest = snap.interest;
    THeadSlots h;
    FillHeadSlots(head, company, run, h);
    // The total is the sum of the parts as the document writes them: with six decimals the amounts
    // keep them while the taxes go with two, so the unrounded total would not be their sum.
    {
        // A text that does not parse, or a negative one, counts as zero.
        const auto written = [](const std::string& text) {
            const std::optional<TWrittenAmount> v = TWrittenAmount::Parse(Trim(text));
            return v && !v->Negative() ? *v : TWrittenAmount();
        };
        // Traced: subtotal "100.123456", no discount, IVA 16.02, no retentions or local taxes
        // gives 116.143456, written with six decimals.
        TWrittenAmount parts = written(h[6]) - written(h[7]);
        if (!snap.Exempt())
            parts += written(Two(t.iva));
        parts = parts - written(Two(t.ivaRetained)) - written(Two(t.isrRetained)) +
                written(Two(t.localTransferred)) - written(Two(t.localRetained));
        h[11] = parts.Text(snap.sixDecimals ? 6 : 2);
    }
    // For a single installment the parent serie and folio are set empty.
    if (head.form == InstallmentForm::Installment) {
        // The receipt's installment record names no parent serie or folio.
        run.installment->seriePadre = bstr::Alloc("");
        run.installment->folioPadre = bstr::Alloc("");
    }
    std::string doc = Unit13::BuildHeadFragment(h, snap.showPagare);

    // Issuer and place of issue.
    THeadSlots e;
    FillEmisorSlots(company, run.branch, e);
    doc += Unit13::BuildEmisorFragment(e);

    // Receptor.
    THeadSlots rs;
    FillReceptorSlots(snap.receptorRfc, snap.receptorName, snap.receptor, rs);
    doc += Unit13::BuildReceptorFragment(rs);

    // The one concept.
    THeadSlots c;
    c[1] = snap.conceptText;
    c[3] = snap.cuentaPredial;
    c[4] = snap.unit;
    c[5] = "1";
    c[6] = amount(t.amount);
    doc += Unit13::BuildConceptosFragment(c);

    // Taxes.
    THeadSlots x;
    x[3] = Two(t.ivaRetained);
    x[4] = Two(t.isrRetained);
    // The whole IVA retained is unrounded: summed before rounding, a half cent of it could leave
    // the retained total a cent from its rows.
    x[1] = slots_detail::WrittenSum({x[3], x[4]}, 2);
    // An exempt receipt leaves the IVA amount empty while still passing the rate.
    x[5] = snap.Exempt() ? std::string() : Two(t.iva);
    x[6] = snap.ivaRate;
    doc += Unit13::BuildImpuestosFragment(x);

    // Complement.
    THeadSlots k;
    // Transferred amount in 1 and 5 and retained in 2 and 8, as the complement builder reads them.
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
    // An empty currency code is written as "MXN".
    d[1] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    d[2] = Two(t.total);
    d[3] = std::to_string(run.options.red);
    d[4] = std::to_string(run.options.green);
    d[5] = std::to_string(run.options.blue);
    d[6] = b.mail;
    d[7] = b.tel;
    d[8] = FormatFloat("########0.000000", run.SaleRate());
    d[26] = k[26];
    TAssembledReceipt out;
    out.addenda =
        Unit13::BuildAddenda(d, {snap.showCurrency, snap.showAdditionalFields, snap.additionalInfo});
    doc += "</cfdi:Comprobante>";

    // Repairs: the payment legend as the receipt writes it; a replacement character or a broken
    // two-byte sequence is the Ñ it stood for. Well-formed UTF-8 stays as it is.
    doc = StringReplaceAll(doc, "pago en una sola exhibicion", "Pago en una sola exhibicion");
    for (const char* broken : {"\xC3\xAF\xC2\xBF\xC2\xBD", "\xEF\xBF\xBD", "\xC3\x3F"})
        doc = StringReplaceAll(doc, broken, "\xC3\x91");
    // The repaired text is the document, without the addenda.
    out.document = std::move(doc);
    return out;
}
