/*
 * A dialog that edits a small coded table of code, name and default flag, described by
 * PartnerDictShape, through the shared query the shape names. Add and Modify open an inline panel
 * and set m_mode and m_editSn; OK writes the row in one transaction and reloads with that row
 * selected. FormActivate opens the query and done closes it again. Exit hands the current name
 * back to the window recorded in G.GoodsAddCaller.
 */
#include "masterdata/partner_dict.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/partner_forms.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

PartnerDictForm::PartnerDictForm(const PartnerDictShape& shape, QWidget* parent) : QDialog(parent), m_shape(shape) {
    setWindowTitle(QStringLiteral("基本资料设置"));
    auto* main = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(tabs);
    tabs->addTab(page, shape.tabCaption);
    main->addWidget(tabs);

    auto* pageLayout = new QVBoxLayout(page);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setQuickFilterVisible(false);
    m_grid->setFooterVisible(false);
    // The grid shows the shared query, which reload opens and done closes.
    m_grid->setModel(F_DataModule->source(shape.queryName));
    m_grid->setColumns({{shape.snCol, QStringLiteral("编号"), GridFormat::Text, 80},
                        {shape.nameCol, shape.nameCaption, GridFormat::Text, 180},
                        {shape.defaultCol, QStringLiteral("默认选择"), GridFormat::Check, 70}});
    // Double-clicking goes through btnModiClick, so it does nothing without a current row.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { btnModiClick(); });
    pageLayout->addWidget(m_grid, 1);

    pnlEdit = new QWidget(page);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* panel = new QHBoxLayout(pnlEdit);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(shape.editLabel, pnlEdit));
    tname = new QLineEdit(pnlEdit);
    tname->setObjectName(QStringLiteral("tname"));
    // The limit applies to the typed text; btnOKClick escapes it afterwards.
    tname->setMaxLength(32);
    tname->installEventFilter(new SearchKeyFilter(tname));
    panel->addWidget(tname, 1);
    chkDefault = new QCheckBox(QStringLiteral("默认选择"), pnlEdit);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    panel->addWidget(chkDefault);
    auto* ok = new QPushButton(QStringLiteral("确定"), pnlEdit);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("退出"), pnlEdit);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off, Enter in tname reaches only returnPressed (OK) and not a default
    // button of the dialog.
    for (auto* b : {ok, cancel}) b->setAutoDefault(false);
    panel->addWidget(ok);
    panel->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &PartnerDictForm::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &PartnerDictForm::btnCancelClick);
    connect(tname, &QLineEdit::returnPressed, this, &PartnerDictForm::btnOKClick);
    pageLayout->addWidget(pnlEdit);
    pnlEdit->hide();

    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnModi = new QPushButton(QStringLiteral("修改"), this);
    btnModi->setObjectName(QStringLiteral("btnModi"));
    auto* dele = new QPushButton(QStringLiteral("删除"), this);
    dele->setObjectName(QStringLiteral("btnDele"));
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch(1);
    for (auto* b : {btnAdd, btnModi, dele, exitButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &PartnerDictForm::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &PartnerDictForm::btnModiClick);
    connect(dele, &QPushButton::clicked, this, &PartnerDictForm::btnDeleClick);
    connect(exitButton, &QPushButton::clicked, this, &PartnerDictForm::btnExitClick);
    resize(460, 420);
}

DataQuery* PartnerDictForm::rows() const { return F_DataModule->query(m_shape.queryName); }

QString PartnerDictForm::currentValue(const QString& field) const {
    DataQuery* q = rows();
    // Returns "" when the query is missing, closed or empty, or has no current record; callers
    // read an empty code as no selection.
    if (!q || !q->isOpen() || q->isEmpty() || q->recNo() < 0) return {};
    return q->asString(field);
}

bool PartnerDictForm::selectSn(const QString& sn) {
    DataQuery* q = rows();
    // A linear scan of the loaded records. It returns the grid's selectRow result, or false for an
    // empty code, a closed query or no match.
    if (sn.isEmpty() || !q || !q->isOpen()) return false;
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->valueAt(r, m_shape.snCol).toString() == sn) return m_grid->selectRow(r);
    return false;
}

void PartnerDictForm::reload(const QString& selectSnValue) {
    // With no code given, the current row's code is read before the query reopens. A code that no
    // longer exists, such as a row just deleted, falls back to the first row.
    const QString keep = selectSnValue.isEmpty() ? currentValue(m_shape.snCol) : selectSnValue;
    openQuery(rows(), QStringLiteral("select * from %1 order by id").arg(m_shape.table));
    if (!selectSn(keep) && !rows()->isEmpty()) m_grid->selectRow(0);
}

