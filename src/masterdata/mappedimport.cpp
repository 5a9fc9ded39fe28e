/*
 * Implements the two-step spreadsheet import wizard used by the master-data import dialogs. The
 * mapping page reads one sheet of an Excel workbook, stores each column caption with its guessed
 * target field in the jxc_importchk working table, and lets the user tick and retarget columns.
 * The list page turns the sheet rows into candidates, stores one jxc_importdata row for each, and
 * previews the refusal each row would meet. Table-specific rules come from candidates, refusal,
 * keys, plannedText, importRow and existingKeys. The working tables are shared, so each entry
 * point holds ImportInUse while it runs; the order of use is openWorkbook, buildList, then
 * runImport.
 */
#include "masterdata/mappedimport.h"

#include "core/xlsformulas.h"
#include "core/importtemplate.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "core/sqlrun.h"
#include "core/prompts.h"
#include "core/workstations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kNotExcel = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
const QString kNoData = QStringLiteral("模板中没有数据，不能进行导入操作！");
const QString kNoCaptions = QStringLiteral("第一行应为列标题，请使用软件提供的模板");
const QString kCancelled = QStringLiteral("导入已取消，没有导入任何数据！");

// The list's status symbols: waiting, imported, failed.
QString statusSymbol(int image) {
    // Image 1 (waiting after a preview) and any other value show the waiting symbol; only 2 and 3
    // have symbols of their own.
    switch (image) {
    case 2: return QStringLiteral("✔");
    case 3: return QStringLiteral("✖");
    default: return QStringLiteral("…");
    }
}
}  // namespace

void openImportWindow(QDialog* window) {
    // The ImportInUse guard lives until showForm returns, so it covers the window for as long as
    // that call blocks.
    guarded([&] {
        ImportInUse importing;
        showForm(window);
    });
}

