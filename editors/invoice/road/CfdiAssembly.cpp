/*
 * Builds the CFDI text of an invoice from an issue snapshot, the run's serie, folio and branch,
 * and the issuing company. AssembleCfdi fills one shared array of slots, hands it to a
 * Build*Fragment function, then refills the same slots for the next section. Every builder
 * therefore reads slots by position, and each refill must set whatever the next builder reads.
 * After the body, the schema locations of the complements used are spliced in at the |c| marker.
 * The addenda is built from the slots once more, and the customs data gathered while writing the
 * concepts is returned alongside.
 */
#include "CfdiAssembly.h"

#include "CfdiText.h"
#include "Format.h"
#include "FragmentCall.h"

#include <cmath>

namespace {

constexpr const char* kGenericRfc = "XAXX010101000";
constexpr const char* kDonatPair =
    "http://www.sat.gob.mx/donat http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xsd";

using fragment::Call;

// Two decimals with at least one integer digit, so 12.5 becomes "12.50"; Six writes six decimals
// and is used for amounts when snapshot precision is on.
std::string Two(double v) {
    return FormatFloat("########0.00", v);
}
std::string Six(double v) {
    return FormatFloat("########0.000000", v);
}

// Builds name="value" without escaping; callers escape the value first.
std::string Attr(const char* name, const std::string& value) {
    return std::string(name) + "=\"" + value + "\"";
}

// Trims first; blank or unparseable text counts as 0, so "" and "abc" both give 0.
double Number(const std::string& text) {
    double v = 0;
    return TryStrToFloat(Trim(text), v) ? v : 0;
}

} // namespace

// Matches are found in a lowercased copy, but the output copies from the original text, so the
// parts between matches keep their case. Searching resumes after each match, so the replacement is
// never searched again. Example: "a|C|b" with from "|c|" and to "X" gives "aXb".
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

// Slot 21 holds the issuer's name and slot 22 the branch municipality, both set in AssembleCfdi's
// first step; slot 23 carries the interest. With showPagare the legend is the promissory-note
// text, otherwise the single-payment text. Both begin with a colon because they are appended to
// slot 5.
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

