/*
 * Draws bar charts for the statistics windows and chooses a value axis with round ticks for them.
 * setFigures stores the categories and series for the accessors and puts a new QChart in the view
 * on each call. It adds one bar set per series and sizes the y axis through roundAxis over every
 * value together with zero.
 */
#include "statistics/statchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QAbstractAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// For example, min −20, max 60 and step 20 give 4 + 1 = 5 ticks; lround absorbs any rounding error
// in the division.
int AxisSteps::tickCount() const { return int(std::lround((max - min) / step)) + 1; }

AxisSteps roundAxis(double lo, double hi) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // When both bounds are zero, as with no values or all values 0, the axis becomes [0, 1].
    if (!(hi > lo)) hi = lo + 1;
    const double raw = (hi - lo) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The step starts at ten times the power, and the loop takes the first of 1, 2 or 5 times it
    // that covers raw. For lo 0 and hi 730: raw is 146 and power is 100; 146 exceeds 100 but not
    // 200, so the step is 200 and the axis runs 0..800 with 5 ticks.
    double step = 10 * power;
    for (double m : {1.0, 2.0, 5.0}) {
        if (raw <= m * power * (1 + 1e-9)) {
            step = m * power;
            break;
        }
    }
    AxisSteps a;
    a.step = step;
    a.min = std::floor(lo / step + 1e-9) * step;
    a.max = std::ceil(hi / step - 1e-9) * step;
    if (a.min == 0) a.min = 0;  // no "-0"
    return a;
}

StatBarChart::StatBarChart(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_title = title;
    m_view = new QChartView(freshChart(), this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // A redrawn chart repaints the whole picture: no labels of the previous one left on the screen.
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    lay->addWidget(m_view);
    setMinimumHeight(210);
}

QChart* StatBarChart::freshChart() const {
    auto* c = new QChart;
    c->setTitle(m_title);
    c->legend()->setAlignment(Qt::AlignRight);
    c->setMargins(QMargins(2, 2, 2, 2));
    return c;
}

QChart* StatBarChart::chart() const { return m_view->chart(); }

QList<double> StatBarChart::values(const QString& seriesName) const {
    for (const Series& s : m_series)
        if (s.name == seriesName) return s.values;
    return {};
}

void StatBarChart::setFigures(const QStringList& categories, const QList<Series>& series) {
    m_categories = categories;
    m_series = series;
    // Each query draws on a chart of its own: series and axes taken off a chart one by one left the
    // previous query's labels painted under the new ones.
    QChart* old = chart();
    QChart* c = freshChart();
    m_view->setChart(c);
    // After setChart the view no longer owns the previous chart, so it is deleted here; that is
    // why chart() is read before the new chart is set.
    delete old;
    auto* bars = new QBarSeries;
    // Both bounds start at 0, so zero stays on the axis even when every value has the same sign.
    double lo = 0, hi = 0;
    for (const Series& s : series) {
        auto* set = new QBarSet(s.name);
        for (double v : s.values) {
            *set << v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        bars->append(set);
    }
    c->addSeries(bars);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    c->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto* y = new QValueAxis;
    const AxisSteps a = roundAxis(lo, hi);
    y->setRange(a.min, a.max);
    y->setTickCount(a.tickCount());
    // Decimals only where a step needs them.
    const int decimals = a.step >= 1 ? 0 : int(std::ceil(-std::log10(a.step) - 1e-9));
    y->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
    c->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
}
