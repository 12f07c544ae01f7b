#pragma once
// The calendar and clock of the menu "Ver": a month calendar under the main window's bar, at the
// right edge of the work area, with the time under it, refreshed once a minute.

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* Owner);
    ~TForm3() override;

    TMonthCalendar* MonthCalendar1;
    TStaticText* StaticText2;
    TTimer* Timer1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);

private:
    void MuestraHora();
};

extern TForm3* Form3;