namespace Unit8 {

// The legend is appended only when slot 5 is non-empty, which in AssembleCfdi means a credit
// sale's due date. The joined text is escaped once, here.
std::string BuildHeadFragment(THeadSlots& slots, bool showPagare) {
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

// The three customs lists are emptied and given a comma delimiter first, so nothing from an
// earlier run remains. A concept adds to them only when it has a pedimento or an aduana, and then
// it adds to all three, so index k of each list refers to the same concept. Only values 0 to 8 of
// the 24 are filled; the rest stay empty.
std::string BuildConceptosFragment(const std::vector<TIssueConcept>& concepts, TCustomsLists& customs) {
    for (TStringList& list : customs) {
        list.Clear();
        list.Delimiter = ',';
    }
    std::string out = Call(getConceptosOpen);
    for (const TIssueConcept& c : concepts) {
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
        if (!c.pedimento.empty() || !c.aduana.empty()) {
            customs[0].Add(c.aduana);
            customs[1].Add(c.pedimento);
            customs[2].Add(c.fechaPedimento);
        }
    }
    return out + Call(getConceptosClose);
}

// Slot 1 holds the transferred total and slot 5 the retained total, both trimmed; an empty one
// omits its block. Example: retained empty and transferred "160.00" write the totals, then a
// transferred block with IVA (rate from slot 3, amount from slot 2) and one IEPS line per rate,
// then the closing element. IEPS amounts lose their commas, so "1,234.50" becomes "1234.50".
std::string BuildImpuestosFragment(const THeadSlots& slots,
                                   const std::vector<std::pair<std::string, std::string>>& iepsByRate) {
    const std::array<std::string, 2> totals{Trim(slots[1]), Trim(slots[5])};
    std::string out = Call(getImpuestosTotales, totals);
    if (!totals[1].empty()) {
        out += Call(getImpuestoRetenidoAbrir);
        out += Call(getRetencion, std::array<std::string, 2>{"IVA", Trim(slots[4])});
        out += Call(getImpuestoRetenidoCerrar);
    }
    if (!totals[0].empty()) {
        out += Call(getImpuestoTrasladadoAbrir);
        out += Call(getTraslado, std::array<std::string, 3>{"IVA", slots[3], slots[2]});
        for (const auto& [rate, amount] : iepsByRate)
            out += Call(getTraslado,
                        std::array<std::string, 3>{"IEPS", rate, StringReplaceAll(amount, ",", "")});
        out += Call(getImpuestoTrasladadoCerrar);
    }
    if (!totals[0].empty() || !totals[1].empty())
        out += Call(getImpuestosCerrar);
    else
        out += " />"; // the library leaves the start tag of an element without totals open
    return out;
}

// Local taxes are summed from the slots of AssembleCfdi's seventh step. Slot 1 counts as
// transferred for ISSH or as retained for RSF, slots 2 and 20 add to retained, and slot 16 adds to
// transferred. Each sum is rounded to four places and printed with two, and a zero sum leaves its
// slot empty; for example, 30 plus 12.5 retained gives slot 9 "42.50".
std::string BuildComplementoFragment(THeadSlots& slots, bool donataria, const std::string& donatariasNode) {
    double transferred = slots[6] == "ISSH" ? Number(slots[1]) : 0;
    double retained = slots[6] == "RSF" ? Number(slots[1]) : 0;
    if (!slots[2].empty())
        retained += Number(slots[2]);
    if (!slots[20].empty())
        retained += Number(slots[20]);
    if (!slots[16].empty())
        transferred += Number(slots[16]);
    const auto kept = [](double v) { return v > 0 ? Two(std::round(v * 10000) / 10000) : std::string(); };
    slots[9] = kept(retained);
    slots[10] = kept(transferred);
    // Nothing is written at all when there is no order number, no local tax, no donataria node and
    // no retained-IVA legend.
    if (slots[11].empty() && slots[9].empty() && slots[10].empty() && !donataria && slots[26] != "1")
        return {};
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

// Uses the slots refilled in AssembleCfdi's tenth step: 1 is the currency, 2 the total, 3 to 5 the
// colour, 6 and 7 the contact, 8 the exchange rate and 9 to 12 the special data. The returned text
// also closes cfdi:Comprobante.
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
    // Two to six decimals, so 1234.5 becomes "1234.50".
    out += open(":total>") + FormatFloat("########0.00####", Number(s[2])) + close(":total>") + crlf;
    const auto special = [&](const char* name, const std::string& value) {
        return value.empty() ? std::string() : Attr(name, EscapeCfdiText(value));
    };
    // An empty special value leaves out its attribute but keeps the spaces around it.
    if (!s[9].empty() || !s[10].empty() || !s[11].empty() || !s[12].empty())
        out += open(":specialData ") + special("nOrder", s[9]) + "  " + special("envio", s[10]) + " " +
               special("nCustomer", s[11]) + " " + special("coments", s[12]) + " />";
    if (extras.servicesEnabled)
        out += open(":services monto=") + "\"" + Two(extras.servicesAmount) + "\" />";
    if (extras.additionalFieldsShown)
        for (size_t k = 0; k < 6; ++k) {
            const TAditionalInfo& info = extras.additionalInfo;
            // An additional field is written only when it is both enabled and non-empty; its
            // number in the element name is k+1, so from 1 to 6.
            if (!info.Enabled[k] || info.Values[k].empty())
                continue;
            const std::string literal = ":OPC" + std::to_string(k + 1) + " value=";
            out += "<" + p + literal + "\"" + EscapeCfdiText(info.Labels[k]) + "\" " +
                   Attr("field", EscapeCfdiText(info.Values[k])) + " />";
        }
    out += close(":facturaQnt>");
    if (extras.descriptionActive)
        out += "<qwj:desglose>" + open(":TEXTO value=") + "\"" + EscapeCfdiText(extras.descriptionText) +
               "\" field=\"\" /></qwj:desglose>";
    return out + close(":InfoAddons>") + "</cfdi:Addenda></cfdi:Comprobante>";
}

} // namespace Unit8

TAssembledCfdi AssembleCfdi(const TIssueSnapshot& snap, TIssueRun& run, const TIssueCompany& company,
                            const std::string& donatariasNode) {
    const TIssueTotals& t = snap.totals;
    // Precision picks six or two decimals for amounts written through this lambda; discount,
    // retained IVA and local taxes always use two.
    const auto amount = [&](double v) { return snap.precision ? Six(v) : Two(v); };
    const TBranchData& b = run.branch;
    THeadSlots s;

    // 1. Head.
    s[0] = run.serie;
    s[1] = std::to_string(run.folio);
    s[2] = run.issueDateText;
    // Payment forms 1 and 2 are the installment cases. Form 1 also records a parent document in
    // run.parent, and form 2 records an installment in run.installment, with the original
    // document's UUID, date and amount in slots 16 to 19. Any other form uses the lowercased combo
    // text.
    if (snap.paymentForm == 1)
        s[3] = "Parcialidades " + snap.installments.count;
    else if (snap.paymentForm == 2)
        s[3] = "Parcialidad " + snap.installments.number + " de " + snap.installments.of;
    else
        s[3] = AnsiLowerCase(snap.paymentFormText);
    s[4] = b.certificateNumber;
    s[5] = snap.credit ? DateToStr(snap.dueDate) : std::string();
    s[6] = amount(t.subtotal);
    // The discount is written only when its reason has at least five characters, counted in UTF-8;
    // otherwise both slots stay empty, whatever the discount amount.
    const bool discount = Utf8Length(snap.discountReason) >= 5;
    s[7] = discount ? Two(t.discount) : std::string();
    s[8] = discount ? snap.discountReason : std::string();
    // The exchange rate is left out for MXN or MN, and an empty currency code is written as MXN.
    s[9] = run.currencyCode == "MXN" || run.currencyCode == "MN" ? std::string() : run.rateText;
    s[10] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    s[11] = amount(t.total);
    s[12] = snap.creditNote ? "egreso" : "ingreso";
    s[13] = snap.paymentMethodCodes;
    s[14] = b.muni + ", " + b.edo;
    // The account number is kept only when it has more than three characters.
    s[15] = Utf8Length(snap.accountNumber) > 3 ? snap.accountNumber : std::string();
    if (snap.paymentForm == 2) {
        s[16] = snap.installments.originalUuid;
        s[17].clear();
        s[18] = snap.installments.originalDate;
        std::string original = snap.installments.originalAmount;
        // Example: "$ 1,500.00" becomes "1500.00".
        for (const char* gone : {"$", " ", ","})
            original = StringReplaceAll(original, gone, "");
        s[19] = original;
    }
    s[20] = amount(Number(snap.interest));
    s[21] = company.issuerName;
    s[22] = b.muni;
    // A copy of slot 20, because PaymentLegend reads the interest from slot 23.
    s[23] = s[20];
    if (snap.paymentForm == 1) {
        // These objects belong to run, so they outlive this call.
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

    // 2. Head fragment.
    TAssembledCfdi out;
    std::string doc = Unit8::BuildHeadFragment(s, snap.showPagare);

    // 3. Emisor.
    const TDomicilioEmisor& a = company.address;
    // Overwrites slots 0 to 22 with the company address followed by the branch address, all
    // escaped; slots 8 and 18 are always blank, and later slots keep their earlier values.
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
    for (size_t i = 0; i < std::size(emisor); ++i)
        s[i] = Unit8::EscapeCfdiText(emisor[i]);
    doc += Unit8::BuildEmisorFragment(s);

    // 4. Receptor.
    const TReceptorCliente& r = snap.receptor;
    // For the generic RFC only the RFC, the name and the country "MEXICO" are written; every
    // address part is blank.
    const bool generic = snap.receptorRfc == kGenericRfc;
    const std::string receptor[] = {
        snap.receptorRfc,     snap.receptorName,        generic ? "" : r.direccion,  generic ? "" : r.noe,
        generic ? "" : r.noi, generic ? "" : r.colonia, generic ? "" : r.loc,        "",
        generic ? "" : r.mun, generic ? "" : r.edo,     generic ? "MEXICO" : r.pais, generic ? "" : r.cp};
    for (size_t i = 0; i < std::size(receptor); ++i)
        s[i] = Unit8::EscapeCfdiText(receptor[i]);
    doc += Unit8::BuildReceptorFragment(s);

    // 5. Conceptos.
    doc += Unit8::BuildConceptosFragment(snap.concepts, out.customs);

    // 6. Impuestos.
    const bool localChosen = snap.localTax >= 0;
    // When exempt, the IVA amount and rate are blank, and the transferred total is ISSH plus IEPS
    // only when a local tax is chosen; otherwise it stays empty and no transferred block is
    // written. Example, not exempt: IVA 160, IEPS 0 and ISSH 20 with a local tax give slot 1
    // "180.00" and slot 2 "160.00".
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
    // Slot 5 is the retained total and slot 4 the IVA retention line; both hold the same amount.
    s[4] = s[5] = snap.retainIva ? Two(t.retainedIva) : std::string();
    doc += Unit8::BuildImpuestosFragment(s, snap.iepsByRate);

    // 7. Complemento.
    for (int i = 1; i <= 23; ++i)
        s[size_t(i)].clear();
    // Index 0 means ISSH and index 1 means RSF; any other index leaves slots 1 and 6 to 8 empty.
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
    // "N/A" marks no local tax, and the comparison is exact.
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
    s[11] = snap.orderNumber;
    // The first ten characters of the issue date text. Slot 26 is "1" with retained IVA, which
    // asks for the legend.
    s[24] = run.issueDateText.substr(0, 10);
    s[25] = Six(t.total);
    s[26] = snap.retainIva ? "1" : "0";
    doc += Unit8::BuildComplementoFragment(s, run.options.donataria, donatariasNode);
    doc += "</cfdi:Comprobante>";

    // 8. Schema locations of the complements used.
    const bool local = !s[6].empty() || !s[3].empty() || !s[17].empty() || !s[21].empty();
    // Each complement used inserts its pair before the |c| marker and keeps the marker for the
    // next; then " |c|" and any bare "|c|" are removed. With pairs A and B the marker becomes "A B
    // |c|" and finally "A B".
    if (!s[11].empty() || local || run.options.donataria || snap.retainIva) {
        const auto add = [&doc](const std::string& pair) {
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
    s[2] = FormatFloat("########0.00####", t.total);
    s[3] = std::to_string(run.options.red);
    s[4] = std::to_string(run.options.green);
    s[5] = std::to_string(run.options.blue);
    s[6] = b.mail;
    s[7] = b.tel;
    // USD and EUR use their sale rates; any other currency uses the reciprocal of the USD purchase
    // rate, written with six decimals.
    s[8] = Six(run.currencyKind == CurrencyKind::USD   ? run.options.usdSale
               : run.currencyKind == CurrencyKind::EUR ? run.options.eurSale
                                                       : 1.0 / run.options.usdPurchase);
    s[9] = snap.specialData[0];
    s[10] = snap.specialData[1];
    s[11] = snap.specialData[2];
    s[12].clear();
    TAddendaExtras extras;
    extras.showCurrencies = snap.showCurrencies;
    extras.servicesEnabled = snap.servicesEnabled;
    extras.servicesAmount = snap.servicesAmount;
    extras.additionalFieldsShown = snap.additionalFieldsShown;
    extras.additionalInfo = snap.additionalInfo;
    extras.descriptionActive = snap.descriptionActive;
    extras.descriptionText = snap.descriptionText;
    out.addenda = Unit8::BuildAddenda(s, extras);
    return out;
}
