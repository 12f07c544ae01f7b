/*
 * Rules of the invoice editor that need no window: the address text, the payment-method codes, the
 * donee node, the cleaning and key filtering of the additional description, the date checks, the
 * retained-VAT default and the IEPS kinds. Each function stands alone and keeps no state beyond
 * its own constant tables, so callers may use them in any order. Text is UTF-8; where characters
 * must be counted or compared one by one, the code works on decoded code points rather than bytes.
 */
#include "EditorRules.h"

#include "Format.h"
#include "Rounding.h"
#include "Utf8.h"
#include "XMLFile.h"
#include "bstr.h"

#include <cstdio>

namespace ReglasFactura {

std::string StripNA(const std::string& texto) {
    return AddressValue(texto);
}

// The upper bound is open: 100 is refused and 99.99 taken; a negative percentage is refused.
bool DescuentoPermitido(double porcentaje) {
    return porcentaje >= 0 && porcentaje < 100;
}

namespace {

// Unlike StripNA, this serves the interior number, the postal code and the locality, so the blank
// put in front of a part appears only when the part is shown.
std::string Presente(const std::string& texto) {
    return texto.empty() || texto == "N/A" ? std::string() : texto;
}

} // namespace

std::string DireccionReceptor(const TReceptorCliente& r, BlancoDireccion blanco) {
    // With Extra, interior "4" and postal code "01000" become " 4" and " 01000", giving two blanks
    // before each after the joining blank; with Sencillo there is one.
    const std::string delante = blanco == BlancoDireccion::Extra ? " " : "";
    const std::string interior = Presente(r.noi).empty() ? "" : delante + r.noi;
    const std::string codigo = Presente(r.cp).empty() ? "" : delante + r.cp;
    const std::string linea1 = StripNA(r.direccion) + " " + StripNA(r.noe) + " " + interior + " " +
                               StripNA(r.colonia) + " " + codigo;
    // TrimLeft removes the blanks left in front when Presente empties the locality.
    const std::string linea2 =
        TrimLeft(Presente(r.loc) + " " + StripNA(r.mun) + " " + StripNA(r.edo) + " " + r.pais);
    return Trim(linea1 + "\r\n" + linea2);
}

std::string PrimerosCaracteres(const std::string& texto, size_t maximo, bool& cortado) {
    const std::u32string caracteres = utf8::CodePoints(texto);
    // Counting decoded code points, not bytes, keeps a multi-byte letter whole: "Año" with maximo
    // 2 gives "Añ" and cortado true.
    cortado = caracteres.size() > maximo;
    // A text that is not cut is returned as given, its bytes unchanged.
    if (!cortado)
        return texto;
    std::string out;
    for (size_t i = 0; i < maximo; ++i)
        utf8::Append(out, caracteres[i]);
    return out;
}

const std::vector<std::string>& MetodosPago() {
    static const std::vector<std::string> metodos = {
        "Efectivo",
        "Cheque nominativo",
        "Transferencia electrónica de fondos",
        "Tarjeta de Crédito",
        "Monedero Electrónico",
        "Dinero electrónico",
        "Vales de despensa",
        "Tarjeta de Débito",
        "Tarjeta de Servicio",
        "Otros",
        "NA",
    };
    return metodos;
}

std::string CodigosMetodosPago(const std::vector<std::string>& elegidos) {
    // Indexed in step with MetodosPago: both hold eleven entries, so position i of one matches
    // position i of the other.
    static const char* const codigos[] = {"01", "02", "03", "04", "05", "06", "08", "28", "29", "99", "NA"};
    std::string out;
    // Codes come out in the order of `elegidos`, and a method chosen twice gives its code twice:
    // {"otros", "Cheque nominativo"} gives "99,02".
    for (const std::string& metodo : elegidos) {
        const auto& metodos = MetodosPago();
        for (size_t i = 0; i < metodos.size(); ++i)
            if (AnsiSameText(metodos[i], metodo)) {
                out += out.empty() ? codigos[i] : std::string(",") + codigos[i];
                break;
            }
    }
    return out;
}

std::string NodoDonatarias(const std::string& noAutorizacion, TDateTime fechaAutorizacion) {
    const std::string leyenda =
        "Este comprobante ampara un donativo, el cual será destinado por la donataria a los fines "
        "propios de su objeto social. En el caso de que los bienes donados hayan sido deducidos "
        "previamente para los efectos del impuesto sobre la renta, este donativo no es deducible. "
        "La reproducción no autorizada de este comprobante constituye un delito en los términos de "
        "las disposiciones fiscales.";
    // Only the authorisation number is escaped; the date is formatted yyyy-mm-dd and the legend
    // goes in as written.
    return "<donat:Donatarias xmlns:donat=\"http://www.sat.gob.mx/donat\" version=\"1.1\" "
           "noAutorizacion=\"" +
           EscapeXmlText(noAutorizacion) + "\" fechaAutorizacion=\"" +
           FormatDateTime("yyyy-mm-dd", fechaAutorizacion) + "\" leyenda=\"" + leyenda + "\" />";
}

bool muestraTABs(std::string& texto) {
    const bool habia = texto.find('\t') != std::string::npos;
    // Tabs become "^" first, so any "^" already in the text turns into "[TAB]" as well; `habia` is
    // taken before the change, so only a real tab makes it true.
    texto = StringReplaceAll(StringReplaceAll(texto, "\t", "^"), "^", "[TAB]");
    return habia;
}

std::string LimpiaDescripcionAdicional(const std::string& entrada, bool& habiaTab) {
    std::string texto = entrada;
    // Only the ASCII bytes a to z are upper-cased; multi-byte letters pass through untouched here,
    // and the accented vowels are folded by the table below.
    for (char& c : texto)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const char* quita : {"\"", "¡", "¿"})
        texto = StringReplaceAll(texto, quita, "");
    static const std::pair<const char*, const char*> vocales[] = {
        {"Á", "A"}, {"Ä", "A"}, {"á", "A"}, {"ä", "A"}, {"É", "E"}, {"Ë", "E"}, {"é", "E"},
        {"ë", "E"}, {"Í", "I"}, {"Ï", "I"}, {"í", "I"}, {"ï", "I"}, {"Ó", "O"}, {"Ö", "O"},
        {"ó", "O"}, {"ö", "O"}, {"Ú", "U"}, {"Ü", "U"}, {"ú", "U"}, {"ü", "U"},
    };
    for (const auto& [de, a] : vocales)
        texto = StringReplaceAll(texto, de, a);
    for (const char* quita : {"´", "*", "¨", "<", ">", "Â", "&"})
        texto = StringReplaceAll(texto, quita, "");
    // The "[TAB]" markers then become single blanks, so a tab and a "^" both end as a blank.
    habiaTab = muestraTABs(texto);
    return StringReplaceAll(texto, "[TAB]", " ");
}

