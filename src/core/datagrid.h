#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataQuery;
class DataQueryModel;
class QLineEdit;
class QPushButton;
class QTableView;
class QModelIndex;
class GridProxyModel;
class GridFooter;
class GridBandBar;

// How a column's values are shown.
enum class GridFormat {
    Auto,      // as the query gives them (numbers right-aligned)
    Text,      // always as text
    Money,     // G.cs_xsws decimals
    Quantity,  // G.cs_cbjs decimals
    Integer,   // no decimals
    Check,     // a yes/no column: "√" when not 0, else empty
    Rate,      // a discount rate, four decimals ("0.0000")
    Percent,   // a computed percentage, two decimals ("0.00")
};

// One shown column: the field it shows, its caption, format and width (0: the default width).
struct GridColumn {
    QString field;
    QString caption;
    GridFormat format = GridFormat::Auto;
    int width = 0;
    GridColumn() = default;
    GridColumn(QString f, QString c, GridFormat fmt = GridFormat::Auto, int w = 0)
        : field(std::move(f)), caption(std::move(c)), format(fmt), width(w) {}
};

// A band: a caption drawn over the columns of the fields it groups (上期结存 over 数量 and 金额).
struct GridBand {
    QString caption;
    QStringList fields;
};

// The list grid every window uses: a table view over a DataQueryModel with captions by field name,
// number formats from the settings, a footer ("记录数：" and column sums), a quick filter, sorting
// by header clicks, red rows, copy (Ctrl+C cell, Ctrl+Shift+C row) and export to .xlsx.
// Rows are always addressed as rows of the query, whatever the sort or filter shows.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The data. setQuery makes a model of the grid's own; setModel shows a shared one (F_DataModule->source()).
    void setQuery(DataQuery* query);
    void setModel(DataQueryModel* model);
    DataQuery* query() const;
    DataQueryModel* model() const { return m_model; }

    // Columns. With setColumns only the listed fields are shown, in that order, with those captions;
    // without it every field of the query is shown under its own name.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const { return m_columns; }
    void setColumnHidden(const QString& field, bool hidden);
    bool isColumnHidden(const QString& field) const;
    void setColumnFormat(const QString& field, GridFormat format);
    void setMoneyColumns(const QStringList& fields);     // shorthand for setColumnFormat(.., Money)
    void setQuantityColumns(const QStringList& fields);  // shorthand for setColumnFormat(.., Quantity)
    void setColumnWidth(const QString& field, int width);
    // A number pattern of formatFloat ("0.0;-0.0") for one column's cells, over its format.
    void setColumnPattern(const QString& field, const QString& pattern);
    QString columnPattern(const QString& field) const { return m_patterns.value(field.toLower()); }
    GridFormat columnFormat(const QString& field) const;
    QStringList visibleFields() const;  // shown fields in screen order
    QString captionOf(const QString& field) const;

    // Footer: "记录数：N" and the sums of the chosen columns over the rows shown (after the quick filter).
    // While a list is still being read the footer counts the rows in so far and shows no sums; the
    // accessors below wait for the rest.
    void setSumColumns(const QStringList& fields);
    QStringList sumColumns() const { return m_sumFields; }
    void setFooterVisible(bool on);
    int shownRecordCount() const;             // rows passing the filter
    double columnSum(const QString& field) const;  // the footer's sum (0 when not a sum column)
    QString footerText(const QString& field) const;  // what the footer shows under a column
    QString recordCountText() const;                 // "记录数：N"
    void setRecordCountLabel(const QString& label);  // the text before N (default "记录数：")

    // Quick filter: rows whose shown text (any visible column) contains the text, case-insensitively.
    void setFilterText(const QString& text);
    QString filterText() const;
    // The fields the quick filter searches instead of the visible columns (hidden ones too); empty: visible.
    void setFilterFields(const QStringList& fields) { setProperty("filterFields", fields); }
    void setQuickFilterVisible(bool on);  // the filter box and "导出" button above the grid (default shown)

    // Sorting by clicking a header (on by default). sortBy sorts by a field directly.
    void setSortingEnabled(bool on);
    void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);

    // Red rows (the grid's cxStyleRed style): rows for which the predicate returns true are drawn in red.
    // The predicate gets the row of the query.
    using RowPredicate = std::function<bool(int queryRow)>;
    void setCxStyleRed(RowPredicate predicate);
    bool isRowRed(int queryRow) const;

    // The grid's own row filter (a kind filter, say), applied with the quick filter; the footer follows it.
    // An empty predicate removes it.
    void setRowFilter(RowPredicate predicate);
    bool hasRowFilter() const;

    // Band captions over the header; an exported column is captioned "band caption".
    void setBands(const QList<GridBand>& bands);
    QList<GridBand> bands() const { return m_bands; }
    QString bandOf(const QString& field) const;  // "" outside every band

    // The current row as a row of the query (-1 when none); selecting moves the view to it.
    int currentRow() const;
    bool selectRow(int queryRow);
    // The value of a field in the current row (invalid when none).
    QVariant currentValue(const QString& field) const;

    // Text as shown: a field's value formatted for the column.
    QString displayText(int queryRow, const QString& field) const;
    // Query rows in the order shown (after filter and sort).
    int shownRowCount() const { return shownRecordCount(); }
    int queryRowAt(int shownRow) const;
    QVector<int> shownQueryRows() const;  // every shown row, as rows of the query, in screen order

    // Copy to the clipboard: the current cell, or the whole current row (tab-separated, shown columns).
    QString currentCellText() const;
    QString currentRowText() const;

    // Writes the shown rows (filter and sort as on screen) to an .xlsx file: captions in the first row,
    // numbers as numbers. Throws DbError when the file cannot be written.
    void exportXlsx(const QString& path) const;

    QTableView* view() const { return m_view; }
    QLineEdit* filterEdit() const { return m_filter; }

