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

StatBarChart::StatBarChart(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* c = new QChart;
    c->setTitle(title);
    c->legend()->setAlignment(Qt::AlignRight);
    c->setMargins(QMargins(2, 2, 2, 2));
    m_view = new QChartView(c, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    lay->addWidget(m_view);
    setMinimumHeight(210);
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
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    auto* bars = new QBarSeries;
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
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
}
