#include "FigureCheck.h"

#include "Format.h"
#include "WrittenAmount.h"
#include "XMLDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace IssueValidation {

namespace {

using Amount = long double;

std::string Written(Amount value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
    return buffer;
}

// Collects the faults, one line each, in document order.
class TFaults {
public:
    void Add(const std::string& line, const std::string& field) {
        if (m_check.message.find(line) != std::string::npos)
            return;
        if (!m_check.message.empty())
            m_check.message += "\n";
        m_check.message += line;
        m_check.fields.push_back(field);
    }
    TDocumentCheck Done() {
        m_check.valid = m_check.fields.empty();
        return m_check;
    }

private:
    TDocumentCheck m_check;
};

// The figures of one element: each attribute read once, with its faults told.
class TFigures {
public:
    TFigures(TXMLNode node, int position, TFaults& faults)
        : m_node(node), m_element(node.LocalName()), m_position(position), m_faults(faults) {}

    // The attribute's value as written; nothing when it is absent. A value that is no number is a
    // fault and reads as nothing; a negative one is a fault (the schema check names an absent
    // required one).
    std::optional<TWrittenAmount> Read(const std::string& attribute) {
        if (!m_node.HasAttribute(attribute))
            return std::nullopt;
        const std::string text = m_node.Attribute(attribute);
        const std::optional<TWrittenAmount> value = TWrittenAmount::Parse(text);
        if (!value) {
            m_faults.Add(Capitalised(Name(attribute)) + " no es un número: \"" + text + "\".",
                         Field(attribute));
            return std::nullopt;
        }
        if (value->Negative())
            m_faults.Add(Capitalised(Name(attribute)) + " no puede ser " +
                             Agreeing(Name(attribute), "negativ") + ": \"" + text + "\".",
                         Field(attribute));
        return value;
    }
    // The attribute's value, 0 when it is absent or no number.
    TWrittenAmount Exact(const std::string& attribute) { return Read(attribute).value_or(TWrittenAmount()); }
    Amount Value(const std::string& attribute) { return Exact(attribute).Value(); }
    // A written figure that is not the one computed from others.
    void Differs(const std::string& attribute, const std::string& why, const std::string& computed) {
        m_faults.Add(Capitalised(Name(attribute)) + " (" + m_node.Attribute(attribute) + ") no es " + why +
                         " (" + computed + ").",
                     Field(attribute));
    }
    TXMLNode Node() const { return m_node; }

private:
    std::string Name(const std::string& attribute) const {
        return FieldName(m_element, attribute, m_position);
    }
    std::string Field(const std::string& attribute) const { return m_element + "@" + attribute; }

