#pragma once
// The three sales chart windows. Each chart is bound to its data set of the data module and draws
// what that holds: LoadData reads the data set again.

#include "Chart.h"
#include "Forms.h"

class TTable;

// "Ventas Anuales": a pie of the months of one year.
class TForm30 : public TForm {
public:
    explicit TForm30(TComponent* Owner);
    ~TForm30() override;
    TChart* DBChart1;
    TChartSeries* Series1;
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LoadData();
};

// "Comparativo de Ventas": a line per year compared.
class TForm33 : public TForm {
public:
    explicit TForm33(TComponent* Owner);
    ~TForm33() override;
    TChart* DBChart1;
    TChartSeries* Series1; // red, the first year
    TChartSeries* Series2; // green, the second
    TChartSeries* Series3; // yellow, the third
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LoadData();
};

// "Ventas e Impuestos": bars of VAT and sales per month.
class TForm34 : public TForm {
public:
    explicit TForm34(TComponent* Owner);
    ~TForm34() override;
    TChart* dbcht1;
    TChartSeries* Serie1; // "IVA"
    TChartSeries* Serie2; // "Ventas"
    void FormClose(TObject* Sender, TCloseAction& Action);
    void LoadData();
};

extern TForm30* Form30;
extern TForm33* Form33;
extern TForm34* Form34;
