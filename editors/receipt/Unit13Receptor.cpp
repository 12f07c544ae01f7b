// The receipt editor's look-ups: clients by name and RFC through the client catalogue, the
// concept text through the concept catalogue, the sale types with their generic receptors, and
// the client window in its capture and register modes. Typed text reaches the database only as
// bound values.

#include "Unit13.h"

#include "CatalogoClientes.h"
#include "ClientLookupLists.h"
#include "ConceptCatalogue.h"
#include "DialogService.h"
#include "EditorControls.h"
#include "Format.h"
#include "ReceptorEditor.h"
#include "Unit21.h"
#include "Unit9.h"
#include "Utf8.h"

void TForm13::Edit1KeyUp(TObject*, uint16_t& Key, TShiftState) {
    BuscaClientesPorNombre(*this, Key);
}

void TForm13::Edit2KeyUp(TObject*, uint16_t& Key, TShiftState) {
    BuscaClientesPorRfc(*this, Key);
}

void TForm13::Memo1KeyUp(TObject*, uint16_t& Key, TShiftState) {
    // Only F1 or F10 search, and only while a database is open. The two client lists are hidden
    // first, so only the concept list shows the catalogue matches for the memo's text.
    if ((Key != VK_F1 && Key != VK_F10) || !Data)
        return;
    ListBox2->SetVisible(false);
    ListBox1->SetVisible(false);
    LlenaListaBusqueda(ListBox3, TCatalogoConceptos(*Data->QNTDB).Busca(Memo1->Text()));
}

void TForm13::Edit1DblClick(TObject*) {
    AbreListaBusqueda(ListBox1);
}

void TForm13::Edit2DblClick(TObject*) {
    AbreListaBusqueda(ListBox2);
}

void TForm13::ListBox1DblClick(TObject*) {
    TomaClienteDeLista(*this, ListBox1, Edit1, ClaveCliente::Nombre);
}

void TForm13::ListBox2DblClick(TObject*) {
    // Only when a client was taken from the RFC list does a name box still reading "N/A" get
    // emptied.
    if (TomaClienteDeLista(*this, ListBox2, Edit2, ClaveCliente::Rfc) && Edit1->Text() == "N/A")
        Edit1->Clear();
}

void TForm13::ListBox3DblClick(TObject*) {
    ListBox3->SetVisible(false);
    // ItemIndex is -1 when nothing is selected. The list is already hidden then, and the memo
    // keeps its text.
    const int i = ListBox3->ItemIndex();
    if (i < 0)
        return;
    Memo1->SetText(ListBox3->Items()[i]);
    // Guarded by CanFocus, so a hidden or disabled memo is not asked to take focus.
    if (Memo1->CanFocus())
        Memo1->SetFocus();
}

void TForm13::ApplicationEvents1ShortCut(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        ListBox1->SetVisible(false);
        ListBox2->SetVisible(false);
        ListBox3->SetVisible(false);
    }
}

// The false flag opens the client window in register mode; AbreClienteCaptura passes true for
// capture mode.
void TForm13::AbreClienteRegistro() {
    AbreClienteDeEditor(this, ClientWindow, false);
}

void TForm13::AbreClienteCaptura() {
    AbreClienteDeEditor(this, ClientWindow, true);
}

void TForm13::Edit2KeyPress(TObject*, char32_t& Key) {
    // Register mode opens only when RfcPorRegistrar reports, for this key, an RFC that calls for
    // it.
    if (RfcPorRegistrar(*this, Edit2, Key))
        AbreClienteRegistro();
}

void TForm13::SpeedButton1Click(TObject*) {
    // Needs the clientes permission, as well as an open database.
    if (Data && Data->verificaAcceso(TPermiso::clientes))
        AbreClienteRegistro();
}

void TForm13::ComboBox2Change(TObject*) {
    // Every change of sale type starts from an empty receptor and name. Index 1 sets up the public
    // sale. Index 2 puts a fixed RFC in a locked box and opens the client window in capture mode.
    // Any other index, including -1, empties the RFC and makes it editable again. Totals are
    // recomputed in each case, before the address is shown.
    ResetReceptor();
    Edit1->Clear();
    switch (ComboBox2->ItemIndex()) {
    case 1:
        PoneVentaAlPublico(*this);
        RecalculateTotals();
        break;
    case 2:
        Edit2->SetText("XEXX010101000");
        Edit2->SetEnabled(false);
        RecalculateTotals();
        AbreClienteCaptura();
        break;
    default:
        Edit2->Clear();
        Edit2->SetEnabled(true);
        RecalculateTotals();
        break;
    }
    ShowReceptorAddress();
}