    TXMLNode m_node;
    std::string m_element;
    int m_position;
    TFaults& m_faults;
};

// A sum of written amounts, exact, and the amounts that went into it.
struct TSum {
    TWrittenAmount value;
    std::vector<TWrittenAmount> parts;
    bool unread = false; // an amount that is no number (already told) is missing from the sum
    void Add(const TWrittenAmount& amount) {
        value += amount;
        parts.push_back(amount);
    }
};

// A written figure against the exact sum of the figures it is made of, at the precision it is
// written with (never finer than the cent): the rounding of each part was the road's, before it
// wrote the part, so the parts as written are what the figure must add up to.
void CheckSum(TFigures& owner, const std::string& attribute, const TWrittenAmount& sum,
              const std::string& sumWords) {
    const std::optional<TWrittenAmount> written = owner.Read(attribute);
    if (written && !sum.AgreesWith(*written))
        owner.Differs(attribute, sumWords, sum.Rounded(std::max(written->Decimals(), 2)).Text());
}

// The elements of that local name under `parent`, in order.
template <class Fn> void EachChild(TXMLNode parent, const std::string& name, Fn fn) {
    if (!parent)
        return;
    int position = 0;
    for (TXMLNode n = parent.FindNode(name); n; n = n.NextSibling())
        if (n.NodeType() == TNodeType::Element && n.LocalName() == name)
            fn(n, ++position);
}

// The fuel rule whose description begins the concept's; null when none does.
const TFuelAmount* FuelOf(TXMLNode item, const std::vector<TFuelAmount>& fuels) {
    const std::string description = item.Attribute("descripcion");
    for (const TFuelAmount& fuel : fuels)
        if (!fuel.description.empty() && description.rfind(fuel.description, 0) == 0)
            return &fuel;
    return nullptr;
}

void CheckConcepts(TXMLNode root, const std::vector<TFuelAmount>& fuels, TFaults& faults, TSum& importes) {
    EachChild(root.FindNode("Conceptos"), "Concepto", [&](TXMLNode node, int position) {
        TFigures item(node, position, faults);
        const Amount cantidad = item.Value("cantidad");
        const Amount valorUnitario = item.Value("valorUnitario");
        const std::optional<TWrittenAmount> written = item.Read("importe");
        if (!written) {
            importes.unread = importes.unread || node.HasAttribute("importe");
            return;
        }
        importes.Add(*written);
        const Amount importe = written->Value();
        const int decimals = written->Decimals();
        // The importe is rounded to the decimals it is written with (two, or six with the precision
        // option); anything beyond half its last digit is a wrong figure.
        const Amount half = 0.5L * std::pow(10.0L, -std::max(decimals, 2)) + 1e-9L;
        const Amount computed = cantidad * valorUnitario;
        const TFuelAmount* fuel = FuelOf(node, fuels);
        if (fuel && std::fabs(importe - cantidad * static_cast<Amount>(fuel->perLitre)) <= half)
            return;
        if (std::fabs(importe - computed) > half)
            item.Differs("importe", "la cantidad por el precio unitario",
                         Written(computed, std::max(decimals, 2)));
    });
}

// One tax element as written: its amount, its rate and its tax.
struct TTaxElement {
    TXMLNode node;
    int position = 0;
    TWrittenAmount importe;
    TWrittenAmount tasa;
    std::string impuesto;
};

// The tax elements `item` under `parent`: their rates and amounts read (a negative one told), the
// amounts summed exactly.
TSum TaxSum(TXMLNode parent, const std::string& item, const std::string& amount, const std::string& rate,
            TFaults& faults, std::vector<TTaxElement>* elements = nullptr) {
    TSum sum;
    EachChild(parent, item, [&](TXMLNode node, int position) {
        TFigures tax(node, position, faults);
        const TWrittenAmount tasa = tax.Exact(rate);
        if (const std::optional<TWrittenAmount> value = tax.Read(amount)) {
            sum.Add(*value);
            if (elements)
                elements->push_back({node, position, *value, tasa, node.Attribute("impuesto")});
        }
    });
    return sum;
}

// What a tax falls on: the concepts, each its importe as written, and what the document takes from
// them or adds to them for that tax once for all of them (the discount, the IEPS).
struct TTaxBase {
    std::vector<TWrittenAmount> importes;
    TWrittenAmount less;
    TWrittenAmount more;
    // Without a discount, the most of `more` each concept can carry, where the document tells it
    // (the IEPS at one rate: no concept's more than its own bound); empty where it does not.
    std::vector<TWrittenAmount> moreEach;

