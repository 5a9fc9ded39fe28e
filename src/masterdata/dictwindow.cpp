/*
 * Shared list window and add dialog of the dictionary family. The list window binds a DataGrid to
 * the member's named query in F_DataModule, reloads it on activation, and on confirm hands the
 * current entry to the combo box of the caller named by G.GoodsAddCaller through callers() and
 * fillCallerCombo(). While openChild shows a child dialog, m_childDepth stays raised and
 * FormActivate skips its reload. The add dialog checks the right and the trimmed name, then hands
 * the name to the member's saveName.
 */
#include "masterdata/dictwindow.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "masterdata/goodsops.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

void refillGoodsCombo(QComboBox* combo, const QString& table, const QString& column, const QString& addItem,
                      const QString& order, const QString& select) {
    if (!combo) return;
    // The add-new entry takes index 0, so the search starts at 1; with no match the index is -1
    // and no entry is selected. Example: a select of " 红 " is trimmed to "红" and compared with
    // items 1 onward.
    fillCombo(combo, table, column, addItem, QStringLiteral("0"), order);
    QSignalBlocker block(combo);
    int at = -1;
    for (int i = 1; i < combo->count(); ++i)
        if (combo->itemText(i) == select.trimmed()) { at = i; break; }
    combo->setCurrentIndex(at);
}

// ---------------------------------------------------------------------------

DictListWindow::DictListWindow(const DictMember& member, QWidget* parent) : QDialog(parent), m_member(member) {
    setWindowTitle(member.caption);
    auto* lay = new QHBoxLayout(this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuickFilterVisible(false);
    cxGrid1->setQuery(F_DataModule->query(member.queryName));
    cxGrid1->setColumns({GridColumn(member.snColumn, member.snCaption, GridFormat::Text, 90),
                         GridColumn(member.nameColumn, member.nameCaption, GridFormat::Text, 200)});
    lay->addWidget(cxGrid1, 1);
    // Kept in m_buttons so a member can insert more buttons, as the department window does.
    auto* buttons = m_buttons = new QVBoxLayout;
    btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder, 84);
    btnDele = namedButton(this, "btnDele", QStringLiteral("删除"), QStyle::SP_TrashIcon, 84);
    btnOK = namedButton(this, "btnOK", QStringLiteral("确定"), QStyle::SP_DialogApplyButton, 84);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, 84);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDele);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    lay->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &DictListWindow::btnAddClick);
    connect(btnDele, &QPushButton::clicked, this, &DictListWindow::btnDeleClick);
    connect(btnOK, &QPushButton::clicked, this, &DictListWindow::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &DictListWindow::btnExitClick);
    // A double click confirms like "确定".
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { btnOKClick(); });
    resize(440, 380);
}

DataQuery* DictListWindow::listQuery() const { return F_DataModule->query(m_member.queryName); }

QString DictListWindow::currentName() const {
    DataQuery* q = listQuery();
    return q->isOpen() && !q->isEmpty() ? q->asString(m_member.nameColumn) : QString();
}

QString DictListWindow::currentSn() const {
    DataQuery* q = listQuery();
    return q->isOpen() && !q->isEmpty() ? q->asString(m_member.snColumn) : QString();
}

void DictListWindow::FormActivate() {
    if (m_childDepth > 0) return;  // back from the add dialog: the list is already up to date
    DataQuery* q = listQuery();
    // Closed and opened again so each activation shows the table as stored, with the first row
    // current.
    q->close();
    q->open();
    if (!q->isEmpty()) cxGrid1->selectRow(0);
}

int DictListWindow::openChild(QDialog* child) {
    ++m_childDepth;
    // The local destructor lowers the depth however showForm returns, so FormActivate skips its
    // reload only while the child is shown.
    struct Leave { int& d; ~Leave() { --d; } } leave{m_childDepth};
    return showForm(child);
}