bool importNumber(const QString& text, double& value) {
    // The text is trimmed before parsing. For example, " 12.5 " gives 12.5 and true, and "abc"
    // gives false. The finite check also rejects any infinity or NaN the parse returns.
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// m_shape supplies the per-table texts, the target table, the name field, the template file and
// the refresh query used throughout.
MappedImportDialog::MappedImportDialog(const Shape& shape, QWidget* parent) : KeyedDialog(parent), m_shape(shape) {
    resize(640, 460);
    auto* lay = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    lay->addWidget(pages);

    // The mapping step.
    mapPage = new QWidget(pages);
    auto* ml = new QVBoxLayout(mapPage);
    lblMapTitle = new QLabel(QStringLiteral("请选择要导入的字段"), mapPage);
    lblMapTitle->setObjectName(QStringLiteral("lblMapTitle"));
    ml->addWidget(lblMapTitle);
    ml->addWidget(new QLabel(QStringLiteral("Excel表格的第一行为标题信息,即导入数据的项目名称"), mapPage));
    // The link target is ignored: activating the link opens the shape's template file.
    auto* link = new QLabel(QStringLiteral("<a href=\"t\">软件提供的Excel模板</a>"), mapPage);
    link->setObjectName(QStringLiteral("urlExcel"));
    connect(link, &QLabel::linkActivated, this, [this] { openTemplate(); });
    ml->addWidget(link);
    // Column 0 is the tick, which carries the jxc_importchk id in UserRole. Column 1 is the sheet
    // caption, and column 2 holds a combo of target fields.
    mapGrid = new QTableWidget(0, 3, mapPage);
    mapGrid->setObjectName(QStringLiteral("mapGrid"));
    mapGrid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    mapGrid->horizontalHeader()->setStretchLastSection(true);
    mapGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ml->addWidget(mapGrid);
    auto* mb = new QHBoxLayout;
    mb->addStretch();
    btnOpen = namedButton(mapPage, QStringLiteral("btnOpen"), QStringLiteral("打开文件"));
    btnNextMap = namedButton(mapPage, QStringLiteral("btnNext"), QStringLiteral("下一步"));
    auto* cancel1 = namedButton(mapPage, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    for (QPushButton* b : {btnOpen, btnNextMap, cancel1}) mb->addWidget(b);
    ml->addLayout(mb);
    pages->addWidget(mapPage);

    // The list step.
    listPage = new QWidget(pages);
    auto* ll = new QVBoxLayout(listPage);
    lblListTitle = new QLabel(QStringLiteral("选择要导入的 ") + shape.listNoun, listPage);
    lblListTitle->setObjectName(QStringLiteral("lblListTitle"));
    ll->addWidget(lblListTitle);
    if (!shape.listNote.isEmpty()) ll->addWidget(new QLabel(shape.listNote, listPage));
    listGrid = new QTableWidget(0, 4, listPage);
    listGrid->setObjectName(QStringLiteral("listGrid"));
    listGrid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("状态"), shape.listHeader, QStringLiteral("导入状态")});
    listGrid->horizontalHeader()->setStretchLastSection(true);
    listGrid->setColumnWidth(0, 40);
    listGrid->setColumnWidth(1, 40);
    listGrid->setColumnWidth(2, 220);
    listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ll->addWidget(listGrid);
    auto* lb = new QHBoxLayout;
    cbAll = new QCheckBox(QStringLiteral("全选"), listPage);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    // This starts checked, and buildList writes its state as the first selection of every
    // candidate.
    cbAll->setChecked(true);
    lb->addWidget(cbAll);
    // This is an empty slot with zero margins in the button row, so it takes no space until
    // widgets are added to its layout.
    listOptions = new QWidget(listPage);
    auto* ol = new QHBoxLayout(listOptions);
    ol->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(listOptions);
    lb->addStretch();
    btnPrevList = namedButton(listPage, QStringLiteral("btnPrev"), QStringLiteral("上一步"));
    btnImport = namedButton(listPage, QStringLiteral("btnImport"), QStringLiteral("导入"));
    auto* cancel2 = namedButton(listPage, QStringLiteral("btnCancel2"), QStringLiteral("取消"));
    for (QPushButton* b : {btnPrevList, btnImport, cancel2}) lb->addWidget(b);
    ll->addLayout(lb);
    pages->addWidget(listPage);

    connect(cancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns an empty path and changes nothing.
        const QString path = chooseOpenFile(QStringLiteral("打开"), {}, QStringLiteral("Excel (*.xls *.xlsx)"));
        if (!path.isEmpty()) guarded([&] { openWorkbook(path); });
    });
    connect(btnNextMap, &QPushButton::clicked, this, [this] {
        // The page switches before buildList runs. A build that fails leaves the list page
        // showing, while a cancelled build switches back by itself.
        pages->setCurrentWidget(listPage);
        guarded([&] { buildList(); });
    });
    connect(btnPrevList, &QPushButton::clicked, this, [this] { pages->setCurrentWidget(mapPage); });
    connect(btnImport, &QPushButton::clicked, this, [this] { guarded([&] { runImport(); }); });
    connect(mapGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Only user toggles in the tick column are handled; m_filling silences the changes made
        // while reloadMapGrid fills the grid.
        if (m_filling || it->column() != 0) return;
        const bool on = it->checkState() == Qt::Checked;
        auto* combo = qobject_cast<QComboBox*>(mapGrid->cellWidget(it->row(), 2));
        if (!on && combo) combo->setCurrentIndex(0);  // unchecking clears the target
        // Setting index 0 above also fires the combo's own handler, which writes the empty target.
        // The update below writes it again together with i_sele.
        if (combo) {
            combo->setEnabled(on);
            if (on) combo->setFocus();
        }
        // Each toggle is stored in jxc_importchk at once, with the combo's current target, so
        // readMapping later sees exactly what is shown.
        execSql(QStringLiteral("update jxc_importchk set i_sele=:s,i_fieldid=:f where id=:id"),
                {{QStringLiteral("s"), on ? 1 : 0},
                 {QStringLiteral("f"), combo ? combo->currentData().toString() : QString()},
                 {QStringLiteral("id"), it->data(Qt::UserRole)}});
    });
    connect(listGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // The toggle is stored first, and then the whole preview is recomputed, because rows below
        // may now pass or fail on the keys this row would add.
        if (m_filling || it->column() != 0) return;
        execSql(QStringLiteral("update jxc_importdata set id_sele=:s where id=:id"),
                {{QStringLiteral("s"), it->checkState() == Qt::Checked ? 1 : 0}, {QStringLiteral("id"), it->data(Qt::UserRole)}});
        guarded([&] { refreshPreview(); });
    });
}

