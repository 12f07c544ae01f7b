#pragma once
// The cadena original of a CFDI: the stylesheet "ostring.xsl" of the current folder applied from
// the document's root element, wrapped as "|" + output + "||". The stylesheet gives each value
// preceded by "|", so the result is the tax authority's chain "||v1|v2|...|vn||".
//
// The bytes are the stylesheet's UTF-8 output as it is: no character is replaced, so the chain
// signed or verified is exactly the text of the document.
//
// The one cadena transform of the program: the sealer, the reader and the test stamping service
// all make the chain here, so what one seals the others verify alike. The compiled stylesheet is
// kept between calls and compiled again whenever the file at "ostring.xsl" of the current folder is
// another file or has changed (its identity: device, inode, size and time of change).

#include "XsltStylesheet.h"

#include <string>

class TXMLDocument;

// Throws EXMLDocError when "ostring.xsl" is missing or invalid or the transformation fails.
std::string MakeCadenaOriginal(const TXMLDocument& document);

// The same in two steps, for a caller that looks at every file it needs before it reads the
// document: the compiled stylesheet of the current folder's file as it is now (throws
// EXMLDocError when it is missing or invalid), then the chain of a document by it.
XsltStylesheet CadenaStylesheet();
std::string MakeCadenaOriginal(const XsltStylesheet& stylesheet, const TXMLDocument& document);
