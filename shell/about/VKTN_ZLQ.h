#pragma once
// The about box: the product, the running version, the CFDI version, the credits and the machine's
// physical memory.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TAboutMe_ZLQ : public TForm {
public:
    explicit TAboutMe_ZLQ(TComponent* Owner);
    ~TAboutMe_ZLQ() override;

    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void DibujaLogo();
};

extern TAboutMe_ZLQ* AboutMe_ZLQ;
