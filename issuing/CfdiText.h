#pragma once
// The escaping of the texts the program writes into a CFDI's markup itself, without the fragment
// library (which escapes what it is handed on its own): the addenda's texts of the editors'
// fragments (currency, contact, additional fields, description), the SAE bridge's writer and the
// draft files' descriptions. The program's text is UTF-8 and stays so; only the five XML entity
// replacements apply.

#include <string>

namespace CfdiText {

// "&" -> "&amp;" first, then the double quote -> "&quot;", "'" -> "&apos;", ">" -> "&gt;",
// "<" -> "&lt;", every occurrence.
std::string EscapeCfdiText(const std::string& text);

} // namespace CfdiText
