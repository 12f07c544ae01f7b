/*
 * Edits the four exchange rates. The constructor builds the four rate boxes through one lambda,
 * and FormCreate fills them from the stored rates when the file exists. Guardar converts all four
 * texts and writes them back in one step. Typing is held to digits and one point by the shared key
 * rule together with Edit2KeyPress, and Edit2Exit passes a box's text through NormalizeRateText
 * when focus leaves it. Form5 points at the one open window, and the destructor clears it.
 */
#include "Unit5.h"

#include "ChildWindows.h"
#include "ExchangeRates.h"
#include "KeyFilter.h"
#include "Program.h"

TForm5* Form5 = nullptr;

namespace {
// Digits and one decimal point; the second point is refused by the handler itself.
const KeyRule kRateKeys = KeyRule::Upper(KeyChars::Digits + U"." + KeyChars::Backspace);
} // namespace

TForm5::TForm5(TComponent* Owner) : TForm(Owner) {
    SetName("Form5");
    SetCaption("Divisas");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(190);
    Font().SetStyle({TFontStyle::fsBold});

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetCaption("&Guardar");
    Action1->OnExecute = Handler(this, &TForm5::Action1Execute);
    Action2 = new TAction(ActionList1);
    Action2->SetCaption("&Cancelar");
    Action2->OnExecute = Handler(this, &TForm5::Action2Execute);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetHeight(40);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Tipo de Cambio");
    GroupBox1->SetBounds(8, 46, 404, 136);
    GroupBox2 = new TGroupBox(GroupBox1);
    GroupBox2->SetCaption("Dolar Estadounidense USD");
    GroupBox2->SetBounds(8, 20, 190, 106);
    GroupBox3 = new TGroupBox(GroupBox1);
    GroupBox3->SetCaption("Euro EUR");
    GroupBox3->SetBounds(206, 20, 190, 106);

    // Each call makes one label with its box 18 pixels below it inside the group; a group's two
    // rows sit at tops 22 and 62. All four boxes share the exit and key handlers, which find their
    // box through Sender.
    auto rateBox = [this](TGroupBox* group, TLabel*& label, TEdit*& edit, const char* caption, int top) {
        label = new TLabel(group);
        label->SetCaption(caption);
        label->SetBounds(10, top, 170, 16);
        edit = new TEdit(group);
        edit->SetBounds(10, top + 18, 170, 22);
        edit->SetMaxLength(10);
        edit->SetText("0.0");
        edit->OnExit = Handler(this, &TForm5::Edit2Exit);
        edit->OnKeyPress = Handler(this, &TForm5::Edit2KeyPress);
        // Entering empties the box for a new rate; left untouched, it shows the stored one again.
        AttachKeyRule(edit, KeyRule(kRateKeys).EmptyOnEnter());
    };
    rateBox(GroupBox2, Label1, Edit1, "Precio de Venta", 22);
    rateBox(GroupBox2, Label2, Edit2, "Precio de Compra", 62);
    rateBox(GroupBox3, Label3, Edit3, "Precio de Venta", 22);
    rateBox(GroupBox3, Label4, Edit4, "Precio de Compra", 62);

    OnCreate = Handler(this, &TForm5::FormCreate);
    OnClose = Handler(this, &TForm5::FormClose);
    DoCreate();
}

TForm5::~TForm5() {
    if (Form5 == this)
        Form5 = nullptr;
}

// Without the rates file the boxes keep 0.0. Edit2 holds the USD purchase and Edit3 the EUR sale,
// so the edit numbers do not follow the sale and purchase order.
void TForm5::FormCreate(TObject*) {
    const std::string folder = ProgramFolder();
    if (!ExchangeRates::FileExists(folder))
        return;
    const ExchangeRates rates = ExchangeRates::Read(folder);
    Edit1->SetText(FormatRate(rates.ventaUSD));
    Edit3->SetText(FormatRate(rates.ventaEUR));
    Edit2->SetText(FormatRate(rates.compraUSD));
    Edit4->SetText(FormatRate(rates.compraEUR));
}

void TForm5::Action1Execute(TObject*) {
    // Every box is converted before the first key is written, so a box that does not convert
    // leaves the file as it was.
    const ExchangeRateValues values =
        ExchangeRateValues::FromTexts(Edit1->Text(), Edit3->Text(), Edit2->Text(), Edit4->Text());
    // The texts go in as USD sale, EUR sale, USD purchase, EUR purchase, the same fields
    // FormCreate read them from.
    values.Write(ProgramFolder());
    Dialogs().MessageBox(std::string(ProductName) + " Divisas", "Configuración Guardada", MsgIcon::Warning,
                         MsgButtons::Ok);
}

void TForm5::Action2Execute(TObject*) {
    Close();
}

void TForm5::Edit2Exit(TObject* Sender) {
    if (auto* edit = dynamic_cast<TEdit*>(Sender))
        edit->SetText(NormalizeRateText(edit->Text()));
}

void TForm5::Edit2KeyPress(TObject* Sender, char32_t& Key) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    // With 1.5 already in the box, a typed point becomes key 0 and is dropped; every other key is
    // left to the key rule.
    if (Key == U'.' && edit && edit->Text().find('.') != std::string::npos)
        Key = 0;
}

void TForm5::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form5, Action);
}

void ShowForm5() {
    ShowSingleWindow(Form5);
}
