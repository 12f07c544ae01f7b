/*
 * Builds the about box entirely in code. The constructor sets fixed window and label geometry,
 * paints the logo and wires the handlers. DoCreate then runs FormCreate, which fills the captions
 * from the product name, the executable's file version and the memory figure from Data, and
 * finally widens the window when a label reaches past its right margin.
 */
#include "VKTN_ZLQ.h"

#include "ChildWindows.h"
#include "Forms.h"
#include "Program.h"
#include "Unit9.h"

#include <algorithm>

TAboutMe_ZLQ* AboutMe_ZLQ = nullptr;

namespace {
// Room between the text and the window's border.
constexpr int kMargen = 13;
} // namespace

TAboutMe_ZLQ::TAboutMe_ZLQ(TComponent* Owner) : TForm(Owner) {
    SetName("AboutMe_ZLQ");
    SetCaption("Acerca de...");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetColor(clWhite);
    SetClientWidth(463);
    SetClientHeight(159);
    Font().SetStyle({TFontStyle::fsBold});

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(8, 15, 129, 129);
    // The logo is painted at run time, so the box loads no image file.
    DibujaLogo();

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetBounds(150, 12, 300, 16);
    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetBounds(150, 32, 300, 16);
    Label3 = new TLabel(this);
    Label3->SetName("Label3");
    Label3->SetBounds(150, 52, 300, 16);
    Label3->SetCaption("CFD: V3.2");
    Label4 = new TLabel(this);
    Label4->SetName("Label4");
    Label4->SetBounds(150, 76, 300, 48);
    Label4->SetCaption(
        "Distribuido por Quenthora Sistemas Fiscales\nDesarrollado por el equipo de Quenthora\n"
        "Comprobantes Fiscales Digitales por Internet");
    Label5 = new TLabel(this);
    Label5->SetName("Label5");
    Label5->SetBounds(150, 134, 300, 16);

    // Handlers are assigned before DoCreate so that FormCreate runs during construction.
    OnCreate = Handler(this, &TAboutMe_ZLQ::FormCreate);
    OnClose = Handler(this, &TAboutMe_ZLQ::FormClose);
    DoCreate();
}

TAboutMe_ZLQ::~TAboutMe_ZLQ() {
    // The global is cleared only when it refers to this instance.
    if (AboutMe_ZLQ == this)
        AboutMe_ZLQ = nullptr;
}

void TAboutMe_ZLQ::DibujaLogo() {
    TBitmap& logo = Image1->Picture().Bitmap();
    logo.SetSize(129, 129);
    TCanvas& canvas = logo.Canvas();
    canvas.Brush().Color = RGB(16, 64, 128);
    canvas.FillRect({0, 0, 129, 129});
    // A clear brush draws the letter without a background box over the blue fill.
    canvas.Brush().Style = TBrushStyle::bsClear;
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetSize(48);
    canvas.Font().SetStyle({TFontStyle::fsBold});
    canvas.TextOut(36, 24, "Q");
    // Changed reports that the bitmap was painted directly, so the image shows the new pixels.
    Image1->Picture().Changed();
}

void TAboutMe_ZLQ::FormCreate(TObject*) {
    // leeMemoria runs before memoriaTotalMB is read, so each new box reports a fresh figure.
    Data->leeMemoria();
    Label5->SetCaption("Memoria RAM " + std::to_string(Data->memoriaTotalMB) + " MB");
    Label1->SetCaption(std::string("Software: ") + ProductName);
    Label2->SetCaption("Version: " + Data->versionArchivo(Application->ExeName()));
    // The labels fit their captions; with a font wider than the one the sizes were set for, the window grows
    // so that no text touches its right border.
    int derecha = 0;
    // Example: a label at left 150 that measures 320 gives 470; with the 13 margin that is 483,
    // more than 463, so the client width becomes 483.
    for (const TLabel* l : {Label1, Label2, Label3, Label4, Label5})
        derecha = std::max(derecha, l->Left() + l->Width());
    if (derecha + kMargen > ClientWidth())
        SetClientWidth(derecha + kMargen);
}

void TAboutMe_ZLQ::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(AboutMe_ZLQ, Action);
}
