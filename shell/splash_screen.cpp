#include "splash_screen.h"

#include "Program.h"
#include "VersionInfo.h"

TForm6* Form6 = nullptr;

namespace splash_screen {
std::function<void()> ShowCompanyChooser;
bool MakingWindows = false;
} // namespace splash_screen

TForm6::TForm6(TComponent* Owner) : TForm(Owner) {
    SetName("Form6");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(519);
    SetClientHeight(318);
    SetColor(clBtnHighlight);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetAlign(TAlign::alClient);
    Image1->SetStretch(true);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetBounds(32, 236, 300, 24);
    Label1->Font().SetColor(clWhite);
    Label1->Font().SetSize(14);
    Label1->Font().SetStyle({TFontStyle::fsBold});
    Label1->SetCaption("Quenthora Timbrado 2011");

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetBounds(32, 272, 300, 16);
    Label2->Font().SetColor(clWhite);
    Label2->Font().SetStyle({TFontStyle::fsBold});
    Label2->SetCaption("Versión:");

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(3000);
    Timer1->SetEnabled(true);
    Timer1->OnTimer = Handler(this, &TForm6::Timer1Timer);

    // A second start hands over to the running instance and ends before any window shows.
    JvAppInstances1 = new TAppInstances(Application);
    if (!JvAppInstances1->Check(ProgramFolder(), {Application->ExeName()})) {
        Timer1->SetEnabled(false);
        Application->SetShowMainForm(false);
        Application->Terminate();
    }

    DrawPicture();
    OnCreate = Handler(this, &TForm6::FormCreate);
    OnDestroy = Handler(this, &TForm6::FormDestroy);
    DoCreate();
}

void TForm6::DrawPicture() {
    TBitmap& picture = Image1->Picture().Bitmap();
    picture.SetSize(519, 318);
    TCanvas& canvas = picture.Canvas();
    // Bands from deep to light blue behind the two white lines of text.
    const int bands = 16;
    for (int i = 0; i < bands; ++i) {
        canvas.Brush().Color = RGB(8 + i * 3, 40 + i * 6, 96 + i * 8);
        canvas.FillRect({0, i * 318 / bands, 519, (i + 1) * 318 / bands});
    }
    canvas.Brush().Style = TBrushStyle::bsClear;
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetSize(40);
    canvas.Font().SetStyle({TFontStyle::fsBold});
    canvas.TextOut(32, 120, ProductName);
    canvas.Pen().Color = clWhite;
    canvas.Pen().Width = 2;
    canvas.MoveTo(32, 196);
    canvas.LineTo(487, 196);
    Image1->Picture().Changed();
}

void TForm6::FormCreate(TObject*) {
    SetAlphaBlend(true);
    SetAlphaBlendValue(255);
    Application->SetTitle(ProductName);
    SetCaption(ProductName);
    Label2->SetCaption("Versión: " + versionExe());
}

void TForm6::Timer1Timer(TObject*) {
    // A box shown over the splash (a first start's questions) is answered before the splash goes,
    // and the windows behind it are all made (the chooser it hands over to among them): the timer
    // comes back.
    if (Application->ModalShowing() || splash_screen::MakingWindows)
        return;
    Timer1->SetEnabled(false);
    Free();
}

void TForm6::FormDestroy(TObject*) {
    if (Form6 == this)
        Form6 = nullptr;
    // The application frees a splash that never went (a second instance); nothing follows then.
    if (Application->Terminated())
        return;
    if (splash_screen::ShowCompanyChooser)
        splash_screen::ShowCompanyChooser();
    else
        Application->Terminate();
}