public Q_SLOTS:
    void copyCell();
    void copyRow();
    void exportToExcel();  // asks for the file, writes it, tells the operator
    void refreshFooter();  // recomputes the footer (called on load and filter changes)

Q_SIGNALS:
    void currentRowChanged(int queryRow);
    void rowDoubleClicked(int queryRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumns();
    void fitColumnWidths();
    // `codes` (when given) is cleared when a sampled cell holds a space or a character beyond ASCII, or
    // when no sampled cell holds any text.
    int neededColumnWidth(int column, bool* codes = nullptr) const;
    int columnOf(const QString& field) const;
    void onModelReset();
    void wholeResult() const;  // waits for rows still being read in the background

    DataQueryModel* m_model = nullptr;
    DataQueryModel* m_ownModel = nullptr;
    GridProxyModel* m_proxy = nullptr;
    QTableView* m_view = nullptr;
    GridFooter* m_footer = nullptr;
    GridBandBar* m_bandBar = nullptr;
    QList<GridBand> m_bands;
    QWidget* m_toolbar = nullptr;
    QLineEdit* m_filter = nullptr;
    QPushButton* m_exportButton = nullptr;
    QList<GridColumn> m_columns;
    QHash<QString, GridFormat> m_formats;  // lower-case field -> format
    QHash<QString, int> m_widths;
    QHash<QString, QString> m_patterns;    // lower-case field -> formatFloat pattern
    QSet<QString> m_hidden;                // lower-case fields
    QStringList m_sumFields;
    QHash<QString, double> m_sums;         // lower-case field -> sum
    int m_shownCount = 0;
    bool m_columnsSet = false;
    bool m_footerVisible = true;
    QString m_countLabel = QStringLiteral("记录数：");
    RowPredicate m_red;
    QMetaObject::Connection m_resetConn;
    QMetaObject::Connection m_dataConn;
    QMetaObject::Connection m_insertConn;
    QMetaObject::Connection m_loadedConn;
};

// Formats a number with the settings' decimals (money: G.cs_xsws, quantity: G.cs_cbjs).
QString formatGridNumber(double value, GridFormat format);
