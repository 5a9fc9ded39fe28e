/*
 * Stores a grid's column tips as a dynamic property: a map keyed by the lower-cased field name.
 * Only on the first call it also installs an event filter on the header's viewport. That filter
 * answers tooltip events with the tip of the column under the mouse, and hides any tooltip when
 * the column has none.
 */
#include "core/gridtips.h"

#include "core/datagrid.h"
#include "core/dataquery.h"

#include <QEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>
#include <QVariantMap>

namespace {

const char* const kTips = "columnTips";

class HeaderTips : public QObject {
public:
    // Parented to the header, so it is deleted together with it.
    HeaderTips(DataGrid* grid, QHeaderView* header) : QObject(header), m_grid(grid), m_header(header) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return QObject::eventFilter(watched, e);
        auto* help = static_cast<QHelpEvent*>(e);
        // The grid's proxy only sorts and filters rows: a section is the query model's column.
        const int section = m_header->logicalIndexAt(help->pos());
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(m_header->model());
        auto* model = proxy ? qobject_cast<DataQueryModel*>(proxy->sourceModel()) : nullptr;
        const QString tip = section >= 0 && model ? columnTip(m_grid, model->fieldName(section)) : QString();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, m_header);
        // The event is consumed even when there is no tip, so the header never shows any other
        // tooltip.
        return true;
    }

private:
    DataGrid* m_grid;
    QHeaderView* m_header;
};

}  // namespace

void setColumnTips(DataGrid* grid, const QHash<QString, QString>& tips) {
    QVariantMap m;
    for (auto it = tips.begin(); it != tips.end(); ++it) m.insert(it.key().toLower(), it.value());
    // Later calls only replace the map, so the filter is installed once per grid.
    const bool first = !grid->property(kTips).isValid();
    grid->setProperty(kTips, m);
    if (!first) return;
    QHeaderView* header = grid->view()->horizontalHeader();
    header->viewport()->installEventFilter(new HeaderTips(grid, header));
}

QString columnTip(const DataGrid* grid, const QString& field) {
    return grid->property(kTips).toMap().value(field.toLower()).toString();
}
