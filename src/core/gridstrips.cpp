/*
 * Paints two strips that line up with a grid's table columns. The footer shows texts per field
 * plus the record count, and the band bar shows each band's caption across its shown columns. The
 * base class repaints on every header resize, move, geometry change and horizontal scroll. Each
 * paint maps the view's viewport origin into strip coordinates, so header section positions fall
 * under their columns.
 */
#include "core/gridstrips.h"

#include "core/dataquery.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <climits>

HeaderStrip::HeaderStrip(DataGrid* grid, QTableView* view, const QString& name) : QWidget(grid), m_grid(grid), m_view(view) {
    setObjectName(name);
    setFixedHeight(fontMetrics().height() + 8);
    QHeaderView* h = view->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { update(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().windowText().color());
    QHeaderView* h = m_view->horizontalHeader();
    // The distance from this strip's x to the viewport's left edge, both in grid coordinates.
    // Adding a section's viewport position gives the column's x inside this strip.
    const int xOff = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    const QStringList fields = m_grid->visibleFields();
    bool countDrawn = false;
    for (const QString& f : fields) {
        const int logical = sourceColumn(f);
        if (logical < 0) continue;
        const int sx = xOff + h->sectionViewportPosition(logical);
        const int w = h->sectionSize(logical);
        QString text = m_grid->footerText(f);
        Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
        // The first visible field with no footer text carries the record count, left-aligned.
        // Every later empty field stays blank.
        if (text.isEmpty() && !countDrawn) {
            text = m_grid->recordCountText();
            align = Qt::AlignLeft | Qt::AlignVCenter;
            countDrawn = true;
            // The count may run over into empty neighbour cells.
            QRect r(sx + 3, 0, std::max(w, p.fontMetrics().horizontalAdvance(text) + 6), height());
            p.drawText(r, align, text);
            continue;
        }
        if (text.isEmpty()) continue;
        QRect r(sx + 3, 0, w - 6, height());
        // ElideLeft keeps the rightmost digits of a figure too wide for its column.
        p.drawText(r, align, p.fontMetrics().elidedText(text, Qt::ElideLeft, r.width()));
    }
    // When no visible field had an empty footer text, or none maps to a model column, the count is
    // drawn at the strip's left edge over whatever is there.
    if (!countDrawn) p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                m_grid->recordCountText());
}

// Visible field names are matched to model columns case-insensitively. Returns -1 when the grid
// has no model or no column has that name.
int GridFooter::sourceColumn(const QString& field) const {
    DataQueryModel* m = m_grid->model();
    if (!m) return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->fieldName(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void GridBandBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    QHeaderView* h = m_view->horizontalHeader();
    DataQueryModel* m = m_grid->model();
    if (!m) return;
    const int xOff = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    for (const GridBand& b : m_grid->bands()) {
        // The band spans the union of its shown sections. A band with none of its fields shown
        // keeps left at INT_MAX and is skipped below.
        int left = INT_MAX, right = INT_MIN;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (!b.fields.contains(m->fieldName(c), Qt::CaseInsensitive) || h->isSectionHidden(c)) continue;
            const int sx = xOff + h->sectionViewportPosition(c);
            left = std::min(left, sx);
            right = std::max(right, sx + h->sectionSize(c));
        }
        if (left >= right) continue;
        const QRect r(left, 0, right - left, height() - 1);
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, 0));
        p.setPen(palette().buttonText().color());
        p.drawText(r, Qt::AlignCenter, b.caption);
    }
}