void MappedImportDialog::FormActivate() {
    ImportInUse importing;  // the working tables are the set's: one import at a time
    pages->setCurrentWidget(mapPage);
    btnNextMap->setEnabled(false);
    // Each activation starts with an empty mapping and an empty list. Next stays disabled until a
    // workbook has been read.
    execSql(QStringLiteral("delete from jxc_importchk"));
    m_rows.clear();
    m_list.clear();
    reloadMapGrid();
    listGrid->setRowCount(0);
}

void MappedImportDialog::openTemplate() {
    openImportTemplate(m_shape.templateFile);
}

bool MappedImportDialog::readSheet(const QString& path, QStringList& captions, QVector<QStringList>& rows) {
    // The data must be on a sheet named like the file.
    const QString sheet = QFileInfo(path).completeBaseName();
    try {
        // Connection failures arrive as DbError, and workbookRefusal builds the message shown from
        // the error text and kNotExcel.
        connectXls(path);
    } catch (const DbError& e) {
        msgInfo(workbookRefusal(e.message(), kNotExcel));
        return false;
    }
    bool ok = false;
    {
        // The query has its own scope, so it is destroyed before closeXls closes the connection.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("XLSConn")));
        // The sheet name goes in square brackets with a trailing $, and each ']' is doubled so it
        // cannot end the bracket. For example, file "a]b.xls" gives [a]]b$].
        if (q.exec(QStringLiteral("select * from [%1$]").arg(QString(sheet).replace(QLatin1Char(']'), QStringLiteral("]]"))))) {
            ok = true;
            const QSqlRecord rec = q.record();
            captions.clear();
            // The captions are the result's field names, taken from the sheet's first row.
            for (int c = 0; c < rec.count(); ++c) captions << rec.fieldName(c);
            rows.clear();
            while (q.next()) {
                QStringList r;
                // NULL cells become empty strings, so each row has one entry per caption.
                for (int c = 0; c < rec.count(); ++c) r << (q.isNull(c) ? QString() : q.value(c).toString());
                rows << r;
            }
        }
    }
    // The workbook is closed on both the success and the failure path before any message appears.
    closeXls();
    if (!ok) {
        msgInfo(kNotExcel);
        return false;
    }
    // The sheet and path are kept only after a successful read, so a failed open keeps the
    // previous workbook.
    m_sheet = sheet;
    m_path = path;
    return true;
}

bool MappedImportDialog::openWorkbook(const QString& path) {
    ImportInUse importing;  // the working tables are the set's: one import at a time
    QStringList captions;
    QVector<QStringList> rows;
    if (!readSheet(path, captions, rows)) return false;
    // Another workbook replaces the mapping of the one before.
    DbTransaction tx;
    // The delete and the inserts are committed together as one transaction.
    execSql(QStringLiteral("delete from jxc_importchk"));
    int known = 0;
    for (const QString& caption : captions) {
        // getImportFieldId proposes a target for the caption. A caption with a target starts
        // ticked (i_sele 1), and an unknown caption starts unticked with no target.
        const QString target = getImportFieldId(caption, m_shape.table);
        if (!target.isEmpty()) ++known;
        execSql(QStringLiteral("insert into jxc_importchk (i_fieldid,i_excelfield,i_sele,i_image) values (:f,:c,:s,0)"),
                {{QStringLiteral("f"), target}, {QStringLiteral("c"), caption}, {QStringLiteral("s"), target.isEmpty() ? 0 : 1}});
    }
    tx.commit();
    m_unreadable.clear();
    // Data row r is spreadsheet row r + 2 because row 1 holds the captions; for example, rows[0]
    // is sheet row 2. m_unreadable gets one entry per data row in the same order, and rowRefusal
    // looks it up by MappedRow::sheetRow.
    for (int r = 0; r < rows.size(); ++r) m_unreadable << takeUnreadableCells(rows[r], captions, r + 2);
    m_rows = rows;
    lblMapTitle->setText(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(captions.size()));
    reloadMapGrid();
    btnNextMap->setEnabled(true);
    // A title row above the captions (or no captions at all): not one caption is known.
    if (known == 0 && !rows.isEmpty()) msgInfo(kNoCaptions);
    return true;
}

