/*
 * Shows a DataQueryModel in a table through two proxies. A per-grid NamedSourceModel gives each
 * column its field name under UserRole and this grid's own captions. A GridProxyModel on top
 * filters, sorts, formats, aligns and colours rows, reading the source rows in place. DataGrid
 * keeps per-field formats, widths, patterns and hidden flags keyed by lower-case field name,
 * applies them on every model reset, and fits the column widths to content and room. The footer's
 * count follows resets, filters and edits, its sums come only once the query has finished loading,
 * and copying and export use the same shown text and rows.
 */
#include "core/datagrid.h"

#include "core/appglobals.h"
#include "core/dataquery.h"
#include "core/dberror.h"
#include "core/forms.h"
#include "core/gridstrips.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/xlsexport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolTip>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

// Money and Quantity take their decimals from G.cs_xsws and G.cs_cbjs clamped to 0..10. Auto,
// Text, Check and any other format fall to the shortest round-trip text, with no rounding.
QString formatGridNumber(double value, GridFormat format) {
    int decimals = 0;
    switch (format) {
    case GridFormat::Money: decimals = qBound(0, G.cs_xsws, 10); break;
    case GridFormat::Quantity: decimals = qBound(0, G.cs_cbjs, 10); break;
    case GridFormat::Integer: decimals = 0; break;
    case GridFormat::Rate: decimals = 4; break;
    case GridFormat::Percent: decimals = 2; break;
    default: return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    if (!std::isfinite(value)) return QString::number(value);
    // Half away from zero on the decimal digits shown; the nudge absorbs binary representation error
    // (2.675 is stored as 2.67499999...).
    const double p = std::pow(10.0, decimals);
    double scaled = value * p;
    // Worked example, 2.675 at 2 decimals: scaled is 267.4999…, and the nudge of 2.675e-7 lifts it
    // past 267.5. round then gives 268, so the text is "2.68". copysign makes -2.675 go to -268
    // the same way.
    scaled = std::round(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled));
    double r = scaled / p;
    // -0.001 at 2 decimals rounds to -0.0, which compares equal to 0 and is replaced here by
    // positive zero.
    if (r == 0) r = 0;  // no "-0.00"
    return QString::number(r, 'f', decimals);
}


// ---------------------------------------------------------------------------
// The proxy: filter, sort, formats and red rows. It reads the source model; rows are never copied.
class GridProxyModel : public QSortFilterProxyModel {
public:
    explicit GridProxyModel(DataGrid* grid) : QSortFilterProxyModel(grid), m_grid(grid) {
        // Sorting compares the source's EditRole values, not the formatted DisplayRole text this
        // proxy builds.
        setSortRole(Qt::EditRole);
        // Keeps the chosen sort when the query is opened again (and re-places an edited row).
        setDynamicSortFilter(true);
    }

    void setQuickFilter(const QString& text, const QList<QPair<int, GridFormat>>& columns) {
        // A reset, not invalidateFilter(): that one reports each removed stretch of rows to the view
        // separately, which costs seconds on a long list filtered down to scattered rows.
        beginResetModel();
        // The text is trimmed before it is kept, so spaces alone count as no filter.
        m_text = text.trimmed();
        m_filterColumns = columns;
        endResetModel();
    }
    QString quickFilter() const { return m_text; }
    // The predicate is called with source (query) row numbers. It also resets the model, for the
    // same reason as the quick filter.
    void setRowFilter(DataGrid::RowPredicate p) {
        beginResetModel();
        m_rowFilter = std::move(p);
        endResetModel();
    }
    bool hasRowFilter() const { return bool(m_rowFilter); }

