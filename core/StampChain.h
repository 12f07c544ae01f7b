#pragma once
// Builds the stamp complement's original string, "||version|UUID|FechaTimbrado|selloCFD|
// noCertificadoSAT||" (TimbreFiscalDigital 1.0), which the printed form carries under the seal.
// Every road that stamps or re-prints a document calls this one routine.

#include <string>

// Reads the five values from the first tfd:TimbreFiscalDigital start tag of a stamped CFDI's XML
// text (UTF-8 or Windows-1252: the values are ASCII). A value that the tag lacks stays empty, so a
// document without a stamp gives "||||||||".
std::string StampChainOf(const std::string& stampedXml);
