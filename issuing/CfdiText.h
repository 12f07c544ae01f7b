#pragma once
// The escaping every CFDI text of the document editors goes through: the descriptions and legends
// the issuing roads hand to the fragment library, the draft files' descriptions and the bridges'
// writers. The program's text is UTF-8 and stays so; only the five XML entity replacements apply.

#include <string>

namespace Unit8 {

// "&" -> "&amp;" first, then the double quote -> "&quot;", "'" -> "&apos;", ">" -> "&gt;",
// "<" -> "&lt;", every occurrence.
std::string EscapeCfdiText(const std::string& text);

} // namespace Unit8