    // A null value shows empty, and Check shows a tick for any nonzero number. Auto formats only
    // real doubles and leaves ints and text as toString. The number formats fall back to toString
    // where the value does not convert.
    QString textFor(const QVariant& v, GridFormat fmt) const {
        if (v.isNull()) return QString();
        if (fmt == GridFormat::Text) return v.toString();
        if (fmt == GridFormat::Check) return v.toDouble() != 0 ? QStringLiteral("√") : QString();
        if (fmt == GridFormat::Auto) {
            if (v.typeId() == QMetaType::Double) return formatGridNumber(v.toDouble(), GridFormat::Auto);
            return v.toString();
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return v.toString();
        return formatGridNumber(d, fmt);
    }

    // A cell as shown: the column's pattern where it has one, else its format.
    QString cellText(const QVariant& v, const QString& field) const {
        // A pattern applies only where isNumberVariant accepts the value; text in a patterned
        // column still goes through the format.
        if (const QString pattern = m_grid->columnPattern(field); !pattern.isEmpty() && isNumberVariant(v))
            return formatFloat(pattern, v.toDouble());
        return textFor(v, m_grid->columnFormat(field));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) {
            const QModelIndex src = mapToSource(index);
            return cellText(sourceModel()->data(src, Qt::DisplayRole), fieldAt(src.column()));
        }
        if (role == Qt::TextAlignmentRole) {
            const QModelIndex src = mapToSource(index);
            const GridFormat fmt = m_grid->columnFormat(fieldAt(src.column()));
            bool number = fmt == GridFormat::Money || fmt == GridFormat::Quantity || fmt == GridFormat::Integer ||
                          fmt == GridFormat::Rate || fmt == GridFormat::Percent;
            // Auto columns are aligned cell by cell: right where the EditRole value is a number.
            // So one Auto column can mix alignments.
            if (fmt == GridFormat::Auto) number = isNumberVariant(sourceModel()->data(src, Qt::EditRole));
            if (fmt == GridFormat::Check) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        if (role == Qt::ForegroundRole) {
            // Red is decided on the query row behind the shown row, so it follows filtering and
            // sorting.
            if (m_grid->isRowRed(mapToSource(index).row())) return QColor(Qt::red);
            return {};
        }
        return QSortFilterProxyModel::data(index, role);
    }

    // With no source model the name is empty, and columnFormat of an empty name gives Auto.
    QString fieldAt(int sourceColumn) const {
        return sourceModel() ? sourceModel()->headerData(sourceColumn, Qt::Horizontal, Qt::UserRole).toString()
                             : QString();
    }

protected:
    // The row predicate is checked before the text, and an empty text accepts every row the
    // predicate lets through. A row matches when any searched column's formatted text contains the
    // text case-insensitively: with 2 money decimals, 3.5 matches "3.50". Patterns are not applied
    // here, only formats.
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        if (m_rowFilter && !m_rowFilter(sourceRow)) return false;
        if (m_text.isEmpty()) return true;
        QAbstractItemModel* m = sourceModel();
        for (const auto& [col, fmt] : m_filterColumns) {
            const QVariant v = m->data(m->index(sourceRow, col), Qt::EditRole);
            if (textFor(v, fmt).contains(m_text, Qt::CaseInsensitive)) return true;
        }
        return false;
    }

private:
    DataGrid* m_grid;
    QString m_text;
    QList<QPair<int, GridFormat>> m_filterColumns;
    DataGrid::RowPredicate m_rowFilter;
};

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_toolbar = new QWidget(this);
    auto* tl = new QHBoxLayout(m_toolbar);
    tl->setContentsMargins(0, 0, 0, 2);
    auto* label = new QLabel(QStringLiteral("快速查找："), m_toolbar);
    m_filter = new QLineEdit(m_toolbar);
    m_filter->setObjectName(QStringLiteral("edtQuickFilter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(QStringLiteral("输入要查找的内容"));
    m_filter->setMaximumWidth(260);
    m_exportButton = new QPushButton(QStringLiteral("导出"), m_toolbar);
    m_exportButton->setObjectName(QStringLiteral("btnGridExport"));
    m_exportButton->setAutoDefault(false);
    tl->addWidget(label);
    tl->addWidget(m_filter);
    tl->addStretch(1);
    tl->addWidget(m_exportButton);
    lay->addWidget(m_toolbar);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at one text line plus 6 pixels, so the view does not measure each row.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setVisible(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->setSortingEnabled(true);
    // The view's key presses (for Ctrl+C) and the viewport's resizes, shows and tooltip requests
    // go to eventFilter.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_bandBar = new GridBandBar(this, m_view);
    m_bandBar->hide();
    lay->addWidget(m_bandBar);
    lay->addWidget(m_view, 1);

    m_proxy = new GridProxyModel(this);
    m_view->setModel(m_proxy);

    m_footer = new GridFooter(this, m_view);
    lay->addWidget(m_footer);

    // Each keystroke restarts the single-shot timer, so a long list is filtered once, 250 ms after
    // the last key, rather than once per letter.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(250);
    connect(m_filter, &QLineEdit::textChanged, timer, qOverload<>(&QTimer::start));
    connect(timer, &QTimer::timeout, this, [this] { setFilterText(m_filter->text()); });
    connect(m_exportButton, &QPushButton::clicked, this, &DataGrid::exportToExcel);

    auto* aCopy = new QAction(QStringLiteral("复制"), m_view);
    aCopy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits the shortcut to the view that has focus, so two grids in one window do
    // not take each other's Ctrl+C.
    aCopy->setShortcutContext(Qt::WidgetShortcut);
    connect(aCopy, &QAction::triggered, this, &DataGrid::copyCell);
    auto* aRow = new QAction(QStringLiteral("复制整行"), m_view);
    aRow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    aRow->setShortcutContext(Qt::WidgetShortcut);
    connect(aRow, &QAction::triggered, this, &DataGrid::copyRow);
    auto* aExport = new QAction(QStringLiteral("导出到Excel..."), m_view);
    connect(aExport, &QAction::triggered, this, &DataGrid::exportToExcel);
    m_view->addActions({aCopy, aRow, aExport});
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& idx) {
        // The signals carry the query row, not the shown row, so receivers can index the query
        // directly.
        if (idx.isValid()) Q_EMIT rowDoubleClicked(m_proxy->mapToSource(idx).row());
    });
    // Sorting changes the layout, not the data, so the footer is only repainted.
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] { m_footer->update(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                const int row = cur.isValid() ? m_proxy->mapToSource(cur).row() : -1;
                if (row >= 0 && query()) query()->setRecNo(row);  // the query's cursor follows the grid
                Q_EMIT currentRowChanged(row);
            });
}