char32_t TeclaDescripcionAdicional(char32_t tecla) {
    if (tecla >= U'a' && tecla <= U'z')
        tecla = tecla - U'a' + U'A';
    else if (tecla == U'ñ')
        tecla = U'Ñ';
    // Lower-case ñ is raised to Ñ and kept, while a typed accented vowel is refused outright
    // rather than folded as LimpiaDescripcionAdicional folds it.
    static const std::u32string rechazadas = U"\"¡¿ÁÄáäÉËéëÍÏíïÓÖóöÚÜúü´*¨<>&";
    return rechazadas.find(tecla) == std::u32string::npos ? tecla : 0;
}

namespace {

// The characters `desde` to `hasta` (counted from 1) as a whole number; false when they are none.
bool Entero(const std::u32string& texto, size_t desde, size_t hasta, int& valor) {
    std::string parte;
    for (size_t i = desde; i <= hasta; ++i)
        utf8::Append(parte, texto[i - 1]);
    return TryStrToInt(parte, valor);
}

} // namespace

bool FechaParcialidadValida(const std::string& entrada) {
    const std::u32string texto = utf8::CodePoints(entrada);
    // The length is checked first, so every fixed position read below lies inside the text.
    if (texto.size() != 19)
        return false;
    struct Parte {
        size_t desde, hasta;
        int minimo, maximo;
    };
    static const Parte partes[] = {{1, 4, 2012, 2030}, {6, 7, 1, 12},   {9, 10, 1, 31},
                                   {12, 13, 0, 23},    {15, 16, 0, 59}, {18, 19, 0, 59}};
    for (const Parte& p : partes) {
        int valor = 0;
        // A range is checked only when the part converts, so "2024-ab-01T00:00:00" passes this
        // loop; the day is not checked against its month, so "2024-02-31T10:00:00" is accepted.
        if (Entero(texto, p.desde, p.hasta, valor) && (valor < p.minimo || valor > p.maximo))
            return false;
    }
    // The separators sit at zero-based positions 4, 7, 10, 13 and 16.
    return texto[4] == U'-' && texto[7] == U'-' && texto[10] == U'T' && texto[13] == U':' &&
           texto[16] == U':';
}

bool FechaPadreLegible(const std::string& fecha) {
    int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    char t = 0;
    int usados = 0;
    // %n is not counted in the return value, so 7 means every field converted; `usados` equal to
    // the length rejects trailing text, and the %c must be "T".
    if (std::sscanf(fecha.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &anio, &mes, &dia, &t, &hora, &minuto,
                    &segundo, &usados) != 7 ||
        usados != int(fecha.size()) || t != 'T')
        return false;
    TDateTime dummy;
    // TryEncodeDate checks the day against its month, so "2024-02-30T10:00:00" fails here; the
    // time fields are range-checked by hand.
    return TryEncodeDate(anio, mes, dia, dummy) && hora < 24 && minuto < 60 && segundo < 60 && hora >= 0 &&
           minuto >= 0 && segundo >= 0;
}

double DosTerciosIva(const std::string& tasaIva) {
    double tasa = 0;
    // A rate of "16" gives 10.666666..., kept as 10.666667 at six decimals.
    if (!TryStrToFloat(tasaIva, tasa))
        tasa = 16;
    return RoundTo2or6(true, tasa * 2 / 3);
}

const std::vector<TClaseIeps>& ClasesTabaco() {
    static const std::vector<TClaseIeps> clases = {
        {"Tabaco sencillo", 160}, {"Puros", 160}, {"Hechos a mano", 30}};
    return clases;
}

const std::vector<TClaseIeps>& ClasesAlcohol() {
    static const std::vector<TClaseIeps> clases = {{"Graduación hasta 14°", 25},
                                                   {"Graduación más de 14° y hasta 20°", 30},
                                                   {"Graduación más de 20°", 53}};
    return clases;
}

int PorcentajeClase(const std::string& nombre) {
    // The match is exact and case-sensitive, tobacco kinds before alcohol: "Puros" gives 160,
    // "puros" gives -1.
    for (const auto* lista : {&ClasesTabaco(), &ClasesAlcohol()})
        for (const TClaseIeps& c : *lista)
            if (nombre == c.nombre)
                return c.porcentaje;
    return -1;
}

} // namespace ReglasFactura
