/*
 * Parses a CFDI's text and builds a one-line Spanish phrase naming its receptor and total. It
 * returns the empty text whenever the text is not XML, its root is not Comprobante, or the
 * receptor RFC or the total is missing.
 */
#include "ReceptorAndTotal.h"

#include "Format.h"
#include "XMLDocument.h"

#include <charconv>

namespace IssueJournal {

std::string ReceptorAndTotal(const std::string& cfdiText) {
    TXMLDocument document;
    try {
        document.ParseXML(cfdiText);
    } catch (const std::exception&) {
        // Text that does not parse yields the empty phrase instead of an exception.
        return {};
    }
    const TXMLNode root = document.DocumentElement();
    if (!root || root.LocalName() != "Comprobante")
        return {};
    const TXMLNode receptor = root.FindNode("Receptor");
    const std::string rfc = receptor ? receptor.Attribute("rfc") : std::string();
    const std::string name = receptor ? receptor.Attribute("nombre") : std::string();
    const std::string written = root.Attribute("total");
    // Shown as the invoice window shows its total; the CFDI writes it with a point, in any locale.
    double total = 0;
    const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), total);
    // The total is regrouped only when the whole attribute parses as a number: "1160" gives
    // "1,160.00", while "12abc" is shown as written.
    const std::string amount = error == std::errc() && end == written.data() + written.size()
                                   ? FormatFloat("###,###,##0.00", total)
                                   : written;
    if (rfc.empty() || amount.empty())
        return {};
    const std::string currency = root.Attribute("Moneda");
    return "para " + (name.empty() ? "RFC " + rfc : name + " (RFC " + rfc + ")") + ", por un total de " +
           amount + (currency.empty() ? "" : " " + currency);
}

} // namespace IssueJournal
