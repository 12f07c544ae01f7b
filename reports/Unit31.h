#pragma once
// "Graficos ERP": the year lists and the three "Ver Gráfico" buttons that fill the chart data sets
// and open the sales charts.

#include "Forms.h"
#include "StdCtrls.h"

#include <array>

class TForm31 : public TForm {
public:
    explicit TForm31(TComponent* Owner);
    ~TForm31() override;

    TGroupBox* GroupBox1; // "Ventas Anuales"
    TComboBox* ComboBox1;
    TBitBtn* BitBtn1;
    TGroupBox* GroupBox2; // "Ventas Anuales Comparativo"
    TComboBox* cbb1;      // the three comparison years
    TComboBox* cbb2;
    TComboBox* cbb3;
    TBitBtn* btn1;
    TGroupBox* GroupBox3; // "Ventas vs IVA"
    TComboBox* cbb4;      // the VAT year
    TBitBtn* btn2;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);
    void btn1Click(TObject* Sender);
    void btn2Click(TObject* Sender);

    static std::string MonthName(int month);
};

extern TForm31* Form31;

// "Graficos" of the main window: creates the window on first use and shows it.
void ShowForm31();
