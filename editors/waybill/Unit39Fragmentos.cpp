/*
 * Builds the waybill's pieces of CFDI text. Most builders pass the 31-slot THeadSlots array
 * straight to the shared CfdiFragments builders. The concepts builder first turns the concept
 * table's rows into TIssueConcept values, and the taxes builder turns the IEPS list's name=value
 * lines into pairs. The addenda is assembled here from the slots and the TAddendaCartaPorte
 * extras, and it closes the whole Comprobante.
 */
#include "Unit39Fragmentos.h"

#include "Currency.h"
#include "Format.h"
#include "ReceiptWaybillAddenda.h"

#include <algorithm>

namespace Unit39 {

namespace {

// Trims the text and parses it, falling back to 0 when it is empty or not a number: " 12.5 " gives
// 12.5 and "abc" gives 0.
double Number(const std::string& text) {
    double v = 0;
    return TryStrToFloat(Trim(text), v) ? v : 0;
}

} // namespace

std::string BuildHeadFragment(THeadSlots& slots, bool showPagare) {
    return CfdiFragments::BuildHeadFragment(slots, showPagare);
}

std::string BuildEmisorFragment(const THeadSlots& slots) {
    return CfdiFragments::BuildEmisorFragment(slots);
}

std::string BuildReceptorFragment(const THeadSlots& slots) {
    return CfdiFragments::BuildReceptorFragment(slots);
}

// Reads rows 1..count of the table; a count of 0 or below reserves nothing and produces no
// concepts.
std::string BuildConceptosFragment(const TConceptTable& t, int count, std::array<TStringList, 3>& customs) {
    std::vector<TIssueConcept> concepts;
    concepts.reserve(size_t(std::max(count, 0)));
    for (int r = 1; r <= count; ++r) {
        TIssueConcept c;
        c.cantidad = t.At(colCantidad, r);
        c.unidad = t.At(colUnidad, r);
        c.descripcion = t.At(colDescripcion, r);
        c.precio = t.At(colPrecio, r);
        c.importe = t.At(colImporte, r);
        c.pedimento = t.At(colPedimento, r);
        c.fechaPedimento = t.At(colFechaPedimento, r);
        c.aduana = t.At(colAduana, r);
        concepts.push_back(std::move(c));
    }
    // The waybill records no customs row: its lists stay empty.
    TCustomsLists scratch;
    // The library writes its customs output into scratch, which is then dropped.
    std::string out = CfdiFragments::BuildConceptosFragment(concepts, scratch);
    // The caller's three lists are always cleared and set to the ',' delimiter, whatever the table
    // held.
    for (TStringList& list : customs) {
        list.Clear();
        list.Delimiter = ',';
    }
    return out;
}

std::string BuildImpuestosFragment(const THeadSlots& slots, const TStringList& iepsByRate) {
    std::vector<std::pair<std::string, std::string>> ieps;
    // Each line rate=amount becomes one (rate, amount) pair, in list order.
    for (int i = 0; i < iepsByRate.Count(); ++i)
        ieps.emplace_back(iepsByRate.Names(i), iepsByRate.ValueFromIndex(i));
    return CfdiFragments::BuildImpuestosFragment(slots, ieps);
}

std::string BuildComplementoFragment(THeadSlots& slots) {
    return CfdiFragments::BuildComplementoFragment(slots, false, std::string());
}

std::string BuildAddenda(const THeadSlots& s, const TAddendaCartaPorte& extras) {
    // open and close put "<" or "</" before the namespace prefix, so each literal starts with the
    // ':' and the element name.
    const std::string p = kReceiptAddendaPrefix;
    const auto open = [&](const std::string& literal) { return "<" + p + literal; };
    const auto close = [&](const std::string& literal) { return "</" + p + literal; };
    // The label goes into the value attribute and the text into field: opc(2, "Chofer", "JUAN")
    // gives <p:OPC2 value="Chofer" field="JUAN" />.
    const auto opc = [&](int n, const std::string& value, const std::string& field) {
        return open(":OPC" + std::to_string(n) + " value=\"") + EscapeCfdiText(value) + "\" field=\"" +
               EscapeCfdiText(field) + "\" />";
    };
    std::string out = "<cfdi:Addenda xmlns:" + p + "=\"" + kReceiptAddendaNamespace +
                      "\" xsi:schemaLocation=\"" + kReceiptAddendaNamespace + " " + kReceiptAddendaSchema +
                      "\">";
    out += open(":InfoAddons>") + open(":facturaQnt>");
    // Slots 3 to 5 are inserted as they are, without escaping.
    out += open(":colorDocument red=\"") + s[3] + "\"  green=\"" + s[4] + "\" blue=\"" + s[5] + "\"/>";
    out += open(":moneda>") + EscapeCfdiText(s[1]) + close(":moneda>");
    out += open(extras.showCurrencies ? ":viewCoins>TRUE</" : ":viewCoins>FALSE</") + p + ":viewCoins>";
    out += open(":tCambio>") + s[8] + close(":tCambio>");
    out += open(":pImpCedular>0</") + p + ":pImpCedular>";
    out += open(":impCedular>0.00</") + p + ":impCedular>";
    out +=
        open(":contacto mail=\"") + EscapeCfdiText(s[6]) + "\"  telephone=\"" + EscapeCfdiText(s[7]) + "\"/>";
    // The total slot is parsed with Number and printed with at least two and at most six decimals,
    // so "1234.5" gives 1234.50 and an unreadable slot gives 0.00.
    out += open(":total>") + FormatFloat("########0.00####", Number(s[2])) + close(":total>");
    const auto special = [&](const char* name, const std::string& value) {
        return value.empty() ? std::string() : std::string(name) + "=\"" + EscapeCfdiText(value) + "\"";
    };
    // specialData is written only when at least one of slots 9 to 12 has text; an empty slot adds
    // no attribute, but its separating blanks stay.
    if (!s[9].empty() || !s[10].empty() || !s[11].empty() || !s[12].empty())
        out += open(":specialData ") + special("nOrder", s[9]) + "  " + special("envio", s[10]) + " " +
               special("nCustomer", s[11]) + " " + special("coments", s[12]) + " />";
    if (extras.servicesEnabled)
        out += open(":services monto=\"") +
               FormatCurr("########0.00", Currency::FromDouble(extras.servicesAmount)) + "\" />";
    // Entries k = 0..5 become OPC7..OPC12, and only when enabled with a non-empty value.
    if (extras.additionalFieldsEnabled)
        for (size_t k = 0; k < 6; ++k) {
            const TAditionalInfo& info = extras.additionalInfo;
            if (info.Enabled[k] && !info.Values[k].empty())
                out += opc(int(k) + 7, info.Labels[k], info.Values[k]);
        }
    const TDetallesTransporte& d = extras.transport;
    // The number comes from the position in this array, so an empty entry leaves a gap: with no
    // driver there is no OPC2, and the plates are still OPC3.
    const std::pair<const char*, const std::string*> transporte[] = {{"Origen, Destino", &d.origenDestino},
                                                                     {"Chofer", &d.chofer},
                                                                     {"Matriculas", &d.matriculas},
                                                                     {"Mercancias, Peso", &d.mercanciaPeso},
                                                                     {"Fecha del Transporte", &d.fecha}};
    for (size_t k = 0; k < std::size(transporte); ++k)
        if (!transporte[k].second->empty())
            out += opc(int(k) + 1, transporte[k].first, *transporte[k].second);
    // Closes the addenda and the cfdi:Comprobante as well, so nothing can be appended after this
    // fragment.
    return out + close(":facturaQnt>") + close(":InfoAddons>") + "</cfdi:Addenda></cfdi:Comprobante>";
}

} // namespace Unit39
