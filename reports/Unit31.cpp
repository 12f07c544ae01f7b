/*
 * Builds the "Graficos ERP" window in code: three boxes, each with year lists and a "Ver Gráfico"
 * button. FormCreate fills each list with a leading placeholder entry followed by the company's
 * years. Each button turns the chosen year into month sales and fills one or more chart tables of
 * the data module with them. It then opens the chart window that reads those tables. The global
 * Form31 points at the open window and is cleared by the destructor.
 */
#include "Unit31.h"

#include "ChartWindows.h"
#include "ChildWindows.h"
#include "SalesCharts.h"
#include "Unit9.h"

using namespace SalesCharts;

TForm31* Form31 = nullptr;

namespace {

// The drop-down-list style lets the user pick only listed entries, never type a year.
TComboBox* YearList(TWinControl* parent, int x, int y, int width) {
    auto* list = new TComboBox(parent);
    list->SetStyle(TComboBoxStyle::csDropDownList);
    list->SetBounds(x, y, width, 21);
    return list;
}

void YearLabel(TWinControl* parent, int y) {
    auto* label = new TLabel(parent);
    label->SetCaption("Año:");
    label->SetBounds(8, y + 3, 28, 16);
}

TBitBtn* ChartButton(TWinControl* parent, int x, int y) {
    auto* button = new TBitBtn(parent);
    button->SetCaption("Ver Gráfico");
    button->SetBounds(x, y, 90, 25);
    return button;
}

// Every box sits at left 6 and is 354 wide, which fills the 366-pixel client width with 6 pixels
// on each side.
TGroupBox* Group(TWinControl* parent, const char* caption, int top, int height) {
    auto* box = new TGroupBox(parent);
    box->SetCaption(caption);
    box->SetBounds(6, top, 354, height);
    return box;
}

} // namespace

TForm31::TForm31(TComponent* Owner) : TForm(Owner) {
    SetName("Form31");
    SetCaption("Graficos ERP");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(366);
    SetClientHeight(217);
    Font().SetSize(8);

    // The three comparison lists take the width of their box, with their button below them.
    GroupBox1 = Group(this, "Ventas Anuales", 2, 60);
    YearLabel(GroupBox1, 24);
    ComboBox1 = YearList(GroupBox1, 38, 24, 130);
    BitBtn1 = ChartButton(GroupBox1, 256, 22);
    GroupBox2 = Group(this, "Ventas Anuales Comparativo", 64, 88);
    YearLabel(GroupBox2, 24);
    cbb1 = YearList(GroupBox2, 38, 24, 102);
    cbb2 = YearList(GroupBox2, 143, 24, 102);
    cbb3 = YearList(GroupBox2, 248, 24, 102);
    btn1 = ChartButton(GroupBox2, 256, 54);
    GroupBox3 = Group(this, "Ventas vs IVA", 154, 60);
    YearLabel(GroupBox3, 24);
    cbb4 = YearList(GroupBox3, 38, 24, 130);
    btn2 = ChartButton(GroupBox3, 256, 22);

    BitBtn1->OnClick = Handler(this, &TForm31::BitBtn1Click);
    btn1->OnClick = Handler(this, &TForm31::btn1Click);
    btn2->OnClick = Handler(this, &TForm31::btn2Click);
    OnCreate = Handler(this, &TForm31::FormCreate);
    OnClose = Handler(this, &TForm31::FormClose);
    DoCreate();
}

// Clears the global only when it still points at this window, so destroying an older instance
// leaves a newer one reachable.
TForm31::~TForm31() {
    if (Form31 == this)
        Form31 = nullptr;
}

std::string TForm31::MonthName(int month) {
    return SalesCharts::MonthName(month);
}

// Index 0 of every list is its placeholder: kChooseOne for the single-year lists, kSkipYear for
// the comparison ones. Without an open company the lists hold only that placeholder; otherwise the
// years follow in the same order in all five lists.
void TForm31::FormCreate(TObject*) {
    for (TComboBox* list : {ComboBox1, cbb4})
        list->Items().Add(kChooseOne);
    for (TComboBox* list : {cbb1, cbb2, cbb3})
        list->Items().Add(kSkipYear);
    if (Data)
        for (const std::string& year : Years(*Data->QNTDB, Data->claveEmpresa))
            for (TComboBox* list : {ComboBox1, cbb1, cbb2, cbb3, cbb4})
                list->Items().Add(year);
    for (TComboBox* list : {ComboBox1, cbb1, cbb2, cbb3, cbb4})
        list->SetItemIndex(0);
}

void TForm31::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form31, Action);
}

// Index 0 (the placeholder) or -1 (nothing chosen) does nothing. The table is filled before the
// chart window is shown and told to LoadData, so the chart reads the new rows.
void TForm31::BitBtn1Click(TObject*) {
    if (ComboBox1->ItemIndex() <= 0 || !Data)
        return;
    Fill(*Data->ERPVenta_Anual, MonthSales(*Data->QNTDB, Data->claveEmpresa, ComboBox1->Text()));
    ShowSingleWindow(Form30);
    Form30->LoadData();
}

void TForm31::btn1Click(TObject*) {
    if (!Data)
        return;
    TComboBox* lists[3] = {cbb1, cbb2, cbb3};
    std::array<std::string, 3> chosen{cbb1->Text(), cbb2->Text(), cbb3->Text()};
    DropRepeatedYears(chosen);
    TTable* sets[3] = {Data->ERPVenta_CAnual1, Data->ERPVenta_CAnual2, Data->ERPVenta_CAnual3};
    for (int i = 0; i < 3; ++i) {
        // A slot still on kSkipYear after DropRepeatedYears gets no data, and its list goes back
        // to the placeholder.
        if (chosen[size_t(i)] == kSkipYear) {
            lists[i]->SetItemIndex(0);
            continue;
        }
        Fill(*sets[i], MonthSales(*Data->QNTDB, Data->claveEmpresa, chosen[size_t(i)]));
    }
    // The chart window is deleted and built anew on every click, before its series titles are set
    // from the chosen years.
    delete Form33;
    Form33 = new TForm33(Application);
    Form33->Series3->SetTitle(chosen[2]);
    Form33->Series2->SetTitle(chosen[1]);
    Form33->Series1->SetTitle(chosen[0]);
    TChartSeries** series[3] = {&Form33->Series1, &Form33->Series2, &Form33->Series3};
    for (int i = 2; i >= 0; --i)
        if (chosen[size_t(i)] == kSkipYear) {
            // The Form33 field is set to null so it no longer names a series taken off the chart.
            Form33->DBChart1->RemoveSeries(*series[i]);
            *series[i] = nullptr;
        }
    // One line compares nothing: the window stays hidden.
    if (Form33->DBChart1->SeriesCount() > 1)
        Form33->Show();
}

void TForm31::btn2Click(TObject*) {
    if (cbb4->ItemIndex() <= 0 || !Data)
        return;
    Fill(*Data->ERPVentas_IVA2, MonthSales(*Data->QNTDB, Data->claveEmpresa, cbb4->Text()));
    ShowSingleWindow(Form34);
    Form34->LoadData();
}

void ShowForm31() {
    ShowSingleWindow(Form31);
    Form31->BringToFront();
}
