// "Importar Factura": fills the invoice editor from a text file (ImportacionFactura.h), asked for
// with the open dialog or, unattended, named by Unit8::ImportFilePath. Every concept goes through
// the editor's own add button, so the table, the totals and the per-concept rules stay the editor's.
// What the import cannot read whole (line counts, the numbers and the due date of the header) is
// checked before anything is filled, so a refused file leaves the editor empty.

#include "Unit8.h"

#include "CatalogoClientes.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "Dialogs.h"
#include "ExceptionLog.h"
#include "FileContents.h"
#include "Format.h"
#include "ImportacionFactura.h"
#include "Transferencia.h"
#include "Unit9.h"

#include <array>
#include <vector>

namespace {

// Every field count and every field lookup in the import splits lines on this one separator.
const std::string kSeparador = ";";
const std::string kErrorLectura = "¡Error en lectura de archivo!";
const std::string kFormatoInvalido = "¡Formato invalido!";
constexpr std::array<int, 3> kCamposRenglon{14, 21, 12};
constexpr int kCamposConcepto = 13;

// One message of the import: a warning box, or with ImportFromFile a line of the exception log.
// Either way the import no longer counts as successful.
void Informa(const std::string& caja, const std::string& bitacora) {
    // Cleared before reporting, so any message, whether a box or a log line, marks the import
    // unsuccessful; ImportarFactura1Click sets it back to true at its start.
    Unit8::GenerationResult = false;
    if (Unit8::ImportFromFile)
        Unit8::LogException(bitacora);
    else
        Dialogs().MessageBox(TituloEditor(" Importar Facturas"), caja, MsgIcon::Warning, MsgButtons::Ok);
}

// Uses the same text for the box and the log line.
void Informa(const std::string& texto) {
    Informa(texto, texto);
}

// A flag is true only for the exact text "1"; "0", empty, "true" and " 1" all read as false.
bool SiNo(const std::string& campo) {
    return campo == "1";
}

// The field counts of lines 0 to 2 (a missing line has no fields); true when all are right.
bool CuentasCorrectas(const std::vector<std::string>& lineas) {
    // Gathers one description per wrong line, so every bad line is reported, not only the first.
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
    // Interactively, the general box comes first, then one box per bad line. Unattended, only the
    // per-line log entries are written, each prefixed with the general text so it reads alone.
    if (!Unit8::ImportFromFile)
        Informa(general);
    for (const std::string& m : malos)
        Informa(m, general + "\r\n" + m);
    return false;
}

// Clears BatchConceptAdd however the add button ends.
struct ConceptoEnLote {
    // BatchConceptAdd is true only while this object lives; the destructor clears it even if Click
    // throws.
    ConceptoEnLote() { Unit8::BatchConceptAdd = true; }
    ~ConceptoEnLote() { Unit8::BatchConceptAdd = false; }
    ConceptoEnLote(const ConceptoEnLote&) = delete;
    ConceptoEnLote& operator=(const ConceptoEnLote&) = delete;
};

} // namespace

void TForm8::ImportarFactura1Click(TObject*) {
    // 1, 2
    Unit8::GenerationResult = true;
    // An unattended import keeps the path the caller set. A cancelled dialog yields an empty path,
    // which ends the import below after the editor has been cleared.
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
    // An unreadable file is reported with its path and leaves the editor empty.
    if (!bytes) {
        Informa(kErrorLectura + "\r\n" + Unit8::ImportFilePath);
        return;
    }
    const std::vector<std::string> lineas = Transferencia::LeeLineas(*bytes);
    // 5, and the header's numbers and date
    if (!CuentasCorrectas(lineas)) {
        Unit8::ClearReceptor();
        Unit8::ClearConcepts();
        return;
    }
    // A nonzero result is the number of the header field that cannot be read; zero means every
    // number and date in the header parses.
    if (const int campo = Unit8::UnreadableHeaderField(lineas[1])) {
        Informa(kErrorLectura + "\r\n" + kFormatoInvalido + "\r\nrenglón 1\r\ncampo " +
                std::to_string(campo));
        return;
    }
    // 6 to 9
    ImportaReceptor(lineas[0]);
    ImportaEncabezado(lineas[1]);
    ImportaCamposAdicionales(lineas[2]);
    for (size_t r = 3; r < lineas.size(); ++r)
        ImportaConcepto(lineas[r], int(r));
}

