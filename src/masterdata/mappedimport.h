#pragma once
// The mapped import of goods, suppliers and customers: the first sheet row holds captions, each
// caption is matched to a column of the target table, the operator corrects the mapping, gets the
// list of rows found (each showing the refusal it would meet), deselects rows and imports. The three
// windows differ in what one row is and how it is written: the virtuals below.
#include "core/uikit.h"

#include <QHash>
#include <QSet>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// What an import does to one sheet row, as the preview and the import both see it.
struct MappedRow {
    int sheetRow = 0;   // index into the data rows
    QString listText;   // what the list shows
    QString code;       // goods: the code the row is listed under
};

class MappedImportDialog : public KeyedDialog {
    Q_OBJECT
public:
    struct Shape {
        QString table;       // i_tablename and the target table
        QString nameField;   // the target column of the name
        QString listNoun;    // "商品资料" ...
        QString listHeader;  // caption of the list column
        QString listNote;    // note above the list ("" none)
        QString templateFile;
        QString refreshQuery;  // the caller's list reopened after an import
    };
    MappedImportDialog(const Shape& shape, QWidget* parent);

    // Steps, public for the tests and the opener.
    bool openWorkbook(const QString& path);  // A3: false (and a message) when unreadable
    void buildList();                        // A5 with the preview
    void runImport();                        // A7/A8
    void refreshPreview();                   // the refusal each selected row will meet

    QStackedWidget* pages;
    QTableWidget* mapGrid;   // Excel字段 / 数据库的字段
    QTableWidget* listGrid;  // 选择 / 状态 / row / 导入状态
    QLabel* lblMapTitle;
    QLabel* lblListTitle;
    QCheckBox* cbAll;
    QPushButton *btnOpen, *btnNextMap, *btnPrevList, *btnImport;

    // The cell of a target column in one data row, trimmed; "" when no column feeds it.
    QString cell(int sheetRow, const QString& field) const { return cellAt(sheetRow, columnOf(field)); }
    // The sheet column feeding a target column (-1 none), and the trimmed cell of a data row in it.
    int columnOf(const QString& field) const { return m_fieldCol.value(field, -1); }
    QString cellAt(int sheetRow, int column) const;
    bool mapped(const QString& field) const { return m_fieldCol.contains(field); }
    // Sets a mapping row's target (by the caption shown in the drop-down; "" none) and its check.
    void setMapping(int row, const QString& fieldCaption);
    void setRowSelected(int listRow, bool on);

public Q_SLOTS:
    virtual void FormActivate();

protected:
    // The candidate rows of the list, in sheet order.
    virtual QVector<MappedRow> candidates() = 0;
    // The keys (codes, names) the target table holds, read once per preview or import.
    virtual QSet<QString> existingKeys() const = 0;
    // Why the row cannot be imported ("" when it can), given the keys held: the table's and those the
    // rows above it add.
    virtual QString refusal(const MappedRow& row, const QSet<QString>& known) const = 0;
    // The refusal of a row with a cell it could not read, else the kind's refusal.
    QString rowRefusal(const MappedRow& row, const QSet<QString>& known) const;
    // The keys the row adds.
    virtual QStringList keys(const MappedRow& row) const = 0;
    // Writes one row; returns the text the list shows for it afterwards. `known` is kept up to date.
    virtual QString importRow(MappedRow& row, const QSet<QString>& known) = 0;
    virtual void beforeImport() {}
    virtual void afterImport() {}  // also after a cancel or a failure
    // The preview's list text of a row: what the import will store for it (`imported`: the row will be
    // imported, its keys not yet in `known`). beginPlan starts a preview.
    virtual void beginPlan() {}
    virtual QString plannedText(MappedRow& row, bool imported, const QSet<QString>& known) {
        Q_UNUSED(imported);
        Q_UNUSED(known);
        return row.listText;
    }
    void openTemplate();
    QWidget* mapPage;
    QWidget* listPage;
    QWidget* listOptions;  // room for the goods window's check boxes
    QVector<QStringList> m_rows;  // data rows of the sheet, kept from the list build
    QStringList m_unreadable;     // per data row: the formula cell it cannot read, named ("" when none)
    QVector<MappedRow> m_list;
    QHash<QString, int> m_fieldCol;
    QString m_sheet;
    QString m_path;
    Shape m_shape;
    bool m_filling = false;

private:
    void reloadMapGrid();
    void reloadListGrid();
    bool readSheet(const QString& path, QStringList& captions, QVector<QStringList>& rows);
    void readMapping();
};

// Opens an import window holding the set's import working tables while it is open: on a server set
// another workstation's import running refuses it ("其他工作站正在导入数据，请稍后再试！"), its tables
// untouched.
void openImportWindow(QDialog* window);

// The trimmed text of a number cell as a value: false when it is not a finite number.
bool importNumber(const QString& text, double& value);
