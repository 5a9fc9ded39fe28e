#pragma once
// The strips a grid draws along its columns: the footer (sums and "记录数：") under them and the band
// captions over the header. They read the grid through its public interface only.
#include "core/datagrid.h"

#include <QWidget>

class QTableView;

// A strip of text drawn along the columns, repainted as the header's sizes, order and scrolling change.
class HeaderStrip : public QWidget {
public:
    HeaderStrip(DataGrid* grid, QTableView* view, const QString& name);

protected:
    DataGrid* m_grid;
    QTableView* m_view;
};

// The footer: texts drawn under their columns.
class GridFooter : public HeaderStrip {
public:
    GridFooter(DataGrid* grid, QTableView* view) : HeaderStrip(grid, view, QStringLiteral("gridFooter")) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int sourceColumn(const QString& field) const;
};

// The band captions over the header: each band drawn across the shown columns it groups.
class GridBandBar : public HeaderStrip {
public:
    GridBandBar(DataGrid* grid, QTableView* view) : HeaderStrip(grid, view, QStringLiteral("gridBands")) {}

protected:
    void paintEvent(QPaintEvent*) override;
};
