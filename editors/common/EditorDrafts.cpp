/*
 * Saves and opens the editors' XML drafts and converts between a draft and the concept table.
 * While reading, text fields are checked for control characters; a bad one raises EDraftText
 * naming the field, and Abre shows it as a format error. Draft rows become TFila values with
 * quantity, price and amount rounded to four decimals and formatted, and PonFilas writes them into
 * table rows from 1. For saving, EscribeFilas and EscribeAdicionales fill the draft that Guarda
 * hands to its llena callback.
 */
#include "EditorDrafts.h"

#include "CfdiText.h"
#include "ControlCharacters.h"
#include "DialogService.h"
#include "Dialogs.h"
#include "DraftText.h"
#include "SmallDialogs.h"
#include "StdCtrls.h"
#include "TextImport.h"
#include "XMLDocument.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>

namespace BorradorVentana {

namespace {

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

void Guarda(TSaveDialog* dialogo, TXMLDocument& documento,
            const std::function<void(const TXMLQNT_SAVEINVOICE&)>& llena) {
    // The name is cleared so the dialog does not offer the previous file's name.
    dialogo->FileName.clear();
    if (!dialogo->Execute())
        return;
    std::string ruta = dialogo->FileName;
    // A name without an extension gets ".isf": "enero" is saved as "enero.isf", while "enero.xml"
    // is kept as it is.
    if (std::filesystem::path(ruta).extension().empty())
        ruta += ".isf";
    try {
        // The document is emptied before llena fills it, so nothing of an earlier draft goes into
        // the file.
        documento.SetActive(false);
        documento.SetXML("");
        documento.SetFileName("");
        llena(GetQNT_SAVEINVOICE(documento));
        documento.SaveToFile(ruta);
    } catch (const std::exception&) {
        Aviso("Error inesperado, no se pudo guardar el documento");
    }
}

void Abre(TOpenDialog* dialogo, bool& cargando, const std::function<void(const std::string&)>& lee) {
    // cargando is true while the dialog runs and the file is read, and is set false again after a
    // cancel, a success or either caught error.
    cargando = true;
    dialogo->FileName.clear();
    if (dialogo->Execute()) {
        try {
            lee(dialogo->FileName);
        } catch (const EDraftText& e) {
            // EDraftText is caught first, and its text, which names the field, is shown under the
            // heading; any other std::exception shows only "Error de formato".
            Aviso("Error de formato\r\n" + std::string(e.what()));
        } catch (const std::exception&) {
            Aviso("Error de formato");
        }
    }
    cargando = false;
}

const std::string& SinControl(const std::string& texto, const std::string& campo, bool renglones) {
    // renglones is passed on to Find. The text is returned unchanged when no control character is
    // found, so a field can be wrapped in place.
    const size_t at = ControlCharacters::Find(texto, renglones);
    if (at != std::string::npos)
        throw EDraftText(campo + ": " + ControlCharacters::Describe(texto, at));
    return texto;
}

bool EsDelTipo(const TXMLQNT_SAVEINVOICE& draft, int tipo) {
    // A draft of another document type is refused with a warning, and false is returned.
    if (draft.Get_HEAD().Get_Tipo() == tipo)
        return true;
    Aviso("Error de formato, este formato no es para este documento.");
    return false;
}

const char* Patron(bool seisDecimales) {
    // The pattern gives six decimals when seisDecimales is true, two otherwise.
    return seisDecimales ? "#######0.000000" : "#######0.00";
}

double Redondea4(double valor) {
    // Rounds to four decimals in the current rounding mode: 1.23456 becomes 1.2346.
    return std::nearbyint(valor * 10000) / 10000;
}

TEncabezado LeeEncabezado(const TXMLQNT_SAVEINVOICE& draft) {
    const TXMLHEAD head = draft.Get_HEAD();
    // A braced list is evaluated left to right: a bad number stops the read at its own field.
    return {SinControl(head.Get_rfc(), "RFC"),
            head.Get_moneda(),
            head.Get_TipoIva(),
            head.Get_MetodoPago(),
            head.Get_forma(),
            SinControl(head.Get_Descuento(), "motivo del descuento")};
}

// An empty motive or "N/A" means no discount.
bool ConDescuento(const std::string& motivo) {
    return !motivo.empty() && motivo != "N/A";
}

std::vector<TFila> LeeFilas(const TXMLQNT_SAVEINVOICE& draft, const char* patron) {
    const TXMLDETAILS details = draft.Get_DETAILS();
    std::vector<TFila> filas;
    std::string sinDescripcion;
    const int cuenta = details.Count();
    for (int i = 0; i < cuenta; ++i) {
        const TXMLCONCEPT c = details.Get_Item(i);
        // Quantity and price are rounded before they are multiplied, and the product is rounded
        // again. Quantity 2 and price 1.23456 give 1.2346 and 2.4692, which the two-decimal
        // pattern shows as 2.47.
        const double cantidad = Redondea4(c.Get_cantidad());
        const double precio = Redondea4(c.Get_precio());
        // Rows are named from 1, and that name appears in any error about their fields.
        const std::string renglon = "concepto " + std::to_string(i + 1);
        TFila fila{SinControl(Trim(c.Get_unidad()), renglon + ", unidad"),
                   FormatFloat(patron, cantidad),
                   SinControl(DraftText::DescriptionFromDraft(c.Get_descrip()), renglon + ", descripción"),
                   FormatFloat(patron, precio),
                   FormatFloat(patron, Redondea4(cantidad * precio)),
                   c.Get_impuestos()};
        // A draft saved before "Agregar" refused blank descriptions may hold one: no document can
        // carry it, so it is left out and named, as the text imports do, before any folio.
        if (Unit8::IsBlankDescription(fila.descripcion)) {
            // Blank rows are skipped, so later rows move up and filas can be shorter than the
            // draft's row count. Each note starts with "\r\n", and the first one is cut off by
            // substr(2).
            sinDescripcion += "\r\n¡El " + renglon + " del borrador no se agregó: no tiene descripción!";
            continue;
        }
        filas.push_back(std::move(fila));
    }
    if (!sinDescripcion.empty())
        Aviso(sinDescripcion.substr(2));
    return filas;
}

void PonFilas(TConceptTable& t, const std::vector<TFila>& filas) {
    for (size_t i = 0; i < filas.size(); ++i) {
        const TFila& f = filas[i];
        const int fila = int(i) + 1;
        // Entry i of filas goes to table row i + 1; rows past the last entry are not cleared here.
        t.At(colUnidad, fila) = f.unidad;
        t.At(colCantidad, fila) = f.cantidad;
        t.At(colDescripcion, fila) = f.descripcion;
        t.At(colPrecio, fila) = f.precio;
        t.At(colImporte, fila) = f.importe;
        MarcasDeBorrador(t, fila, f.marcas);
    }
}

void EscribeFilas(const TXMLQNT_SAVEINVOICE& draft, const TConceptTable& t, int cuenta) {
    const TXMLDETAILS details = draft.Get_DETAILS();
    // Rows 1 to cuenta are written; a cuenta above kMaxRows makes At throw std::out_of_range.
    // Quantity and price are parsed from the stored text, and the description is escaped.
    for (int fila = 1; fila <= cuenta; ++fila) {
        const TXMLCONCEPT c = details.Add();
        c.Set_unidad(t.At(colUnidad, fila));
        c.Set_cantidad(StrToFloat(t.At(colCantidad, fila)));
        c.Set_descrip(CfdiText::EscapeCfdiText(t.At(colDescripcion, fila)));
        c.Set_precio(StrToFloat(t.At(colPrecio, fila)));
        c.Set_impuestos(t.At(colMarcas, fila));
    }
}

void EscribeAdicionales(const TXMLQNT_SAVEINVOICE& draft, const std::array<std::string, 6>* valores) {
    const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
    for (int k = 1; k <= 6; ++k)
        adicionales.Get_OPC(k).Set_VALUE(valores ? (*valores)[size_t(k - 1)] : "");
}

std::array<std::string, 6> LeeAdicionales(const TXMLQNT_SAVEINVOICE& draft) {
    std::array<std::string, 6> valores;
    const TXMLADITIONAL adicionales = draft.Get_ADITIONAL();
    for (int k = 1; k <= 6; ++k)
        valores[size_t(k - 1)] =
            SinControl(adicionales.Get_OPC(k).Get_VALUE(), "campo adicional " + std::to_string(k));
    return valores;
}

void EligeImpuestoLocal(TComboBox* lista, const std::string& nombre) {
    int elegido = -1;
    // The last item equal to nombre wins; with no match, the index stays -1 and nothing is
    // selected.
    for (int i = 0; i < lista->Items().Count(); ++i)
        if (lista->Items()[i] == nombre)
            elegido = i;
    lista->SetItemIndex(elegido);
}

} // namespace BorradorVentana
