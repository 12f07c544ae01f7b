// "Importar Factura" of the waybill: fills the window from a text file of the invoice import
// format, reduced (no additional-field line, no issue date): line 0 the receptor (14 fields),
// line 1 the header (21), each further line a concept (13). Every concept with a description goes
// through the add button, asking nothing. The line counts, the due date and the header's numbers are checked
// before anything is filled, so a refused file leaves the window cleared.

#include "ControlCharacters.h"
#include "Unit39.h"

#include "CatalogoClientes.h"
#include "DialogService.h"
#include "FileContents.h"
#include "Format.h"
#include "SmallDialogs.h"
#include "TextImport.h"
#include "TextImportFiller.h"
#include "Transferencia.h"
#include "Unit21.h"
#include "Unit9.h"

#include <vector>

namespace {

using namespace ImportaVentana;

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Importar Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

void TForm39::ImportarFactura1Click(TObject*) {
    // 1: a cancelled dialog changes nothing.
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute())
        return;
    Unit39::ImportFilePath = OpenDialog1->FileName;
    // 2
    Unit39::ClearReceptor();
    Unit39::ClearConcepts();
    const std::optional<std::string> bytes = ReadFileContents(Unit39::ImportFilePath);
    if (!bytes) {
        Aviso(kErrorLectura + "\r\n" + Unit39::ImportFilePath);
        return;
    }
    const std::vector<std::string> lineas = Transferencia::LeeLineas(*bytes);
    // A control character belongs in no box and no document: the file is refused whole.
    if (const std::string control = ControlCharacters::FirstInLines(lineas); !control.empty()) {
        Aviso(kErrorLectura + "\r\n" + kFormatoInvalido + "\r\n" + control);
        return;
    }
    // 3, with the header's date and numbers
    if (lineas.size() < 2 || Unit8::CountFields(lineas[0], kSeparador) != kCamposReceptor ||
        Unit8::CountFields(lineas[1], kSeparador) != kCamposEncabezado) {
        Aviso(kErrorLectura + "\r\n" + kFormatoInvalido);
        return;
    }
    if (const std::string rechazo = Unit8::RefusedHeader(lineas[1]); !rechazo.empty()) {
        Aviso(rechazo);
        return;
    }
    // 4 to 6
    ImportaReceptor(lineas);
    ImportaEncabezado(lineas[1]);
    ImportaConceptos(lineas);
}

// Lines 2 on, each through the add button; the totals are recalculated once, when the concepts
// are in (also when one of them fails).
void TForm39::ImportaConceptos(const std::vector<std::string>& lineas) {
    Unit39::DeferTotals = true;
    Unit39::TotalsOwed = false;
    ImportaVentana::ImportaConceptos(
        Data ? Data->QNTDB : nullptr, lineas, 2,
        [this](const std::string& linea, int numero) { ImportaConcepto(linea, numero); },
        [this] {
            Unit39::DeferTotals = false;
            if (Unit39::TotalsOwed) {
                Unit39::TotalsOwed = false;
                Unit39::RecalculateTotals(StringGrid1, Unit39::ConceptCount);
            }
        });
}

void TForm39::ImportaReceptor(const std::vector<std::string>& lineas) {
    const std::string& linea = lineas[0];
    const auto campo = [&](int n) { return Campo(linea, n); };
    const std::string rfc = Unit8::ImportedRfc(linea, kSeparador);
    if (!Unit8::IsRfcFormat(rfc)) {
        Aviso(kErrorLectura + "\r\n¡Formato RFC invalido!");
        return;
    }
    TCliente cliente;
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(AnsiUpperCase(rfc), cliente)) {
        EntregaCliente(*this, cliente, true, false);
        return;
    }
    ImportaVentana::PonReceptor(*this, linea, AnsiUpperCase(campo(9)));
    ShowReceptorAddress();
    Unit8::RegisterImportedClient(linea, kSeparador);
}

void TForm39::ImportaEncabezado(const std::string& linea) {
    const auto campo = [&](int n) { return Campo(linea, n); };
    // Field 10 first: ticking "Mostrar Divisas" sets the currency back to MXN, and field 1's
    // currency is chosen after it.
    chk1->SetChecked(SiNo(campo(10)));
    if (const std::string moneda = ImportaVentana::PonMoneda(*this, linea); !moneda.empty())
        Aviso(moneda);
    ImportaVentana::PonVencimiento(*this, linea);
    Unit39::SelectComboText(ComboBox10, campo(3));
    Unit39::SelectComboText(ComboBox6, campo(4));
    Unit39::SelectComboText(ComboBox2, campo(5));
    Unit39::SelectComboText(ComboBox5, campo(6));
    Unit39::SelectComboText(ComboBox7, campo(8));
    CheckBox6->SetChecked(SiNo(campo(9)));
    ImportaVentana::PonInteres(*this, linea);
    // The branch before the series: the series list searched is the branch's.
    Unit39::SelectComboText(ComboBox4, campo(14));
    LoadSeries();
    Unit39::SelectComboText(ComboBox9, campo(13));
    ImportaVentana::PonDescuento(*this, linea);
    // Each file its own rate: a 16 after an 11 sets it back, any other value is refused.
    if (!ImportaVentana::PonTasaIva(*this, linea))
        Aviso(kMensajeIva);
    ImportaVentana::PonImpuestos(*this, linea, &TaxRates);
}

void TForm39::ImportaConcepto(const std::string& linea, int indice) {
    if (Unit8::CountFields(linea, kSeparador) != kCamposConcepto) {
        Aviso("Error en la linea: " + std::to_string(indice));
        return;
    }
    const auto campo = [&](int n) { return Campo(linea, n); };
    ImportaVentana::PonEntradaConcepto(*this, linea);
    InfoAduana->SetChecked(SiNo(campo(10)));
    const int antes = Unit39::ConceptCount;
    {
        ImportaVentana::TConceptoEnLote lote(Unit39::BatchConceptAdd);
        BitBtn1->Click();
    }
    // The add button leaves out a concept without a description or whose amount is not above 0
    // without a word; the import names the line and why, or the waybill would be issued without it
    // unsaid.
    if (Unit39::ConceptCount == antes)
        Aviso(Unit8::LeftOutConceptBox("la carta porte",
                                       Donataria ? Unit8::MissingConceptDescription(linea)
                                                 : Unit8::LeftOutConceptReason(linea, SixDecimals),
                                       indice));
}
