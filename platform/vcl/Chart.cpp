/*
 * Draws a chart control by keeping each series' values, labels and colours in plain vectors and
 * building a whole new QChart from them on every change. Each TChartSeries setter stores its field
 * and then calls its owning TChart's Rebuild. TChart owns its series through unique pointers, so a
 * series pointer stays usable until that series is removed or the chart is freed. Rebuild makes
 * two passes over the series. The first gathers the category labels and the value range that the
 * axes share; the second turns each pie and line into its own Qt series and groups all bar series
 * into one bar series.
 */
#include "Chart.h"

#include "Format.h"
#include "VclPrivate.h"

#include <QLegendMarker>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>

void TChartSeries::SetTitle(const std::string& title) {
    m_title = title;
    m_chart->Rebuild();
}

int TChartSeries::Add(double value, const std::string& label, TColor color) {
    m_values.push_back(value);
    m_labels.push_back(label);
    m_colors.push_back(color);
    m_chart->Rebuild();
    // The index of the value just added: the third value added to an empty series returns 2.
    return Count() - 1;
}

void TChartSeries::SetColor(TColor color) {
    m_color = color;
    m_chart->Rebuild();
}

void TChartSeries::SetMarksVisible(bool on) {
    m_marks = on;
    m_chart->Rebuild();
}

void TChartSeries::SetValueFormat(const std::string& picture) {
    m_valueFormat = picture;
    m_chart->Rebuild();
}

void TChartSeries::Clear() {
    m_values.clear();
    m_labels.clear();
    m_colors.clear();
    m_chart->Rebuild();
}

TChart::TChart(TWinControl* parent) : TWinControl(parent, (vcl::EnsureQtApplication(), new QChartView)) {
    static_cast<QChartView*>(Widget())->setRenderHint(QPainter::Antialiasing);
    SetBounds(Left(), Top(), 400, 250);
    Rebuild();
}

TChart::~TChart() = default;

void TChart::SetTitle(const std::string& title) {
    m_title = title;
    Rebuild();
}

void TChart::SetLegendVisible(bool on) {
    m_legend = on;
    Rebuild();
}

TChartSeries* TChart::AddSeries(TSeriesKind kind, const std::string& title) {
    // Built with new rather than make_unique because the series constructor is private and only
    // TChart, as a friend, may call it.
    m_series.push_back(std::unique_ptr<TChartSeries>(new TChartSeries(this, kind)));
    // The title is written directly, so only the Rebuild below runs and SetTitle does not add a
    // second one.
    m_series.back()->m_title = title;
    Rebuild();
    return m_series.back().get();
}

void TChart::RemoveAllSeries() {
    m_series.clear();
    Rebuild();
}

// A pointer that is not one of this chart's series removes nothing, but the chart is still
// rebuilt. Erasing frees the series, so the caller's pointer must not be used afterwards.
void TChart::RemoveSeries(TChartSeries* series) {
    for (auto it = m_series.begin(); it != m_series.end(); ++it)
        if (it->get() == series) {
            m_series.erase(it);
            break;
        }
    Rebuild();
}

