// "Importar Factura": fills the invoice editor from a text file (TextImport.h), asked for
// with the open dialog or, unattended, named by Unit8::ImportFilePath. Every concept goes through
// the editor's own add button, so the table, the totals and the per-concept rules stay the editor's.
// What the import cannot read whole (line counts, the numbers and the due date of the header) is
// checked before anything is filled, so a refused file leaves the editor empty.

#include "Unit8.h"

#include "CatalogoClientes.h"
#include "ConceptEntry.h"
#include "ControlCharacters.h"
#include "Dialogs.h"
#include "EditorRules.h"
#include "ExceptionLog.h"
#include "FileContents.h"
#include "Format.h"
#include "SmallDialogs.h"
#include "TextImport.h"
#include "TextImportFiller.h"
#include "Transferencia.h"
#include "Unit8State.h"
#include "Unit9.h"

#include <array>
#include <vector>

namespace {

using namespace ImportaVentana;

// Lines 0 to 2: the receptor, the header and the additional fields.
constexpr std::array<int, 3> kCamposRenglon{kCamposReceptor, kCamposEncabezado, 12};

// One message of the import: a warning box, or unattended a line of the exception log. Either way
// the import no longer counts as successful.
void Informa(const std::string& caja, const std::string& bitacora) {
    Unit8::GenerationResult = false;
    Unit8::Warn(" Importar Facturas", caja, bitacora);
}

void Informa(const std::string& texto) {
    Informa(texto, texto);
}

// The field counts of lines 0 to 2 (a missing line has no fields); true when all are right.
bool CuentasCorrectas(const std::vector<std::string>& lineas) {
    std::vector<std::string> malos;
    for (size_t r = 0; r < kCamposRenglon.size(); ++r) {
        const int n = r < lineas.size() ? Unit8::CountFields(lineas[r], kSeparador) : 0;
        if (n != kCamposRenglon[r])
            malos.push_back("renglón " + std::to_string(r) + "\r\nSe encontraron " + std::to_string(n) + "/" +
                            std::to_string(kCamposRenglon[r]) + " tokens");
    }
    if (malos.empty())
        return true;
    const std::string general = kErrorLectura + "\r\n" + kFormatoInvalido;
    if (!Unit8::Unattended())
        Informa(general);
    for (const std::string& m : malos)
        Informa(m, general + "\r\n" + m);
    return false;
}

// Unattended, what the add button would cut with a message (a concept past the table's rows, a
// description past its length) refuses the file before anything is filled: nobody is there to
// see the cut, and the document would be issued changed. The first such line's reason, or empty.
std::string CorteDesatendido(const std::vector<std::string>& lineas) {
    for (size_t r = 3; r < lineas.size(); ++r) {
        const std::string renglon = ",Error en la linea: " + std::to_string(r);
        if (r - 3 >= size_t(TConceptTable::kMaxRows))
            return "Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos" + renglon;
        bool cortado = false;
        ReglasFactura::PrimerosCaracteres(Campo(lineas[r], 2), EntradaConcepto::kLargoDescripcion, cortado);
        if (cortado)
            return EntradaConcepto::MensajeDescripcionRechazada() + renglon;
    }
    return {};
}

} // namespace

