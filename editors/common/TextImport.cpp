#include "TextImport.h"

#include "CatalogoClientes.h"
#include "DatabaseCause.h"
#include "DialogService.h"
#include "EditorRules.h"
#include "ExceptionLog.h"
#include "Format.h"
#include "InvoiceTotals.h"
#include "SmallDialogs.h"
#include "StdCtrls.h"
#include "Unit8State.h"
#include "Unit9.h"
#include "Utf8.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Unit8 {

namespace {

// The windows' reason box enables the discount only for a longer text.
constexpr size_t kLargoMinimoMotivo = 7;

// What shows as nothing: the blanks and control characters Trim drops, Unicode's spaces (the
// no-break space of a Windows-1252 text among them) and its zero-width spaces.
bool EnBlanco(char32_t c) {
    // Unicode spaces outside the 0x2000–0x200B run checked below. c <= ' ' covers the ASCII space
    // and every control character.
    static constexpr char32_t kEspacios[] = {U'\u0085', U'\u00A0', U'\u1680', U'\u180E', U'\u2028', U'\u2029',
                                             U'\u202F', U'\u205F', U'\u2060', U'\u3000', U'\uFEFF'};
    return c <= U' ' || (c >= U'\u2000' && c <= U'\u200B') ||
           std::find(std::begin(kEspacios), std::end(kEspacios), c) != std::end(kEspacios);
}

bool Numerico(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'.';
}

std::string NoAgregado(const std::string& documento, const std::string& reason) {
    return "¡El concepto no se agregó a " + documento + (reason.empty() ? "" : ": " + reason) + "!";
}

} // namespace

std::string NthField(const std::string& line, const std::string& separator, int n) {
    std::string resto = line;
    for (int i = 1; i < n; ++i) {
        // Each pass drops one field and its separator. When separators run out the loop stops, so
        // asking past the end gives the last field. For "a;b;c": n 2 gives "b", n 5 gives "c", and
        // n 1 or less gives "a".
        const size_t p = resto.find(separator);
        if (p == std::string::npos)
            break;
        resto.erase(0, p + separator.size());
    }
    return resto.substr(0, resto.find(separator));
}

int CountFields(const std::string& line, const std::string& separator) {
    // Fields are separators plus one, so "a;b" and "a;" both count 2.
    if (line.empty())
        return 0;
    int n = 1;
    for (size_t p = line.find(separator); p != std::string::npos;
         p = line.find(separator, p + separator.size()))
        ++n;
    return n;
}

bool IsRfcFormat(const std::string& text) {
    const std::u32string rfc = utf8::CodePoints(AnsiUpperCase(text));
    if (rfc.size() != 12 && rfc.size() != 13)
        return false;
    // 12 characters mean 3 leading letters and 13 mean 4. Those must be non-numeric, the next six
    // numeric, and the last three go unchecked. "ABC010101XY1" passes; "AB1010101XYZ" fails at
    // index 2.
    const size_t letras = rfc.size() - 9;
    for (size_t i = 0; i < letras + 6; ++i)
        if (Numerico(rfc[i]) != (i >= letras))
            return false;
    return true;
}

bool IsDate(const std::string& text) {
    TDateTime fecha = 0;
    return TryStrToDate(text, fecha);
}

std::string ImportedRfc(const std::string& line, const std::string& separator) {
    return Trim(NthField(line, separator, 3));
}

std::string LeftOutConceptReason(const std::string& line, bool sixDecimals) {
    const auto campo = [&](int n) { return NthField(line, ";", n); };
    // The figures as the add button reads them.
    const TCifraConcepto cantidad = CifraDeCaja(campo(3));
    const TCifraConcepto precio = CifraDeCaja(campo(4));
    if (!(cantidad.valor > 0))
        return "la cantidad (" + campo(3) + ") no es un número mayor que 0";
    if (!(precio.valor > 0))
        return "el precio unitario (" + campo(4) + ") no es un número mayor que 0";
    // The amount is printed with 2 or 6 decimals and read back, so a product that rounds to zero
    // is refused. For example, 0.001 × 1 with 2 decimals.
    const std::string importe =
        FormatFloat(TTotalesFactura::PatronImporte(sixDecimals), cantidad.valor * precio.valor);
    if (!(MonedaDeCaja(importe) > 0))
        return "su importe (" + campo(3) + " x " + campo(4) + ") es " + importe + " con " +
               (sixDecimals ? "6" : "2") + " decimales";
    // The figures pass, so the only reason left is a blank description; empty means the concept
    // can be added.
    return MissingConceptDescription(line);
}

