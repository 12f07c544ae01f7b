/*
 * Turns delimited text into product or client rows, and rows back into lines. An import runs
 * LeeLineas on the file bytes and DivideLinea on each line with the separator from Separador.
 * LineaValida checks every line before Importa stores anything inside one transaction, and client
 * lines also go through PreparaCliente. An export reads every row, refuses values that would break
 * the line layout, and builds each line with LineaExportada. The field checks upper-case the text
 * first, so each character set lists capitals only.
 */
#include "Transferencia.h"

#include "CodePage.h"
#include "Currency.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "LegacyText.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"
#include "TransactionGuard.h"
#include "Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Transferencia {

namespace {

// Column names in file field order: field n of a line goes to entry n-1. A product line is
// description then price, and a client line starts with razon, then rfc.
const char* const kColumnasProducto[kCamposProducto] = {"conceptos", "precio"};
const char* const kColumnasCliente[kCamposCliente] = {
    "razon", "rfc", "direccion", "noe", "noi", "colonia", "cp", "loc", "mun", "edo", "pais", "tel", "mail"};

// The character sets of the field rules; backspace passes everywhere, as in the typing rules.
const std::u32string kTexto = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ 0123456789(@$&),.%\"'\b";
const std::u32string kRfc = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ0123456789&\b";
const std::u32string kNumero = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ 0123456789(@$&/'\"\b";
const std::u32string kCp = U"0123456789\b";
const std::u32string kLugar = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ \b";
const std::u32string kTelefono = U"0123456789 \b";
const std::u32string kCorreo = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ _0123456789-@.\b";

// True when every code point of the upper-cased value is in the set, so an empty value passes. For
// example, "calle 5" becomes "CALLE 5" and passes kTexto, while "-5" fails because the set has no
// minus sign.
bool SoloDe(const std::string& valor, const std::u32string& permitidos) {
    // A broken sequence gives U+FFFD, which no rule accepts.
    for (const char32_t c : utf8::CodePoints(UpperCase(valor)))
        if (permitidos.find(c) == std::u32string::npos)
            return false;
    return true;
}

bool EsNA(const std::string& valor) {
    return UpperCase(valor) == "N/A";
}

void Avisa(const std::function<void(int)>& f, int valor) {
    if (f)
        f(valor);
}

void Estado(TAvance& avance, const std::string& texto) {
    if (avance.Estado)
        avance.Estado(texto);
}

// Whether a row of the table already holds the value in the column, letter case ignored.
bool Existe(TTable& tabla, const char* columna, const std::string& valor) {
    // The value is bound as a parameter, so it needs no quoting in the SQL; the guard keeps the
    // query open while the count is read.
    TQuery consulta(tabla.Session());
    consulta.SQL.SetText("select count(*) as n from " + QuoteIdent(tabla.TableName()) + " where " +
                         QuoteIdent(columna) + " = ? collate " + QuoteIdent(SpanishCollation::Name));
    consulta.Params()[0].SetAsString(valor);
    OpenGuard abierta(consulta);
    return consulta.FieldByName("n").AsInteger() > 0;
}

} // namespace

std::string Separador(bool tab, const std::string& caja) {
    if (tab)
        return "\t";
    if (caja.empty())
        return {};
    // Keeps the first character's whole UTF-8 sequence: ";;" gives ";", and a two-byte character
    // gives both of its bytes.
    return caja.substr(0, utf8::Decode(caja, 0).length);
}

std::vector<std::string> DivideLinea(const std::string& linea, const std::string& separador) {
    std::vector<std::string> campos;
    if (linea.empty())
        return campos;
    // With no separator the whole line is one field, which never matches either field count.
    if (separador.empty()) {
        campos.push_back(linea);
        return campos;
    }
    // Splits at every occurrence and keeps empty fields: "a,,b" with "," gives a, empty, b, and
    // "a," gives a and one empty field.
    size_t inicio = 0;
    for (;;) {
        const size_t pos = linea.find(separador, inicio);
        if (pos == std::string::npos) {
            campos.push_back(linea.substr(inicio));
            return campos;
        }
        campos.push_back(linea.substr(inicio, pos - inicio));
        inicio = pos + separador.size();
    }
}

std::vector<std::string> LeeLineas(const std::string& bytes) {
    // A file saved on Linux is UTF-8 (its mark, when it has one, is no text); one from Windows
    // holds Windows-1252 bytes.
    const bool marca = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string texto = IniText::Utf8OrCp1252(marca ? bytes.substr(3) : bytes);
    std::vector<std::string> lineas;
    std::string actual;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            lineas.push_back(actual);
            actual.clear();
            // CR LF counts as one line end, and a lone CR or LF also ends a line, so "a\r\n\r\nb"
            // gives a, an empty line, b.
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            actual += c;
        }
    }
    // Text after the last line end forms a line only when it is not empty.
    if (!actual.empty())
        lineas.push_back(actual);
    return lineas;
}