    TWrittenAmount Whole() const {
        TWrittenAmount whole = more - less;
        for (const TWrittenAmount& importe : importes)
            whole += importe;
        return whole;
    }
    // Whether the document leaves each concept's share of the discount or the IEPS unwritten.
    bool Shared() const { return !(less == TWrittenAmount()) || !(more == TWrittenAmount()); }
    // Half a unit of the last decimal of the concept's importe: a figure stands for any value within
    // half a unit of its last decimal; never coarser than the cent's, as the importes are held to it.
    TWrittenAmount OwnHalf(size_t at) const {
        return TWrittenAmount::HalfUnit(std::max(importes[at].Decimals(), 2));
    }
    // Half a unit of the last decimal the concept's base is written with: its importe less its
    // share of the discount plus its share of the IEPS is known no better than the coarsest of
    // those figures.
    TWrittenAmount Half(size_t at) const {
        int decimals = std::max(importes[at].Decimals(), 2);
        if (!(less == TWrittenAmount()))
            decimals = std::min(decimals, std::max(less.Decimals(), 2));
        if (!(more == TWrittenAmount()))
            decimals = std::min(decimals, std::max(more.Decimals(), 2));
        return TWrittenAmount::HalfUnit(decimals);
    }
    // The highest value the whole base stands for: the whole and every concept's half unit.
    TWrittenAmount Highest() const {
        TWrittenAmount highest = std::max(Whole(), TWrittenAmount());
        for (size_t at = 0; at < importes.size(); ++at)
            highest += Half(at);
        return highest;
    }
};

// The authority's bound of a tax at `rate` % on a base whose highest value is `highest`: its rate of
// that value rounded up to the tax's decimals, never coarser than the cent.
TWrittenAmount Bound(const TWrittenAmount& rate, const TWrittenAmount& highest, int decimals) {
    return std::max(highest, TWrittenAmount()).PercentRoundedUp(rate).RoundedUp(decimals);
}

// The most a tax at `rate` % written with `taxDecimals` can be: the sum of its concepts' bounds, each
// its rate of the highest value the concept's base stands for (half a unit of its own last decimal
// above it), rounded up to the tax's decimals (never coarser than the cent). Rate 0 allows no tax.
// The concepts carry no tax of their own in this document (it writes each tax by rate, for all of
// them), so the document's tax at that rate is held to that sum. A concept's base is its importe
// less its share of the discount plus its share of the IEPS; where the document writes no concept's
// share, the most is taken over every way they may have been shared: no more than the bounds on the
// whole importes when nothing is added (a discount only lowers a base), no more than the bounds on
// each importe with the most IEPS it can carry where that is known, and no more than the bound on
// the whole base with every concept's half unit, plus one unit of the tax's last decimal for each
// further concept (each concept's rounding up adds less than one).
TWrittenAmount MostTax(const TWrittenAmount& rate, const TTaxBase& base, int taxDecimals) {
    if (!(TWrittenAmount() < rate))
        return TWrittenAmount();
    const int decimals = std::max(taxDecimals, 2);
    const bool carried = base.less == TWrittenAmount() && base.moreEach.size() == base.importes.size();
    TWrittenAmount concepts;
    TWrittenAmount carrying;
    for (size_t at = 0; at < base.importes.size(); ++at) {
        const TWrittenAmount highest = std::max(base.importes[at], TWrittenAmount()) + base.OwnHalf(at);
        concepts += Bound(rate, highest, decimals);
        if (carried)
            carrying += Bound(rate, highest + base.moreEach[at], decimals);
    }
    if (!base.Shared())
        return concepts;
    const int further = std::max(int(base.importes.size()), 1) - 1;
    const TWrittenAmount spread =
        Bound(rate, base.Highest(), decimals) + TWrittenAmount::Unit(decimals).Times(further);
    if (base.more == TWrittenAmount())
        return std::min(concepts, spread);
    return carried && !base.importes.empty() ? std::min(carrying, spread) : spread;
}

// The elements of one tax at one rate: together they are what the document charges at that rate.
struct TRateSum {
    TWrittenAmount rate;
    std::vector<const TTaxElement*> elements;
    TWrittenAmount sum;
    // The coarsest its elements are written with: one written with fewer decimals may have been
    // rounded up at them.
    int decimals = TWrittenAmount::kMaxDecimals;
    std::string RateText() const { return elements.front()->node.Attribute("tasa"); }
};

// The holds on the rates of one tax together, where two or more of them are above 0: the bases of
// their sums (each sum over its rate, counted down) no more than `room`, and their sums together no
// more than `most`, the bound of the highest rate on the whole base.
struct TTogether {
    std::vector<size_t> charged; // the rates above 0, by their place in the tax's rates
    size_t highest = 0;
    TWrittenAmount room;
    TWrittenAmount most;
    bool Applies() const { return charged.size() >= 2; }
};

TTogether Together(const std::vector<TRateSum>& rates, const TTaxBase& base) {
    TTogether together;
    for (size_t at = 0; at < rates.size(); ++at)
        if (TWrittenAmount() < rates[at].rate)
            together.charged.push_back(at);
    if (!together.Applies())
        return together;
    int decimals = TWrittenAmount::kMaxDecimals;
    together.highest = together.charged.front();
    for (const size_t at : together.charged) {
        decimals = std::min(decimals, rates[at].decimals);
        if (rates[together.highest].rate < rates[at].rate)
            together.highest = at;
    }
    // What a concept's rounding up adds to its base, the most of its rates': its own where its base
    // is its importe, at most a unit of the rate's last decimal where its share is unwritten.
    together.room = base.Highest();
    for (size_t at = 0; at < std::max<size_t>(base.importes.size(), 1); ++at) {
        TWrittenAmount most;
        for (const size_t r : together.charged) {
            const TWrittenAmount& rate = rates[r].rate;
            const int grid = std::max(rates[r].decimals, 2);
            if (base.Shared() || base.importes.empty()) {
                most = std::max(most, TWrittenAmount::Unit(grid).PercentBase(rate, true));
                continue;
            }
            const TWrittenAmount value = std::max(base.importes[at], TWrittenAmount()) + base.OwnHalf(at);
            most = std::max(most, Bound(rate, value, grid).PercentBase(rate, true) - value);
        }
        together.room += most;
    }
    together.most = MostTax(rates[together.highest].rate, base, decimals);
    return together;
}

// The bases the rates' sums stand on together, and the sums together, with the sum at `at` taken as
// `sum` (the others as written).
std::pair<TWrittenAmount, TWrittenAmount> Spent(const std::vector<TRateSum>& rates, const TTogether& together,
                                                size_t at, const TWrittenAmount& sum) {
    TWrittenAmount used;
    TWrittenAmount all;
    for (const size_t r : together.charged) {
        const TWrittenAmount& s = r == at ? sum : rates[r].sum;
        used += s.PercentBase(rates[r].rate);
        all += s;
    }
    return {used, all};
}

// Whether the rates together pass with the sum at `at` taken as `sum`.
bool PassTogether(const std::vector<TRateSum>& rates, const TTogether& together, size_t at,
                  const TWrittenAmount& sum) {
    if (!together.Applies())
        return true;
    const auto [used, all] = Spent(rates, together, at, sum);
    return !(together.room < used) && !(together.most < all);
}

// The most the elements at rate `at` may add up to with the tax's other rates as written: their own
// bound, and within it the most the rates together leave them, to a unit of their last decimal
// (never coarser than the cent). Nothing when the other rates leave them no room at all.
std::optional<TWrittenAmount> MostAtRate(const std::vector<TRateSum>& rates, const TTogether& together,
                                         const TTaxBase& base, size_t at) {
    const TRateSum& r = rates[at];
    const int grid = std::max(r.decimals, 2);
    const TWrittenAmount own = MostTax(r.rate, base, r.decimals).Rounded(grid);
    if (PassTogether(rates, together, at, own))
        return own;
    if (!PassTogether(rates, together, at, TWrittenAmount()))
        return std::nullopt;
    // The rates together hold more as the sum grows: the most is found digit by digit, from the
    // highest power of ten within the own bound down to the unit.
    std::vector<TWrittenAmount> steps = {TWrittenAmount::Unit(grid)};
    while (!(own < steps.back().Times(10)))
        steps.push_back(steps.back().Times(10));
    TWrittenAmount most;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        while (!(own < most + *step) && PassTogether(rates, together, at, most + *step))
            most += *step;
    return most.Rounded(grid);
}

// "al 16 %", "al 16 % y al 8 %", "al 16 %, al 11 % y al 8 %".
std::string RatesText(const std::vector<TRateSum>& rates, const std::vector<size_t>& which,
                      bool withSums = false) {
    std::string text;
    for (size_t i = 0; i < which.size(); ++i) {
        const TRateSum& r = rates[which[i]];
        text += (i == 0                  ? ""
                 : i + 1 == which.size() ? " y "
                                         : ", ") +
                std::string("al ") + r.RateText() + " %" + (withSums ? " (" + r.sum.Text() + ")" : "");
    }
    return text;
}

// No tax `impuesto` is more than the most its rates of what it can fall on (`base`) can be. The
// elements at one rate are summed and the sum held to that rate's bound once, however many rows the
// tax is written in. Several rates fall on parts of the same concepts, each concept at one of them
// or at none, so no concept's base counts twice: the bases of the rates together (each rate's sum
// over its rate) are no more than the highest value of the whole base and, once per concept, the
// most a rounding up to one of the rates' last decimal adds to its base; and their sums together are
// no more than the bound of the highest rate on the whole base. A tax below its rate is not refused:
// part of the concepts may be exempt or at another rate. Each refusal names the tax and its rates,
// and gives the most that passes: written in its place, the document passes these holds, and a unit
// of its last decimal more does not.
void CheckRateCap(const std::vector<TTaxElement>& transfers, const std::string& impuesto,
                  const TTaxBase& base, TFaults& faults) {
    std::vector<TRateSum> rates;
    for (const TTaxElement& t : transfers) {
        if (t.impuesto != impuesto)
            continue;
        auto at =
            std::find_if(rates.begin(), rates.end(), [&](const TRateSum& r) { return r.rate == t.tasa; });
        if (at == rates.end()) {
            at = rates.insert(rates.end(), TRateSum());
            at->rate = t.tasa;
        }
        at->elements.push_back(&t);
        at->sum += t.importe;
        at->decimals = std::min(at->decimals, t.importe.Decimals());
    }
    const TWrittenAmount whole = base.Whole();
    const TTogether together = Together(rates, base);
    for (size_t at = 0; at < rates.size(); ++at) {
        const TRateSum& r = rates[at];
        const TWrittenAmount own = MostTax(r.rate, base, r.decimals);
        if (!(own < r.sum))
            continue;
        // Where the other rates leave it no room at all, the figure given is its own bound: the most
        // it may hold once the other rates are brought within theirs.
        const std::optional<TWrittenAmount> passing = MostAtRate(rates, together, base, at);
        const TWrittenAmount most = passing.value_or(own);
        const std::string beside = passing && *passing < own.Rounded(std::max(r.decimals, 2))
                                       ? "con los traslados de " + impuesto + " a otras tasas como están, "
                                       : "";
        // One element is shown as it is written; several, by their sum.
        const bool one = r.elements.size() == 1;
        const std::string written = one ? r.elements.front()->node.Attribute("importe") : r.sum.Text();
        faults.Add(std::string(one ? "El importe del traslado de " : "Los importes de los traslados de ") +
                       impuesto + " al " + r.RateText() + " % (" + written + ") " +
                       (one ? "es más que su tasa de los conceptos en que cae ("
                            : "son más que su tasa de los conceptos en que caen (") +
                       whole.Text() + "): " + beside + (one ? "puede ser" : "pueden sumar") + " a lo más " +
                       most.Text(std::max(r.decimals, 2)) + ".",
                   "Traslado@importe");
        return;
    }
    if (!together.Applies())
        return;
    const auto [used, all] = Spent(rates, together, rates.size(), TWrittenAmount());
    if (together.room < used) {
        // Each rate's most with the others as written; a rate the others leave no room is not named.
        std::string mosts;
        std::vector<std::string> parts;
        for (const size_t at : together.charged)
            if (const std::optional<TWrittenAmount> most = MostAtRate(rates, together, base, at))
                parts.push_back("los del " + rates[at].RateText() + " %" +
                                (parts.empty() ? " pueden sumar a lo más " : ", a lo más ") +
                                most->Text(std::max(rates[at].decimals, 2)));
        for (size_t i = 0; i < parts.size(); ++i)
            mosts += (i == 0 ? "" : "; ") + parts[i];
        faults.Add("Los traslados de " + impuesto + " " + RatesText(rates, together.charged, true) +
                       " caen sobre más (" + used.Text(2) + ") que los conceptos en que pueden caer (" +
                       whole.Text() + "): " +
                       (parts.empty() ? "ninguna de sus tasas cabe con las demás como están."
                                      : "con las demás tasas como están, " + mosts + "."),
                   "Traslado@importe");
        return;
    }
    if (together.most < all) {
        int decimals = TWrittenAmount::kMaxDecimals;
        for (const size_t at : together.charged)
            decimals = std::min(decimals, rates[at].decimals);
        faults.Add("Los importes de los traslados de " + impuesto + " " + RatesText(rates, together.charged) +
                       " (" + all.Text() + ") son más que su tasa más alta (" +
                       rates[together.highest].RateText() + " %) de los conceptos en que caen (" +
                       whole.Text() + "): pueden sumar a lo más " +
                       together.most.Text(std::max(decimals, 2)) + ".",
                   "Traslado@importe");
    }
}

// The IEPS and the IVA against their rates. The editors charge the IEPS on a concept's importe (the
// invoice's typed rate on the importe less its discount, the waybill's and the calculator's on the
// whole of it), so its base is the concepts' importes; the IVA falls on the importes less the
// discount, plus the IEPS (the editors charge it on the price with its IEPS). Without a discount
// and with the IEPS at one rate, a concept's IVA base is its importe and at most its own IEPS bound,
// so long as the IEPS is within the concepts' bounds.
void CheckRates(const std::vector<TTaxElement>& transfers, const std::vector<TWrittenAmount>& importes,
                const TWrittenAmount& descuento, TFaults& faults) {
    TWrittenAmount ieps;
    std::vector<TWrittenAmount> iepsRates;
    int iepsDecimals = TWrittenAmount::kMaxDecimals;
    for (const TTaxElement& t : transfers) {
        if (t.impuesto != "IEPS")
            continue;
        ieps += t.importe;
        if (!(TWrittenAmount() < t.tasa))
            continue;
        if (std::find(iepsRates.begin(), iepsRates.end(), t.tasa) == iepsRates.end())
            iepsRates.push_back(t.tasa);
        iepsDecimals = std::min(iepsDecimals, t.importe.Decimals());
    }
    const TTaxBase iepsBase{importes, {}, {}, {}};
    CheckRateCap(transfers, "IEPS", iepsBase, faults);
    TTaxBase ivaBase{importes, descuento, ieps, {}};
    if (descuento == TWrittenAmount() && iepsRates.size() == 1) {
        TWrittenAmount most;
        for (size_t at = 0; at < importes.size(); ++at) {
            ivaBase.moreEach.push_back(Bound(iepsRates.front(),
                                             std::max(importes[at], TWrittenAmount()) + iepsBase.OwnHalf(at),
                                             std::max(iepsDecimals, 2)));
            most += ivaBase.moreEach.back();
        }
        if (most < ieps)
            ivaBase.moreEach.clear();
    }
    CheckRateCap(transfers, "IVA", ivaBase, faults);
}

} // namespace