std::string MissingConceptDescription(const std::string& line) {
    return IsBlankDescription(NthField(line, ";", 2)) ? "no tiene descripción" : std::string();
}

bool IsBlankDescription(const std::string& description) {
    // An empty text counts as blank. An invalid UTF-8 sequence makes the text not blank.
    for (size_t at = 0; at < description.size();) {
        const utf8::Char c = utf8::Decode(description, at);
        if (!c.valid || !EnBlanco(c.codePoint))
            return false;
        at += c.length;
    }
    return true;
}

std::string LeftOutConceptBox(const std::string& documento, const std::string& reason, int line) {
    return NoAgregado(documento, reason) + "\r\nError en la linea: " + std::to_string(line);
}

std::string LeftOutConceptLog(const std::string& documento, const std::string& reason, int line) {
    return NoAgregado(documento, reason) + ",Error en la linea: " + std::to_string(line);
}

int UnreadableHeaderField(const std::string& header) {
    const auto campo = [&](int n) { return NthField(header, ";", n); };
    // The date, field 2, may be empty, but a filled one must parse.
    if (!campo(2).empty() && !IsDate(campo(2)))
        return 2;
    // The first of these that does not read as a number is reported; 0 means the header is
    // readable.
    for (int n : {12, 17, 18, 21}) {
        double valor = 0;
        if (!TryStrToFloat(campo(n), valor))
            return n;
    }
    return 0;
}

bool IsDiscountReason(const std::string& reason) {
    const std::string motivo = Trim(reason);
    // More than kLargoMinimoMotivo code points after trimming, so at least 8; "N/A" never counts.
    return motivo != "N/A" && utf8::Length(motivo) > kLargoMinimoMotivo;
}

int RefusedDiscountField(const std::string& header) {
    const std::string porcentaje = NthField(header, ";", 15);
    double descuento = 0;
    // A blank percentage means no discount and passes. A filled one must parse and be allowed by
    // DescuentoPermitido, else field 15 is reported.
    if (!Trim(porcentaje).empty() &&
        !(TryStrToFloat(porcentaje, descuento) && ReglasFactura::DescuentoPermitido(descuento)))
        return 15;
    // A reason is needed only above 0. The percentage is checked first, so its refusal is reported
    // first.
    if (descuento > 0 && !IsDiscountReason(NthField(header, ";", 7)))
        return 7;
    return 0;
}

std::string RefusedHeader(const std::string& header) {
    const std::string inicio = "¡Error en lectura de archivo!\r\n";
    const auto lugar = [](int campo) { return "\r\nrenglón 1\r\ncampo " + std::to_string(campo); };
    // Readability is checked before the discount rules; an empty result accepts the header.
    if (const int campo = UnreadableHeaderField(header))
        return inicio + "¡Formato invalido!" + lugar(campo);
    switch (const int campo = RefusedDiscountField(header)) {
    case 15:
        return inicio + "¡El descuento debe ser de 0 a menos de 100 %!" + lugar(campo);
    case 7:
        return inicio + "¡Un descuento requiere su motivo, de más de " + std::to_string(kLargoMinimoMotivo) +
               " caracteres!" + lugar(campo);
    default:
        return {};
    }
}

bool SelectComboItem(TComboBox* combo, const std::string& text) {
    const std::string buscado = AnsiUpperCase(text);
    int elegido = -1;
    for (int i = 0; i < combo->Items().Count(); ++i)
        if (combo->Items()[i] == buscado)
            elegido = i;
    combo->SetItemIndex(elegido);
    return elegido >= 0;
}