bool CampoProductoValido(int n, const std::string& valor) {
    if (!SoloDe(valor, kTexto))
        return false;
    // Field 1 is the description, at most 450 code points. Any other n is read as a price, which
    // must convert to a currency amount.
    if (n == 1)
        return Utf8Length(valor) <= 450;
    Currency importe;
    return TryStrToCurr(valor, importe);
}

bool CampoClienteValido(int n, const std::string& valor) {
    // RFC and country are checked whatever they hold; the others accept "no value".
    if (n != 2 && n != 11 && (valor.empty() || EsNA(valor)))
        return true;
    const size_t largo = Utf8Length(valor);
    switch (n) {
    case 1:
    case 3:
    case 6:
        return SoloDe(valor, kTexto);
    case 2:
        return SoloDe(valor, kRfc) && (largo == 12 || largo == 13);
    case 4:
    case 5:
        return SoloDe(valor, kNumero);
    case 7:
        // Postal code: 5 to 8 digits, so 0123 fails on length.
        return SoloDe(valor, kCp) && largo >= 5 && largo <= 8;
    case 8:
    case 9:
    case 11:
        return SoloDe(valor, kLugar);
    case 10:
        return SoloDe(valor, kLugar) && largo <= 22;
    case 12:
        return SoloDe(valor, kTelefono) && largo <= 12;
    case 13:
        return SoloDe(valor, kCorreo);
    default:
        return false;
    }
}

bool LineaValida(Catalogo catalogo, const std::vector<std::string>& campos) {
    const bool productos = catalogo == Catalogo::Productos;
    // The field count must match exactly. An empty line has no fields, so it fails here and stops
    // the whole import.
    if (int(campos.size()) != (productos ? kCamposProducto : kCamposCliente))
        return false;
    for (size_t i = 0; i < campos.size(); ++i) {
        const int n = int(i) + 1;
        if (!(productos ? CampoProductoValido(n, campos[i]) : CampoClienteValido(n, campos[i])))
            return false;
    }
    return true;
}

// Needs the 13 fields of a line that LineaValida accepted, since it indexes entries 7, 11 and 12.
std::vector<std::string> PreparaCliente(const std::vector<std::string>& campos) {
    std::vector<std::string> valores;
    for (const std::string& campo : campos)
        valores.push_back(Trim(campo).empty() ? "N/A" : UpperCase(campo));
    std::string& loc = valores[7];
    loc = Trim(loc);
    if (loc.empty())
        loc = "N/A";
    valores[11] = Trim(valores[11]);
    std::string& mail = valores[12];
    mail = Trim(mail);
    if (Utf8Length(mail) <= 6)
        mail = "N/A";
    mail = LowerCase(mail);
    return valores;
}

std::string LineaExportada(Catalogo catalogo, const std::vector<std::string>& valores,
                           const std::string& separador) {
    std::string linea;
    for (size_t i = 0; i < valores.size(); ++i) {
        if (i > 0)
            linea += separador;
        std::string valor = valores[i];
        // noi, loc, tel and mail: a stored "N/A" goes out as one blank.
        const bool blanqueable = catalogo == Catalogo::Clientes && (i == 4 || i == 7 || i == 11 || i == 12);
        if (blanqueable && valor == "N/A")
            valor = " ";
        linea += valor;
    }
    return linea;
}

