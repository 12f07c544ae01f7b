/*
 * Gathers what a till ticket shows into one TicketContent, using path queries on a stamped CFDI
 * through TCFDReader plus optional window data. ReadTicketContent reads the header fields in
 * ticket order, then ReadConcepts and ReadTotals append rows. The currency text from the addenda
 * drives the total label, the amount in words and the exchange lines. Amounts pass through
 * StrToCurr and FormatCurr, so a non-numeric amount throws out of the read.
 */
#include "TicketContent.h"

#include "AmountInWords.h"
#include "CFDReader.h"
#include "Currency.h"
#include "Format.h"

namespace {

const std::string kAddenda = "cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|qnt2010:";
const std::string kStamp = "Complemento|tfd:TimbreFiscalDigital|";

// Writes "$" and the amount with at least two decimals: "1234.5" gives "$1234.50".
std::string Money(const std::string& amount) {
    return "$" + FormatCurr("#####0.00#", StrToCurr(amount));
}

// Reads each named attribute of the element and joins them with one blank. The blank is added even
// when a value is empty, so missing parts leave runs of blanks.
std::string Joined(TCFDReader& reader, const std::string& element, std::initializer_list<const char*> names) {
    std::string line;
    bool first = true;
    for (const char* name : names) {
        line += (first ? "" : " ") + reader.AttributeByPath(element + "|" + name);
        first = false;
    }
    return line;
}

// The first line keeps its blanks on the issuer's fiscal address only.
TicketAddress Address(TCFDReader& reader, const std::string& element, bool trimFirst) {
    const std::string first =
        Joined(reader, element, {"calle", "noExterior", "noInterior", "colonia", "codigoPostal"});
    return {trimFirst ? Trim(first) : first,
            Trim(Joined(reader, element, {"localidad", "municipio", "estado", "pais"}))};
}

void ReadConcepts(TCFDReader& reader, TicketContent& ticket) {
    for (int i = 1; i <= reader.ConceptCount(); ++i) {
        // Concepts are numbered from 1. Quantity, unit price and amount are reformatted with two
        // decimals, and the price and amount get "$". The description is kept as read.
        TicketConcept line{FormatCurr("#0.00#", StrToCurr(reader.ConceptAttribute(i, "cantidad"))),
                           reader.ConceptAttribute(i, "descripcion"),
                           "$" +
                               FormatCurr("####0.00", StrToCurr(reader.ConceptAttribute(i, "valorUnitario"))),
                           "$" + FormatCurr("#####0.00", StrToCurr(reader.ConceptAttribute(i, "importe"))),
                           {}};
        const std::string customs = reader.ConceptCustomsAttribute(i, "aduana");
        // Customs lines appear only when the concept has a customs office. Their three labels are
        // all ten characters wide, so the colons line up.
        if (!customs.empty())
            line.customsLines = {"   Aduana:" + customs,
                                 "Pedimento:" + reader.ConceptCustomsAttribute(i, "numero"),
                                 "    Fecha:" + reader.ConceptCustomsAttribute(i, "fecha")};
        ticket.concepts.push_back(std::move(line));
    }
}

void ReadTotals(TCFDReader& reader, TicketContent& ticket) {
    auto& totals = ticket.totals;
    const std::string subTotal = reader.AttributeByPath("subTotal");
    // The subtotal is shown as written, without Money. It is also the base of every retention
    // percentage.
    totals.push_back({"Sub-Total:", subTotal});
    if (const std::string discount = reader.AttributeByPath("descuento"); !discount.empty())
        totals.push_back({"Descuento :", Money(discount)});

    // Stays "0" when there is no IVA transfer. With several IVA transfers, the last one read wins.
    std::string ivaTransfer = "0";
    for (int i = 1; i <= reader.TrasladoCount(); ++i) {
        const std::string tax = reader.TrasladoAttribute(i, "impuesto");
        if (tax == "IEPS")
            continue;
        const std::string amount = reader.TrasladoAttribute(i, "importe");
        // Example: tax "IVA" with tasa "16" gives the label "IVA 16%:".
        totals.push_back({tax + " " + reader.TrasladoAttribute(i, "tasa") + "%:", Money(amount)});
        if (tax == "IVA")
            ivaTransfer = amount;
    }
    // Local transfers and local retentions share LocalTaxCount. An entry without a name is
    // skipped, so one index can give a line in either loop.
    for (int i = 1; i <= reader.LocalTaxCount(); ++i)
        if (const std::string name = reader.LocalTrasladoAttribute(i, "ImpLocTrasladado"); !name.empty())
            totals.push_back({name + " " + reader.LocalTrasladoAttribute(i, "TasadeTraslado") + " %:",
                              Money(reader.LocalTrasladoAttribute(i, "Importe"))});
    for (int i = 1; i <= reader.RetencionCount(); ++i) {
        const std::string amount = reader.RetencionAttribute(i, "importe");
        totals.push_back({RetentionLabel(reader.RetencionAttribute(i, "impuesto"),
                                         reader.RetencionAttribute(i, "tasa"), amount, subTotal, ivaTransfer),
                          Money(amount)});
    }
    for (int i = 1; i <= reader.LocalTaxCount(); ++i)
        if (const std::string name = reader.LocalRetencionAttribute(i, "ImpLocRetenido"); !name.empty())
            totals.push_back({name + " " + reader.LocalRetencionAttribute(i, "TasadeRetencion") + " %:",
                              Money(reader.LocalRetencionAttribute(i, "Importe"))});
    // The services amount sits in the addenda and is shown only when present.
    if (const std::string services = reader.AttributeByNsPath(kAddenda + "services|monto"); !services.empty())
        totals.push_back({"Servicios:", Money(services)});
}

// The currency code of the window's currency text: up to its first blank; none without a blank.
std::string CurrencyCode(const std::string& currencyText) {
    // Example: "MXN Moneda Nacional" gives "MXN". A bare "MXN" gives an empty code, which
    // AmountLine rejects.
    const size_t blank = currencyText.find(' ');
    return blank == std::string::npos ? std::string() : currencyText.substr(0, blank);
}

std::optional<std::string> AmountLine(const std::string& total, const std::string& code,
                                      const std::string& currency) {
    if (code != "MXN" && code != "USD" && code != "EUR")
        return std::nullopt;
    // The total is rounded to two decimals through its text before ForTicket rounds to whole
    // cents. ForTicket is asked for language 1 and gender 1, and only a peso total gets a currency
    // word.
    const Currency amount = StrToCurr(FormatCurr("#####0.00", StrToCurr(total)));
    std::string words;
    // A total ForTicket does not accept, such as a negative one, throws EAbort out of
    // ReadTicketContent.
    AmountInWords::ForTicket(1, 1, amount, code == "MXN" ? "PESOS" : "", words);
    return Trim(words + " " + currency + " " + code);
}

// The exchange lines of a document that shows its currencies. A peso document stores US dollars
// per peso, read at full precision: four decimals would misstate the dollar amount.
std::vector<std::string> ExchangeLines(TCFDReader& reader, const std::string& total,
                                       const std::string& currency) {
    const std::string rate = reader.NodeTextByNsPath(kAddenda + "tCambio");
    // Nothing is shown unless the addenda sets viewCoins to exactly "TRUE" and gives a rate.
    if (reader.NodeTextByNsPath(kAddenda + "viewCoins") != "TRUE" || rate.empty())
        return {};
    if (currency == "USD" || currency == "EUR") {
        // A dollar or euro document stores pesos per unit: total "100" at rate "17.5" gives "Total
        // en MXN $ 1750.00".
        const Currency r = StrToCurr(rate);
        return {"Total en MXN $ " + FormatCurr("########0.00", StrToCurr(total) * r),
                "1" + currency + " = " + FormatCurr("########0.000000", r) + " MXN"};
    }
    if (currency == "MXN" || currency == "MN") {
        // Example: total "1000" at rate "0.054321" gives "Total en USD $ 54.32". A rate held to
        // four decimals would give 54.30.
        const double r = StrToFloat(rate);
        return {"Total en USD $ " + FormatFloat("########0.00", StrToFloat(total) * r),
                "1MXN = " + FormatFloat("########0.000000", r) + " USD"};
    }
    return {};
}

} // namespace