bool SelectSeries(TComboBox* combo, const std::string& serie) {
    const std::string prefijo = AnsiUpperCase(serie) + "->";
    for (int i = 0; i < combo->Items().Count(); ++i) {
        const std::string item = combo->Items()[i];
        const size_t flecha = item.find('>');
        // Each item's folio, after its '>' or the whole item, is tried with the wanted series. For
        // items "A->12" and "B->7" and series "b", "B->12" fails and "B->7" is chosen.
        const std::string folio = flecha == std::string::npos ? item : item.substr(flecha + 1);
        // Each failed try sets the index to -1, so with no match nothing stays selected.
        if (SelectComboItem(combo, prefijo + folio))
            return true;
    }
    return false;
}

bool SelectComboText(TComboBox* combo, const std::string& text) {
    int elegido = -1;
    for (int i = 0; i < combo->Items().Count(); ++i)
        if (combo->Items()[i] == text)
            elegido = i;
    // Case-sensitive. Unlike SelectComboItem, a miss selects the first item but still returns
    // false.
    combo->SetItemIndex(elegido >= 0 ? elegido : 0);
    return elegido >= 0;
}

bool SelectOrAddComboItem(TComboBox* combo, const std::string& text) {
    if (!SelectComboText(combo, text)) {
        combo->Items().Add(text);
        // The text was absent before Add, so IndexOf finds the new item; the result is always
        // true.
        combo->SetItemIndex(combo->Items().IndexOf(text));
    }
    return true;
}

void RegisterImportedClient(const std::string& line, const std::string& separator) {
    // The line is upper-cased before splitting, so every stored field is upper-case.
    const std::string linea = AnsiUpperCase(line);
    const auto campo = [&](int n) { return NthField(linea, separator, n); };
    TCliente c;
    c.razon = campo(2);
    c.rfc = ImportedRfc(linea, separator);
    c.direccion = campo(4);
    c.noe = campo(5);
    c.noi = campo(6);
    c.colonia = campo(7);
    c.cp = campo(8);
    c.loc = campo(9);
    c.mun = campo(10);
    c.edo = campo(11);
    c.pais = campo(12);
    c.tel = campo(13);
    c.mail = campo(14);

    std::string problemas;
    bool invalido = false;
    // Each failed check adds its line to the message; only checks marked invalida make the client
    // unsavable.
    const auto revisa = [&](bool bien, const char* texto, bool invalida) {
        if (bien)
            return;
        problemas += std::string(texto) + "\r\n";
        invalido = invalido || invalida;
    };
    const auto largo = [](const std::string& s) { return Utf8Length(s); };
    revisa(largo(c.rfc) > 3, "-checar RFC", true);
    revisa(largo(c.razon) >= 3, "-checar razón social", true);
    revisa(largo(c.direccion) >= 3, "-checar dirección", true);
    revisa(!c.noe.empty(), "-checar no. exterior", true);
    // A missing interior number is listed but does not stop the saving; the list shows only when
    // another check fails.
    revisa(!c.noi.empty(), "-checar no interior", false);
    revisa(largo(c.colonia) >= 3, "-checar colonia", true);
    revisa(largo(c.cp) >= 5, "-checar codigo postal", true);
    revisa(largo(c.mun) >= 3, "-checar municipio", true);
    revisa(largo(c.edo) >= 3, "-checar estado", true);
    revisa(largo(c.pais) >= 3, "-checar país", true);
    // The N/A defaults come after the checks, so they hide no empty required field.
    for (std::string* vacio : {&c.noi, &c.loc, &c.tel, &c.mail})
        if (vacio->empty())
            *vacio = "N/A";

    const std::string titulo = TituloEditor(" Importar Facturas");
    if (!invalido) {
        if (Data)
            InCompanyDatabase("No se pudo registrar el cliente " + c.rfc + " del archivo importado",
                              *Data->QNTDB, ".", [&] { TCatalogoClientes(*Data->QNTDB).Guarda(c); });
        if (!SilentMode)
            Dialogs().MessageBox(titulo, "Usuario registrado", MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    // A refused client marks the import as failed. In SilentMode the text goes to the log instead
    // of a box.
    GenerationResult = false;
    const std::string texto =
        "Revisar campos del usuario\r\n" + problemas + "¡Llene los campos correctamente!";
    if (SilentMode)
        LogException(texto);
    else
        Dialogs().MessageBox(titulo, texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace Unit8
