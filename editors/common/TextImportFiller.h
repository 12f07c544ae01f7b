#pragma once
// The text import as the invoice and the waybill windows fill themselves from it: both read the
// same line formats into boxes named alike, so these steps are templates over the window. What
// each window checks or reports on its own stays with the window.

#include "ConceptCatalogue.h"
#include "EditorRecords.h"
#include "Format.h"
#include "TextImport.h"

#include <string>
#include <vector>

class TSession;

namespace ImportaVentana {

inline const std::string kSeparador = ";";
inline const std::string kErrorLectura = "¡Error en lectura de archivo!";
inline const std::string kFormatoInvalido = "¡Formato invalido!";
// The header's field 16 is neither of the two rates.
inline const std::string kMensajeIva = kErrorLectura +
                                       "\r\n¡El valor capturado para el I.V.A. no es correcto!\r\nSe admiten "
                                       "únicamente los siguientes valores: 11 | 16.";
// Fields of line 0 (the receptor), line 1 (the header) and of a concept line.
constexpr int kCamposReceptor = 14;
constexpr int kCamposEncabezado = 21;
constexpr int kCamposConcepto = 13;

// Field n (from 1) of an import line.
inline std::string Campo(const std::string& linea, int n) {
    return Unit8::NthField(linea, kSeparador, n);
}

inline bool SiNo(const std::string& campo) {
    return campo == "1";
}

// Set while the add button adds an imported concept, cleared however the button ends.
class TConceptoEnLote {
public:
    explicit TConceptoEnLote(bool& enLote) : m_enLote(enLote) { m_enLote = true; }
    ~TConceptoEnLote() { m_enLote = false; }
    TConceptoEnLote(const TConceptoEnLote&) = delete;
    TConceptoEnLote& operator=(const TConceptoEnLote&) = delete;

private:
    bool& m_enLote;
};

// The concept lines from `desde` on, each through the window's add button (`concepto(linea, n)`).
// When the concepts are in, also when one of them fails: `alFinal` (the totals, recalculated
// once) and the catalogue rows the concepts save, written in one transaction.
template <class Concepto, class AlFinal>
void ImportaConceptos(TSession* catalogo, const std::vector<std::string>& lineas, size_t desde,
                      Concepto concepto, AlFinal alFinal) {
    TLoteCatalogo lote(catalogo);
    try {
        for (size_t r = desde; r < lineas.size(); ++r)
            concepto(lineas[r], int(r));
    } catch (...) {
        alFinal();
        // The error that stopped the import is the one reported; the concepts added before it
        // keep their catalogue rows when they can be written.
        try {
            lote.Escribe();
        } catch (...) {
        }
        throw;
    }
    alFinal();
    lote.Escribe();
}

// Line 0's receptor, not found in the catalogue: RFC, name and address upper-cased, the locality
// as the window rules it.
template <class Ventana>
void PonReceptor(Ventana& v, const std::string& linea, const std::string& localidad) {
    const auto mayusculas = [&](int n) { return AnsiUpperCase(Campo(linea, n)); };
    v.Edit2->SetText(AnsiUpperCase(Unit8::ImportedRfc(linea, kSeparador)));
    v.Edit1->SetText(mayusculas(2));
    v.Receptor.direccion = mayusculas(4);
    v.Receptor.noe = mayusculas(5);
    v.Receptor.noi = mayusculas(6);
    v.Receptor.colonia = mayusculas(7);
    v.Receptor.cp = mayusculas(8);
    v.Receptor.loc = localidad;
    v.Receptor.mun = mayusculas(10);
    v.Receptor.edo = mayusculas(11);
    v.Receptor.pais = mayusculas(12);
}

// The header's field 1: the currency item of that text. One the box does not hold leaves it
// showing none rather than the national currency, which is not the file's; the message that names
// it is returned (empty when the item was chosen).
template <class Ventana> std::string PonMoneda(Ventana& v, const std::string& linea) {
    const std::string moneda = Campo(linea, 1);
    if (Unit8::SelectComboText(v.ComboBox1, moneda))
        return {};
    v.ComboBox1->SetItemIndex(-1);
    std::string admitidas;
    for (int i = 0; i < v.ComboBox1->Items().Count(); ++i)
        admitidas += (i ? " | " : "") + v.ComboBox1->Items()[i];
    return kErrorLectura + "\r\n¡No se encontro la moneda \"" + moneda +
           "\"!\r\nSe admiten únicamente los siguientes valores: " + admitidas + ".";
}

// The header's field 16: "11" or "16" takes effect as choosing that rate in the window's "IVA"
// menu does; any other value leaves the rate as it was and gives false (the caller says
// kMensajeIva).
template <class Ventana> bool PonTasaIva(Ventana& v, const std::string& linea) {
    const std::string tasa = Campo(linea, 16);
    if (tasa == "11")
        v.N111Click(v.N111);
    else if (tasa == "16")
        v.N161Click(v.N161);
    else
        return false;
    return true;
}

// The header's field 2: a due date ticks the box, none leaves today's date.
template <class Ventana> void PonVencimiento(Ventana& v, const std::string& linea) {
    if (!Campo(linea, 2).empty()) {
        v.CheckBox1->SetChecked(true);
        v.DateTimePicker1->SetDate(StrToDate(Campo(linea, 2)));
    } else {
        v.CheckBox1->SetChecked(false);
        v.DateTimePicker1->SetDate(Now());
    }
}

// The header's fields 11 and 12: the payment conditions and the interest (ticked above 0).
template <class Ventana> void PonInteres(Ventana& v, const std::string& linea) {
    v.Edit4->SetText(Campo(linea, 11));
    if (StrToFloat(Campo(linea, 12)) > 0) {
        v.CheckBox4->SetChecked(true);
        v.Edit3->SetText(Campo(linea, 12));
    } else {
        v.CheckBox4->SetChecked(false);
        v.Edit3->SetText("0.0");
    }
}

// The header's fields 7 and 15: the discount reason and percentage, checked before the import
// filled anything; the percentage box is enabled, as the window enables it, by a reason it takes.
template <class Ventana> void PonDescuento(Ventana& v, const std::string& linea) {
    v.Edit20->SetText(Campo(linea, 7));
    v.Edit21->SetText(Campo(linea, 15));
    v.Edit21->SetEnabled(Unit8::IsDiscountReason(Campo(linea, 7)));
}

// The header's fields 17 to 21: the retained VAT (into `retencion`), ISN, the local tax ("0" for
// none) and the services amount. Their numbers were checked before the import filled anything.
template <class Ventana> void PonImpuestos(Ventana& v, const std::string& linea, TReal* retencion) {
    const auto campo = [&](int n) { return Campo(linea, n); };
    const auto numero = [&](int n) { return StrToFloat(campo(n)); };
    if (numero(17) > 0) {
        v.CheckBox2->SetChecked(true);
        retencion->Value = numero(17);
    } else {
        v.CheckBox2->SetChecked(false);
    }
    if (numero(18) > 0) {
        v.CheckBox3->SetChecked(true);
        v.Edit22->SetText(campo(18));
    } else {
        v.CheckBox3->SetChecked(false);
        v.Edit22->SetText("0");
    }
    if (campo(19) != "0") {
        Unit8::SelectComboText(v.ComboBox8, campo(19));
        v.Edit23->SetText(campo(20));
    }
    v.JvValidateEdit1->SetValue(numero(21));
}

// A concept line's fields 1 to 9 into the entry row and the marks (the unit added to its list
// when missing); the customs mark is the window's. The amount box goes back to 0: the add button
// computes the amount from the line's quantity and price, and a line whose figures give none must
// not pass on an amount an earlier entry left there.
template <class Ventana> void PonEntradaConcepto(Ventana& v, const std::string& linea) {
    const auto campo = [&](int n) { return Campo(linea, n); };
    Unit8::SelectOrAddComboItem(v.ComboBox3, campo(1));
    v.Edit13->SetText(campo(2));
    v.Edit12->SetText(campo(3));
    v.Edit14->SetText(campo(4));
    v.Edit15->SetText("0.00");
    v.issh->SetChecked(SiNo(campo(5)));
    v.isf->SetChecked(SiNo(campo(6)));
    v.iepsm->SetChecked(SiNo(campo(7)));
    v.itemeiva->SetChecked(SiNo(campo(8)));
    v.itemtiva->SetChecked(SiNo(campo(9)));
}

} // namespace ImportaVentana