std::string RetentionLabel(const std::string& tax, const std::string& rate, const std::string& retained,
                           const std::string& subTotal, const std::string& ivaTransfer) {
    const Currency base = StrToCurr(subTotal);
    const Currency amount = StrToCurr(retained);
    // No percentage of a zero subtotal.
    if (base == Currency())
        return "RET. " + tax + ":";
    // The retained share of the subtotal in percent: 106.67 retained on 1000 gives 10.667.
    Currency percent = amount * Currency::FromInt(100) / base;
    if (tax == "IVA") {
        // An IVA percentage inside either range is replaced by the fixed four-decimal value, so
        // 10.667 becomes 10.6667. A retention equal to the last IVA transfer shows 100 instead.
        if (percent >= StrToCurr("10.66") && percent <= StrToCurr("10.70"))
            percent = StrToCurr("10.6667");
        else if (percent >= StrToCurr("7.33") && percent <= StrToCurr("7.40"))
            percent = StrToCurr("7.3333");
        if (amount == StrToCurr(ivaTransfer))
            percent = Currency::FromInt(100);
    }
    // A percentage of 100 or more is written by CurrToStr. IVA gets four decimals and any other
    // tax two, and the tasa attribute is placed right before the number.
    const std::string shown = percent >= Currency::FromInt(100) ? CurrToStr(percent)
                              : tax == "IVA"                    ? FormatCurr("##0.0000", percent)
                                                                : FormatCurr("##0.00", percent);
    return "RET. " + tax + " " + rate + shown + "%:";
}