void TForm8::ImportarFactura1Click(TObject*) {
    // 1, 2
    Unit8::GenerationResult = true;
    if (!Unit8::ImportFromFile) {
        OpenDialog1->FileName.clear();
        Unit8::ImportFilePath = OpenDialog1->Execute() ? OpenDialog1->FileName : std::string();
    }
    // 3, 4
    Unit8::ClearReceptor();
    Unit8::ClearConcepts();
    if (Unit8::ImportFilePath.empty())
        return;
    const std::optional<std::string> bytes = ReadFileContents(Unit8::ImportFilePath);
    if (!bytes) {
        Informa(kErrorLectura + "\r\n" + Unit8::ImportFilePath);
        return;
    }
    const std::vector<std::string> lineas = Transferencia::LeeLineas(*bytes);
    // A control character belongs in no box and no document: the file is refused whole.
    if (const std::string control = ControlCharacters::FirstInLines(lineas); !control.empty()) {
        Informa(kErrorLectura + "\r\n" + kFormatoInvalido + "\r\n" + control);
        return;
    }
    // 5, and the header's numbers and date
    if (!CuentasCorrectas(lineas)) {
        Unit8::ClearReceptor();
        Unit8::ClearConcepts();
        return;
    }
    if (const std::string rechazo = Unit8::RefusedHeader(lineas[1]); !rechazo.empty()) {
        Informa(rechazo);
        return;
    }
    if (Unit8::Unattended()) {
        if (const std::string corte = CorteDesatendido(lineas); !corte.empty()) {
            Informa(corte);
            return;
        }
    }
    // 6 to 9
    ImportaReceptor(lineas[0]);
    ImportaEncabezado(lineas[1]);
    ImportaCamposAdicionales(lineas[2]);
    ImportaConceptos(lineas);
}

// Lines 3 on, each through the add button; the totals are recalculated once, when the concepts
// are in (also when one of them fails).
void TForm8::ImportaConceptos(const std::vector<std::string>& lineas) {
    Unit8::DeferTotals = true;
    Unit8::TotalsOwed = false;
    ImportaVentana::ImportaConceptos(
        Data ? Data->QNTDB : nullptr, lineas, 3,
        [this](const std::string& linea, int numero) { ImportaConcepto(linea, numero); },
        [this] {
            Unit8::DeferTotals = false;
            if (Unit8::TotalsOwed) {
                Unit8::TotalsOwed = false;
                Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
            }
        });
}

void TForm8::ImportaReceptor(const std::string& linea) {
    const auto campo = [&](int n) { return Campo(linea, n); };
    const std::string rfc = Unit8::ImportedRfc(linea, kSeparador);
    if (!Unit8::IsRfcFormat(rfc)) {
        Informa(kErrorLectura + "\r\n¡Formato RFC invalido!", kErrorLectura + ",¡Formato RFC invalido!");
        return;
    }
    const bool generico = rfc == "XEXX010101000" || rfc == "XAXX010101000";
    TCliente cliente;
    if (!generico && Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(AnsiUpperCase(rfc), cliente)) {
        MuestraCliente(false, cliente);
        return;
    }
    ImportaVentana::PonReceptor(*this, linea,
                                Utf8Length(campo(9)) < 3 ? std::string("N/A") : AnsiUpperCase(campo(9)));
    if (!generico)
        Unit8::RegisterImportedClient(linea, kSeparador);
    ShowReceptorAddress();
}

void TForm8::ImportaEncabezado(const std::string& linea) {
    const auto campo = [&](int n) { return Campo(linea, n); };
    if (const std::string moneda = ImportaVentana::PonMoneda(*this, linea); !moneda.empty())
        Informa(moneda);
    ImportaVentana::PonVencimiento(*this, linea);
    Unit8::SelectComboText(ComboBox10, campo(3));
    Unit8::SelectOrAddComboItem(ComboBox6, campo(4));
    Unit8::SelectComboText(ComboBox2, campo(5));
    // A payment method the box does not know leaves it showing none (the document then lacks one
    // and says so) rather than showing one that is not the file's.
    if (!Unit8::SelectComboText(ComboBox5, campo(6)))
        ComboBox5->SetItemIndex(-1);
    Unit8::SelectComboText(ComboBox7, campo(8));
    LoadSeries();
    CheckBox6->SetChecked(SiNo(campo(9)));
    chk1->SetChecked(SiNo(campo(10)));
    ImportaVentana::PonInteres(*this, linea);
    // The branch before the series: its series list is the one searched.
    const bool sucursal = Unit8::SelectComboText(ComboBox4, campo(14));
    LoadSeries();
    if (!sucursal)
        Informa(kErrorLectura + "\r\n¡No se encontro la sucursal!\r\nPuede dar de alta su sucursal en: "
                                "Configuración>Mi Sistema");
    if (!Unit8::SelectSeries(ComboBox9, campo(13)))
        Informa(kErrorLectura + "\r\n¡No se encontro la serie a facturar!\r\nSi esta intentando realizar una "
                                "nota de crédito verifique sus series de egreso.");
    ImportaVentana::PonDescuento(*this, linea);
    if (!ImportaVentana::PonTasaIva(*this, linea))
        Informa(kMensajeIva);
    ImportaVentana::PonImpuestos(*this, linea, RetainedIvaRate.get());
}

