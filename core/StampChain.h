#pragma once
// The original string of the stamp complement (TimbreFiscalDigital 1.0) as the tax authority
// publishes it: "||version|UUID|FechaTimbrado|selloCFD|noCertificadoSAT||". The printed form
// carries it under the seal; every road that stamps or re-prints a document builds it here.

#include <string>

// Reads the five values from the first tfd:TimbreFiscalDigital start tag of a stamped CFDI's XML
// text (UTF-8 or Windows-1252: the values are ASCII). A value that the tag lacks stays empty, so a
// document without a stamp gives "||||||||".
std::string StampChainOf(const std::string& stampedXml);