TDocumentCheck CheckFigures(const std::string& document, const TFigureRules& rules) {
    TFaults faults;
    TXMLDocument xml;
    try {
        xml.ParseXML(document);
    } catch (const std::exception&) {
        faults.Add("No se pudieron revisar las cifras: el documento no es un XML bien formado.", "document");
        return faults.Done();
    }
    const TXMLNode root = xml.DocumentElement();
    if (!root || root.LocalName() != "Comprobante") {
        faults.Add("No se pudieron revisar las cifras: el documento no es un comprobante.", "document");
        return faults.Done();
    }
    for (const TLocalRate& local : rules.localRates) {
        const std::optional<TWrittenAmount> rate = TWrittenAmount::Parse(Trim(local.rate));
        if (rate && rate->Negative())
            faults.Add("La tasa del impuesto local " + local.name + " no puede ser negativa: \"" +
                           local.rate + "\".",
                       "ImpuestosLocales@" + local.name);
    }
    TSum importes;
    CheckConcepts(root, rules.fuels, faults, importes);

    TFigures head(root, 1, faults);
    const TWrittenAmount subTotal = head.Exact("subTotal");
    CheckSum(head, "subTotal", importes.value, "la suma de los importes de los conceptos");
    const TWrittenAmount descuento = head.Exact("descuento");

    // The total is made of the parts as written: the subtotal, the discount and each tax element.
    TWrittenAmount total = subTotal - descuento;
    if (const TXMLNode taxes = root.FindNode("Impuestos")) {
        TFigures owner(taxes, 1, faults);
        std::vector<TTaxElement> transfers;
        const TSum transferred =
            TaxSum(taxes.FindNode("Traslados"), "Traslado", "importe", "tasa", faults, &transfers);
        CheckSum(owner, "totalImpuestosTrasladados", transferred.value, "la suma de los traslados");
        const TSum withheld = TaxSum(taxes.FindNode("Retenciones"), "Retencion", "importe", "tasa", faults);
        CheckSum(owner, "totalImpuestosRetenidos", withheld.value, "la suma de las retenciones");
        // Concepts whose importe is no number leave no base to measure the taxes against.
        if (!importes.unread)
            CheckRates(transfers, importes.parts, descuento, faults);
        total += transferred.value - withheld.value;
    }
    const TXMLNode complement = root.FindNode("Complemento");
    if (const TXMLNode local = complement ? complement.FindNode("ImpuestosLocales") : TXMLNode()) {
        // The local taxes are elements of the complement's own, not lists of items.
        TFigures owner(local, 1, faults);
        const TSum transferred = TaxSum(local, "TrasladosLocales", "Importe", "TasadeTraslado", faults);
        CheckSum(owner, "TotaldeTraslados", transferred.value, "la suma de los traslados locales");
        const TSum withheld = TaxSum(local, "RetencionesLocales", "Importe", "TasadeRetencion", faults);
        CheckSum(owner, "TotaldeRetenciones", withheld.value, "la suma de las retenciones locales");
        total += transferred.value - withheld.value;
    }
    if (rules.services != 0)
        total += TWrittenAmount::Of(rules.services, 2);
    CheckSum(head, "total", total,
             "el subtotal menos el descuento más los impuestos trasladados menos los retenidos");
    return faults.Done();
}

TDocumentCheck Joined(TDocumentCheck first, const TDocumentCheck& second) {
    if (second.valid)
        return first;
    size_t from = 0;
    for (const std::string& field : second.fields) {
        const size_t end = second.message.find('\n', from);
        const std::string line = second.message.substr(from, end == std::string::npos ? end : end - from);
        from = end == std::string::npos ? second.message.size() : end + 1;
        if (first.message.find(line) != std::string::npos)
            continue;
        first.message += (first.message.empty() ? "" : "\n") + line;
        first.fields.push_back(field);
    }
    first.valid = false;
    return first;
}

} // namespace IssueValidation