ResultadoImportacion Importa(TTable& tabla, Catalogo catalogo, const std::vector<std::string>& lineas,
                             const std::string& separador, const std::string& ruta, TAvance& avance) {
    // The bar runs from 0 to the last line's index, matching the positions given in both passes.
    Avisa(avance.Maximo, int(lineas.size()) - 1);
    Estado(avance, "Cargando y procesando...");
    // First pass: a bad line stops the import before the transaction opens, and the status reports
    // its number counted from 1.
    for (size_t i = 0; i < lineas.size(); ++i) {
        Avisa(avance.Posicion, int(i));
        if (!LineaValida(catalogo, DivideLinea(lineas[i], separador))) {
            Estado(avance,
                   "Error al compilar: en linea " + std::to_string(i + 1) + " en el archivo: " + ruta);
            return ResultadoImportacion::LineaInvalida;
        }
    }

    Estado(avance, "Agregando a la base de datos...");
    const bool productos = catalogo == Catalogo::Productos;
    // Closed before the rollback of a failed import, so the pending row goes with the table.
    TransactionGuard transaccion(tabla.Session());
    OpenGuard abierta(tabla);
    try {
        for (size_t i = 0; i < lineas.size(); ++i) {
            Avisa(avance.Posicion, int(i));
            const std::vector<std::string> campos = DivideLinea(lineas[i], separador);
            if (productos) {
                // A row already in the table is skipped, not updated. The price is stored as the
                // field's text.
                if (Existe(tabla, "conceptos", campos[0]))
                    continue;
                tabla.Append();
                tabla.FieldByName("conceptos").SetAsString(UpperCase(campos[0]));
                tabla.FieldByName("precio").SetAsString(UpperCase(campos[1]));
                tabla.Post();
            } else {
                const std::vector<std::string> valores = PreparaCliente(campos);
                if (Existe(tabla, "rfc", valores[1]))
                    continue;
                tabla.Append();
                for (int c = 0; c < kCamposCliente; ++c)
                    tabla.FieldByName(kColumnasCliente[c]).SetAsString(valores[size_t(c)]);
                tabla.Post();
            }
        }
        transaccion.Commit();
    } catch (...) {
        // A client failure goes on to the caller. Any product failure is logged and reported as
        // fields too large. In both cases Commit was not reached.
        if (!productos)
            throw;
        WriteCause("Transferencia.Importa");
        Estado(avance, "Los campos son muy grandes");
        return ResultadoImportacion::CamposGrandes;
    }
    Estado(avance, "Datos importados completamente...");
    return ResultadoImportacion::Importado;
}

void Exporta(TTable& tabla, Catalogo catalogo, const std::string& separador, const std::string& ruta,
             TAvance& avance) {
    Estado(avance, "Leyendo base de datos...");
    const bool productos = catalogo == Catalogo::Productos;
    // All lines are built in memory first, so a refused row throws before the file is touched. The
    // table is closed at the end of this block, before the write.
    std::string contenido;
    {
        OpenGuard abierta(tabla);
        // The bar's maximum is the row count, and each finished row moves it by one.
        Avisa(avance.Maximo, tabla.RecordCount());
        tabla.First();
        int posicion = 0;
        while (!tabla.Eof()) {
            std::vector<std::string> valores;
            const int columnas = productos ? kCamposProducto : kCamposCliente;
            for (int c = 0; c < columnas; ++c)
                valores.push_back(
                    tabla.FieldByName(productos ? kColumnasProducto[c] : kColumnasCliente[c]).AsString());
            // The files have no quoting: a value holding the separator or a line break would split
            // into other fields or lines and the file could not be read back.
            for (int c = 0; c < columnas; ++c) {
                const std::string& valor = valores[size_t(c)];
                // For example, with the separator "," a product described as TORNILLO 1,5 stops
                // the export, and the message names its record number.
                if (valor.find(separador) != std::string::npos ||
                    valor.find_first_of("\r\n") != std::string::npos)
                    throw Exception("No se puede exportar: el registro " + std::to_string(posicion + 1) +
                                    " (" + valores[0] + ") tiene en el campo " +
                                    (productos ? kColumnasProducto[c] : kColumnasCliente[c]) +
                                    " el separador \"" + separador + "\" o un salto de línea");
            }
            // Characters that Windows-1252 lacks are written as "?". Every line, the last one
            // included, ends in CR LF.
            contenido += Utf8ToAnsiCp1252(LineaExportada(catalogo, valores, separador), '?') + "\r\n";
            tabla.Next();
            Avisa(avance.Posicion, ++posicion);
        }
    }

    // A failed write leaves no half file.
    if (!ReplaceFileContents(ruta, contenido))
        throw Exception("No se puede escribir el archivo " + ruta);
    Estado(avance, "Datos exportados completamente...");
}

} // namespace Transferencia
