#pragma once
// The invoice text import ("Importar Factura"): one invoice in a Windows-1252 text file of
// ";"-separated fields. Line 0 the receiver (14 fields), line 1 the header (21), line 2 the six
// additional fields as label/value pairs (12), every further line one concept (13). The handler is
// TForm8::ImportarFactura1Click; these are its routines.

#include <string>

class TComboBox;

namespace Unit8 {

// Field n (from 1) of the line; a line with fewer fields gives its last one.
std::string NthField(const std::string& line, const std::string& separator, int n);
// 0 for an empty line, else the separators plus one.
int CountFields(const std::string& line, const std::string& separator);
// A company RFC of 12 characters (3 letters, 6 digits, homoclave) or a person's of 13 (4 letters);
// the homoclave is not checked. Letters here are anything that is not a digit or ".".
bool IsRfcFormat(const std::string& text);
// The text reads as a date "d/m/yyyy".
bool IsDate(const std::string& text);
// The receiver's RFC of an import's line 0 (field 3) without the blanks around it: a leading
// blank is no more part of it than a trailing one.
std::string ImportedRfc(const std::string& line, const std::string& separator);

// Why the add button leaves out the concept of an import's concept line (quantity field 3, unit
// price field 4, description field 2): its amount, written with the document's decimals, is not
// above 0, or it has no description. Empty when neither holds (the button then said why itself).
std::string LeftOutConceptReason(const std::string& line, bool sixDecimals);
// The part of that reason a donee's document also has: the line has no description (field 2).
// Empty when it has one.
std::string MissingConceptDescription(const std::string& line);
// A description of nothing but blanks (spaces, tabs, Unicode's spaces such as the no-break space,
// zero-width ones) is none: no document carries it.
bool IsBlankDescription(const std::string& description);
// The message of a concept line left out of the document (`documento`: "la factura", "la carta
// porte"): in a box its parts on lines of their own, in the log joined by commas.
std::string LeftOutConceptBox(const std::string& documento, const std::string& reason, int line);
std::string LeftOutConceptLog(const std::string& documento, const std::string& reason, int line);

// The first field of an import's header line that cannot be read as the import needs it (the due
// date 2, the interest 12, the retained VAT 17, the ISN rate 18 and the services amount 21), or 0.
int UnreadableHeaderField(const std::string& header);

// A discount reason the windows take: more than 7 characters besides blanks, and not "N/A".
bool IsDiscountReason(const std::string& reason);
// The discount of an import's header as the windows allow it: a percentage (field 15, empty for
// none) from 0 to under 100, and a percentage above 0 only with its reason (field 7). The first
// field at fault, or 0.
int RefusedDiscountField(const std::string& header);
// The message that refuses an import's header (its line 1), naming the line and the field: an
// unreadable number or date, or a discount the windows would not take. Empty when it can be read.
std::string RefusedHeader(const std::string& header);

// The last item equal to the upper-cased text; none selected (and false) when there is none.
bool SelectComboItem(TComboBox* combo, const std::string& text);
// The first item of the series box ("serie->folio") of that serie, upper-cased; false when none.
bool SelectSeries(TComboBox* combo, const std::string& serie);
// The last item equal to the text; the first item (and false) when there is none.
bool SelectComboText(TComboBox* combo, const std::string& text);
// As SelectComboText, a missing text being added first; always true.
bool SelectOrAddComboItem(TComboBox* combo, const std::string& text);

// Stores the receiver of an import's line 0 in the client catalogue (new RFC added, known RFC
// updated, every text upper-cased), or reports what is missing and clears GenerationResult.
void RegisterImportedClient(const std::string& line, const std::string& separator);

} // namespace Unit8
