#pragma once
// The waybill's pieces of its CFDI 3.2 text, from the fragment library as the invoice's are: the
// head (with the promissory or single-payment legend), Emisor, Receptor, Conceptos from the
// waybill's concept table, Impuestos with one IEPS transfer per rate, the Complemento (detallista,
// local taxes, retained-VAT legend) and the program's own addenda with the transport details as
// OPC1 to OPC5 and the optional fields as OPC7 to OPC12. The issuing road calls them in document
// order on one 31-slot array (THeadSlots) and keeps the addenda for after stamping.

#include "CfdiFragments.h"
#include "EditorRecords.h"
#include "StringList.h"
#include "Unit39State.h"

#include <string>

// What the waybill's addenda shows beyond its slots.
struct TAddendaCartaPorte {
    bool showCurrencies = false; // chk1 "Mostrar Divisas"
    bool servicesEnabled = false;
    double servicesAmount = 0; // JvValidateEdit1
    bool additionalFieldsEnabled = false;
    TAditionalInfo additionalInfo;
    TDetallesTransporte transport;
};

namespace Unit39 {

// A non-empty slot 5 gets the promissory legend (showPagare, "Mostrar pagaré") or the
// single-payment legend, with slots 21 to 23, and is escaped.
std::string BuildHeadFragment(THeadSlots& slots, bool showPagare);
std::string BuildEmisorFragment(const THeadSlots& slots);
std::string BuildReceptorFragment(const THeadSlots& slots);
// One Concepto per row 1..count of the table, each text escaped once; the customs lists are made
// anew and stay empty.
std::string BuildConceptosFragment(const TConceptTable& table, int count,
                                   std::array<TStringList, 3>& customs);
// Slots 1 transferred total, 2 VAT, 3 VAT rate, 4 retained VAT, 5 retained total; then one IEPS
// transfer per line of iepsByRate (rate=amount), thousands separators dropped.
std::string BuildImpuestosFragment(const THeadSlots& slots, const TStringList& iepsByRate);
// Slots 6-8 "ISSH" (transferred) or "RSF" (retained), 2-5 ISN, 16-19 and 20-23 the local taxes,
// 11 the order number, 26 "1" for the retained-VAT legend; writes the local totals into slots 9
// (retained) and 10 (transferred).
std::string BuildComplementoFragment(THeadSlots& slots);
// Slots 1 the order text shown as moneda, 2 total, 3-5 colour, 6 mail, 7 telephone, 8 exchange
// rate, 9-12 special data; ends with the Comprobante's end tag.
std::string BuildAddenda(const THeadSlots& slots, const TAddendaCartaPorte& extras);

} // namespace Unit39
