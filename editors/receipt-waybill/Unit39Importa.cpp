// "Importar Factura" of the waybill: fills the window from a text file of the invoice import
// format, reduced (no additional-field line, no issue date): line 0 the receptor (14 fields),
// line 1 the header (21), each further line a concept (13). Every concept goes through the add
// button, asking nothing. The line counts, the due date and the header's numbers are checked
// before anything is filled, so a refused file leaves the window cleared.

#include "Unit39.h"

#include "CatalogoClientes.h"
#include "DialogService.h"
#include "DialogosPequenos.h"
#include "FileContents.h"
#include "Format.h"
#include "ImportacionFactura.h"
#include "Transferencia.h"
#include "Unit21.h"
#include "Unit9.h"

#include <vector>

namespace {

const std::string kSeparador = ";";
const std::string kErrorLectura = "¡Error en lectura de archivo!";
const std::string kFormatoInvalido = "¡Formato invalido!";
constexpr int kCamposReceptor = 14;
constexpr int kCamposEncabezado = 21;
constexpr int kCamposConcepto = 13;

void Aviso(const std::string& texto) {
    Dialogs().MessageBox(TituloEditor(" Importar Facturas"), texto, MsgIcon::Warning, MsgButtons::Ok);
}

bool SiNo(const std::string& campo) {
    return campo == "1";
}

// Set around the add button while it adds an imported concept, however the button ends.
struct ConceptoEnLote {
    ConceptoEnLote() { Unit39::BatchConceptAdd = true; }
    ~ConceptoEnLote() { Unit39::BatchConceptAdd = false; }
    ConceptoEnLote(const ConceptoEnLote&) = delete;
    ConceptoEnLote& operator=(const ConceptoEnLote&) = delete;
};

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
    // 3, with the header's date and numbers
    if (lineas.size() < 2 || Unit8::CountFields(lineas[0], kSeparador) != kCamposReceptor ||
        Unit8::CountFields(lineas[1], kSeparador) != kCamposEncabezado) {
        Aviso(kErrorLectura + "\r\n" + kFormatoInvalido);
        return;
    }
    if (const int campo = Unit8::UnreadableHeaderField(lineas[1])) {
        Aviso(kErrorLectura + "\r\n" + kFormatoInvalido + "\r\nrenglón 1\r\ncampo " + std::to_string(campo));
        return;
    }
    // 4 to 6
    ImportaReceptor(lineas);
    ImportaEncabezado(lineas[1]);
    for (size_t r = 2; r < lineas.size(); ++r)
        ImportaConcepto(lineas[r], int(r));
}

void TForm39::ImportaReceptor(const std::vector<std::string>& lineas) {
    const std::string& linea = lineas[0];
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    if (!Unit39::IsRfcFormat(campo(3))) {
        Aviso(kErrorLectura + "\r\n¡Formato RFC invalido!");
        return;
    }
    TCliente cliente;
    if (Data && TCatalogoClientes(*Data->QNTDB).CargaPorRfc(AnsiUpperCase(campo(3)), cliente)) {
        EntregaCliente(*this, cliente, true, false);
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
    Receptor.loc = mayusculas(9);
    Receptor.mun = mayusculas(10);
    Receptor.edo = mayusculas(11);
    Receptor.pais = mayusculas(12);
    ShowReceptorAddress();
    Unit8::RegisterImportedClient(linea, kSeparador);
}

void TForm39::ImportaEncabezado(const std::string& linea) {
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    // Read before the import filled anything (UnreadableHeaderField).
    const auto numero = [&](int n) { return StrToFloat(campo(n)); };
    // Field 10 first: ticking "Mostrar Divisas" sets the currency back to MXN, and field 1's
    // currency is chosen after it.
    chk1->SetChecked(SiNo(campo(10)));
    Unit39::SelectComboText(ComboBox1, campo(1));
    if (!campo(2).empty()) {
        CheckBox1->SetChecked(true);
        DateTimePicker1->SetDate(StrToDate(campo(2)));
    } else {
        CheckBox1->SetChecked(false);
        DateTimePicker1->SetDate(Now());
    }
    Unit39::SelectComboText(ComboBox10, campo(3));
    Unit39::SelectComboText(ComboBox6, campo(4));
    Unit39::SelectComboText(ComboBox2, campo(5));
    Unit39::SelectComboText(ComboBox5, campo(6));
    Edit20->SetText(campo(7));
    Unit39::SelectComboText(ComboBox7, campo(8));
    CheckBox6->SetChecked(SiNo(campo(9)));
    Edit4->SetText(campo(11));
    if (numero(12) > 0) {
        CheckBox4->SetChecked(true);
        Edit3->SetText(campo(12));
    } else {
        CheckBox4->SetChecked(false);
        Edit3->SetText("0.0");
    }
    // The branch before the series: the series list searched is the branch's.
    Unit39::SelectComboText(ComboBox4, campo(14));
    LoadSeries();
    Unit39::SelectComboText(ComboBox9, campo(13));
    Edit21->SetText(campo(15));
    if (campo(16) == "11")
        N111Click(N111);
    if (numero(17) > 0) {
        CheckBox2->SetChecked(true);
        TaxRates.Value = numero(17);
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
    if (campo(19) != "0") {
        Unit39::SelectComboText(ComboBox8, campo(19));
        Edit23->SetText(campo(20));
    }
    JvValidateEdit1->SetValue(numero(21));
}

void TForm39::ImportaConcepto(const std::string& linea, int indice) {
    if (Unit8::CountFields(linea, kSeparador) != kCamposConcepto) {
        Aviso("Error en la linea: " + std::to_string(indice));
        return;
    }
    const auto campo = [&](int n) { return Unit8::NthField(linea, kSeparador, n); };
    Unit39::SelectOrAddComboItem(ComboBox3, campo(1));
    Edit13->SetText(campo(2));
    Edit12->SetText(campo(3));
    Edit14->SetText(campo(4));
    issh->SetChecked(SiNo(campo(5)));
    isf->SetChecked(SiNo(campo(6)));
    iepsm->SetChecked(SiNo(campo(7)));
    itemeiva->SetChecked(SiNo(campo(8)));
    itemtiva->SetChecked(SiNo(campo(9)));
    InfoAduana->SetChecked(SiNo(campo(10)));
    ConceptoEnLote lote;
    BitBtn1->Click();
}
