/*
 * Partner list, add/modify and search dialogs, driven by a PartnerSide that picks the table, the
 * column names and the captions for customers or suppliers. The list dialog shows a query it looks
 * up by name in F_DataModule. A search key or the search dialog builds m_where and m_params, and
 * reload() reruns the select while keeping the current code (sn) selected. The edit dialog
 * re-reads that query's current row from the table when it activates, saves through addPartner or
 * modifyPartner, and the list then reselects the saved code. While the type or zone window is open
 * from the edit dialog, G.GoodsAddCaller names the edit dialog, and it is cleared once that window
 * closes.
 */
#include "masterdata/partner_forms.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "security/rights.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/uikit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a toolbar button with an icon from the parent's style. Auto-default is off so that
// pressing Return in the dialog does not click whichever toolbar button last had focus.
QPushButton* pictureButton(QWidget* parent, const QString& text, const QString& name, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(72);
    return b;
}

// Caps typed input at maxLength characters. Callers pass limits that match the fields they edit,
// such as 64 for names and 16 for the contact.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

}  // namespace

// ---- Search key filter --------------------------------------------------------------------------

bool SearchKeyFilter::refused(const QString& text) {
    // Only a key press whose text is exactly one character is judged. Keys with no text (arrows,
    // Backspace, Delete) and multi-character text always pass.
    if (text.size() != 1) return false;
    const ushort c = text.at(0).unicode();
    // Refuses code points 33 to 39 and the three single codes 44, 63 and 64. A one-character text
    // with code 40 or 45, for example, is let through.
    return (c >= 33 && c <= 39) || c == 44 || c == 63 || c == 64;
}

bool SearchKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press, so the line edit never receives the refused
    // character. Every other event goes on to the base filter.
    if (event->type() == QEvent::KeyPress && refused(static_cast<QKeyEvent*>(event)->text())) return true;
    return QObject::eventFilter(watched, event);
}

// ---- List -----------------------------------------------------------------------------------------