void TForm8::ImportaReceptor(const std::string& linea) {
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    const std::string rfc = campo(3);
    // A badly formed RFC stops only the receptor part; the header and the concepts still import.
    if (!Unit8::IsRfcFormat(rfc)) {
        Informa(kErrorLectura + "\r\n¡Formato RFC invalido!", kErrorLectura + ",¡Formato RFC invalido!");
        return;
    }
    // The two generic RFCs are never looked up in or added to the client catalogue, so their name
    // and address always come from the file.
    const bool generico = rfc == "XEXX010101000" || rfc == "XAXX010101000";
    TCliente cliente;
    // A client found in the catalogue is shown from there and the file's name and address are
    // ignored; without Data the file's fields are used.
    if (!generico && Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(AnsiUpperCase(rfc), cliente)) {
        MuestraCliente(false, cliente);
        return;
    }
    const auto mayusculas = [&](int n) { return AnsiUpperCase(campo(n)); };
    Edit2->SetText(mayusculas(3));
    Edit1->SetText(mayusculas(2));
    Receptor.direccion = mayusculas(4);
    Receptor.noe = mayusculas(5);
    Receptor.noi = mayusculas(6);
    Receptor.colonia = mayusculas(7);
    Receptor.cp = mayusculas(8);
    // A locality shorter than three characters, counted as UTF-8 characters, is stored as N/A:
    // "MX" becomes N/A, "León" stays.
    Receptor.loc = Utf8Length(campo(9)) < 3 ? std::string("N/A") : mayusculas(9);
    Receptor.mun = mayusculas(10);
    Receptor.edo = mayusculas(11);
    Receptor.pais = mayusculas(12);
    // Only a non-generic RFC that was not found in the catalogue is registered, from the whole
    // line.
    if (!generico)
        Unit8::RegisterImportedClient(linea, kSeparador);
    ShowReceptorAddress();
}

void TForm8::ImportaEncabezado(const std::string& linea) {
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    // Checked before the import began to fill the editor (UnreadableHeaderField).
    const auto numero = [&](int n) { return StrToFloat(campo(n)); };
    Unit8::SelectComboText(ComboBox1, campo(1));
    // An empty field 2 unchecks CheckBox1 and shows today instead of a date.
    if (!campo(2).empty()) {
        CheckBox1->SetChecked(true);
        DateTimePicker1->SetDate(StrToDate(campo(2)));
    } else {
        CheckBox1->SetChecked(false);
        DateTimePicker1->SetDate(Now());
    }
    Unit8::SelectComboText(ComboBox10, campo(3));
    Unit8::SelectOrAddComboItem(ComboBox6, campo(4));
    Unit8::SelectComboText(ComboBox2, campo(5));
    Unit8::SelectComboText(ComboBox5, campo(6));
    Edit20->SetText(campo(7));
    Unit8::SelectComboText(ComboBox7, campo(8));
    LoadSeries();
    CheckBox6->SetChecked(SiNo(campo(9)));
    chk1->SetChecked(SiNo(campo(10)));
    Edit4->SetText(campo(11));
    // A field 12 of zero or less unchecks CheckBox4 and shows 0.0, never the file's value.
    if (numero(12) > 0) {
        CheckBox4->SetChecked(true);
        Edit3->SetText(campo(12));
    } else {
        CheckBox4->SetChecked(false);
        Edit3->SetText("0.0");
    }
    // The branch before the series: its series list is the one searched.
    const bool sucursal = Unit8::SelectComboText(ComboBox4, campo(14));
    LoadSeries();
    if (!sucursal)
        Informa(kErrorLectura + "\r\n¡No se encontro la sucursal!\r\nPuede dar de alta su sucursal en: "
                                "Configuración>Mi Sistema");
    // The series is looked for even when the branch was not found, so both messages can appear.
    if (!Unit8::SelectSeries(ComboBox9, campo(13)))
        Informa(kErrorLectura + "\r\n¡No se encontro la serie a facturar!\r\nSi esta intentando realizar una "
                                "nota de crédito verifique sus series de egreso.");
    Edit21->SetText(campo(15));
    // Only the exact texts 11 and 16 pick a VAT rate, through their menu handlers; "16.0" is
    // reported and leaves the rate unchanged.
    if (campo(16) == "11")
        N111Click(N111);
    else if (campo(16) == "16")
        N161Click(N161);
    else
        Informa(kErrorLectura + "\r\n¡El valor capturado para el I.V.A. no es correcto!\r\nSe admiten "
                                "únicamente los siguientes valores: 11 | 16.");
    // A zero rate only unchecks CheckBox2; RetainedIvaRate keeps its previous value.
    if (numero(17) > 0) {
        CheckBox2->SetChecked(true);
        RetainedIvaRate->Value = numero(17);
    } else {
        CheckBox2->SetChecked(false);
    }
    if (numero(18) > 0) {
        CheckBox3->SetChecked(true);
        Edit22->SetText(campo(18));
    } else {
        CheckBox3->SetChecked(false);
        Edit22->SetText("0");
    }
    // A field 19 of "0" leaves ComboBox8 and Edit23 as they were.
    if (campo(19) != "0") {
        Unit8::SelectComboText(ComboBox8, campo(19));
        Edit23->SetText(campo(20));
    }
    JvValidateEdit1->SetValue(numero(21));
}

