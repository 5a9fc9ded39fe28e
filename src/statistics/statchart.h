#pragma once
// The charts of the statistics windows: bars whose figures stay readable (tests, the gallery).
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;

// A value axis over [lo, hi] in round steps (1, 2 or 5 times a power of ten), about five of them,
// its ends on whole steps and 0 always inside.
struct AxisSteps {
    double min = 0, max = 1, step = 1;
    int tickCount() const;
};
AxisSteps roundAxis(double lo, double hi);

class StatBarChart : public QWidget {
    Q_OBJECT
public:
    explicit StatBarChart(const QString& title, QWidget* parent = nullptr);

    struct Series {
        QString name;
        QList<double> values;  // one per category
    };
    // Draws the bars anew.
    void setFigures(const QStringList& categories, const QList<Series>& series);
    QStringList categories() const { return m_categories; }
    QList<Series> series() const { return m_series; }
    QList<double> values(const QString& seriesName) const;  // empty when the chart has no such series
    QChart* chart() const;

private:
    QChart* freshChart() const;
    QChartView* m_view = nullptr;
    QString m_title;
    QStringList m_categories;
    QList<Series> m_series;
};
