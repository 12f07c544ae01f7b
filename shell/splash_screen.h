#pragma once
// The splash window: shown first, keeps a second instance of the program from running, shows the
// version and goes after 3000 ms, handing over to the company chooser.

#include "AppInstances.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <functional>

class TForm6 : public TForm {
public:
    explicit TForm6(TComponent* Owner);

    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TTimer* Timer1;
    // Owned by the application, so the guard holds for the whole run, after the splash is gone.
    TAppInstances* JvAppInstances1;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormDestroy(TObject* Sender);

private:
    void DrawPicture();
};

extern TForm6* Form6;

namespace splash_screen {
// Shows the company chooser when the splash goes. Without a chooser the program ends there.
extern std::function<void()> ShowCompanyChooser;
// Set while the program block makes the start-up windows (CreateProgramWindows): the splash does
// not go before the chooser it hands over to exists.
extern bool MakingWindows;
} // namespace splash_screen
