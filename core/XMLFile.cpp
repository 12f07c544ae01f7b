/*
 * Turns a document model into CFDI text one fragment at a time. Each Build method copies the
 * values it needs into a SlotArray of BSTR slots, running names through SlotText and address parts
 * also through AddressValue. It then hands the array to a fragment-library builder through Call,
 * which returns the builder's result as a std::string. Lists are written as an opening fragment,
 * one builder call per item and a closing fragment, and tax rows are gathered into a
 * TImpuestosRows for ImpuestosElement. FillSchemaLocation then expands the "|c|" marker of the
 * joined text according to the complements found in it.
 */
#include "XMLFile.h"

#include "ImpuestosElement.h"
#include "XML.h"
#include "bstr.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace {

// Every builder that takes values gets the same 26 slots; those a call does not name stay empty,
// or keep what an earlier call of the same operation put there.
class SlotArray {
public:
    // kHigh is the highest index, not the count: the array holds kHigh + 1 = 26 slots, and kHigh
    // is the bound each builder receives.
    static constexpr int kHigh = 25;

    SlotArray() { m_slots.fill(nullptr); }
    // Slots never Set still hold the null the constructor put there, which SysFreeString ignores.
    ~SlotArray() {
        for (BSTR s : m_slots)
            SysFreeString(s);
    }
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;

    void Set(int index, const std::string& utf8) {
        // at() throws std::out_of_range for an index outside 0..25 rather than writing past the
        // array.
        BSTR& slot = m_slots.at(size_t(index));
        // The earlier value is freed first, so a slot set again, as in the rows of
        // BuildComplemento, holds only the latest text.
        SysFreeString(slot);
        slot = bstr::Alloc(utf8);
    }
    const BSTR* Data() const { return m_slots.data(); }

private:
    std::array<BSTR, kHigh + 1> m_slots;
};

using ValueBuilder = void (*)(BSTR*, const BSTR*, int32_t);
using PlainBuilder = void (*)(BSTR*);

std::string Call(ValueBuilder builder, const SlotArray& slots) {
    bstr::Owned result;
    builder(result.Out(), slots.Data(), SlotArray::kHigh);
    return result.Text();
}

std::string Call(PlainBuilder builder) {
    bstr::Owned result;
    builder(result.Out());
    return result.Text();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains the searched text,
    // such as "&" to "&amp;", is not replaced again and the loop ends.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// Upper case of the Latin letters, accented ones included, so that names compare without regard to
// case; every letter keeps its byte length, so positions in the folded text are positions in the
// original.
std::string FoldCase(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // U+00E0..U+00FE are the small letters of U+00C0..U+00DE, except the division sign.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                out[i + 1] = char(d - 0x20);
            // Skips the second byte of the pair, so it is never taken as a lead byte of its own.
            ++i;
        }
    }
    return out;
}

void ReplaceAllIgnoringCase(std::string& text, const std::string& from, const std::string& to) {
    const std::string key = FoldCase(from);
    // Matches are found in the folded copy but replaced at the same position in the original,
    // which holds because FoldCase keeps every byte length; the copy is updated in step so that
    // later positions stay aligned.
    std::string folded = FoldCase(text);
    size_t pos = folded.find(key);
    while (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
        folded.replace(pos, key.size(), FoldCase(to));
        // Searching from past the inserted text keeps a replacement that holds the key, such as
        // FillSchemaLocation putting "|c|" back, from being matched again.
        pos = folded.find(key, pos + to.size());
    }
}

void SetAddress(SlotArray& slots, int first, const TDomicilio& d) {
    // The ten address parts go to slots `first` to `first` + 9 in this order, with "N/A" emptied
    // by AddressValue before SlotText.
    const std::string fields[10] = {d.GetCalle(),     d.GetNoExterior(),  d.GetNoInterior(), d.GetColonia(),
                                    d.GetLocalidad(), d.GetReferencia(),  d.GetMunicipio(),  d.GetEstado(),
                                    d.GetPais(),      d.GetCodigoPostal()};
    for (int i = 0; i < 10; ++i)
        slots.Set(first + i, SlotText(AddressValue(fields[i])));
}

bool LocalTotalPresent(const std::string& total) {
    // Only an empty total and the exact text "0" count as absent, so "0.00" counts as a present
    // total.
    return !total.empty() && total != "0";
}

} // namespace

std::string SlotText(const std::string& text) {
    std::string out = text;
    ReplaceAll(out, "\xC3\x8D", "I"); // Í
    ReplaceAll(out, "\xC3\x81", "A"); // Á
    return out;
}

std::string AddressValue(const std::string& text) {
    return text == "N/A" ? std::string() : text;
}