void MappedImportDialog::reloadMapGrid() {
    m_filling = true;
    // Index 0 of every combo is the empty choice, meaning no target; unticking a row selects it.
    QList<QPair<QString, QString>> choices{{QString(), QString()}};
    {
        // The target choices are the fields that jxc_import lists for the shape's table, in id
        // order.
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=:t order by id"));
        q.setParams({{QStringLiteral("t"), m_shape.table}});
        q.open();
        for (q.first(); !q.eof(); q.next()) choices.append({q.asString(QStringLiteral("i_fieldid")), q.asString(QStringLiteral("i_fieldname"))});
    }
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select * from jxc_importchk order by id"));
    q.open();
    mapGrid->setRowCount(q.recordCount());
    int r = 0;
    for (q.first(); !q.eof(); q.next(), ++r) {
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(q.asInt(QStringLiteral("i_sele")) ? Qt::Checked : Qt::Unchecked);
        check->setData(Qt::UserRole, q.value(QStringLiteral("id")));
        mapGrid->setItem(r, 0, check);
        mapGrid->setItem(r, 1, new QTableWidgetItem(q.asString(QStringLiteral("i_excelfield"))));
        auto* combo = new QComboBox(mapGrid);
        for (const auto& c : choices) combo->addItem(c.second, c.first);
        // A stored target that is not among the choices makes findData return −1, so the combo
        // falls back to the empty choice, while the table keeps its old value until the combo
        // changes.
        combo->setCurrentIndex(qMax(0, combo->findData(q.asString(QStringLiteral("i_fieldid")))));
        // A combo is enabled only while its row is ticked.
        combo->setEnabled(check->checkState() == Qt::Checked);
        const QVariant id = q.value(QStringLiteral("id"));
        // The handler captures the id by value, so it always writes to this combo's own
        // jxc_importchk row.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, id] {
            if (m_filling) return;
            execSql(QStringLiteral("update jxc_importchk set i_fieldid=:f where id=:id"),
                    {{QStringLiteral("f"), combo->currentData().toString()}, {QStringLiteral("id"), id}});
        });
        // The grid takes ownership of the combo, and a combo set again on the same cell deletes
        // the previous one.
        mapGrid->setCellWidget(r, 2, combo);
    }
    m_filling = false;
}

// This drives the grid the way a user would: the tick change fires itemChanged, which writes
// jxc_importchk. fieldCaption is matched against the field names shown, not the ids, an empty
// caption unticks the row, and a name with no match gives index −1.
void MappedImportDialog::setMapping(int row, const QString& fieldCaption) {
    auto* combo = qobject_cast<QComboBox*>(mapGrid->cellWidget(row, 2));
    mapGrid->item(row, 0)->setCheckState(fieldCaption.isEmpty() ? Qt::Unchecked : Qt::Checked);
    if (combo && !fieldCaption.isEmpty()) combo->setCurrentIndex(combo->findText(fieldCaption));
}

void MappedImportDialog::readMapping() {
    // Row k of the mapping is sheet column k; the later of two rows naming one target wins.
    m_fieldCol.clear();
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select i_fieldid from jxc_importchk order by id"));
    q.open();
    // c counts rows in id order, which openWorkbook inserted in caption order, so c is the sheet
    // column index. Blank targets are skipped.
    int c = 0;
    for (q.first(); !q.eof(); q.next(), ++c) {
        const QString f = q.asString(QStringLiteral("i_fieldid")).trimmed();
        if (!f.isEmpty()) m_fieldCol.insert(f, c);
    }
}

QString MappedImportDialog::rowRefusal(const MappedRow& row, const QSet<QString>& known) const {
    // A row with unreadable cells gets that message as its refusal before any table rule is tried.
    const QString unread = m_unreadable.value(row.sheetRow);
    return unread.isEmpty() ? refusal(row, known) : unread;
}

QString MappedImportDialog::cellAt(int sheetRow, int c) const {
    // A row or column out of range gives an empty string, so short rows read as blank cells.
    if (c < 0 || sheetRow < 0 || sheetRow >= m_rows.size()) return {};
    const QStringList& r = m_rows.at(sheetRow);
    return c < r.size() ? r.at(c).trimmed() : QString();
}