PartnerListForm::PartnerListForm(const PartnerSide& kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    // F2 is registered in the form's key table, and keyPressEvent dispatches it before the
    // dialog's own key handling.
    keyTable(this)->on(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearch2Click(); });

    setWindowTitle(kind.listCaption);
    resize(1100, 620);

    auto* main = new QVBoxLayout(this);
    m_toolbar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    // One toolbar entry: caption, object name, standard icon and the slot that the click runs.
    struct B {
        const char* text;
        const char* name;
        QStyle::StandardPixmap icon;
        void (PartnerListForm::*slot)();
    };
    const B buttons[] = {
        {"增加", "btn_Add", QStyle::SP_FileDialogNewFolder, &PartnerListForm::btn_AddClick},
        {"修改", "btn_Modi", QStyle::SP_FileDialogDetailedView, &PartnerListForm::btn_ModiClick},
        {"删除", "btn_Dele", QStyle::SP_TrashIcon, &PartnerListForm::btn_DeleClick},
        {"打印", "btn_Prin", QStyle::SP_FileIcon, &PartnerListForm::btn_PrinClick},
        {"查找", "btn_Search", QStyle::SP_FileDialogContentsView, &PartnerListForm::btn_SearchClick},
        {"导出", "btn_Export", QStyle::SP_DialogSaveButton, &PartnerListForm::btn_ExportClick},
        {"导入", "btn_Import", QStyle::SP_DialogOpenButton, &PartnerListForm::btn_ImportClick},
        {"退出", "btn_Exit", QStyle::SP_DialogCloseButton, &PartnerListForm::btn_ExitClick},
    };
    // Buttons are added in table order, followed by the stretch. addToolButton counts back from
    // the end of this layout, so "导入" and "退出" must stay the last two buttons.
    for (const B& b : buttons) {
        auto* w = pictureButton(this, QString::fromUtf8(b.text), QString::fromLatin1(b.name), b.icon);
        connect(w, &QPushButton::clicked, this, b.slot);
        bar->addWidget(w);
    }
    bar->addStretch(1);
    main->addWidget(m_toolbar);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(kind.searchPrompt, this));
    tkey = lineEdit(this, QStringLiteral("tkey"), 64);
    tkey->setMinimumWidth(220);
    // The filter is parented to tkey, so it is deleted together with the line edit.
    tkey->installEventFilter(new SearchKeyFilter(tkey));
    // Pressing Return in the search box runs the same search as the "查询(F2)" button.
    connect(tkey, &QLineEdit::returnPressed, this, &PartnerListForm::btnSearch2Click);
    search->addWidget(tkey);
    auto* b2 = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    connect(b2, &QPushButton::clicked, this, &PartnerListForm::btnSearch2Click);
    search->addWidget(b2);
    auto* note = new QLabel(kind.forbidNote, this);
    note->setStyleSheet(QStringLiteral("color:#b03030;"));
    search->addWidget(note);
    search->addStretch(1);
    main->addLayout(search);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setQuickFilterVisible(false);
    // The grid's model and rows() both go by kind.queryName, so the grid displays the same records
    // that reload() and the other methods read.
    m_grid->setModel(F_DataModule->source(kind.queryName));
    // The type column shows kt_name for a side with levels and gt_name otherwise. Every other
    // column name comes from the side through col().
    m_grid->setColumns({
        {kind.nameCol(), kind.noun + QStringLiteral("名称"), GridFormat::Text, 170},
        {kind.col("lxr"), QStringLiteral("联系人"), GridFormat::Text, 80},
        {kind.col("tele"), QStringLiteral("联系电话"), GridFormat::Text, 110},
        {kind.hasLevels ? QStringLiteral("kt_name") : QStringLiteral("gt_name"), kind.typeLabel, GridFormat::Text, 100},
        {QStringLiteral("z_name"), QStringLiteral("所属地区"), GridFormat::Text, 80},
        {kind.balanceField, kind.balanceCaption, GridFormat::Money, 100},
        {kind.col("address"), QStringLiteral("联系地址"), GridFormat::Text, 170},
        {kind.col("default"), kind.defaultCaption, GridFormat::Check, 76},
        {kind.col("forbid"), QStringLiteral("禁用"), GridFormat::Check, 44},
        {kind.col("note"), QStringLiteral("备注"), GridFormat::Text, 200},
    });
    m_grid->setRecordCountLabel(kind.countLabel);
    // A double-click on a row opens the modify dialog, just like the "修改" button.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ModiClick(); });
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicking the grid opens PopupMenu1 through showPopup, which first sets the "禁用" tick
    // from the current row.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &PartnerListForm::showPopup);
    main->addWidget(m_grid, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const QString& text, const QString& name, void (PartnerListForm::*slot)()) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addItem(QStringLiteral("增加(&T)"), QStringLiteral("N_Add"), &PartnerListForm::btn_AddClick);
    addItem(QStringLiteral("修改(&U)"), QStringLiteral("N_Modi"), &PartnerListForm::btn_ModiClick);
    addItem(QStringLiteral("删除(&V)"), QStringLiteral("N_Dele"), &PartnerListForm::btn_DeleClick);
    // This is the only checkable menu item. Its tick is refreshed in showPopup and again after
    // each toggle in menuForbidClick.
    m_forbidAction = addItem(QStringLiteral("禁用(&W)"), QStringLiteral("N_Forbid"), &PartnerListForm::menuForbidClick);
    m_forbidAction->setCheckable(true);
    m_menu->addSeparator();
    addItem(QStringLiteral("查找(&X)"), QStringLiteral("N_Search"), &PartnerListForm::btn_SearchClick);
    addItem(QStringLiteral("全部(&Y)"), QStringLiteral("N_All"), &PartnerListForm::menuAllClick);
    addItem(QStringLiteral("打印(&Z)"), QStringLiteral("N_Print"), &PartnerListForm::btn_PrinClick);
}

void PartnerListForm::addToolButton(QPushButton* b) {
    // Assumes the QHBoxLayout that the constructor created. It holds 8 buttons plus the stretch, 9
    // items in all, so count()-3 = 6, which is the index of "导入". After one insert the count is 10
    // and the next insert goes to index 7, which is still just before "导入".
    auto* bar = static_cast<QHBoxLayout*>(m_toolbar->layout());
    // Before "导入", "退出" and the stretch.
    bar->insertWidget(bar->count() - 3, b);
}