void TForm8::ImportaCamposAdicionales(const std::string& linea) {
    bool hay = false;
    // Takes up to six label/value pairs at fields 2k-1 and 2k; for example, k=3 puts fields 5 and
    // 6 into slot 2. A pair with an empty label leaves its slot untouched.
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
    // Warns once, only when a label was stored while the option is hidden; the warning also marks
    // the import unsuccessful.
    if (hay && !AdditionalFieldsShown)
        Informa("¡Se encontraron campos adicionales!\r\n¡Active la opción para campos adicionales en: "
                "\r\nConfiguración>Avanzadas>Usar Campos Adicionales");
}

void TForm8::ImportaConcepto(const std::string& linea, int numero) {
    const std::string renglon = std::to_string(numero);
    // A wrong count reports the line and adds nothing, but the following lines still import.
    if (Unit8::CountFields(linea, kSeparador) != kCamposConcepto) {
        Informa("Error en la linea: " + renglon);
        return;
    }
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    Unit8::SelectOrAddComboItem(ComboBox3, campo(1));
    Edit13->SetText(campo(2));
    Edit12->SetText(campo(3));
    Edit14->SetText(campo(4));
    issh->SetChecked(SiNo(campo(5)));
    isf->SetChecked(SiNo(campo(6)));
    iepsm->SetChecked(SiNo(campo(7)));
    itemeiva->SetChecked(SiNo(campo(8)));
    itemtiva->SetChecked(SiNo(campo(9)));

    // Customs data survive only when field 10 is 1 and fields 11 to 13 pass their checks; any
    // failure still adds the concept, just without customs.
    bool aduana = false;
    if (SiNo(campo(10))) {
        aduana = true;
        // Field 11 needs at least 3 characters and field 12 exactly 15, so a 14-digit number is
        // refused.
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
        // Cleared first, so the row keeps none of the customs text it held before.
        for (int c : {colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA})
            t.At(c, fila).clear();
        if (aduana) {
            const TDateTime fecha = StrToDate(campo(13));
            t.At(colPedimento, fila) = campo(12);
            // The same date is kept as year-month-day and as day-month-year text.
            t.At(colFechaPedimento, fila) = FormatDateTime("yyyy-mm-dd", fecha);
            t.At(colAduana, fila) = campo(11);
            t.At(colFechaPedimentoDMA, fila) = FormatDateTime("dd-mm-yyyy", fecha);
        }
    }
    // Built just before Click, so batch mode covers only this one add.
    ConceptoEnLote lote;
    BitBtn1->Click();
}