void TForm8::ImportaCamposAdicionales(const std::string& linea) {
    bool hay = false;
    for (int k = 1; k <= 6; ++k) {
        const std::string etiqueta = Unit8::NthField(linea, kSeparador, 2 * k - 1);
        if (etiqueta.empty() || !AdditionalInfo)
            continue;
        const size_t i = size_t(k - 1);
        AdditionalInfo->Labels[i] = etiqueta;
        AdditionalInfo->Values[i] = Unit8::NthField(linea, kSeparador, 2 * k);
        AdditionalInfo->Enabled[i] = true;
        hay = true;
    }
    if (hay && !AdditionalFieldsShown)
        Informa("¡Se encontraron campos adicionales!\r\n¡Active la opción para campos adicionales en: "
                "\r\nConfiguración>Avanzadas>Usar Campos Adicionales");
}

void TForm8::ImportaConcepto(const std::string& linea, int numero) {
    const std::string renglon = std::to_string(numero);
    if (Unit8::CountFields(linea, kSeparador) != kCamposConcepto) {
        Informa("Error en la linea: " + renglon);
        return;
    }
    const auto campo = [&](int n) { return Campo(linea, n); };
    ImportaVentana::PonEntradaConcepto(*this, linea);

    bool aduana = false;
    if (SiNo(campo(10))) {
        aduana = true;
        if (Utf8Length(campo(11)) < 3 || Utf8Length(campo(12)) != 15) {
            Informa("¡Error en el formato aduanal, se esperaban 15 dígitos!\r\nError en la línea: " + renglon,
                    "¡Error en el formato aduanal, se esperaban 15 dígitos!,Error en el renglón: " + renglon);
            aduana = false;
        }
        if (!Unit8::IsDate(campo(13))) {
            Informa("¡El formato de la fecha no es valido!\r\nError en la linea: " + renglon,
                    "¡El formato de la fecha no es valido!,Error en la linea: " + renglon);
            aduana = false;
        }
    }
    InfoAduana->SetChecked(aduana);
    // The row the concept will take gets this line's customs data, or none, before the add button
    // runs: in a batch the button keeps what it finds there.
    const int fila = Unit8::RowCount + 1;
    if (fila <= TConceptTable::kMaxRows) {
        TConceptTable& t = Unit8::ConceptTable;
        for (int c : {colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA})
            t.At(c, fila).clear();
        if (aduana) {
            const TDateTime fecha = StrToDate(campo(13));
            t.At(colPedimento, fila) = campo(12);
            t.At(colFechaPedimento, fila) = FormatDateTime("yyyy-mm-dd", fecha);
            t.At(colAduana, fila) = campo(11);
            t.At(colFechaPedimentoDMA, fila) = FormatDateTime("dd-mm-yyyy", fecha);
        }
    }
    const int antes = Unit8::RowCount;
    {
        ImportaVentana::TConceptoEnLote lote(Unit8::BatchConceptAdd);
        BitBtn1->Click();
    }
    // The add button leaves out a concept without description or amount without a word; the
    // import names the line and why, or the invoice would be issued without it unsaid.
    if (Unit8::RowCount == antes) {
        const std::string motivo =
            Donataria ? std::string() : Unit8::LeftOutConceptReason(linea, Precision());
        Informa(Unit8::LeftOutConceptBox("la factura", motivo, numero),
                Unit8::LeftOutConceptLog("la factura", motivo, numero));
    }
}