std::string EscapeXmlText(const std::string& text) {
    std::string out = SlotText(text);
    // "&" goes first; escaped later, it would also turn the "&" of "&lt;", "&gt;" and "&quot;"
    // into "&amp;".
    ReplaceAll(out, "&", "&amp;");
    ReplaceAll(out, "<", "&lt;");
    ReplaceAll(out, ">", "&gt;");
    ReplaceAll(out, "\"", "&quot;");
    return out;
}

std::string TXMLFile::BuildHead(TComprobante* c) {
    SlotArray slots;
    // Fills slots 0 to 19 in the head builder's order, leaving 20 to 25 empty, and slot 13 gets
    // the payment-method codes instead of the names.
    const std::pair<int, std::string> values[] = {
        {0, c->GetSerie()},
        {1, c->GetFolio()},
        {2, c->GetFecha()},
        {3, c->GetFormaDePago()},
        {4, c->GetNoCertificado()},
        {5, c->GetCondicionesDePago()},
        {6, c->GetSubTotal()},
        {7, c->GetDescuento()},
        {8, c->GetMotivoDescuento()},
        {9, c->GetTipoCambio()},
        {10, c->GetMoneda()},
        {11, c->GetTotal()},
        {12, c->GetTipoDeComprobante()},
        {13, PaymentMethodCodes(c->GetMetodoDePago())},
        {14, c->GetLugarExpedicion()},
        {15, c->GetNumCtaPago()},
        {16, c->GetFolioFiscalOrig()},
        {17, c->GetSerieFolioFiscalOrig()},
        {18, c->GetFechaFolioFiscalOrig()},
        {19, c->GetMontoFolioFiscalOrig()},
    };
    for (const auto& [slot, value] : values)
        slots.Set(slot, SlotText(value));
    return Call(getHead, slots);
}

std::string TXMLFile::BuildEmisor(TComprobante* c) {
    TEmisor* emisor = c->GetEmisor();
    SlotArray slots;
    slots.Set(0, SlotText(emisor->GetRfc()));
    slots.Set(1, SlotText(emisor->GetNombre()));
    slots.Set(2, SlotText(emisor->GetRegimenFiscal()->GetRegimen()));
    // The fiscal address fills slots 3 to 12 and the issuing address 13 to 22, right after RFC,
    // name and regime; both must be set.
    SetAddress(slots, 3, *emisor->GetDomicilioFiscal());
    SetAddress(slots, 13, *emisor->GetExpedidoEn());
    return Call(getEmisor, slots);
}

std::string TXMLFile::BuildReceptor(TDomicilio* domicilio, TReceptor* receptor) {
    SlotArray slots;
    slots.Set(0, SlotText(receptor->GetRfc()));
    slots.Set(1, SlotText(receptor->GetNombre()));
    // The address takes slots 2 to 11, after RFC and name.
    SetAddress(slots, 2, *domicilio);
    return Call(getReceptor, slots);
}

std::string TXMLFile::BuildConceptos(TKeyedList<TConcepto>* conceptos) {
    // An empty list yields the opening and closing fragments with nothing between them.
    std::string text = Call(getConceptosOpen);
    for (int i = 0; i < conceptos->Count(); ++i) {
        const TConcepto* c = conceptos->Objects(i);
        // Each concept gets a fresh SlotArray, so no value of one concept reaches the next.
        SlotArray slots;
        const std::string values[10] = {c->GetCantidad(),     c->GetUnidad(),        c->GetNoIdentificacion(),
                                        c->GetDescripcion(),  c->GetValorUnitario(), c->GetImporte(),
                                        c->GetAduanaNumero(), c->GetAduanaFecha(),   c->GetAduana(),
                                        c->GetCuentaPredial()};
        for (int s = 0; s < 10; ++s)
            slots.Set(s, SlotText(values[s]));
        text += Call(getConcepto, slots);
    }
    text += Call(getConceptosClose);
    return text;
}

std::string TXMLFile::BuildImpuestos(TImpuestos* impuestos, TComprobante* c) {
    TImpuestosRows rows;
    rows.transferredTotal = c->GetTotalImpuestosTrasladados();
    rows.retainedTotal = c->GetTotalImpuestosRetenidos();
    // Retentions go with their total: a sale whose retained rows come to nothing and whose header
    // leaves the total empty writes none.
    if (!rows.retainedTotal.empty()) {
        TKeyedList<TRetencion>* retenciones = impuestos->GetRetenciones();
        for (int i = 0; i < retenciones->Count(); ++i) {
            const TRetencion* r = retenciones->Objects(i);
            // Retained rows carry an empty rate; only transferred rows pass a tasa.
            rows.retained.push_back({SlotText(r->GetImpuesto()), "", r->GetImporte()});
        }
    }
    TKeyedList<TTraslado>* traslados = impuestos->GetTraslados();
    for (int i = 0; i < traslados->Count(); ++i) {
        const TTraslado* t = traslados->Objects(i);
        // Transferred rows are gathered whatever the transferred total holds.
        rows.transferred.push_back({SlotText(t->GetImpuesto()), t->GetTasa(), t->GetImporte()});
    }
    return ImpuestosElement(rows);
}