DataGrid::~DataGrid() = default;

// The proxy asks field names through header data with Qt::UserRole; DataQueryModel answers only
// DisplayRole, so the grid keeps the link itself.
namespace {
// Per grid: the field names for the header, and this grid's own captions, so that two grids over one
// shared model can caption the same field differently without writing into the model.
class NamedSourceModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only horizontal UserRole and DisplayRole are answered here. A field with no caption in this
    // grid falls back to the source's own header.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && (role == Qt::UserRole || role == Qt::DisplayRole)) {
            auto* m = qobject_cast<DataQueryModel*>(sourceModel());
            const QString field = m ? m->fieldName(section) : QString();
            if (role == Qt::UserRole) return field;
            const auto it = m_captions.constFind(field.toLower());
            if (it != m_captions.constEnd()) return it.value();
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // A copy, so the header can still ask while the grid is being destroyed.
    void setCaptions(const QHash<QString, QString>& captions) {
        // Equal captions emit nothing, so applyColumns on every reset does not make the header
        // redraw.
        if (captions == m_captions) return;
        m_captions = captions;
        if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

private:
    QHash<QString, QString> m_captions;  // lower-case field -> caption
};
}  // namespace

void DataGrid::setQuery(DataQuery* q) {
    // The grid's own model is made on first use and given each later query.
    if (!m_ownModel) m_ownModel = new DataQueryModel(q, this);
    else m_ownModel->setQuery(q);
    setModel(m_ownModel);
}

void DataGrid::setModel(DataQueryModel* model) {
    // The four connections to the previous model are dropped first, so its signals no longer reach
    // this grid.
    disconnect(m_resetConn);
    disconnect(m_dataConn);
    disconnect(m_insertConn);
    disconnect(m_loadedConn);
    m_model = model;
    QAbstractItemModel* old = m_proxy->sourceModel();
    if (model) {
        // Every model set gets a fresh NamedSourceModel; the previous one is released below.
        auto* named = new NamedSourceModel(this);
        named->setSourceModel(model);
        m_proxy->setSourceModel(named);
        m_resetConn = connect(model, &QAbstractItemModel::modelReset, this, [this] { onModelReset(); });
        // Rows read in the background: the count follows them, the sums wait for the last one.
        m_insertConn = connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this] {
            // This runs only while loading. Once the load ends, refreshFooter (run by the loaded
            // signal) sets the count and the sums.
            if (!query() || !query()->isLoading()) return;
            m_shownCount = m_proxy->rowCount();
            m_footer->update();
        });
        m_loadedConn = connect(model, &DataQueryModel::loaded, this, [this] { refreshFooter(); });
        // An edited row (post) changes the sums; this is once per edit, never per paint.
        m_dataConn = connect(model, &QAbstractItemModel::dataChanged, this, [this] { refreshFooter(); });
    } else {
        m_proxy->setSourceModel(nullptr);
    }
    // Only a NamedSourceModel this grid made is released, and through deleteLater, so it goes once
    // control is back in the event loop.
    if (old && old->parent() == this && qobject_cast<QIdentityProxyModel*>(old)) old->deleteLater();
    onModelReset();
}

DataQuery* DataGrid::query() const { return m_model ? m_model->query() : nullptr; }

void DataGrid::onModelReset() {
    applyColumns();
    setFilterText(m_proxy->quickFilter());  // re-filters and recomputes the footer
}