void MappedImportDialog::buildList() {
    ImportInUse importing;  // the working tables are the set's: one import at a time
    readMapping();
    // candidates builds the list rows from m_rows and the mapping just read.
    m_list = candidates();
    {
        DbTransaction tx;
        execSql(QStringLiteral("delete from jxc_importdata"));
        // Every list row starts with the state of the select-all box, and id_image 1 marks it as
        // waiting.
        const int sele = cbAll->isChecked() ? 1 : 0;
        SqlStmt ins = SqlRun().prepare(QStringLiteral("insert into jxc_importdata (id_exceldata,id_sele,id_image,id_status) values (?1,?2,1,'')"));
        ProgressRun progress(QStringLiteral("正在读取数据…"), int(m_list.size()));
        for (const MappedRow& r : m_list) {
            // A false step means the user cancelled. The loop stops, and the transaction is left
            // uncommitted.
            if (!progress.step()) break;
            ins.bind(r.listText, sele).exec();
        }
        if (progress.cancelled()) {
            // No list: back to the mapping.
            m_list.clear();
            listGrid->setRowCount(0);
            pages->setCurrentWidget(mapPage);
            msgInfo(kCancelled);
            return;
        }
        tx.commit();
    }
    // The title shows the shape's noun and the number of candidates; for example, 120 candidates
    // show 120 records.
    lblListTitle->setText(QStringLiteral("选择要导入的 %1（共%2条记录）").arg(m_shape.listNoun).arg(m_list.size()));
    refreshPreview();
}

void MappedImportDialog::refreshPreview() {
    // Each selected row shows the refusal it will meet, the rows above it imported as far as they can be.
    SqlRun run;
    SqlStmt q = run.prepare(QStringLiteral("select id,id_sele,id_image,id_status,id_exceldata from jxc_importdata order by id"));
    struct Shown {
        qint64 id;
        bool selected;
        int image;
        QString status, text;
    };
    QVector<Shown> shown;
    while (q.next()) shown.append({q.int64(0), q.int64(1) != 0, int(q.int64(2)), q.text(3), q.text(4)});
    q.reset();
    // known starts with the keys that existingKeys returns. Each row planned as imported adds its
    // keys, so a later row with the same key meets its refusal in the preview the same way it
    // would in runImport.
    QSet<QString> known = existingKeys();
    // Room is reserved for two keys per candidate, and more keys simply grow the set.
    known.reserve(known.size() + 2 * m_list.size());
    // This is called once before the first row of this pass is planned.
    beginPlan();
    DbTransaction tx;
    // Only the rows whose refusal or text changes are written.
    SqlStmt update = run.prepare(QStringLiteral("update jxc_importdata set id_status=?1,id_image=?2,id_exceldata=?3 where id=?4"));
    // Rows pair by position: list row k is jxc_importdata row k in id order, because buildList
    // inserted them in m_list order.
    for (int k = 0; k < shown.size() && k < m_list.size(); ++k) {
        const Shown& row = shown.at(k);
        // Imported rows keep their text and status and are not planned again.
        if (row.image == 2) continue;  // already imported
        QString why;
        MappedRow planned = m_list.at(k);
        // Unselected rows get no refusal and image 1, but their text is still recomputed as not
        // imported.
        if (row.selected) why = rowRefusal(planned, known);
        const bool imported = row.selected && why.isEmpty();
        const QString text = plannedText(planned, imported, known);
        if (imported)
            for (const QString& key : keys(planned)) known.insert(key);
        // A row with no refusal is waiting (1), and a row with a refusal has failed (3).
        const int image = why.isEmpty() ? 1 : 3;
        if (why != row.status || image != row.image || text != row.text) update.bind(why, image, text, row.id).exec();
    }
    tx.commit();
    reloadListGrid();
}

void MappedImportDialog::reloadListGrid() {
    m_filling = true;
    SqlStmt q = SqlRun().prepare(QStringLiteral("select id,id_sele,id_image,id_exceldata,id_status from jxc_importdata order by id"));
    struct Shown {
        qint64 id;
        bool selected;
        int image;
        QString text, status;
    };
    QVector<Shown> shown;
    while (q.next()) shown.append({q.int64(0), q.int64(1) != 0, int(q.int64(2)), q.text(3), q.text(4)});
    q.reset();
    // Filled with the model quiet (one signal per cell would cost more than the cell) and painted once.
    listGrid->setUpdatesEnabled(false);
    listGrid->setRowCount(int(shown.size()));
    {
        const QSignalBlocker quiet(listGrid->model());
        for (int r = 0; r < shown.size(); ++r) {
            const Shown& row = shown.at(r);
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            check->setCheckState(row.selected ? Qt::Checked : Qt::Unchecked);
            // UserRole carries the jxc_importdata id that the itemChanged handler updates.
            check->setData(Qt::UserRole, row.id);
            listGrid->setItem(r, 0, check);
            listGrid->setItem(r, 1, new QTableWidgetItem(statusSymbol(row.image)));
            listGrid->setItem(r, 2, new QTableWidgetItem(row.text));
            listGrid->setItem(r, 3, new QTableWidgetItem(row.status));
        }
    }
    listGrid->setUpdatesEnabled(true);
    // Once updates are enabled again, a single repaint shows the whole grid.
    listGrid->viewport()->update();
    m_filling = false;
}

