#include "Unit3.h"

#include "ChildWindows.h"
#include "Format.h"

#include <algorithm>

TForm3* Form3 = nullptr;

namespace {
// The main window's bar height: the calendar sits right below it, also in the traditional view.
constexpr int kAltoBarra = 113;
} // namespace

TForm3::TForm3(TComponent* Owner) : TForm(Owner) {
    SetName("Form3");
    SetCaption("Calendario SAT");
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);

    MonthCalendar1 = new TMonthCalendar(this);
    MonthCalendar1->SetName("MonthCalendar1");
    MonthCalendar1->SetBounds(0, 0, 228, 160);
    MonthCalendar1->Font().SetSize(7);
    MonthCalendar1->SetAutoSize(true);
    // The clock line goes right under the calendar, whatever size its month takes.
    StaticText2 = new TStaticText(this);
    StaticText2->SetName("StaticText2");
    StaticText2->SetBounds(4, MonthCalendar1->Height() + 4, MonthCalendar1->Width() - 8, 18);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(60000);
    Timer1->OnTimer = Handler(this, &TForm3::Timer1Timer);

    OnCreate = Handler(this, &TForm3::FormCreate);
    OnClose = Handler(this, &TForm3::FormClose);
    DoCreate();
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::FormCreate(TObject*) {
    SetWidth(233);
    SetHeight(206);
    const TRect area = Screen->WorkAreaRect();
    SetTop(area.Top + kAltoBarra);
    SetLeft(area.Width() - Width());
    Show();
    SetWidth(MonthCalendar1->Width() + 5);
    // Tall enough for the calendar and the clock line under it.
    SetClientHeight(std::max(ClientHeight(), StaticText2->Top() + StaticText2->Height() + 4));
    MuestraHora();
    MonthCalendar1->SetDate(Date());
}

void TForm3::MuestraHora() {
    StaticText2->SetCaption("Hora: " + FormatDateTime(FormatSettings.LongTimeFormat, Now()));
}

void TForm3::Timer1Timer(TObject*) {
    MuestraHora();
}

void TForm3::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form3, Action);
}