// The match is case-insensitive. It returns the model's logical column, or -1 when there is no
// model or no such field.
int DataGrid::columnOf(const QString& field) const {
    if (!m_model) return -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->fieldName(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void DataGrid::applyColumns() {
    if (!m_model) return;
    QHeaderView* h = m_view->horizontalHeader();
    const int n = m_model->columnCount();
    // Only listed columns with a caption are renamed; the rest keep the model's header.
    if (auto* named = dynamic_cast<NamedSourceModel*>(m_proxy->sourceModel())) {
        QHash<QString, QString> captions;
        for (const GridColumn& c : m_columns)
            if (!c.caption.isEmpty()) captions.insert(c.field.toLower(), c.caption);
        named->setCaptions(captions);
    }
    // Visual order: the listed columns first, in their order; the rest after them.
    int visual = 0;
    // Example: with listed columns b, a over model columns a, b, c, b moves to visual place 0 and
    // a to place 1, and c stays after them. A listed field the model lacks is skipped and takes no
    // place.
    for (const GridColumn& c : m_columns) {
        const int logical = columnOf(c.field);
        if (logical < 0) continue;
        const int from = h->visualIndex(logical);
        if (from != visual) h->moveSection(from, visual);
        ++visual;
    }
    for (int c = 0; c < n; ++c) {
        const QString f = m_model->fieldName(c).toLower();
        // Before any setColumns every column is shown. After it, only listed ones are shown, and a
        // field passed to setColumnHidden is hidden either way.
        bool listed = !m_columnsSet;
        for (const GridColumn& gc : m_columns)
            if (gc.field.compare(f, Qt::CaseInsensitive) == 0) listed = true;
        m_view->setColumnHidden(c, !listed || m_hidden.contains(f));
        // fitColumnWidths just below sets every shown column again, at the larger of this width
        // and the content's.
        if (m_widths.contains(f)) m_view->setColumnWidth(c, m_widths.value(f));
    }
    fitColumnWidths();
}

// `codes` comes in true. It is cleared when any sampled text has a space, control or non-ASCII
// character, when no sampled row has text, or when there is no query. fitColumnWidths uses it to
// tell codes from free text.
int DataGrid::neededColumnWidth(int column, bool* codes) const {
    // Sampled rows: a long list is not measured row by row, its first rows show what the column holds.
    constexpr int kSampleRows = 300;
    constexpr int kPadding = 14;
    const QFontMetrics cellMetrics(m_view->font());
    const QFontMetrics headMetrics(m_view->horizontalHeader()->font());
    // Read through the view's model, so this is this grid's own caption.
    const QString caption = m_view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // The caption keeps room for the sort arrow.
    int need = headMetrics.horizontalAdvance(caption) + kPadding + 12;
    DataQuery* q = m_model->query();
    if (q) {
        const QString field = m_model->fieldName(column);
        const GridFormat fmt = columnFormat(field);
        // Source rows 0..299 are sampled, not shown rows, so filtering and sorting do not change
        // the measured width. Patterns are not applied in the measuring.
        const int rows = qMin(m_model->rowCount(), kSampleRows);
        bool anyText = false;
        for (int r = 0; r < rows; ++r) {
            const QString text = m_proxy->textFor(q->valueAt(r, field), fmt);
            need = qMax(need, cellMetrics.horizontalAdvance(text) + kPadding);
            anyText = anyText || !text.isEmpty();
            if (codes && *codes)
                for (const QChar ch : text)
                    if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7f) {
                        *codes = false;
                        break;
                    }
        }
        if (codes && !anyText) *codes = false;  // nothing to cut but the room kept for the sort arrow
        // The footer's sum is shown whole too ("￥99,899,990.00").
        const QString sum = footerText(field);
        if (!sum.isEmpty()) need = qMax(need, m_footer->fontMetrics().horizontalAdvance(sum) + kPadding);
    } else if (codes) {
        *codes = false;
    }
    return need;
}

void DataGrid::fitColumnWidths() {
    // Wide enough for the caption, the formatted content (within reason for free text) and the footer's
    // sum, and as wide as the window asked; the last column takes what room is left. When that is more
    // than the grid shows, the columns give back first what the window asked beyond their content, then
    // the free-text columns (names, remarks) up to a third of their content, then down to their caption
    // (shown with "…", the whole text in the cell's tip), so that every column, the sums too, is in sight
    // where that is enough. A figure, a date, a number or a code (a column whose text has no spaces and
    // is all ASCII) is never cut.
    constexpr int kMaxAuto = 360;
    constexpr int kTextFloor = 40;
    if (!m_model) return;
    QHeaderView* h = m_view->horizontalHeader();
    // The last section stretches over whatever room the widths set here leave.
    h->setStretchLastSection(true);
    struct Col {
        int column, width, need, twoThirds, caption;
        bool text;
    };
    QList<Col> cols;
    int total = 0;
    const QFontMetrics headMetrics(h->font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_view->isColumnHidden(c)) continue;
        const QString field = m_model->fieldName(c);
        // The width from setColumns or setColumnWidth, or 0 when none was asked.
        const int asked = m_widths.value(field.toLower(), 0);
        bool codes = true;
        // Content wider than 360 px counts as 360.
        const int need = qMin(neededColumnWidth(c, &codes), kMaxAuto);
        const GridFormat fmt = columnFormat(field);
        // Only Text columns that have no sum and are not codes may give up content room.
        const bool text = fmt == GridFormat::Text && footerText(field).isEmpty() && !codes;
        // A free-text column keeps its caption and first two thirds of its content, then, where that is
        // still too wide, its caption only; what still does not fit scrolls.
        const int caption = headMetrics.horizontalAdvance(h->model()->headerData(c, Qt::Horizontal).toString()) + 14;
        // Never below the header's least section: it would keep the column wider than counted here.
        const int floorCaption = qMin(need, std::max({kTextFloor, h->minimumSectionSize(), caption}));
        // Example: for need 300 and caption 60, the caption floor is 60 and twoThirds is max(60,
        // 200) = 200. For need 50 and caption 60, the floor is capped at 50, so both floors stay
        // at need and the column is never cut.
        cols.append({c, qMax(asked, need), need, qMin(need, std::max(floorCaption, need * 2 / 3)), floorCaption, text});
        total += cols.last().width;
    }
    const int room = m_view->viewport()->width();
    // Only a grid on screen knows its room.
    if (m_view->isVisible() && total > room) {
        // A grid that scrolls sideways however far its names and remarks give way keeps them whole.
        int least = 0;
        // least is what the columns would take after the last pass: free text at its caption
        // floor, every other column at its need.
        for (const Col& c : cols) least += c.text ? c.caption : c.need;
        // Pass 0 takes from every column the width asked beyond its need. Pass 1 takes free text
        // toward two thirds, and pass 2 toward its caption.
        const int passes = least > room ? 1 : 3;
        for (int pass = 0; pass < passes && total > room; ++pass) {
            const auto floorOf = [pass](const Col& c) { return pass == 0 ? c.need : pass == 1 ? c.twoThirds : c.caption; };
            int spare = 0;
            for (const Col& c : cols)
                if (c.text || pass == 0) spare += std::max(0, c.width - floorOf(c));
            // A pass with nothing to give is skipped, and the passes stop as soon as the total
            // fits.
            if (spare <= 0) continue;
            // Example: 90 px over with 180 spare gives a share of 0.5. Each column gives half of
            // its own spare, rounded up, so the total may end a few pixels under the room.
            const double share = qMin(1.0, double(total - room) / spare);
            for (Col& c : cols) {
                if (!c.text && pass > 0) continue;
                const int give = int(std::ceil(std::max(0, c.width - floorOf(c)) * share));
                c.width -= give;
                total -= give;
            }
        }
    }
    for (const Col& c : cols) m_view->setColumnWidth(c.column, c.width);
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    // Formats and widths are only added to the maps, never cleared. So a field dropped from a
    // later list keeps its earlier format and width, and an Auto entry leaves an earlier format in
    // place.
    m_columns = columns;
    m_columnsSet = true;
    for (const GridColumn& c : columns) {
        if (c.format != GridFormat::Auto) m_formats.insert(c.field.toLower(), c.format);
        if (c.width > 0) m_widths.insert(c.field.toLower(), c.width);
    }
    onModelReset();
}