// Add and Modify stay disabled while the panel is open. Hiding the panel clears m_mode, which
// makes a later OK do nothing.
void PartnerDictForm::showPanel(bool on) {
    pnlEdit->setVisible(on);
    btnAdd->setEnabled(!on);
    btnModi->setEnabled(!on);
    if (on) tname->setFocus();
    else m_mode.clear();
}

void PartnerDictForm::FormActivate() {
    showPanel(false);
    reload();
}

void PartnerDictForm::btnAddClick() {
    m_mode = QStringLiteral("Add");
    m_editSn.clear();
    tname->clear();
    chkDefault->setChecked(false);
    showPanel(true);
}

void PartnerDictForm::btnModiClick() {
    // The code is copied into m_editSn, so moving the grid cursor while the panel is open does not
    // change which row is saved.
    if (currentValue(m_shape.snCol).isEmpty()) return;
    m_mode = QStringLiteral("Modi");
    m_editSn = currentValue(m_shape.snCol);
    tname->setText(currentValue(m_shape.nameCol));
    chkDefault->setChecked(currentValue(m_shape.defaultCol).toInt() != 0);
    showPanel(true);
}

void PartnerDictForm::btnOKClick() {
    if (!requirePartnerRightFor(G.GoodsAddCaller)) return;
    guarded([&] {
        if (m_mode.isEmpty()) return;
        const QString name = tname->text().trimmed();
        if (name.isEmpty()) {
            msgInfo(m_shape.msgNameEmpty);
            return;
        }
        const QVariantMap p{{"name", safeSqlText(name)}, {"isdefault", chkDefault->isChecked() ? 1 : 0}};
        DbTransaction t;
        // Clearing the flag on every row inside the transaction, before the write, leaves the
        // saved row as the only default.
        if (chkDefault->isChecked()) execSql(QStringLiteral("update %1 set %2=0").arg(m_shape.table, m_shape.defaultCol));
        QString sn = m_editSn;
        if (m_mode == QLatin1String("Modi")) {
            QVariantMap q = p;
            q.insert("sn", sn);
            execSql(QStringLiteral("update %1 set %2=:name,%3=:isdefault where %4=:sn")
                        .arg(m_shape.table, m_shape.nameCol, m_shape.defaultCol, m_shape.snCol),
                    q);
        } else {
            // Adding takes a new code inside the transaction, while Modi reuses m_editSn.
            sn = getNewSn(m_shape.table, m_shape.snCol);
            QVariantMap q = p;
            q.insert("sn", sn);
            execSql(QStringLiteral("insert into %1 (%2,%3,%4) values (:sn,:name,:isdefault)")
                        .arg(m_shape.table, m_shape.snCol, m_shape.nameCol, m_shape.defaultCol),
                    q);
        }
        t.commit();
        showPanel(false);
        // The panel is hidden before the reload, and the saved code is selected again.
        reload(sn);
    });
}

void PartnerDictForm::btnCancelClick() { showPanel(false); }

void PartnerDictForm::btnDeleClick() {
    if (!requirePartnerRightFor(G.GoodsAddCaller)) return;
    guarded([&] {
        const QString sn = currentValue(m_shape.snCol);
        if (sn.isEmpty()) return;
        const QString name = currentValue(m_shape.nameCol);
        // The shape's in-use query gets the name as the grid holds it. Any non-empty result
        // refuses the delete before confirmation is asked.
        if (!getSqlValue(m_shape.inUseSql, {{"name", name}}).isEmpty()) {
            msgInfo(m_shape.msgInUse);
            return;
        }
        if (!msgConfirm(m_shape.msgConfirmDelete)) return;
        // The delete runs outside a transaction. The reload then selects the first row, since the
        // deleted code is gone.
        execSql(QStringLiteral("delete from %1 where %2=:sn").arg(m_shape.table, m_shape.snCol), {{"sn", sn}});
        reload();
    });
}

void PartnerDictForm::btnExitClick() {
    guarded([&] {
        const QString name = currentValue(m_shape.nameCol);
        // The name is handed back only when a caller is recorded.
        if (!G.GoodsAddCaller.isEmpty()) refillCaller(G.GoodsAddCaller, name);
    });
    accept();
}

void PartnerDictForm::done(int r) {
    // done covers accept, reject and closing the window. The panel is hidden, which clears m_mode,
    // and the shared query is closed, so the next FormActivate opens it fresh.
    showPanel(false);
    if (DataQuery* q = rows()) q->close();
    QDialog::done(r);
}
