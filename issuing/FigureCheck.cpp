#include "FigureCheck.h"

#include "Format.h"
#include "XMLDocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace IssueValidation {

namespace {

using Amount = long double;

// A decimal as the schema writes one: an optional sign, digits, an optional point and digits.
bool ParseDecimal(const std::string& text, Amount& value, int& decimals) {
    size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t digits = 0;
    decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
            decimals += point ? 1 : 0;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    value = std::strtold(text.c_str(), nullptr);
    return true;
}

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

    // The attribute's value; false when it is absent. A value that is no number or is negative is a
    // fault (the schema check names an absent required one).
    bool Read(const std::string& attribute, Amount& value, int* decimals = nullptr) {
        value = 0;
        if (!m_node.HasAttribute(attribute))
            return false;
        const std::string text = m_node.Attribute(attribute);
        int places = 0;
        if (!ParseDecimal(text, value, places)) {
            value = 0;
            m_faults.Add(Capitalised(Name(attribute)) + " no es un número: \"" + text + "\".",
                         Field(attribute));
            return false;
        }
        if (value < 0)
            m_faults.Add(Capitalised(Name(attribute)) + " no puede ser " +
                             Agreeing(Name(attribute), "negativ") + ": \"" + text + "\".",
                         Field(attribute));
        if (decimals)
            *decimals = places;
        return true;
    }
    Amount Value(const std::string& attribute) {
        Amount value = 0;
        Read(attribute, value);
        return value;
    }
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

// A sum of amounts and how many went into it.
struct TSum {
    Amount value = 0;
    int count = 0;
    void Add(Amount amount) {
        value += amount;
        ++count;
    }
};

// One cent per amount summed, and a little for the binary arithmetic.
bool WithinCents(Amount written, Amount computed, int amounts) {
    return std::fabs(written - computed) <= 0.01L * std::max(amounts, 1) + 1e-9L;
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
        Amount importe = 0;
        int decimals = 0;
        if (!item.Read("importe", importe, &decimals))
            return;
        importes.Add(importe);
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

// The elements' sum, and their total attribute checked against it when written.
// The tax elements `item` under `parent`: their rates and amounts read (a negative one told), the
// amounts summed.
TSum TaxSum(TXMLNode parent, const std::string& item, const std::string& amount, const std::string& rate,
            TFaults& faults) {
    TSum sum;
    EachChild(parent, item, [&](TXMLNode node, int position) {
        TFigures tax(node, position, faults);
        tax.Value(rate);
        Amount value = 0;
        if (tax.Read(amount, value))
            sum.Add(value);
    });
    return sum;
}

// A tax total attribute of `owner`, when written, against the sum of its elements.
void CheckTaxTotal(TFigures& owner, const std::string& total, const TSum& sum, const std::string& sumWords) {
    Amount written = 0;
    if (owner.Read(total, written) && !WithinCents(written, sum.value, sum.count))
        owner.Differs(total, sumWords, Written(sum.value, 2));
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
        Amount rate = 0;
        int decimals = 0;
        const std::string text = Trim(local.rate);
        if (ParseDecimal(text, rate, decimals) && rate < 0)
            faults.Add("La tasa del impuesto local " + local.name + " no puede ser negativa: \"" +
                           local.rate + "\".",
                       "ImpuestosLocales@" + local.name);
    }
    TSum importes;
    CheckConcepts(root, rules.fuels, faults, importes);

    TFigures head(root, 1, faults);
    Amount subTotal = 0;
    if (head.Read("subTotal", subTotal) && !WithinCents(subTotal, importes.value, importes.count))
        head.Differs("subTotal", "la suma de los importes de los conceptos", Written(importes.value, 2));
    Amount descuento = 0;
    const bool discounted = head.Read("descuento", descuento);

    // The computed total: the subtotal as written and each tax element, one cent each.
    TSum total;
    total.Add(subTotal - descuento);
    total.count += discounted ? 1 : 0;
    if (const TXMLNode taxes = root.FindNode("Impuestos")) {
        TFigures owner(taxes, 1, faults);
        const TSum transferred = TaxSum(taxes.FindNode("Traslados"), "Traslado", "importe", "tasa", faults);
        CheckTaxTotal(owner, "totalImpuestosTrasladados", transferred, "la suma de los traslados");
        const TSum withheld = TaxSum(taxes.FindNode("Retenciones"), "Retencion", "importe", "tasa", faults);
        CheckTaxTotal(owner, "totalImpuestosRetenidos", withheld, "la suma de las retenciones");
        total.value += transferred.value - withheld.value;
        total.count += transferred.count + withheld.count;
    }
    const TXMLNode complement = root.FindNode("Complemento");
    if (const TXMLNode local = complement ? complement.FindNode("ImpuestosLocales") : TXMLNode()) {
        // The local taxes are elements of the complement's own, not lists of items.
        TFigures owner(local, 1, faults);
        const TSum transferred = TaxSum(local, "TrasladosLocales", "Importe", "TasadeTraslado", faults);
        CheckTaxTotal(owner, "TotaldeTraslados", transferred, "la suma de los traslados locales");
        const TSum withheld = TaxSum(local, "RetencionesLocales", "Importe", "TasadeRetencion", faults);
        CheckTaxTotal(owner, "TotaldeRetenciones", withheld, "la suma de las retenciones locales");
        total.value += transferred.value - withheld.value;
        total.count += transferred.count + withheld.count;
    }
    if (rules.services != 0)
        total.Add(static_cast<Amount>(rules.services));
    Amount written = 0;
    if (head.Read("total", written) && !WithinCents(written, total.value, total.count))
        head.Differs("total",
                     "el subtotal menos el descuento más los impuestos trasladados menos los retenidos",
                     Written(total.value, 2));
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