void TChart::Rebuild() {
    auto* chart = new QChart;
    chart->setTitle(vcl::Q(m_title));
    chart->legend()->setVisible(m_legend);
    QStringList categories;
    // Both limits start at 0, so the value axis always includes zero: values 3 and 7 give 0 to 7,
    // and values -2 and 5 give -2 to 5.
    double low = 0, high = 0;
    bool needAxes = false;
    QBarSeries* bars = nullptr;
    for (const auto& s : m_series) {
        for (size_t i = 0; i < s->m_labels.size(); ++i) {
            // Categories come from the labels by position, across all series. Labels Jan and Feb
            // in one series and x, y and z in another give Jan, Feb and z, because only a position
            // that has no name yet adds a label.
            if (int(i) >= categories.size())
                categories << vcl::Q(s->m_labels[i]);
            low = std::min(low, s->m_values[i]);
            high = std::max(high, s->m_values[i]);
        }
    }
    auto* x = new QBarCategoryAxis;
    // An axis with no categories gets a single empty one.
    x->append(categories.isEmpty() ? QStringList{""} : categories);
    auto* y = new QValueAxis;
    // With no spread, for example when every value is 0 or there are no values, the range becomes
    // low to low + 1, here 0 to 1.
    y->setRange(low, high > low ? high : low + 1);
    for (const auto& s : m_series) {
        switch (s->m_kind) {
        case TSeriesKind::Pie: {
            auto* pie = new QPieSeries;
            pie->setName(vcl::Q(s->m_title));
            double sum = 0;
            for (double v : s->m_values)
                sum += v;
            for (size_t i = 0; i < s->m_values.size(); ++i) {
                QPieSlice* slice = pie->append(vcl::Q(s->m_labels[i]), s->m_values[i]);
                // Only pie slices take a colour for each value; lines and bars use one colour for
                // the whole series.
                if (s->m_colors[i] != clDefault)
                    slice->setColor(vcl::ToQColor(s->m_colors[i]));
            }
            chart->addSeries(pie);
            // The legend names each slice with its value; the marks give its share of the whole.
            const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
            for (size_t i = 0; i < s->m_values.size(); ++i) {
                QPieSlice* slice = pie->slices().at(qsizetype(i));
                // With a value format, the legend entry is the label, three spaces and the
                // formatted value; without one, it is the label alone.
                const std::string value = s->m_valueFormat.empty()
                                              ? std::string()
                                              : "   " + FormatFloat(s->m_valueFormat, s->m_values[i]);
                if (qsizetype(i) < markers.size())
                    markers.at(qsizetype(i))->setLabel(vcl::Q(s->m_labels[i] + value));
                if (s->m_marks) {
                    // Each slice's share in percent: values 1 and 3 give a sum of 4 and the marks
                    // "25 %" and "75 %". A zero sum shows 0.
                    const double share = sum != 0 ? s->m_values[i] * 100 / sum : 0;
                    slice->setLabel(vcl::Q(FormatFloat("0", share) + " %"));
                    slice->setLabelVisible(true);
                    slice->setLabelArmLengthFactor(0.08);
                }
            }
            break;
        }
        case TSeriesKind::Line: {
            auto* line = new QLineSeries;
            line->setName(vcl::Q(s->m_title));
            for (size_t i = 0; i < s->m_values.size(); ++i)
                line->append(double(i), s->m_values[i]);
            // The series colour wins; otherwise the colour given with the first value is used, and
            // with neither the chart picks one.
            if (s->m_color != clDefault)
                line->setColor(vcl::ToQColor(s->m_color));
            else if (!s->m_colors.empty() && s->m_colors.front() != clDefault)
                line->setColor(vcl::ToQColor(s->m_colors.front()));
            line->setPointLabelsVisible(s->m_marks);
            chart->addSeries(line);
            needAxes = true;
            break;
        }
        case TSeriesKind::Bar: {
            // The bar series stand side by side in each category.
            if (!bars) {
                bars = new QBarSeries;
                chart->addSeries(bars);
            }
            auto* set = new QBarSet(vcl::Q(s->m_title));
            for (double v : s->m_values)
                set->append(v);
            // Same colour rule as for a line.
            if (s->m_color != clDefault)
                set->setColor(vcl::ToQColor(s->m_color));
            else if (!s->m_colors.empty() && s->m_colors.front() != clDefault)
                set->setColor(vcl::ToQColor(s->m_colors.front()));
            bars->append(set);
            // Labels are shown for the whole bar group as soon as any one bar series asks for
            // marks.
            if (s->m_marks)
                bars->setLabelsVisible(true);
            needAxes = true;
            break;
        }
        }
    }
    // Axes are added only when a line or a bar exists, and pies are never attached to them.
    if (needAxes) {
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries* s : chart->series())
            if (s->type() != QAbstractSeries::SeriesTypePie) {
                s->attachAxis(x);
                s->attachAxis(y);
            }
    } else {
        // Axes that were never added to the chart belong to nothing, so they are freed here.
        delete x;
        delete y;
    }
    auto* view = static_cast<QChartView*>(Widget());
    QChart* old = view->chart();
    // The new chart is set before the old one is freed, so the view never holds a freed chart.
    // QChartView gives up ownership of the previous chart, which is why it is deleted explicitly.
    view->setChart(chart);
    delete old;
}
