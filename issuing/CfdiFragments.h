#pragma once
// The CFDI 3.2 text of a document, assembled from the pieces of the fragment library
// (Lib/libXML.so): head, Emisor, Receptor, Conceptos, Impuestos, Complemento, the schema-location
// pairs of the complements used, and the program's own addenda, which is kept aside (it is not
// sealed) and appended to the stamped document.

#include "EditorRecords.h"
#include "SnapshotParts.h"
#include "StringList.h"

#include <array>
#include <string>
#include <vector>

// The one array of values every builder of a document receives; a slot a builder does not set
// keeps what an earlier builder left there.
using THeadSlots = std::array<std::string, 31>;

// The program's own addenda namespace and its schema.
inline constexpr const char* kAddendaNamespace = "http://www.quenthora.mx/addenda/1";
inline constexpr const char* kAddendaSchema = "http://www.quenthora.mx/addenda/1/quenthora.xsd";

// The fiscal legends' namespace and schema, for the schema locations of a document that retains IVA.
inline constexpr const char* kLeyendasPair =
    "http://www.sat.gob.mx/leyendasFiscales "
    "http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd";

// What the addenda shows beyond the head slots.
struct TAddendaExtras {
    bool showCurrencies = false;
    bool servicesEnabled = false;
    double servicesAmount = 0;
    bool additionalFieldsShown = false;
    TAditionalInfo additionalInfo;
    bool descriptionActive = false;
    std::string descriptionText;
};

// The customs office names, pedimento numbers and dates of the rows that carry customs data.
using TCustomsLists = std::array<TStringList, 3>;

struct TAssembledCfdi {
    std::string document; // UTF-8, closed, without the addenda
    std::string addenda;  // ends with the root's end tag
    TCustomsLists customs;
};

// The legend a credit document's condicionesDePago (slot 5) carries: the pagaré, or the
// single-payment legend; slots 21 to 23 give the issuer, the branch's municipality and the monthly
// interest. Every document kind's head takes this one text.
std::string PaymentLegend(const THeadSlots& slots, bool showPagare);
// Every occurrence of `from`, ASCII letter case ignored.
std::string ReplaceEveryIgnoringCase(const std::string& text, const std::string& from, const std::string& to);

namespace CfdiFragments {

// Each builder returns its piece of the document.
std::string BuildHeadFragment(THeadSlots& slots, bool showPagare);
std::string BuildEmisorFragment(const THeadSlots& slots);
std::string BuildReceptorFragment(const THeadSlots& slots);
// One Concepto per row; the customs lists are made anew and get one entry per row with customs
// data.
std::string BuildConceptosFragment(const std::vector<TIssueConcept>& concepts, TCustomsLists& customs);
std::string BuildImpuestosFragment(const THeadSlots& slots,
                                   const std::vector<std::pair<std::string, std::string>>& iepsByRate);
// Writes slots 9 and 10 (the local totals).
std::string BuildComplementoFragment(THeadSlots& slots, bool donataria, const std::string& donatariasNode);
std::string BuildAddenda(const THeadSlots& slots, const TAddendaExtras& extras);

} // namespace CfdiFragments
