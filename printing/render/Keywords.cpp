// The values of the layout keywords: fixed readings of the stamped document.

#include "AmountInWords.h"
#include "CFDReader.h"
#include "Format.h"
#include "Rendering.h"

namespace render {

namespace {

// These are path prefixes; each caller appends the attribute or node name, as in kStamp + "UUID".
const std::string kStamp = "Complemento|tfd:TimbreFiscalDigital|";
const std::string kAddons = "cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|";

// Returns the amount in words followed by a blank and the Moneda attribute exactly as it appears
// in the document.
std::string Words(TCFDReader& reader, const std::string& picture) {
    // Written with the picture and read back: the picture decides how many decimals reach the
    // words.
    const double total = StrToFloat(FormatFloat(picture, StrToFloat(reader.AttributeByPath("total"))));
    const std::string moneda = reader.AttributeByPath("Moneda");
    // An absent currency counts as pesos. Any other code passes no currency word to AmountInWords
    // and appears only after the words.
    const bool pesos = moneda == "MXN" || moneda == "MN" || moneda.empty();
    std::string words;
    AmountInWords::ForRenderer(1, 1, Currency::FromDouble(total), pesos ? "PESOS" : "", words);
    return words + " " + moneda;
}

std::string Coins(TCFDReader& reader) {
    // The legend is on only when the viewCoins node reads exactly "TRUE"; the comparison is
    // case-sensitive.
    if (reader.NodeTextByNsPath(kAddons + "qnt2010:viewCoins") != "TRUE")
        return {};
    const std::string moneda = reader.AttributeByPath("Moneda");
    if (moneda == "MXN" || moneda == "MN")
        return {};
    // Currencies other than USD and EUR show just their code, with no conversion.
    if (moneda != "USD" && moneda != "EUR")
        return moneda;
    const double rate = StrToFloat(reader.AttributeByPath("TipoCambio"));
    const double total = StrToFloat(reader.AttributeByPath("total"));
    // For example, a total of 100 in USD with TipoCambio 17.5 gives "Total en MXN $ 1750.00", then
    // CR LF, then "1USD = 17.50 MXN". THiddenMemo::Add reads the CR LF as a line break.
    return "Total en MXN $ " + FormatFloat("########0.00", total * rate) + "\r\n1" + moneda + " = " +
           FormatFloat("########0.00", rate) + " MXN";
}

// Empty text, or N/A in any letter case, gives no legend. Otherwise the result is the text after
// the first colon, with its leading blank kept: "Contado: 30 días" gives " 30 días". Text without
// a colon is returned whole.
std::string PayInvoice(const std::string& conditions) {
    if (conditions.empty() || UpperCase(conditions) == "N/A")
        return {};
    const size_t colon = conditions.find(':');
    return colon == std::string::npos ? conditions : conditions.substr(colon + 1);
}

} // namespace

// Maps each layout keyword to text read from the stamped document, and returns an empty string for
// an unknown keyword. The chain flag affects only ORIGINAL_STRING, and wordsPicture affects only
// LEYENDS_WORDS.
std::string TRendering::KeywordValue(const std::string& keyword, bool chain,
                                     const std::string& wordsPicture) {
    TCFDReader& r = *reader;
    if (keyword == "QNT2010_LEYEND_TIMELIMIT")
        return r.AttributeByPath("condicionesDePago");
    if (keyword == "UUID")
        return r.AttributeByNsPath(kStamp + "UUID");
    if (keyword == "NO_SAT")
        return r.AttributeByNsPath(kStamp + "noCertificadoSAT");
    if (keyword == "FECHATIM")
        return r.AttributeByNsPath(kStamp + "FechaTimbrado");
    if (keyword == "SIGN")
        return r.AttributeByPath("sello");
    // The original chain is printed only when the caller asks for it; otherwise the keyword yields
    // empty text.
    if (keyword == "ORIGINAL_STRING")
        return chain ? r.CadenaOriginal : std::string();
    if (keyword == "LEYENDS_WORDS")
        return Words(r, wordsPicture);
    if (keyword == "LEYENDS_SPECIAL")
        return "NOTA: ESTE DOCUMENTO PUEDE SER ALMACENADO EN FORMATO DIGITAL, NO IMPRIMA ESTE COMPROBANTE "
               "DE NO SER ABSOLUTAMENTE NECESARIO, CUIDE LA NATURALEZA";
    if (keyword == "LEYENDS_PAYINVOICE")
        return PayInvoice(r.AttributeByPath("condicionesDePago"));
    if (keyword == "CFDI_STRING")
        return r.AttributeByNsPath(kStamp + "selloCFD");
    if (keyword == "SELLOSAT_STRING")
        return r.AttributeByNsPath(kStamp + "selloSAT");
    // Joins the five stamp attributes with bars inside double bars, giving
    // ||version|UUID|FechaTimbrado|selloCFD|noCertificadoSAT||.
    if (keyword == "CERTI_DIGITAL") {
        std::string text = "||";
        const char* parts[] = {"version", "UUID", "FechaTimbrado", "selloCFD", "noCertificadoSAT"};
        for (const char* part : parts)
            text += (text.size() > 2 ? "|" : "") + r.AttributeByNsPath(kStamp + part);
        return text + "||";
    }
    if (keyword == "LEYENDS_COINS")
        return Coins(r);
    if (keyword == "SERVICES_INVOICE") {
        // Concepts are numbered from 1. Only the first concept's description and property account
        // are used, and a document with no concept gives empty text.
        std::string text = r.ConceptCount() > 0 ? r.ConceptAttribute(1, "descripcion") : std::string();
        const std::string account =
            r.ConceptCount() > 0 ? r.ConceptPredialAttribute(1, "numero") : std::string();
        if (!account.empty())
            text += " No. de Cuenta Predial del inmueble " + account;
        return text;
    }
    return {};
}

} // namespace render
