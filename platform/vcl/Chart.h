#pragma once
// Charts: a TChart shows its series as pies, lines or bars with labelled values.

#include "Controls.h"

#include <memory>
#include <string>
#include <vector>

enum class TSeriesKind : uint8_t { Pie, Line, Bar };

class TChart;

class TChartSeries {
public:
    TSeriesKind Kind() const { return m_kind; }
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    // A value with its label; clDefault lets the chart choose the colour.
    int Add(double value, const std::string& label, TColor color = clDefault);
    void Clear();
    int Count() const { return int(m_values.size()); }
    double YValue(int index) const { return m_values.at(size_t(index)); }
    const std::string& Label(int index) const { return m_labels.at(size_t(index)); }
    // The colour of a line or of the bars; clDefault lets the chart choose.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The marks: each value's text drawn beside its point or slice (a pie's as its percentage).
    bool MarksVisible() const { return m_marks; }
    void SetMarksVisible(bool on);
    // The picture of the values in the legend of a pie ("#,##0.00"); empty shows none.
    const std::string& ValueFormat() const { return m_valueFormat; }
    void SetValueFormat(const std::string& picture);

private:
    friend class TChart;
    TChartSeries(TChart* chart, TSeriesKind kind) : m_chart(chart), m_kind(kind) {}
    TChart* m_chart;
    TSeriesKind m_kind;
    std::string m_title;
    std::vector<double> m_values;
    std::vector<std::string> m_labels;
    std::vector<TColor> m_colors;
    TColor m_color = clDefault;
    bool m_marks = false;
    std::string m_valueFormat;
};

class TChart : public TWinControl {
public:
    explicit TChart(TWinControl* parent);
    ~TChart() override;
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    bool LegendVisible() const { return m_legend; }
    void SetLegendVisible(bool on);
    TChartSeries* AddSeries(TSeriesKind kind, const std::string& title);
    int SeriesCount() const { return int(m_series.size()); }
    TChartSeries* Series(int index) const { return m_series.at(size_t(index)).get(); }
    void RemoveAllSeries();
    // Takes the series out of the chart and frees it.
    void RemoveSeries(TChartSeries* series);

    // Draws the chart again from its series; runs after every change.
    void Rebuild();

private:
    std::string m_title;
    bool m_legend = true;
    std::vector<std::unique_ptr<TChartSeries>> m_series;
};