void MappedImportDialog::setRowSelected(int listRow, bool on) {
    // This works like a user click: the itemChanged handler stores the selection and recomputes
    // the whole preview once per call.
    listGrid->item(listRow, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void MappedImportDialog::runImport() {
    ImportInUse importing;  // the working tables are the set's: one import at a time
    if (m_list.isEmpty()) {
        // Rows, but none found: the column of the name was not recognised in the first row.
        msgInfo(!m_rows.isEmpty() && !mapped(m_shape.nameField) ? kNoCaptions : kNoData);
        return;
    }
    // beforeImport runs first. The After object's destructor runs afterImport on every return
    // below, the cancel return included, and when an exception leaves the function.
    beforeImport();
    struct After {
        MappedImportDialog* w;
        ~After() { w->afterImport(); }
    } after{this};
    QList<QVariant> ids;
    QList<bool> selected;
    {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select id,id_sele from jxc_importdata order by id"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            ids << q.value(QStringLiteral("id"));
            selected << (q.asInt(QStringLiteral("id_sele")) != 0);
        }
    }
    int imported = 0, cancelled = 0;
    // total is the shorter of the stored rows and m_list, so neither is indexed past its end. For
    // example, 10 stored rows and 8 candidates process 8.
    const int total = qMin<int>(ids.size(), m_list.size());
    {
        DbTransaction tx;
        ProgressRun progress(QStringLiteral("正在导入数据…"), total);
        // The copy replaces m_list only after the commit, so a cancelled run leaves m_list as it
        // was.
        QVector<MappedRow> list = m_list;
        QSet<QString> known = existingKeys();
        known.reserve(known.size() + 2 * total);
        SqlStmt outcome = SqlRun().prepare(QStringLiteral("update jxc_importdata set id_exceldata=?1,id_status=?2,id_image=?3 where id=?4"));
        for (int k = 0; k < total; ++k) {
            if (!progress.step()) break;
            // Unticked rows count as cancelled, and their stored row is left as it was.
            if (!selected.at(k)) {
                ++cancelled;
                continue;
            }
            // Refusals are recomputed against the keys seen so far in this run, so a row made a
            // duplicate by an earlier row of the same run fails.
            QString status = rowRefusal(list[k], known);
            QString text = list[k].listText;
            int image = 3;
            if (status.isEmpty()) {
                // importRow writes the record and returns the text shown for the row, and the
                // row's keys then join known.
                text = importRow(list[k], known);
                for (const QString& key : keys(list[k])) known.insert(key);
                status = QStringLiteral("导入成功");
                image = 2;
                ++imported;
            }
            // Every processed row stores its outcome: the text, the status, and 2 for success or 3
            // for a refusal.
            outcome.bind(text, status, image, ids.at(k)).exec();
        }
        if (progress.cancelled()) {
            // Rolled back whole: nothing was imported.
            msgInfo(kCancelled);
            return;
        }
        tx.commit();
        m_list = list;
    }
    reloadListGrid();
    // An open refresh query is closed and reopened so its window shows the new records. An empty
    // query name or a closed query is skipped.
    if (!m_shape.refreshQuery.isEmpty()) {
        if (DataQuery* q = F_DataModule->query(m_shape.refreshQuery); q && q->isOpen()) {
            q->close();
            q->open();
        }
    }
    // Failed rows are total − cancelled − imported. For example, 10 rows with 2 unticked and 6
    // imported give 2 failed.
    msgInfo(QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n取消导入%4条")
                .arg(total)
                .arg(imported)
                .arg(total - cancelled - imported)
                .arg(cancelled));
}