void DataGrid::setColumnHidden(const QString& field, bool hidden) {
    if (m_hidden.contains(field.toLower()) == hidden) return;  // laying out a long list again costs
    if (hidden) m_hidden.insert(field.toLower());
    else m_hidden.remove(field.toLower());
    applyColumns();
    m_footer->update();
}

bool DataGrid::isColumnHidden(const QString& field) const {
    const int c = columnOf(field);
    // A field the model lacks counts as hidden.
    return c < 0 || m_view->isColumnHidden(c);
}

void DataGrid::setColumnFormat(const QString& field, GridFormat format) {
    const auto it = m_formats.constFind(field.toLower());
    // Setting the same format again does nothing. A change lays out and filters again, because
    // filtering and widths read the formatted text.
    if (it != m_formats.constEnd() && *it == format) return;
    m_formats.insert(field.toLower(), format);
    onModelReset();
}

void DataGrid::setColumnPattern(const QString& field, const QString& pattern) {
    m_patterns.insert(field.toLower(), pattern);
    // Only a repaint: filtering and width measuring do not use patterns.
    m_view->viewport()->update();
}

void DataGrid::setMoneyColumns(const QStringList& fields) {
    for (const QString& f : fields) m_formats.insert(f.toLower(), GridFormat::Money);
    // This lays out again every time, even when every field already had Money.
    onModelReset();
}

