/*
 * Builds three sales chart windows in code: an annual pie, a comparison of up to three yearly
 * lines, and VAT against sales bars. Each constructor sets up the window, creates a chart filling
 * it, adds and colours its series, hooks OnClose and ends by calling LoadData. LoadData refills
 * the series from the data module's data sets through Bind. The globals track the open window of
 * each class and are cleared by its destructor.
 */
#include "ChartWindows.h"

#include "ChildWindows.h"
#include "SalesCharts.h"
#include "TTable.h"
#include "Unit9.h"

// Each global points to the open window of its class. Its destructor clears it only while it still
// points to that window.
TForm30* Form30 = nullptr;
TForm33* Form33 = nullptr;
TForm34* Form34 = nullptr;

namespace {

// Clears the series first, so reloading replaces the points instead of adding to them. A missing
// data set leaves the series empty. Each point is labelled with its month and carries sales, or
// VAT when `vat` is set.
void Bind(TChartSeries* series, TTable* dataSet, bool vat = false) {
    series->Clear();
    if (!dataSet)
        return;
    for (const SalesCharts::TPoint& p : SalesCharts::Points(*dataSet))
        series->Add((vat ? p.iva : p.ventas).ToDouble(), p.mes);
}

// Shared setup for the three windows: name, caption, stays on top of other windows, centred on the
// desktop.
void ChartWindow(TForm* form, const char* name, const char* caption) {
    form->SetName(name);
    form->SetCaption(caption);
    form->SetFormStyle(TFormStyle::fsStayOnTop);
    form->SetPosition(TPosition::poDesktopCenter);
}

// The chart is created with the form as owner and fills its client area.
TChart* FillingChart(TForm* form, const std::string& title) {
    auto* chart = new TChart(form);
    chart->SetAlign(TAlign::alClient);
    chart->SetTitle(title);
    return chart;
}

} // namespace

TForm30::TForm30(TComponent* Owner) : TForm(Owner) {
    ChartWindow(this, "Form30", "Ventas Anuales");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetClientWidth(789);
    SetClientHeight(484);
    DBChart1 = FillingChart(this, "Total de Venta Anual");
    Series1 = DBChart1->AddSeries(TSeriesKind::Pie, "");
    Series1->SetValueFormat("#,##0.00");
    Series1->SetMarksVisible(true);
    Series1->SetColor(clRed);
    OnClose = Handler(this, &TForm30::FormClose);
    DoCreate();
    // Loading comes last, once the series it fills exist.
    LoadData();
}

TForm30::~TForm30() {
    // Another window of this class may have replaced the global, so only this window's own entry
    // is cleared.
    if (Form30 == this)
        Form30 = nullptr;
}

void TForm30::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form30, Action);
}

void TForm30::LoadData() {
    // With no data module, the pie is only cleared.
    Bind(Series1, Data ? Data->ERPVenta_Anual : nullptr);
}

TForm33::TForm33(TComponent* Owner) : TForm(Owner) {
    ChartWindow(this, "Form33", "Comparativo de Ventas");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetClientWidth(813);
    SetClientHeight(521);
    DBChart1 = FillingChart(this, "Comparativo de Ventas");
    Series1 = DBChart1->AddSeries(TSeriesKind::Line, "");
    Series1->SetColor(clRed);
    Series2 = DBChart1->AddSeries(TSeriesKind::Line, "");
    Series2->SetColor(clGreen);
    Series3 = DBChart1->AddSeries(TSeriesKind::Line, "");
    Series3->SetColor(clYellow);
    OnClose = Handler(this, &TForm33::FormClose);
    DoCreate();
    LoadData();
}

TForm33::~TForm33() {
    if (Form33 == this)
        Form33 = nullptr;
}

void TForm33::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form33, Action);
}

void TForm33::LoadData() {
    // Series i takes the i-th yearly data set. Without a data module, all three sets are null and
    // all three series are cleared.
    TTable* sets[3] = {Data ? Data->ERPVenta_CAnual1 : nullptr, Data ? Data->ERPVenta_CAnual2 : nullptr,
                       Data ? Data->ERPVenta_CAnual3 : nullptr};
    TChartSeries* series[3] = {Series1, Series2, Series3};
    for (int i = 0; i < 3; ++i)
        if (series[i])
            Bind(series[i], sets[i]);
}

TForm34::TForm34(TComponent* Owner) : TForm(Owner) {
    ChartWindow(this, "Form34", "Ventas e Impuestos");
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetWidth(820);
    SetHeight(555);
    dbcht1 = FillingChart(this, "Ventas/IVA");
    Serie1 = dbcht1->AddSeries(TSeriesKind::Bar, "IVA");
    Serie1->SetColor(clRed);
    Serie2 = dbcht1->AddSeries(TSeriesKind::Bar, "Ventas");
    Serie2->SetColor(clGreen);
    OnClose = Handler(this, &TForm34::FormClose);
    DoCreate();
    LoadData();
}

TForm34::~TForm34() {
    if (Form34 == this)
        Form34 = nullptr;
}

void TForm34::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form34, Action);
}

void TForm34::LoadData() {
    // Both bar series read the same data set: Serie1 takes its VAT and Serie2 its sales.
    TTable* set = Data ? Data->ERPVentas_IVA2 : nullptr;
    Bind(Serie1, set, true);
    Bind(Serie2, set);
}
