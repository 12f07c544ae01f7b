#pragma once
// "Detalles del Transporte": the dialog of the waybill's transport details. One class for the
// five groups; the mode set before it is shown decides its caption, size, labels and inputs. On
// activation it shows what Unit39::rDetallesTransporte holds for its mode; closing upper-cases
// both boxes and stores the mode's values there. Closing hides it; the waybill makes a new one for
// each opening and frees the previous one.

#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TDetallesTransporteFRM40 : public TForm {
public:
    static constexpr const char* kCaption = "Detalles del Transporte";

    explicit TDetallesTransporteFRM40(TComponent* AOwner);
    ~TDetallesTransporteFRM40() override;

    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TEdit* Edit2;
    TDateTimePicker* DateTimePicker1;

    // 1 origin and destination, 2 driver, 3 plates, 4 goods and weight, 5 date; any other mode is
    // only remembered. Prepares the dialog held in DetallesTransporteFRM40 (this one without it).
    void SetMode(int mode);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TDetallesTransporteFRM40* DetallesTransporteFRM40;

namespace Unit40 {
// The mode last given to SetMode, shared by every instance.
extern int CurrentMode;
} // namespace Unit40