void DataGrid::setQuantityColumns(const QStringList& fields) {
    for (const QString& f : fields) m_formats.insert(f.toLower(), GridFormat::Quantity);
    onModelReset();
}

void DataGrid::setColumnWidth(const QString& field, int width) {
    // Kept for later resets too; applied to the view at once only when the field exists now.
    m_widths.insert(field.toLower(), width);
    const int c = columnOf(field);
    if (c >= 0) m_view->setColumnWidth(c, width);
}

GridFormat DataGrid::columnFormat(const QString& field) const {
    return m_formats.value(field.toLower(), GridFormat::Auto);
}

// Returns the fields in on-screen order, including sections the user dragged; copying and export
// use this order.
QStringList DataGrid::visibleFields() const {
    QStringList out;
    if (!m_model) return out;
    QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) out << m_model->fieldName(logical);
    }
    return out;
}

QString DataGrid::captionOf(const QString& field) const {
    for (const GridColumn& c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.caption.isEmpty()) return c.caption;
    // This grid's caption comes first, then the model's. With no model, the field name itself is
    // returned.
    return m_model ? m_model->caption(field) : field;
}

void DataGrid::setRowFilter(RowPredicate predicate) {
    const int current = currentRow();
    m_proxy->setRowFilter(std::move(predicate));
    // The current row is selected again only when it still passes the new predicate.
    if (current >= 0) selectRow(current);
    refreshFooter();
}

bool DataGrid::hasRowFilter() const { return m_proxy->hasRowFilter(); }

void DataGrid::setBands(const QList<GridBand>& bands) {
    m_bands = bands;
    m_bandBar->setVisible(!bands.isEmpty());
    m_bandBar->update();
}

QString DataGrid::bandOf(const QString& field) const {
    for (const GridBand& b : m_bands)
        if (b.fields.contains(field, Qt::CaseInsensitive)) return b.caption;
    return {};
}

void DataGrid::setSumColumns(const QStringList& fields) {
    m_sumFields = fields;
    refreshFooter();
}

void DataGrid::setFooterVisible(bool on) {
    m_footerVisible = on;
    m_footer->setVisible(on);
}

void DataGrid::wholeResult() const {
    // A query still loading is made to fetch all its rows, so the count, sums and shown rows that
    // follow cover the whole result.
    if (DataQuery* q = query(); q && q->isLoading()) q->fetchAll();
}

int DataGrid::shownRecordCount() const {
    wholeResult();
    return m_shownCount;
}

double DataGrid::columnSum(const QString& field) const {
    wholeResult();
    // A field not summed gives 0.
    return m_sums.value(field.toLower(), 0.0);
}

QString DataGrid::footerText(const QString& field) const {
    const QString key = field.toLower();
    // Empty for a field not summed. Text columns are formatted as Auto (shortest form), and money
    // uses cs_xsws clamped to 0..6 decimals.
    if (!m_sums.contains(key)) return QString();
    GridFormat fmt = columnFormat(field);
    if (fmt == GridFormat::Text) fmt = GridFormat::Auto;
    // A money sum reads as money: "￥1,234.50".
    if (fmt == GridFormat::Money) return formatFloat(moneyDisplayFormat(qBound(0, G.cs_xsws, 6)), m_sums.value(key));
    return formatGridNumber(m_sums.value(key), fmt);
}

QString DataGrid::recordCountText() const {
    const DataQuery* q = query();
    // While the query is still loading, the count is of the rows read so far and carries the
    // loading marker.
    return m_countLabel + QString::number(m_shownCount) +
           (q && q->isLoading() ? QStringLiteral("（正在读取…）") : QString());
}

void DataGrid::setRecordCountLabel(const QString& label) {
    m_countLabel = label;
    m_footer->update();
}

