#pragma once
#include "core/datagrid.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class DataQuery;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// One column of a declared list print.
struct ReportColumn {
    QString field;
    QString caption;
    int width = 0;  // relative width (characters); 0: shared equally
    GridFormat format = GridFormat::Auto;
    bool sum = false;  // summed in the "合计" row
    ReportColumn() = default;
    ReportColumn(QString f, QString c, int w = 0, GridFormat fmt = GridFormat::Auto, bool s = false)
        : field(std::move(f)), caption(std::move(c)), width(w), format(fmt), sum(s) {}
};

// A list print described rather than drawn: title, period line, print time, columns, sums.
struct ListReport {
    QString title;
    QString periodLine;                 // e.g. "统计日期：2026-01-01 至 2026-03-15"; empty: none
    bool printTime = true;              // "打印时间：" with the current date and time
    QString printTimeCaption = QStringLiteral("打印时间：");
    QStringList headerLines;            // further lines under the title
    QList<ReportColumn> columns;
    bool serialColumn = false;          // a first column "序号" with the running row number
    bool sumRow = true;                 // the "合计" row (when a column is summed or recordCount is on)
    bool recordCount = false;           // "记录数：N" in the "合计" row
    QStringList footerLines;            // lines under the table ("应付合计金额：..."); may hold {{sum:field}}
    bool landscape = false;
    bool pageNumbers = true;
};

// A report: a built-in default layout, overridden by a template file report/<baseName>.html of the program
// folder when there is one, filled with named text variables and one data set.
//
// Template format (see README "Report templates"): HTML with {{name}} placeholders. In the one element
// marked data-band="detail" (a table row, usually) the placeholders are the data set's fields, repeated
// per row; {{序号}} is the running row number. Anywhere: {{sum:field}}, {{count}}, {{打印时间}},
// {{打印日期}}, variables. A format may follow a bar: {{g_sl|qty}}, {{je|money}}, {{x|int}}, {{x|2}}.
class Report {
public:
    explicit Report(const QString& baseName = QString());

    QString baseName() const { return m_base; }
    void setBaseName(const QString& baseName) { m_base = baseName; }
    // report/<baseName>.html under G.programDir (the old ".fr3" extension is accepted and replaced).
    QString templatePath() const;
    bool hasTemplateFile() const;

    void setDefaultLayout(const QString& html) { m_defaultLayout = html; }
    QString defaultLayout() const { return m_defaultLayout; }
    // The layout used: the template file when it exists and can be read, else the default layout.
    QString layout() const;
    // Uses this layout instead of both (the designer's live preview).
    void setLayoutOverride(const QString& html) { m_override = html; m_hasOverride = true; }

    // Variables. The old engine took text expressions ('value' in single quotes); a value given so is
    // taken without its quotes.
    void setVariable(const QString& name, const QString& value);
    QString variable(const QString& name) const { return m_vars.value(name); }
    void clearVariables() { m_vars.clear(); }
    QMap<QString, QString> variables() const { return m_vars; }

    // The data set (the document's lines). Rows are read, never copied; nullptr: no rows.
    void setDataSet(DataQuery* query) { m_data = query; }
    DataQuery* dataSet() const { return m_data; }
    // Formats of fields written without a format in the layout (e.g. money columns).
    void setFieldFormat(const QString& field, GridFormat format) { m_formats.insert(field.toLower(), format); }
    // Only these rows of the data set, in this order (a grid's filter); empty list with the flag: no rows.
    void setRowSelection(const QVector<int>& rows) { m_rows = rows; m_useRows = true; }
    void clearRowSelection() { m_rows.clear(); m_useRows = false; }

    // A declared list: its layout becomes the default layout.
    void setList(const ListReport& list);

    QPageLayout::Orientation orientation() const;
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; m_orientationSet = true; }

    // The layout with every placeholder filled: the document as HTML.
    QString renderHtml() const;

    // Output. Each throws DbError when the file cannot be written.
    void exportPdf(const QString& path) const;
    void exportHtml(const QString& path) const;
    void exportXlsx(const QString& path) const;
    // One image per page: <path without suffix>_1.png, _2.png ... (or .jpg). Returns the files written.
    QStringList exportImages(const QString& path, int dpi = 150) const;
    int pageCount() const;

    // Paints the pages on a printer or other paged device.
    void printTo(QPagedPaintDevice* device) const;
    // Preview window with print and export buttons (modal).
    void preview(QWidget* parent = nullptr) const;
    // The system print dialog, then prints; false when the operator cancelled.
    bool print(QWidget* parent = nullptr) const;

private:
    QString m_base;
    QString m_defaultLayout;
    QString m_override;
    bool m_hasOverride = false;
    QMap<QString, QString> m_vars;
    DataQuery* m_data = nullptr;
    QHash<QString, GridFormat> m_formats;
    QVector<int> m_rows;
    bool m_useRows = false;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    bool m_orientationSet = false;
};

// The HTML layout of a declared list (the same template format as the files).
QString listReportLayout(const ListReport& list);

// Fills a layout with variables and a data set (what Report::renderHtml does).
struct ReportFill {
    QMap<QString, QString> variables;
    DataQuery* data = nullptr;
    QHash<QString, GridFormat> formats;
    const QVector<int>* rows = nullptr;  // nullptr: every row
};
QString fillReportLayout(const QString& layout, const ReportFill& fill);

// Escapes text for HTML.
QString reportEscape(const QString& text);

// The template files the report design entry lists, with their base names (cgjh, cgjh2, ...).
QString reportTemplateDir();

// A list print of what a grid shows: its visible columns with captions and formats, its sum columns.
ListReport gridListReport(const DataGrid* grid, const QString& title);

// Shows the preview of a list (a grid's rows, say) in one call.
void previewListReport(const ListReport& list, DataQuery* data, QWidget* parent = nullptr,
                       const QVector<int>* rows = nullptr);

// Hook for tests and the command line: when set, preview() and print() hand the report to it instead
// of opening any window; it returns whether the print went ahead.
using ReportOutputHook = std::function<bool(const Report& report, bool printing)>;
void setReportOutputHook(ReportOutputHook hook);
