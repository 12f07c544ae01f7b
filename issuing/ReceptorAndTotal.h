#pragma once
// The sale a document holds, as its user knows it: whom it is for and its total. The journal names
// a document by serie and folio alone, which tells a user nothing about the sale on the screen.

#include <string>

namespace IssueJournal {

// "para CLIENTE SA DE CV (RFC BBB010101BB1), por un total de 1,160.00 MXN" of a CFDI's text; empty
// when the text does not read as one.
std::string ReceptorAndTotal(const std::string& cfdiText);

} // namespace IssueJournal