void DictListWindow::btnAddClick() {
    guarded([&] {
        DataQuery* q = listQuery();
        // Counted before the dialog; e.g. 3 rows before and 4 after means a row was added, and the
        // query's current record, where the member left it, is selected.
        const int before = q->recordCount();
        runAddDialog();
        // Show the new entry as the current one, so that "确定" takes it.
        if (q->isOpen() && q->recordCount() > before) {
            const int row = q->recNo();
            if (row >= 0) cxGrid1->selectRow(row);
        }
    });
}

bool DictListWindow::mayChange() const { return requireGoodsRight(G.GoodsAddCaller); }

void DictListWindow::btnDeleClick() {
    if (!mayChange()) return;
    guarded([&] {
        DataQuery* q = listQuery();
        if (!q->isOpen() || q->isEmpty()) return;
        // Keeps the selection inside the list: with 4 rows left, a record number of 4 selects row
        // 3.
        if (deleteCurrent() && !q->isEmpty()) cxGrid1->selectRow(qMin(q->recNo(), q->recordCount() - 1));
    });
}

void DictListWindow::btnOKClick() {
    // accept() runs after guarded returns, whatever the refill did.
    guarded([&] { refill(); });
    accept();
}

void DictListWindow::btnExitClick() { reject(); }

QWidget* DictListWindow::findCallerWindow(const QString& className) const {
    const QList<QDialog*> open = activeForms();
    // Searches from the newest form backwards, skipping this list itself, then any top-level
    // widget of the class; nullptr when none is found.
    for (int i = open.size() - 1; i >= 0; --i)
        if (open[i] != this && QLatin1String(open[i]->metaObject()->className()) == className) return open[i];
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QLatin1String(w->metaObject()->className()) == className) return w;
    return nullptr;
}

void DictListWindow::refill() {
    for (const DictCaller& c : callers()) {
        // Only the entries matching G.GoodsAddCaller are served; one whose window or combo box is
        // not found is skipped.
        if (G.GoodsAddCaller != c.caller) continue;
        QWidget* w = findCallerWindow(c.windowClass);
        if (!w) continue;
        if (auto* combo = w->findChild<QComboBox*>(c.comboName)) fillCallerCombo(combo);
    }
}

void DictListWindow::done(int r) {
    // Runs for accept and reject alike, so the shared query is closed whenever the list closes.
    listQuery()->close();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------

DictAddDialog::DictAddDialog(const QString& caption, const QString& label, int maxLength, QWidget* parent)
    : KeyedDialog(parent) {
    // F5 saves, as the button text says; Return in the name field saves too.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("保存"), [this] { btnSaveClick(); });
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, this);
    tname = new QLineEdit(this);
    tname->setObjectName(QStringLiteral("tname"));
    // The length limit comes from the member, e.g. 16 characters for colours and 32 for
    // departments.
    tname->setMaxLength(maxLength);
    l->setBuddy(tname);
    row->addWidget(l);
    row->addWidget(tname, 1);
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = namedButton(this, "btnSave", QStringLiteral("保存(F5)"), QStyle::SP_DialogSaveButton, 84);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出(Esc)"), QStyle::SP_DialogCloseButton, 84);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    lay->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &DictAddDialog::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &DictAddDialog::btnExitClick);
    connect(tname, &QLineEdit::returnPressed, this, &DictAddDialog::btnSaveClick);
    resize(340, 110);
}

void DictAddDialog::FormActivate() {
    // Each activation starts with an empty field; a member that prefills it does so after calling
    // this.
    tname->clear();
    tname->setFocus();
}

bool DictAddDialog::mayChange() const { return requireGoodsRight(G.GoodsAddCaller); }

void DictAddDialog::btnSaveClick() {
    if (!mayChange()) return;
    bool close = false;
    guarded([&] {
        const QString name = tname->text().trimmed();
        if (name.isEmpty()) {
            msgInfo(nameMessage());
            return;
        }
        // The member gets the trimmed name after safeSqlText; an empty name shows nameMessage and
        // keeps the dialog open, as does a false return.
        close = saveName(safeSqlText(name));
    });
    if (close) accept();
}

void DictAddDialog::btnExitClick() { reject(); }