// Looks the query up on every call instead of keeping a pointer, so each caller sees whatever the
// data module currently holds under that name.
DataQuery* PartnerListForm::rows() const { return F_DataModule->query(m_kind.queryName); }

// Returns an empty string when the query is missing, closed or empty, or has no current record.
// Callers treat an empty result as "nothing selected" and do nothing.
QString PartnerListForm::currentSn() const {
    DataQuery* q = rows();
    if (!q || !q->isOpen() || q->isEmpty() || q->recNo() < 0) return {};
    return q->asString(m_kind.snCol());
}

// Scans the records in order and returns the grid's selectRow result for the first row whose code
// matches. It returns false for an empty code, a missing or closed query, or no match.
bool PartnerListForm::selectSn(const QString& sn) {
    DataQuery* q = rows();
    if (sn.isEmpty() || !q || !q->isOpen()) return false;
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->valueAt(r, m_kind.snCol()).toString() == sn) return m_grid->selectRow(r);
    return false;
}

void PartnerListForm::reload() {
    // The current code is captured before the requery, because the requery loses the record
    // position.
    const QString keep = currentSn();
    // When the side sets copiesBalance, every jxc_ghsxx row gets ghs_lwje copied into ghs_lwje2
    // before the select runs.
    if (m_kind.copiesBalance) execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje2=ghs_lwje"));
    // With no filter this gives "select * from T order by id". With a filter it gives "select *
    // from T where (...) order by id", and the named values come from m_params.
    const QString sql = QStringLiteral("select * from %1%2 order by id")
                            .arg(m_kind.table, m_where.isEmpty() ? QString() : QStringLiteral(" where ") + m_where);
    openQuery(rows(), sql, m_params);
    // If the kept code is no longer among the rows because it was deleted or filtered out, the
    // first row is selected instead, provided any rows remain.
    if (!selectSn(keep) && !rows()->isEmpty()) m_grid->selectRow(0);
}

void PartnerListForm::FormActivate() { reload(); }