void DataGrid::refreshFooter() {
    m_shownCount = m_proxy->rowCount();
    m_sums.clear();
    DataQuery* q = query();
    if (q && !q->isLoading()) {  // sums of part of a list would mislead: they come with the last row
        QList<QPair<QString, int>> cols;
        for (const QString& f : m_sumFields) {
            const int c = q->fieldIndex(f);
            if (c >= 0) cols.append({f.toLower(), c});
        }
        if (!cols.isEmpty()) {
            // With neither filter set, the query's rows are summed in order, without mapping
            // through the proxy; otherwise only the shown rows are summed.
            const bool all = m_proxy->quickFilter().isEmpty() && !m_proxy->hasRowFilter();
            const int n = all ? q->recordCount() : m_shownCount;
            // Sum in long double, then round once: the footer of a long list does not drift.
            QVector<long double> acc(cols.size(), 0.0L);
            for (int r = 0; r < n; ++r) {
                const int src = all ? r : m_proxy->mapToSource(m_proxy->index(r, 0)).row();
                for (int i = 0; i < cols.size(); ++i) acc[i] += q->valueAt(src, cols[i].second).toDouble();
            }
            for (int i = 0; i < cols.size(); ++i)
                m_sums.insert(cols[i].first, std::round(double(acc[i]) * 1e6) / 1e6);
            // A sum wider than its column widens it (the columns fit again).
            for (const auto& [field, c] : cols) {
                // One fit re-sizes every column, so the loop stops at the first sum that does not
                // fit.
                const int v = columnOf(field);
                if (v >= 0 && !m_view->isColumnHidden(v) &&
                    m_footer->fontMetrics().horizontalAdvance(footerText(field)) + 14 > m_view->columnWidth(v)) {
                    fitColumnWidths();
                    break;
                }
            }
        }
    }
    m_footer->update();
}

void DataGrid::setFilterText(const QString& text) {
    QList<QPair<int, GridFormat>> cols;
    const QStringList filterFields = property("filterFields").toStringList();
    if (m_model) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const QString f = m_model->fieldName(c);
            // The grid's filterFields property, when set, names the searched columns even if
            // hidden; otherwise every visible column is searched.
            const bool searched = filterFields.isEmpty() ? !m_view->isColumnHidden(c)
                                                           : filterFields.contains(f, Qt::CaseInsensitive);
            if (searched) cols.append({c, columnFormat(f)});
        }
    }
    const int current = currentRow();
    m_proxy->setQuickFilter(text, cols);
    if (current >= 0) selectRow(current);  // kept when it still passes
    // The box is changed only when the text came from code. Its signals are blocked so the
    // debounce timer does not filter a second time.
    if (m_filter->text() != text) {
        const QSignalBlocker b(m_filter);
        m_filter->setText(text);
    }
    refreshFooter();
}

QString DataGrid::filterText() const { return m_proxy->quickFilter(); }

void DataGrid::setQuickFilterVisible(bool on) { m_toolbar->setVisible(on); }

void DataGrid::setSortingEnabled(bool on) { m_view->setSortingEnabled(on); }

void DataGrid::sortBy(const QString& field, Qt::SortOrder order) {
    const int c = columnOf(field);
    // An unknown field is ignored.
    if (c < 0) return;
    m_view->sortByColumn(c, order);
}

void DataGrid::setCxStyleRed(RowPredicate predicate) {
    // The predicate takes query rows; a change only repaints.
    m_red = std::move(predicate);
    m_view->viewport()->update();
}

bool DataGrid::isRowRed(int queryRow) const { return m_red && queryRow >= 0 && m_red(queryRow); }

int DataGrid::currentRow() const {
    const QModelIndex idx = m_view->currentIndex();
    return idx.isValid() ? m_proxy->mapToSource(idx).row() : -1;
}

bool DataGrid::selectRow(int queryRow) {
    // False without a source model, for a row outside the query, or (below) for a row the filters
    // hide.
    if (!m_proxy->sourceModel() || queryRow < 0 || queryRow >= m_proxy->sourceModel()->rowCount()) return false;
    const QModelIndex src = m_proxy->sourceModel()->index(queryRow, 0);
    QModelIndex idx = m_proxy->mapFromSource(src);
    if (!idx.isValid()) return false;  // filtered out
    // Keep the current column when there is one.
    const QModelIndex cur = m_view->currentIndex();
    int col = cur.isValid() ? cur.column() : -1;
    // With no current cell, or a current column now hidden, the leftmost shown column is used.
    if (col < 0 || m_view->isColumnHidden(col)) {
        QHeaderView* h = m_view->horizontalHeader();
        for (int v = 0; v < h->count() && col < 0; ++v)
            if (!h->isSectionHidden(h->logicalIndex(v))) col = h->logicalIndex(v);
    }
    // With every column hidden, col stays -1 and column 0 is used.
    idx = m_proxy->index(idx.row(), qMax(0, col));
    m_view->setCurrentIndex(idx);
    m_view->scrollTo(idx);
    return true;
}

QVariant DataGrid::currentValue(const QString& field) const {
    DataQuery* q = query();
    const int r = currentRow();
    return q && r >= 0 ? q->valueAt(r, field) : QVariant();
}

