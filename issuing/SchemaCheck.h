#pragma once
// The check every issuing road makes of its assembled CFDI before the folio is consumed and the
// document is sealed: the document against the program's own CFDI 3.2 schema (cfdi32.xsd in the
// program folder, compiled once per process), and the faults found told in the user's words, one
// line per field, in one message ("Falta el método de pago.").

#include <string>
#include <vector>

struct TSchemaFault;

namespace IssueValidation {

// The name of the schema file in the program folder.
inline constexpr const char* kSchemaFile = "cfdi32.xsd";

struct TDocumentCheck {
    bool valid = false;
    std::string message;             // empty when valid
    std::vector<std::string> fields; // "Comprobante@metodoDePago", one per line of the message
};

// Checks `document` (the assembled UTF-8 text) against <programFolder>cfdi32.xsd. A schema that
// cannot be read fails the check with a message that says so: no document leaves unchecked.
TDocumentCheck CheckDocument(const std::string& programFolder, const std::string& document);

// The line the message gives for one fault ("Falta el método de pago.").
std::string FaultLine(const TSchemaFault& fault);

// A field of the document for the user, with its article and its owner ("el importe del concepto
// 2"); `position` counts the elements of that name from 1.
std::string FieldName(const std::string& element, const std::string& attribute, int position);

// An adjective's stem ("válid", "negativ") ending in the gender and number of the field's article
// ("la tasa" gives "válida").
std::string Agreeing(const std::string& field, const std::string& stem);

// The text with its first letter in upper case ("El importe...").
std::string Capitalised(std::string text);

// The caption of the check's message box.
inline constexpr const char* kCheckTitle = " Facturación";

} // namespace IssueValidation