TicketContent ReadTicketContent(TCFDReader& reader, const std::optional<InvoiceWindowData>& window) {
    TicketContent ticket;
    if (window)
        for (const auto& [label, value] : window->additionalInfo)
            if (!label.empty() && !value.empty()) {
                ticket.additionalLines.push_back(label + ":");
                ticket.additionalLines.push_back(value);
            }
    ticket.issuerName = reader.AttributeByPath("Emisor|nombre");
    ticket.issuerRfc = reader.AttributeByPath("Emisor|rfc");
    ticket.issuerAddress = Address(reader, "Emisor|DomicilioFiscal", false);
    ticket.issuedAt = Address(reader, "Emisor|ExpedidoEn", true);
    ticket.receiverName = reader.AttributeByPath("Receptor|nombre");
    ticket.receiverRfc = reader.AttributeByPath("Receptor|rfc");
    ticket.receiverAddress = Address(reader, "Receptor|Domicilio", true);
    ticket.uuid = reader.AttributeByNsPath(kStamp + "UUID");
    ticket.satCertificate = reader.AttributeByNsPath(kStamp + "noCertificadoSAT");
    ticket.stampDate = reader.AttributeByNsPath(kStamp + "FechaTimbrado");
    ticket.folio = "FOLIO:" + reader.AttributeByPath("serie") + reader.AttributeByPath("folio");
    ticket.certificate = "No.Cert:" + reader.AttributeByPath("noCertificado");
    ticket.date = "Fecha:" + reader.AttributeByPath("fecha");
    ReadConcepts(reader, ticket);
    ReadTotals(reader, ticket);

    // The currency is the addenda's moneda text, not the window's choice. It appears in the total
    // label and after the amount in words.
    const std::string currency = reader.NodeTextByNsPath(kAddenda + "moneda");
    const std::string total = reader.AttributeByPath("total");
    ticket.totalLabel = "TOTAL " + currency + ":";
    ticket.documentTotal = total;
    ticket.textTotal = window ? window->displayedTotal : total;
    ticket.paymentForm = "Forma de pago: " + reader.AttributeByPath("formaDePago");
    if (window)
        ticket.amountInWords = AmountLine(total, CurrencyCode(window->currencyText), currency);
    ticket.exchangeLines = ExchangeLines(reader, total, currency);
    ticket.sealCfd = reader.AttributeByNsPath(kStamp + "selloCFD");
    ticket.sealSat = reader.AttributeByNsPath(kStamp + "selloSAT");
    ticket.cadenaOriginal = reader.CadenaOriginal;
    return ticket;
}
