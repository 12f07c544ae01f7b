/*
 * Provides the "Detalles del Transporte" dialog, which edits one of five groups of transport
 * details chosen by a mode from 1 to 5. SetMode stores the mode in Unit40::CurrentMode and
 * reshapes the dialog's caption, size and controls. FormActivate loads that group's fields from
 * Unit39::rDetallesTransporte, and FormClose writes them back in capitals, building the combined
 * origin-destination and goods-weight texts. SetMode must therefore run before the dialog is
 * activated.
 */
#include "Unit40.h"

#include "EditorControls.h"
#include "Format.h"
#include "KeyFilter.h"
#include "Unit39State.h"

// Points to the shared dialog instance; the destructor resets it only when it points at the
// instance being destroyed.
TDetallesTransporteFRM40* DetallesTransporteFRM40 = nullptr;

namespace Unit40 {
// Stays 0 until SetMode runs; with 0, activating and closing the dialog touch nothing.
int CurrentMode = 0;
}

namespace {

// Names, places and plates: capitals, Ñ, digits, blank, "-" and ","; accented vowels refused.
const KeyRule kLugar =
    KeyRule::Upper(KeyChars::Letters + KeyChars::Digits + KeyChars::Space + KeyChars::Backspace + U"-,");

// The waybill forces the short date "d/m/yyyy".
constexpr const char* kFecha = "d/m/yyyy";

} // namespace

TDetallesTransporteFRM40::TDetallesTransporteFRM40(TComponent* AOwner) : TForm(AOwner) {
    SetName("DetallesTransporteFRM40");
    SetCaption(kCaption);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(424);
    SetClientHeight(100);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetAlign(TAlign::alClient);
    Label1 = EtiquetaEn(GroupBox1, "", 8, 16);
    Edit1 = CajaEn(GroupBox1, 24, 32, 393);
    Label2 = EtiquetaEn(GroupBox1, "", 8, 56);
    Edit2 = CajaEn(GroupBox1, 24, 72, 393);
    for (TLabel* l : {Label1, Label2})
        l->Font().SetStyle({TFontStyle::fsBold});
    for (TEdit* e : {Edit1, Edit2})
        e->SetHeight(21);
    // The picker sits at top 108, below the 100-pixel client area, until mode 5 moves it up to 32.
    DateTimePicker1 = new TDateTimePicker(GroupBox1);
    DateTimePicker1->SetBounds(24, 108, 393, 21);

    // Edit1 accepts only capitals, digits, blank, '-' and ','; Edit2 takes any character in
    // capitals.
    AttachKeyRule(Edit1, kLugar);
    AttachKeyRule(Edit2, KeyRule::UpperAny());
    OnActivate = Handler(this, &TDetallesTransporteFRM40::FormActivate);
    OnClose = Handler(this, &TDetallesTransporteFRM40::FormClose);
}

TDetallesTransporteFRM40::~TDetallesTransporteFRM40() {
    if (DetallesTransporteFRM40 == this)
        DetallesTransporteFRM40 = nullptr;
}

void TDetallesTransporteFRM40::SetMode(int mode) {
    // The mode is stored before the range check, so an out-of-range mode leaves the layout
    // unchanged and makes FormActivate and FormClose do nothing.
    Unit40::CurrentMode = mode;
    // The layout goes to the shared instance when there is one, and to this dialog otherwise.
    TDetallesTransporteFRM40* d = DetallesTransporteFRM40 ? DetallesTransporteFRM40 : this;
    struct Modo {
        const char* sufijo;
        int ancho, alto;
        const char* etiqueta1;
        const char* etiqueta2; // nullptr: Label2 hidden
        int anchoEdit1;        // 0: Edit1 hidden
        bool edit2;
        bool fecha;
    };
    static const Modo modos[] = {
        {" - Origen y Destino", 450, 146, "Origen", "Destino", 393, true, false},
        {" - Chofer", 450, 95, "Nombre del Chofer", nullptr, 393, true, false},
        {" - Matricula del Vehículo", 553, 95, "Matriculas separadas por comas", nullptr, 496, false, false},
        {" - Mercancia Transportada", 450, 146, "Mercancia", "Peso", 393, true, false},
        {" - Fecha del Transporte", 450, 95, "Fecha", nullptr, 0, false, true},
    };
    if (mode < 1 || mode > 5)
        return;
    const Modo& m = modos[mode - 1];
    // The caption is built from the design caption, so a reused dialog never carries two suffixes.
    d->SetCaption(std::string(kCaption) + m.sufijo);
    d->SetWidth(m.ancho);
    d->SetHeight(m.alto);
    d->Label1->SetCaption(m.etiqueta1);
    d->Label2->SetVisible(m.etiqueta2 != nullptr);
    d->Label2->SetCaption(m.etiqueta2 ? m.etiqueta2 : "");
    d->Edit1->SetVisible(m.anchoEdit1 > 0);
    if (m.anchoEdit1 > 0)
        d->Edit1->SetWidth(m.anchoEdit1);
    // Mode 2 leaves Edit2 where it was designed: the window's height cuts it off.
    d->Edit2->SetVisible(m.edit2);
    d->DateTimePicker1->SetVisible(m.fecha);
    if (m.fecha) {
        d->DateTimePicker1->SetTop(32);
        d->DateTimePicker1->SetLeft(24);
        // The picker starts at the current time; a later FormActivate replaces it with the stored
        // date when that date parses.
        d->DateTimePicker1->SetDateTime(Now());
    }
}

void TDetallesTransporteFRM40::FormActivate(TObject*) {
    const TDetallesTransporte& r = Unit39::rDetallesTransporte;
    switch (Unit40::CurrentMode) {
    case 1:
        Edit1->SetText(r.origen);
        Edit2->SetText(r.destino);
        break;
    case 2:
        Edit1->SetText(r.chofer);
        break;
    case 3:
        Edit1->SetText(r.matriculas);
        break;
    case 4:
        Edit1->SetText(r.mercancia);
        Edit2->SetText(r.peso);
        break;
    case 5: {
        TDateTime fecha = 0;
        // An empty or unreadable stored date leaves the picker's value as it is.
        if (!r.fecha.empty() && TryStrToDate(r.fecha, fecha))
            DateTimePicker1->SetDate(fecha);
        break;
    }
    default:
        break;
    }
}

void TDetallesTransporteFRM40::FormClose(TObject*, TCloseAction&) {
    // Both boxes are put in capitals even when hidden; in modes 2 and 3 only Edit1's text is
    // stored.
    Edit1->SetText(AnsiUpperCase(Edit1->Text()));
    Edit2->SetText(AnsiUpperCase(Edit2->Text()));
    TDetallesTransporte& r = Unit39::rDetallesTransporte;
    switch (Unit40::CurrentMode) {
    case 1:
        r.origen = Edit1->Text();
        r.destino = Edit2->Text();
        // "MONTERREY" and "PUEBLA" give "MONTERREY, PUEBLA"; two empty boxes still store ", ".
        r.origenDestino = Edit1->Text() + ", " + Edit2->Text();
        break;
    case 2:
        r.chofer = Edit1->Text();
        break;
    case 3:
        r.matriculas = Edit1->Text();
        break;
    case 4:
        r.mercancia = Edit1->Text();
        r.peso = Edit2->Text();
        r.mercanciaPeso = Edit1->Text() + ", " + Edit2->Text();
        break;
    case 5:
        // Stored in the short form, with the day and month without leading zeros.
        r.fecha = FormatDateTime(kFecha, DateTimePicker1->Date());
        break;
    default:
        break;
    }
}