// Replaces any filter, including one that filterData built from the search dialog. A blank key
// leaves m_where empty, so every row is shown.
void PartnerListForm::searchKeys() {
    m_where.clear();
    m_params.clear();
    if (!tkey->text().trimmed().isEmpty()) {
        // Each form of the key is bound as :k0, :k1 and so on, and each one is tested against six
        // columns, all joined with "or". For example, two forms give twelve like-terms inside a
        // single pair of parentheses.
        const QStringList forms = escapedSearchForms(tkey->text());
        for (int i = 0; i < forms.size(); ++i) m_params.insert(QStringLiteral("k%1").arg(i), likeAnywhere(forms[i]));
        QStringList items;
        for (const QString& f : {QStringLiteral("sn"), QStringLiteral("name"), QStringLiteral("jm"),
                                 QStringLiteral("lxr"), QStringLiteral("tele"), QStringLiteral("address")})
            for (int i = 0; i < forms.size(); ++i)
                items << QStringLiteral("%1 like :k%2 escape '\\'").arg(m_kind.col(f)).arg(i);
        m_where = QLatin1Char('(') + items.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    reload();
}

// Reads criteria[0..3] in the order name, contact, phone, address, which is the order the search
// dialog fills them and the order of fields[] below.
void PartnerListForm::filterData() {
    bool any = false;
    for (const QString& c : criteria) any = any || !c.trimmed().isEmpty();
    // If every criterion is blank, the search behaves like "全部": it clears the key box and shows
    // all rows.
    if (!any) {
        tkey->clear();
        searchKeys();
        return;
    }
    const QString fields[4] = {m_kind.col("name"), m_kind.col("lxr"), m_kind.col("tele"), m_kind.col("address")};
    QStringList conds;
    m_params.clear();
    // Each non-blank criterion becomes one "or" group over its forms, and the groups are joined
    // with "and". For example, a name "a" and a phone "1" with one form each give "(name like
    // :c0_0 …) and (tele like :c2_0 …)".
    for (int n = 0; n < 4; ++n) {
        if (criteria[n].trimmed().isEmpty()) continue;
        const QStringList forms = escapedSearchForms(criteria[n]);
        QStringList alts;
        for (int i = 0; i < forms.size(); ++i) {
            const QString p = QStringLiteral("c%1_%2").arg(n).arg(i);
            m_params.insert(p, likeAnywhere(forms[i]));
            alts << QStringLiteral("%1 like :%2 escape '\\'").arg(fields[n], p);
        }
        conds << QLatin1Char('(') + alts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    m_where = conds.join(QStringLiteral(" and "));
    reload();
}

void PartnerListForm::btnSearch2Click() {
    guarded([&] { searchKeys(); });
}

// Clearing the key before searchKeys drops whatever filter is active, whether it came from a key
// search or from the search dialog.
void PartnerListForm::menuAllClick() {
    guarded([&] {
        tkey->clear();
        searchKeys();
    });
}

// The list reloads whether or not the dialog was accepted. The new record is selected only on
// acceptance, and only when the dialog turns out to be a PartnerEditForm.
void PartnerListForm::btn_AddClick() {
    guarded([&] {
        auto* dlg = addDialog();
        const bool added = showForm(dlg) == QDialog::Accepted;
        reload();
        if (added)
            if (auto* edit = qobject_cast<PartnerEditForm*>(dlg)) selectSn(edit->savedSn());
    });
}

void PartnerListForm::btn_ModiClick() {
    guarded([&] {
        // Does nothing without a current row. The modify dialog itself reads that row's code when
        // it activates.
        if (currentSn().isEmpty()) return;
        showForm(modiDialog());
        reload();
    });
}

// Runs its steps in this order: the change right, a current code, the refusal check (a non-empty
// message blocks the delete), the user's confirmation, then the delete.
void PartnerListForm::btn_DeleClick() {
    guarded([&] {
        if (!mayChange()) return;
        const QString sn = currentSn();
        if (sn.isEmpty()) return;
        const QString refusal = partnerDeleteRefusal(m_kind, sn);
        if (!refusal.isEmpty()) {
            msgInfo(refusal);
            return;
        }
        if (!msgConfirm(m_kind.msgConfirmDelete)) return;
        // The row position is taken before the delete so the selection can stay in place. For
        // example, deleting row 4 of 5 leaves 4 rows, and qMin(4, 3) selects the new last row, row
        // 3.
        const int row = rows()->recNo();
        deletePartner(m_kind, sn);
        reload();
        if (!rows()->isEmpty()) m_grid->selectRow(qMin(row, rows()->recordCount() - 1));
    });
}

void PartnerListForm::btn_PrinClick() {
    guarded([&] {
        if (!rows() || rows()->isEmpty()) return;
        // The rows as the grid shows them (search and sort applied).
        QVector<int> shown;
        // Translates each displayed row into its query row index, so the report follows the grid's
        // current filter and sort.
        for (int i = 0; i < m_grid->shownRowCount(); ++i) shown << m_grid->queryRowAt(i);
        previewListReport(printLayout(), rows(), this, &shown);
    });
}

// The printed list has five columns with relative widths 20/10/14/22/22, a date header line, page
// numbers, and no print time or sum row.
ListReport PartnerListForm::printLayout() const {
    ListReport list;
    list.title = m_kind.printTitle;
    list.printTime = false;
    list.headerLines = {QStringLiteral("打印日期：") + todayText()};
    list.columns = {
        {m_kind.nameCol(), m_kind.noun + QStringLiteral("名称"), 20},
        {m_kind.col("lxr"), QStringLiteral("联系人"), 10},
        {m_kind.col("tele"), QStringLiteral("联系电话"), 14},
        {m_kind.col("address"), QStringLiteral("联系地址"), 22},
        {m_kind.col("note"), QStringLiteral("备注"), 22},
    };
    list.sumRow = false;
    list.pageNumbers = true;
    return list;
}

void PartnerListForm::btn_SearchClick() {
    guarded([&] { showForm(searchDialog()); });
}

void PartnerListForm::btn_ExportClick() {
    guarded([&] {
        // Exporting is skipped when there are no rows.
        if (!rows() || rows()->isEmpty()) return;
        m_grid->exportToExcel();
    });
}

void PartnerListForm::btn_ImportClick() {
    guarded([&] {
        // Importing needs the same change right as deleting and forbidding. The list reloads
        // afterwards to show what was imported.
        if (!mayChange()) return;
        openImport();
        reload();
    });
}

void PartnerListForm::btn_ExitClick() { reject(); }

bool requirePartnerRight(const PartnerSide& side) {
    // Checks the "qtcz" right, using index 3 for the customer side (kType "kh") and 2 for any
    // other side.
    return requireRight(QStringLiteral("qtcz"), side.kType == QLatin1String("kh") ? 3 : 2);
}

// The caller's name prefix picks the side. A caller matching neither prefix gets a single check
// that lists both indexes, 2 and 3.
bool requirePartnerRightFor(const QString& caller) {
    if (caller.startsWith(QLatin1String("khgl"))) return requirePartnerRight(PartnerSide::customer());
    if (caller.startsWith(QLatin1String("ghsgl"))) return requirePartnerRight(PartnerSide::supplier());
    return requireRights({RightCheck{QStringLiteral("qtcz"), {2, 3}, QString()}});
}

void PartnerListForm::menuForbidClick() {
    guarded([&] {
        if (!mayChange()) return;
        const QString sn = currentSn();
        if (sn.isEmpty()) return;
        // Toggles the current row: a stored forbid value of 0 becomes forbidden, and any other
        // value becomes allowed.
        const bool forbid = rows()->asInt(m_kind.col("forbid")) == 0;
        setPartnerForbid(m_kind, sn, forbid);
        m_forbidAction->setChecked(forbid);
        reload();
    });
}

void PartnerListForm::showPopup(const QPoint& pos) {
    // With no current row, the tick keeps whatever state it had before, and the menu still opens.
    if (!currentSn().isEmpty()) m_forbidAction->setChecked(rows()->asInt(m_kind.col("forbid")) != 0);
    m_menu->popup(m_grid->view()->viewport()->mapToGlobal(pos));
}

void PartnerListForm::keyPressEvent(QKeyEvent* e) {
    // Key-table shortcuts such as F2 take priority. Unhandled keys, such as Esc, get the dialog's
    // default handling.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

void PartnerListForm::done(int r) {
    // The shared query is closed with the window; the next opening starts without a filter.
    if (DataQuery* q = rows()) q->close();
    m_where.clear();
    m_params.clear();
    tkey->clear();
    // Clearing the criteria means a later filterData starts from blank fields rather than the last
    // search.
    for (QString& c : criteria) c.clear();
    QDialog::done(r);
}

// ---- Add / modify dialog ------------------------------------------------------------------------------

PartnerEditForm::PartnerEditForm(const PartnerSide& kind, bool modify, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_modify(modify) {
    // F5 saves, and Return moves to the next field instead of pressing a default button.
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("保存"), [this] { btnOKClick(); })
        .on(Qt::Key_Return, QStringLiteral("移到下一栏"), [this] { focusNextChild(); });

    setWindowTitle(modify ? kind.modiCaption : kind.addCaption);
    auto* main = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);

    ed_name = lineEdit(this, kind.col("name"), 64);
    comType = new QComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    btnType = namedButton(this, QStringLiteral("btnType"), QStringLiteral("..."));
    btnType->setFixedWidth(30);
    btnType->setToolTip(kind.typeLabel);
    comZone = new QComboBox(this);
    comZone->setObjectName(QStringLiteral("comZone"));
    btnZone = namedButton(this, QStringLiteral("btnZone"), QStringLiteral("..."));
    btnZone->setFixedWidth(30);
    btnZone->setToolTip(QStringLiteral("所属地区"));
    ed_tele = lineEdit(this, kind.col("tele"), 32);
    ed_lxr = lineEdit(this, kind.col("lxr"), 16);
    // The balance is only displayed: the field is disabled, and btnOKClick never reads it into
    // PartnerValues.
    ed_lwje = lineEdit(this, kind.col("lwje"), 20);
    ed_lwje->setEnabled(false);
    ed_lwje->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ed_address = lineEdit(this, kind.col("address"), 64);
    ed_note = new QPlainTextEdit(this);
    ed_note->setObjectName(kind.col("note"));
    ed_note->setTabChangesFocus(true);
    ed_note->setFixedHeight(70);
    // Trims the note to noteMaxLength characters. The blocker keeps setPlainText from triggering
    // this handler again. For example, with a limit of 100, pasting 120 characters keeps the first
    // 100 and puts the cursor at the end.
    connect(ed_note, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = ed_note->toPlainText();
        if (t.size() <= m_kind.noteMaxLength) return;
        QSignalBlocker block(ed_note);
        ed_note->setPlainText(t.left(m_kind.noteMaxLength));
        ed_note->moveCursor(QTextCursor::End);
    });
    chkDefault = new QCheckBox(kind.defaultCaption, this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    chkForbid = new QCheckBox(QStringLiteral("禁用"), this);
    chkForbid->setObjectName(QStringLiteral("chkForbid"));

    auto label = [this](const QString& t) {
        auto* l = new QLabel(t + QStringLiteral("："), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto withButton = [this](QComboBox* c, QPushButton* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(c, 1);
        h->addWidget(b);
        return w;
    };
    g->addWidget(label(kind.noun + QStringLiteral("名称")), 0, 0);
    g->addWidget(ed_name, 0, 1, 1, 3);
    g->addWidget(label(kind.typeLabel), 1, 0);
    g->addWidget(withButton(comType, btnType), 1, 1);
    g->addWidget(label(QStringLiteral("所属地区")), 1, 2);
    g->addWidget(withButton(comZone, btnZone), 1, 3);
    g->addWidget(label(QStringLiteral("联系电话")), 2, 0);
    g->addWidget(ed_tele, 2, 1);
    g->addWidget(label(QStringLiteral("联系人")), 2, 2);
    g->addWidget(ed_lxr, 2, 3);
    g->addWidget(label(kind.openingLabel), 3, 0);
    g->addWidget(ed_lwje, 3, 1);
    g->addWidget(label(QStringLiteral("联系地址")), 4, 0);
    g->addWidget(ed_address, 4, 1, 1, 3);
    auto* noteLabel = label(QStringLiteral("备注"));
    noteLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(noteLabel, 5, 0);
    g->addWidget(ed_note, 5, 1, 1, 3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkDefault);
    checks->addSpacing(24);
    checks->addWidget(chkForbid);
    checks->addStretch(1);
    g->addLayout(checks, 6, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    main->addLayout(g);

    QString hint = kind.openingHint;
    // Carriage returns become newlines so that the label breaks the hint onto separate lines.
    hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* hintLabel = new QLabel(hint, this);
    hintLabel->setObjectName(QStringLiteral("lblHint"));
    hintLabel->setStyleSheet(QStringLiteral("color:#1f4e8c;"));
    main->addWidget(hintLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    auto* cancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &PartnerEditForm::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &PartnerEditForm::btnCancelClick);
    connect(btnType, &QPushButton::clicked, this, &PartnerEditForm::btnTypeClick);
    connect(btnZone, &QPushButton::clicked, this, &PartnerEditForm::btnZoneClick);
    resize(560, 360);
}

void PartnerEditForm::selectText(QComboBox* c, const QString& text) {
    int i = c->findText(text);
    // A type or zone renamed since keeps its old text on the partner: offer it so a save keeps it.
    if (i < 0 && !text.isEmpty()) {
        c->addItem(text);
        i = c->count() - 1;
    }
    // When the text is blank and not found, the first item is chosen, and an empty combo stays
    // without a selection.
    c->setCurrentIndex(i < 0 ? 0 : i);
}

void PartnerEditForm::fillTypes() {
    // A side with levels fills from jxc_khtype, keyed by kt_sn, and later lookups match on that
    // key. Other sides fill type names from jxc_ghstype.
    if (m_kind.hasLevels) {
        fillKeyCombo(comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QString(), QStringLiteral("id"),
                     QStringLiteral("kt_sn"));
    } else {
        fillCxCombo(comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QString(), QStringLiteral("1"),
                    QStringLiteral("id"));
    }
    // Always starts from the first item, or from no selection when the list is empty.
    comType->setCurrentIndex(comType->count() > 0 ? 0 : -1);
}

void PartnerEditForm::fillZones() {
    fillCxCombo(comZone, QStringLiteral("jxc_zone"), QStringLiteral("z_name"), QString(), QStringLiteral("1"),
                QStringLiteral("id"));
    comZone->setCurrentIndex(0);
}

// Refills the types and then selects `select`. If nothing matches, the first item that fillTypes
// chose stays selected.
void PartnerEditForm::refillTypes(const QString& select) {
    fillTypes();
    if (m_kind.hasLevels) {
        // Levels are chosen by code; a name is accepted too.
        int i = comType->findData(select);
        if (i < 0) i = comType->findText(select);
        if (i >= 0) comType->setCurrentIndex(i);
    } else {
        const int i = comType->findText(select);
        if (i >= 0) comType->setCurrentIndex(i);
    }
}

// Same as refillTypes, but zones are matched only by their text.
void PartnerEditForm::refillZones(const QString& select) {
    fillZones();
    const int i = comZone->findText(select);
    if (i >= 0) comZone->setCurrentIndex(i);
}

void PartnerEditForm::FormActivate() {
    if (m_inChild) return;  // back from the type or zone window: keep what was typed
    // Every other activation resets all fields before anything is loaded, so an add always starts
    // blank.
    fillTypes();
    fillZones();
    ed_lwje->setEnabled(false);
    comType->setEnabled(true);
    for (QLineEdit* e : {ed_name, ed_tele, ed_lxr, ed_address}) e->clear();
    ed_note->clear();
    chkDefault->setChecked(false);
    chkForbid->setChecked(false);
    ed_lwje->setText(formatGridNumber(0, GridFormat::Money));
    m_sn.clear();
    if (m_modify) {
        // The current row of the shared list, read afresh from the table.
        DataQuery* rows = F_DataModule->query(m_kind.queryName);
        // The code comes from the list's current row. If the list is closed or empty, the fields
        // stay blank and m_sn stays empty, and btnOKClick then rejects the dialog.
        const QString sn = rows && rows->isOpen() && !rows->isEmpty() ? rows->asString(m_kind.snCol()) : QString();
        if (!sn.isEmpty()) {
            // Re-reads the whole row from the table by its code instead of using the list's cached
            // values.
            openSelect(QStringLiteral("select * from %1 where %2=:sn").arg(m_kind.table, m_kind.snCol()), {{"sn", sn}});
            DataQuery* q = F_DataModule->QuerySelect;
            if (!q->isEmpty()) {
                m_sn = sn;
                ed_name->setText(q->asString(m_kind.col("name")));
                ed_lxr->setText(q->asString(m_kind.col("lxr")));
                ed_tele->setText(q->asString(m_kind.col("tele")));
                ed_address->setText(q->asString(m_kind.col("address")));
                ed_note->setPlainText(q->asString(m_kind.col("note")));
                ed_lwje->setText(formatGridNumber(q->asFloat(m_kind.col("lwje")), GridFormat::Money));
                chkDefault->setChecked(q->asInt(m_kind.col("default")) != 0);
                chkForbid->setChecked(q->asInt(m_kind.col("forbid")) != 0);
                if (m_kind.hasLevels) {
                    // Levels are matched by kt_sn first, then by kt_name.
                    int i = comType->findData(q->asString(QStringLiteral("kt_sn")));
                    if (i < 0) i = comType->findText(q->asString(QStringLiteral("kt_name")));
                    if (i >= 0) comType->setCurrentIndex(i);
                    // The built-in customer keeps its level.
                    comType->setEnabled(sn != m_kind.builtInSn);
                } else {
                    // Types without levels go through selectText, so a type name that is no longer
                    // in the list is still offered and kept on save.
                    selectText(comType, q->asString(QStringLiteral("gt_name")));
                }
                selectText(comZone, q->asString(QStringLiteral("z_name")));
            }
        }
    }
    ed_name->setFocus();
}

void PartnerEditForm::btnOKClick() {
    // The right is checked before any value is read. Without it the dialog stays open unchanged.
    if (!requirePartnerRight(m_kind)) return;
    guarded([&] {
        PartnerValues v;
        v.name = ed_name->text();
        v.lxr = ed_lxr->text();
        v.tele = ed_tele->text();
        v.address = ed_address->text();
        v.note = ed_note->toPlainText();
        v.typeName = comType->currentText();
        v.typeSn = getComboKey(comType, comType->currentIndex());
        v.zone = comZone->currentText();
        v.isDefault = chkDefault->isChecked();
        v.forbid = chkForbid->isChecked();
        if (m_modify && m_sn.isEmpty()) {  // nothing to modify (the row is gone)
            reject();
            return;
        }
        QString sn = m_sn;
        // An add writes the new code into sn, while a modify keeps m_sn. A non-empty result is a
        // refusal message: the dialog stays open and focus returns to the name field.
        const QString refusal = m_modify ? modifyPartner(m_kind, m_sn, v) : addPartner(m_kind, v, &sn);
        if (!refusal.isEmpty()) {
            msgInfo(refusal);
            ed_name->setFocus();
            return;
        }
        // After acceptance m_sn holds the saved code, including a newly assigned one for an add.
        m_sn = sn;
        accept();
    });
}

void PartnerEditForm::btnCancelClick() { reject(); }

// G.GoodsAddCaller names this dialog only while the child window is open, so the child's exit
// knows which dialog to refill. It is cleared again afterwards.
void PartnerEditForm::openChild(QDialog* w) {
    G.GoodsAddCaller = m_modify ? m_kind.callerModi : m_kind.callerAdd;
    // m_inChild is handed to showChildForm, and FormActivate returns early while it is set, so the
    // typed values survive the child window.
    guarded([&] { showChildForm(w, m_inChild); });
    G.GoodsAddCaller.clear();
}

void PartnerEditForm::btnTypeClick() { openChild(typeWindow()); }

void PartnerEditForm::btnZoneClick() { openChild(zoneWindow()); }

void PartnerEditForm::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

// ---- Search dialog --------------------------------------------------------------------------------

PartnerSearchForm::PartnerSearchForm(const PartnerSide& kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    // The same key layout as the edit dialog: F5 runs the search, and Return moves to the next
    // field.
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("查找"), [this] { btnOKClick(); })
        .on(Qt::Key_Return, QStringLiteral("移到下一栏"), [this] { focusNextChild(); });

    setWindowTitle(kind.searchCaption);
    auto* main = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    tname = lineEdit(this, QStringLiteral("tname"), 64);
    tlxr = lineEdit(this, QStringLiteral("tlxr"), 16);
    ttele = lineEdit(this, QStringLiteral("ttele"), 32);
    taddress = lineEdit(this, QStringLiteral("taddress"), 64);
    const QString labels[4] = {kind.noun + QStringLiteral("名称："), QStringLiteral("联系人："), QStringLiteral("联系电话："),
                               QStringLiteral("联系地址：")};
    QLineEdit* edits[4] = {tname, tlxr, ttele, taddress};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(labels[i], this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, i, 0);
        g->addWidget(edits[i], i, 1);
    }
    main->addLayout(g);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    auto* cancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PartnerSearchForm::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &PartnerSearchForm::btnCancelClick);
    resize(380, 190);
}

void PartnerSearchForm::FormActivate() {
    // Every activation starts the search fields blank.
    for (QLineEdit* e : {tname, tlxr, ttele, taddress}) e->clear();
    tname->setFocus();
}

void PartnerSearchForm::btnOKClick() {
    guarded([&] {
        // The trimmed fields are written into the list's criteria in the order filterData expects
        // (name, contact, phone, address). filterData then rebuilds the filter and reloads before
        // this dialog closes.
        PartnerListForm* list = listForm();
        list->criteria[0] = tname->text().trimmed();
        list->criteria[1] = tlxr->text().trimmed();
        list->criteria[2] = ttele->text().trimmed();
        list->criteria[3] = taddress->text().trimmed();
        list->filterData();
        accept();
    });
}

void PartnerSearchForm::btnCancelClick() { reject(); }

void PartnerSearchForm::keyPressEvent(QKeyEvent* e) {
    // Key-table shortcuts take priority. Esc and other unhandled keys fall through to the dialog's
    // default handling.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