QString DataGrid::displayText(int queryRow, const QString& field) const {
    DataQuery* q = query();
    if (!q) return {};
    // The same text the cell shows, pattern included.
    return m_proxy->cellText(q->valueAt(queryRow, field), field);
}

int DataGrid::queryRowAt(int shownRow) const {
    // Maps a row on screen to its query row; -1 outside the shown rows.
    if (shownRow < 0 || shownRow >= m_proxy->rowCount()) return -1;
    return m_proxy->mapToSource(m_proxy->index(shownRow, 0)).row();
}

QVector<int> DataGrid::shownQueryRows() const {
    wholeResult();
    QVector<int> out;
    const int n = m_proxy->rowCount();
    out.reserve(n);
    // Query rows in shown order, after filtering and sorting.
    for (int r = 0; r < n; ++r) out << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
    return out;
}

QString DataGrid::currentCellText() const {
    const QModelIndex idx = m_view->currentIndex();
    if (!idx.isValid()) return {};
    // Read through the proxy, so the copied text is what the cell shows.
    return m_proxy->data(idx, Qt::DisplayRole).toString();
}

QString DataGrid::currentRowText() const {
    const int r = currentRow();
    if (r < 0) return {};
    QStringList parts;
    for (const QString& f : visibleFields()) parts << displayText(r, f);
    // The cells are joined with tabs, in on-screen column order.
    return parts.join('\t');
}

void DataGrid::copyCell() {
    if (m_view->currentIndex().isValid()) QApplication::clipboard()->setText(currentCellText());
}

void DataGrid::copyRow() {
    if (currentRow() >= 0) QApplication::clipboard()->setText(currentRowText());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // A grid shown or resized fits its columns to the room it has.
    if (watched == m_view->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_model)
        fitColumnWidths();
    // A cell whose text its column cuts ("…") shows the whole text as its tip.
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(event);
        const QModelIndex at = m_view->indexAt(he->pos());
        const QString text = at.isValid() ? at.data(Qt::DisplayRole).toString() : QString();
        // The tip shows only when the text is wider than its column less 8 px, and the event is
        // then consumed. Otherwise the default handling runs.
        if (!text.isEmpty() && m_view->fontMetrics().horizontalAdvance(text) + 8 > m_view->columnWidth(at.column())) {
            QToolTip::showText(he->globalPos(), text, m_view->viewport(), m_view->visualRect(at));
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_C && (ke->modifiers() & Qt::ControlModifier)) {
            if (ke->modifiers() & Qt::ShiftModifier) copyRow();
            else copyCell();
            // The key press is consumed, so the view does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::exportXlsx(const QString& path) const {
    XlsxSheetData sheet;
    const QStringList fields = visibleFields();
    DataQuery* q = query();
    for (const QString& f : fields) {
        XlsxColumn c;
        c.caption = captionOf(f);
        if (const QString band = bandOf(f); !band.isEmpty()) c.caption = band + QLatin1Char(' ') + c.caption;
        const GridFormat fmt = columnFormat(f);
        // Decimals follow the format as formatGridNumber uses them; Auto, Text and Check give -1.
        c.decimals = fmt == GridFormat::Money ? G.cs_xsws : fmt == GridFormat::Quantity ? G.cs_cbjs
                   : fmt == GridFormat::Integer ? 0 : fmt == GridFormat::Rate ? 4 : fmt == GridFormat::Percent ? 2 : -1;
        c.textOnly = fmt == GridFormat::Text;
        c.width = m_view->columnWidth(columnOf(f)) / 7.0;
        sheet.columns << c;
    }
    QVector<int> cols;
    for (const QString& f : fields) cols << (q ? q->fieldIndex(f) : -1);
    // shownQueryRows reads the whole result first, so the sheet holds every shown row in shown
    // order.
    const QVector<int> rows = shownQueryRows();
    sheet.rowCount = int(rows.size());
    // The callback holds rows and cols by reference, so it may only be called during
    // writeXlsxSheet.
    sheet.cell = [&](int r, int c) -> QVariant { return q ? q->valueAt(rows[r], cols[c]) : QVariant(); };
    writeXlsxSheet(path, sheet);
}

void DataGrid::exportToExcel() {
    guarded([this] {
        const QString path = chooseSaveFile(QStringLiteral("导出到Excel"), QString(),
                                            QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (path.isEmpty()) return;
        QString note;
        // The file written is the one xlsxExportPath returns; the message names it and adds the
        // note when there is one.
        const QString file = xlsxExportPath(path, &note);
        exportXlsx(file);
        msgInfo(QStringLiteral("导出完成：%1").arg(QDir::toNativeSeparators(file)) +
                (note.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + note));
    });
}