std::string TXMLFile::BuildComplemento(TImpLocal* impLocal, TComprobante* c) {
    bool retainedIva = false;
    TKeyedList<TRetencion>* retenciones = c->GetImpuestos()->GetRetenciones();
    for (int i = 0; i < retenciones->Count(); ++i)
        if (retenciones->Objects(i)->GetImpuesto() == "IVA")
            retainedIva = true;

    const std::string retainedLocal = c->GetTotalRetencionesLocales();
    const std::string transferredLocal = c->GetTotalTrasladosLocales();
    const bool localTaxes = LocalTotalPresent(retainedLocal) || LocalTotalPresent(transferredLocal);
    // With neither, no complement element is written at all, not even an empty one.
    if (!retainedIva && !localTaxes)
        return std::string();

    std::string text = Call(getComplementoAbrir);
    if (localTaxes) {
        SlotArray slots;
        // The totals go in without SlotText and with slot 2 empty. The rows below reuse this
        // array, overwriting slots 0 to 2 for each row.
        slots.Set(0, retainedLocal);
        slots.Set(1, transferredLocal);
        text += Call(getImpuestosLocalesTotales, slots);
        TKeyedList<TRetencionesLocales>* retained = impLocal->GetRetencionesLocales();
        for (int i = 0; i < retained->Count(); ++i) {
            const TRetencionesLocales* r = retained->Objects(i);
            slots.Set(0, r->GetImpLocRetenido());
            slots.Set(1, r->GetTasadeRetencion());
            slots.Set(2, SlotText(r->GetImporte()));
            text += Call(getRetencionLocal, slots);
        }
        TKeyedList<TTrasladosLocales>* transferred = impLocal->GetTrasladosLocales();
        for (int i = 0; i < transferred->Count(); ++i) {
            const TTrasladosLocales* t = transferred->Objects(i);
            slots.Set(0, t->GetImpLocTrasladado());
            slots.Set(1, t->GetTasadeTraslado());
            slots.Set(2, SlotText(t->GetImporte()));
            text += Call(getTrasladoLocal, slots);
        }
        // Fragment order: local totals, every retained row, every transferred row, then the close,
        // followed by the legend and the complement close.
        text += Call(getImpuestosLocalesCerrar);
    }
    if (retainedIva)
        text += Call(getLeyendaFiscalRetencionIVA);
    text += Call(getComplementoCerrar);
    return text;
}

std::string TXMLFile::FillSchemaLocation(const std::string& text) {
    // Each complement's pair goes where the marker is and the marker moves after it, so the pairs
    // follow one another in the order the complements are checked.
    std::string result = text;
    // The presence checks look at the incoming text and are case-sensitive, while the marker is
    // replaced ignoring case.
    if (text.find("ImpLoc") != std::string::npos)
        ReplaceAllIgnoringCase(result, "|c|", Call(getImpLocalNameSpace) + " |c|");
    if (text.find("LeyendasFisc") != std::string::npos)
        ReplaceAllIgnoringCase(result, "|c|", std::string(kLeyendasFiscalesSchemaPair) + " |c|");
    // With both complements, "|c|" becomes "L |c|" and then "L P |c|" (L the getImpLocalNameSpace
    // text, P the legends pair), and this step drops the trailing " |c|". With neither complement,
    // only the marker and its leading space go.
    ReplaceAllIgnoringCase(result, " |c|", "");
    return result;
}

std::string TXMLFile::BuildCierre() {
    return Call(getComprobanteCerrar);
}

std::string TXMLFile::PaymentMethodCodes(const std::string& text) {
    static const std::pair<const char*, const char*> codes[] = {
        {"EFECTIVO", "01"},
        {"CHEQUE NOMINATIVO", "02"},
        {"TRANSFERENCIA ELECTR\xC3\x93NICA DE FONDOS", "03"},
        {"TARJETA DE CR\xC3\x89"
         "DITO",
         "04"},
        {"MONEDERO ELECTR\xC3\x93NICO", "05"},
        {"DINERO ELECTR\xC3\x93NICO", "06"},
        {"VALES DE DESPENSA", "08"},
        {"TARJETA DE D\xC3\x89"
         "BITO",
         "28"},
        {"TARJETA DE SERVICIO", "29"},
        {"OTROS", "99"},
    };
    std::string result = text;
    // Only ASCII letters are upper-cased here, so "é" stays small; the case-ignoring match below
    // still finds "CRÉDITO".
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    for (const auto& [name, code] : codes)
        ReplaceAllIgnoringCase(result, name, code);
    std::string compact;
    // For example, "Efectivo, Tarjeta de Crédito" becomes "01, 04" and then "01,04". A name
    // missing from the table stays as it is, upper-cased and without its spaces.
    for (char ch : result)
        if (ch != ' ')
            compact += ch;
    return compact;
}
