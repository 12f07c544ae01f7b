/*
 * Builds the rich-text hints that carry balloons. Each balloon becomes a one-cell table in its
 * background colour, holding the icon symbol, a bold title and the escaped text in the text
 * colour. A hint that already starts with the marker and ends with the closing tag gets the new
 * balloon inserted before that tag. Any other non-empty hint is escaped and kept as a first line.
 */
#include "BalloonTip.h"

#include <cstdio>

namespace {

// Marks hint text that holds balloons, so the next balloon joins them.
constexpr const char* kInicio = "<qt><!--globos-->";
// AgregaGlobo removes this closing tag to insert the next balloon and then puts it back.
constexpr const char* kFin = "</qt>";

// Escapes the four markup characters, drops carriage returns and turns line feeds into breaks, so
// "a\r\nb" becomes "a<br>b".
std::string Escapa(const std::string& texto) {
    std::string out;
    out.reserve(texto.size());
    for (const char c : texto) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// "#rrggbb" of a colour kept as 0x00BBGGRR; system colours are resolved on this desktop.
std::string ColorHtml(TColor color) {
    // Negative values, clDefault and clNone go through ColorToRGB; any other value is already RGB
    // with red in the low byte. For example, 0x0000D0 gives "#d00000".
    const TColor plano = (color < 0 || color == clDefault || color == clNone) ? ColorToRGB(color) : color;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", unsigned(plano & 0xFF),
                  unsigned((plano >> 8) & 0xFF), unsigned((plano >> 16) & 0xFF));
    return buffer;
}

std::string Globo(const TGlobo& globo) {
    const std::string texto = ColorHtml(globo.colorTexto);
    std::string html = "<table cellpadding=\"4\" bgcolor=\"" + ColorHtml(globo.colorFondo) + "\"><tr><td>";
    html += "<font color=\"" + texto + "\"><b>";
    // Ninguno gives an empty symbol, so no leading space is added.
    const std::string simbolo = SimboloDeIcono(globo.icono);
    if (!simbolo.empty())
        html += simbolo + " ";
    // The title and text are escaped, so a "<" in either shows as text; the colours are inserted
    // as built by ColorHtml.
    html += Escapa(globo.titulo) + "</b><br>" + Escapa(globo.texto) + "</font></td></tr></table>";
    return html;
}

} // namespace

TGloboIcono IconoDeGlobo(int icono) {
    if (icono < 0)
        return TGloboIcono::Ninguno;
    // For example, 6 gives 2, which is Advertencia.
    return TGloboIcono(uint8_t(icono % 4));
}

std::string SimboloDeIcono(TGloboIcono icono) {
    switch (icono) {
    case TGloboIcono::Informacion:
        return "\u2139"; // information sign
    case TGloboIcono::Advertencia:
        return "\u26A0"; // warning sign
    case TGloboIcono::Error:
        return "\u2716"; // heavy cross
    case TGloboIcono::Ninguno:
        break;
    }
    return "";
}

std::string AgregaGlobo(const std::string& hint, const TGlobo& globo) {
    const std::string inicio = kInicio;
    const std::string fin = kFin;
    // The length check keeps the suffix comparison inside the string: the hint must start with the
    // marker, be at least marker plus tag long, and end with the tag.
    if (hint.rfind(inicio, 0) == 0 && hint.size() >= inicio.size() + fin.size() &&
        hint.compare(hint.size() - fin.size(), fin.size(), fin) == 0)
        return hint.substr(0, hint.size() - fin.size()) + Globo(globo) + fin;
    std::string previo;
    // An empty hint adds no leading break.
    if (!hint.empty())
        previo = Escapa(hint) + "<br>";
    return inicio + previo + Globo(globo) + fin;
}
