/*
 * Builds a CFDI's text piece by piece around one shared slot array. The head, Emisor and Receptor
 * pieces are the fragment library's calls on the slots; Conceptos and Impuestos come from the rows
 * given; the Complemento comes from local totals it works out and writes back into slots 9 and 10.
 * The addenda is written by hand, its free texts escaped. Builders that take the slots by
 * reference change them for every builder called after them.
 */
#include "CfdiFragments.h"

#include "CfdiText.h"
#include "DocumentSlots.h"
#include "Format.h"
#include "FragmentCall.h"
#include "ImpuestosElement.h"

#include <cmath>

namespace {

using fragment::Call;
using slots_detail::Two;

std::string Attr(const char* name, const std::string& value) {
    return std::string(name) + "=\"" + value + "\"";
}

// A slot that is empty or not a number counts as 0, so a missing amount adds nothing to a sum.
double Number(const std::string& text) {
    double v = 0;
    return TryStrToFloat(Trim(text), v) ? v : 0;
}

} // namespace

// Searches a lowered copy but copies from the original text, so the kept parts keep their case:
// "Foo fOO" with "foo" -> "x" gives "x x". Positions found in the lowered copy index the original
// only because the lowering keeps every byte in its place.
std::string ReplaceEveryIgnoringCase(const std::string& text, const std::string& from,
                                     const std::string& to) {
    const std::string lower = LowerCase(text);
    const std::string key = LowerCase(from);
    std::string out;
    size_t start = 0;
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + key.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// Both legends begin with ":" because they are appended directly to the text already in slot 5.
// The pagaré uses slots 21, 22 and 23; the single-payment legend names the issuer in slot 21
// twice.
std::string PaymentLegend(const THeadSlots& s, bool showPagare) {
    if (showPagare)
        return ":Debo(emos) y pagare(mos) incondicionalmente, a la vista y a la orden de " + s[21] +
               " la cantidad anotada en esta factura, en la ciudad de " + s[22] +
               ", si no fuere pagado satisfactoriamente este pagare me(nos) obligo(amos) a pagar durante "
               "todo "
               "el tiempo que permaneciera total o parcialmente insoluto, intereses moratorios a razon del " +
               s[23] +
               "% mensual sin que por esto considere prorrogado el plazo fijado para cumplir esta "
               "obligacion. "
               "LA FIRMA DE ESTE COMPROBANTE DARA COMO ACEPTADO ESTE PAGARE";
    return ":Esta factura debera ser pagada en una sola exhibicion y sera valida si muestra la cantidad "
           "impresa "
           "por maquina registradora o sello y firma del cajero o bien,comprobante de pago, o de deposito o "
           "transferencia SPEI bancaria con cuenta destino asignada por " +
           s[21] +
           " para este proposito. El pago de esta factura no libera al cliente de adeudos anteriores o de "
           "consumos no incluidos en la misma. Los titulos de credito dados en pago por el suscriptor, en "
           "los "
           "casos autorizados, sera recibidos bajo la condicion salvo buen cobro. Con base en el Articulo de "
           "la "
           "Ley General de Titulos de Operaciones de Credito, " +
           s[21] + " cobra el 20% de indemnizacion por concepto de Cheques Devueltos.";
}

namespace CfdiFragments {

using CfdiText::EscapeCfdiText;

std::string BuildHeadFragment(THeadSlots& slots, bool showPagare) {
    // The legend is added only when slot 5 already holds text. Slot 5 is changed in place, so
    // later builders reading the same slots see it with the legend.
    if (!slots[5].empty())
        slots[5] += PaymentLegend(slots, showPagare);
    return Call(getHead, slots);
}

std::string BuildEmisorFragment(const THeadSlots& slots) {
    return Call(getEmisor, slots);
}

std::string BuildReceptorFragment(const THeadSlots& slots) {
    return Call(getReceptor, slots);
}

std::string BuildConceptosFragment(const std::vector<TIssueConcept>& concepts, TCustomsLists& customs) {
    // The three lists are emptied on every call, so they describe only this document's rows.
    for (TStringList& list : customs) {
        list.Clear();
        list.Delimiter = ',';
    }
    std::string out = Call(getConceptosOpen);
    for (const TIssueConcept& c : concepts) {
        // Only the first nine of the library's 24 values are set; the rest go as empty strings.
        std::array<std::string, 24> values;
        values[0] = c.cantidad;
        values[1] = c.unidad;
        values[2] = c.noIdentificacion;
        values[3] = c.descripcion;
        values[4] = c.precio;
        values[5] = c.importe;
        values[6] = c.pedimento;
        values[7] = c.fechaPedimento;
        values[8] = c.aduana;
        out += Call(getConcepto, values);
        // A row with either a pedimento or a customs office adds to all three lists, even when its
        // date is empty. This keeps the lists aligned: entry i of each list belongs to the same
        // row.
        if (!c.pedimento.empty() || !c.aduana.empty()) {
            customs[0].Add(c.aduana);
            customs[1].Add(c.pedimento);
            customs[2].Add(c.fechaPedimento);
        }
    }
    return out + Call(getConceptosClose);
}

std::string BuildImpuestosFragment(const THeadSlots& slots,
                                   const std::vector<std::pair<std::string, std::string>>& iepsByRate) {
    TImpuestosRows taxes;
    // Slot 1 holds the transferred total, slot 5 the retained total, slot 4 the retained IVA
    // amount, slot 3 the IVA rate and slot 2 the IVA amount.
    taxes.transferredTotal = Trim(slots[1]);
    taxes.retainedTotal = Trim(slots[5]);
    if (!taxes.retainedTotal.empty())
        taxes.retained.push_back({"IVA", "", Trim(slots[4])});
    if (!taxes.transferredTotal.empty()) {
        // Exempt IVA has no rate and no row: the transferred total is then the IEPS alone.
        if (!Trim(slots[3]).empty())
            taxes.transferred.push_back({"IVA", slots[3], slots[2]});
        // IEPS amounts lose their thousands separators: "1,234.50" goes in as "1234.50".
        for (const auto& [rate, amount] : iepsByRate)
            taxes.transferred.push_back({"IEPS", rate, StringReplaceAll(amount, ",", "")});
    }
    return ImpuestosElement(taxes);
}

std::string BuildComplementoFragment(THeadSlots& slots, bool donataria, const std::string& donatariasNode) {
    // Slot 6 names the local tax that slot 1's amount belongs to: ISSH is transferred, RSF is
    // retained. Slots 2 and 20 add to the retained sum and slot 16 to the transferred sum. For
    // example, ISSH with slot 1 "12.5" and slot 16 "3" gives 15.5 transferred and 0 retained.
    double transferred = slots[6] == "ISSH" ? Number(slots[1]) : 0;
    double retained = slots[6] == "RSF" ? Number(slots[1]) : 0;
    if (!slots[2].empty())
        retained += Number(slots[2]);
    if (!slots[20].empty())
        retained += Number(slots[20]);
    if (!slots[16].empty())
        transferred += Number(slots[16]);
    // A sum is rounded to four decimals before Two. A sum of zero or less leaves its slot empty,
    // and then no local-taxes piece is written for it.
    const auto kept = [](double v) { return v > 0 ? Two(std::round(v * 10000) / 10000) : std::string(); };
    slots[9] = kept(retained);
    slots[10] = kept(transferred);
    // With no detallista data in slot 11, no local totals, no donee node and no retention legend
    // (slot 26 is not "1"), the document gets no Complemento at all.
    if (slots[11].empty() && slots[9].empty() && slots[10].empty() && !donataria && slots[26] != "1")
        return {};
    // The order inside is fixed: detallista, local taxes, donee node, then the legend.
    std::string out = Call(getComplementoAbrir);
    if (!slots[11].empty())
        out += Call(getDetallista, slots);
    if (!slots[9].empty() || !slots[10].empty())
        out += Call(getImpuestosLocales, slots);
    if (donataria)
        out += donatariasNode;
    if (slots[26] == "1")
        out += Call(getLeyendaFiscalRetencionIVA);
    return out + Call(getComplementoCerrar);
}

// Both the own prefix and "qwj" are bound to the same namespace; the desglose element further down
// uses the second prefix. Slots 3 to 5 hold the colour, 1 the currency, 8 the exchange rate, 6 and
// 7 the mail and telephone, and 2 the total.
std::string BuildAddenda(const THeadSlots& s, const TAddendaExtras& extras) {
    const std::string p = "quenthora";
    const std::string crlf = "\r\n";
    const auto open = [&](const char* literal) { return "<" + p + literal; };
    const auto close = [&](const char* literal) { return "</" + p + literal; };
    std::string out = "<cfdi:Addenda xmlns:" + p + "=\"" + kAddendaNamespace + "\" xmlns:qwj=\"" +
                      kAddendaNamespace + "\" xsi:schemaLocation=\"" + kAddendaNamespace + " " +
                      kAddendaSchema + "\">";
    out += open(":InfoAddons>") + crlf + open(":facturaQnt>") + crlf;
    out += open(":colorDocument red=") + "\"" + s[3] + "\"  green=\"" + s[4] + "\" blue=\"" + s[5] + "\"/>" +
           crlf;
    out += open(":moneda>") + EscapeCfdiText(s[1]) + close(":moneda>") + crlf;
    out += (extras.showCurrencies ? open(":viewCoins>TRUE</") : open(":viewCoins>FALSE</")) + p +
           ":viewCoins>" + crlf;
    out += open(":tCambio>") + s[8] + close(":tCambio>") + crlf;
    out += open(":pImpCedular>0</") + p + ":pImpCedular>" + crlf;
    out += open(":impCedular>0.00</") + p + ":impCedular>" + crlf;
    out += open(":contacto mail=") + "\"" + EscapeCfdiText(s[6]) + "\"  telephone=\"" + EscapeCfdiText(s[7]) +
           "\"/>" + crlf;
    // The format gives at least two and at most six decimals and no thousands separator: 1234.5
    // gives 1234.50. A non-numeric total gives 0.00.
    out += open(":total>") + FormatFloat("########0.00####", Number(s[2])) + close(":total>") + crlf;
    const auto special = [&](const char* name, const std::string& value) {
        return value.empty() ? std::string() : Attr(name, EscapeCfdiText(value));
    };
    // The element appears only when one of slots 9 to 12 has text, and each empty slot's attribute
    // is left out.
    if (!s[9].empty() || !s[10].empty() || !s[11].empty() || !s[12].empty())
        out += open(":specialData ") + special("nOrder", s[9]) + "  " + special("envio", s[10]) + " " +
               special("nCustomer", s[11]) + " " + special("coments", s[12]) + " />";
    if (extras.servicesEnabled)
        out += open(":services monto=") + "\"" + Two(extras.servicesAmount) + "\" />";
    if (extras.additionalFieldsShown)
        for (size_t k = 0; k < 6; ++k) {
            const TAditionalInfo& info = extras.additionalInfo;
            if (!info.Enabled[k] || info.Values[k].empty())
                continue;
            const std::string literal = ":OPC" + std::to_string(k + 1) + " value=";
            out += "<" + p + literal + "\"" + EscapeCfdiText(info.Labels[k]) + "\" " +
                   Attr("field", EscapeCfdiText(info.Values[k])) + " />";
        }
    out += close(":facturaQnt>");
    // The desglose goes after facturaQnt is closed but still inside InfoAddons.
    if (extras.descriptionActive)
        out += "<qwj:desglose>" + open(":TEXTO value=") + "\"" + EscapeCfdiText(extras.descriptionText) +
               "\" field=\"\" /></qwj:desglose>";
    // The returned text also closes cfdi:Comprobante, so it has to be the last text appended to
    // the document.
    return out + close(":InfoAddons>") + "</cfdi:Addenda></cfdi:Comprobante>";
}

} // namespace CfdiFragments
