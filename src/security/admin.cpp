/*
 * Lists the operators of the account set in the shared query Q_Admin, each joined to its role
 * name, and lets the user search, add, modify, delete, copy and paste them. reopenAdminQuery is
 * the one way Q_Admin is read: it takes the search key from the open TF_Admin window, so
 * reopenings by the add and modify dialogs keep the same filter. The grid shows Q_Admin's shared
 * model, and the count label follows every model reset. A copy is held in the window's members
 * until a paste inserts it as a new operator with a new code. Each activation reads the list anew
 * and drops any copy.
 */
#include "security/admin.h"
#include "core/keytable.h"
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "security/admin_add.h"
#include "security/admin_modi.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// An inner join on r_sn, so an operator whose role code matches no row of jxc_role is not listed.
const char* const kAdminSql = "select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id";
// The key is matched anywhere in the name or the code, with backslash as the escape character; the
// same value is bound once to each placeholder.
const char* const kAdminSearchSql =
    "select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn"
    " and (a.a_name like :k1 escape '\\' or a.a_sn like :k2 escape '\\') order by a.id";



}  // namespace

// With no operator window registered, or with an empty search, the key is empty and the full list
// is read.
void reopenAdminQuery(const QString& keepId) {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Admin"));
    // The operator window's search stays in force until its next search.
    auto* w = static_cast<TF_Admin*>(registeredForm(&TF_Admin::staticMetaObject));
    const QString key = w ? w->searchKey() : QString();
    if (key.isEmpty())
        openQuery(q, QString::fromLatin1(kAdminSql));
    else
        openQuery(q, QString::fromLatin1(kAdminSearchSql),
                  {{QStringLiteral("k1"), likeAnywhere(key)}, {QStringLiteral("k2"), likeAnywhere(key)}});
    // Without keepId the cursor stays where openQuery left it. With keepId "17", the cursor moves
    // to the row whose id is 17.
    if (!keepId.isEmpty()) q->locate(QStringLiteral("id"), keepId);
}

TF_Admin::TF_Admin(QWidget* parent) : KeyedDialog(parent) {
    // F2 runs the same search as the button labelled with it.
    keyTable(this)->on(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearchClick(); });

    setObjectName(QStringLiteral("F_Admin"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(600, 440);
    auto* lay = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入操作员的相关信息进行查询："), this));
    tkey = makeEdit(this, "tkey", 32);
    // Only the characters the validator accepts can be typed into the search key.
    tkey->setValidator(refusedCharsValidator(tkey));
    search->addWidget(tkey, 1);
    btnSearch = namedButton(this, "btnSearch", QStringLiteral("查询(F2)"), 90);
    search->addWidget(btnSearch);
    lay->addLayout(search);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuickFilterVisible(false);
    cxGrid1->setFooterVisible(false);
    // The grid reads the shared model, so any reopening of Q_Admin elsewhere shows here at once.
    cxGrid1->setModel(F_DataModule->source(QStringLiteral("Q_Admin")));
    cxGrid1->setColumns({GridColumn(QStringLiteral("a_sn"), QStringLiteral("编号"), GridFormat::Text, 120),
                         GridColumn(QStringLiteral("a_name"), QStringLiteral("用户名称"), GridFormat::Text, 200),
                         GridColumn(QStringLiteral("r_name"), QStringLiteral("所属角色"), GridFormat::Text, 200)});
    lay->addWidget(cxGrid1, 1);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lay->addWidget(lblCount);

    auto* row = new QHBoxLayout;
    row->addStretch();
    btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"), 90);
    btnModi = namedButton(this, "btnModi", QStringLiteral("修改"), 90);
    btnDel = namedButton(this, "btnDel", QStringLiteral("删除"), 90);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出"), 90);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExit}) row->addWidget(b);
    lay->addLayout(row);

    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("PopupMenu1"));
    auto action = [this](const char* name, const QString& text) {
        QAction* a = popMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actAdd = action("actAdd", QStringLiteral("增加(&V)"));
    actModi = action("actModi", QStringLiteral("修改(&W)"));
    actDel = action("actDel", QStringLiteral("删除(&X)"));
    popMenu->addSeparator();
    actCopy = action("actCopy", QStringLiteral("复制操作员(&Y)"));
    actPaste = action("actPaste", QStringLiteral("粘贴操作员(&Z)"));
    // Paste stays disabled until actCopyClick has stored an operator.
    actPaste->setEnabled(false);
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popMenu->exec(cxGrid1->view()->viewport()->mapToGlobal(pos)); });

    connect(btnSearch, &QPushButton::clicked, this, &TF_Admin::btnSearchClick);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Admin::btnSearchClick);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Admin::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Admin::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TF_Admin::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Admin::btnExitClick);
    connect(actAdd, &QAction::triggered, this, &TF_Admin::btnAddClick);
    connect(actModi, &QAction::triggered, this, &TF_Admin::btnModiClick);
    connect(actDel, &QAction::triggered, this, &TF_Admin::btnDelClick);
    connect(actCopy, &QAction::triggered, this, &TF_Admin::actCopyClick);
    connect(actPaste, &QAction::triggered, this, &TF_Admin::actPasteClick);
    // A double click goes through btnModiClick, so it meets the same refusal for admin.
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { btnModiClick(); });
    // The count follows every reopening of Q_Admin, also by the add and modify dialogs.
    connect(F_DataModule->source(QStringLiteral("Q_Admin")), &QAbstractItemModel::modelReset, this,
            &TF_Admin::updateCount);
}

DataQuery* TF_Admin::admins() const { return F_DataModule->query(QStringLiteral("Q_Admin")); }

// This relies on the grid row and the query row being the same index. When the grid has no current
// row, it falls back to the query's own cursor.
int TF_Admin::currentRow() const {
    DataQuery* q = admins();
    if (q->isEmpty()) return -1;
    const int row = cxGrid1->currentRow();
    return row >= 0 ? row : q->recNo();
}

// Counts the rows the grid shows, after any filter of its own, not the rows of the query.
void TF_Admin::updateCount() { lblCount->setText(QStringLiteral("数量：%1").arg(cxGrid1->shownRecordCount())); }

void TF_Admin::reopen(const QString& keepId) {
    reopenAdminQuery(keepId);
    DataQuery* q = admins();
    // If recNo is -1, max(0, …) selects the first row instead.
    if (!q->isEmpty()) cxGrid1->selectRow(std::max(0, q->recNo()));
    updateCount();
}

// A linear scan that stops at the first exact, case-sensitive match on a_name. It moves both the
// grid and the query cursor. When nothing matches it returns false and leaves the selection
// unchanged.
bool TF_Admin::selectOperator(const QString& name) {
    DataQuery* q = admins();
    for (int r = 0; r < q->recordCount(); ++r) {
        if (q->valueAt(r, QStringLiteral("a_name")).toString() == name) {
            cxGrid1->selectRow(r);
            q->setRecNo(r);
            return true;
        }
    }
    return false;
}

void TF_Admin::FormActivate() {
    // Runs again when a dialog opened from here closes: the list is read anew, on the same row.
    DataQuery* q = admins();
    // The id must be read before reopen replaces the rows. An empty list gives an empty id, and
    // the reopened list is then left on its default row.
    const int row = currentRow();
    const QString keep = row >= 0 ? q->valueAt(row, QStringLiteral("id")).toString() : QString();
    // Every activation, including the one after a dialog closes, discards the copy, so a paste
    // must follow its copy without an activation in between.
    m_copied = false;
    actPaste->setEnabled(false);
    reopen(keep);
}

void TF_Admin::btnSearchClick() {
    guarded([this] {
        // The stored key is what reopenAdminQuery reads back. An empty box clears the search and
        // lists everyone.
        m_searchKey = safeSqlTextLite(tkey->text().trimmed());  // names are stored in this form
        reopen();
    });
}

// Adding needs no current row, so it opens even on an empty list.
void TF_Admin::btnAddClick() { showForm<TF_Admin_Add>(); }

void TF_Admin::btnModiClick() {
    const int row = currentRow();
    if (row < 0) return;
    DataQuery* q = admins();
    // The cursor is moved first because TF_Admin_Modi reads the current record of Q_Admin when it
    // activates.
    q->setRecNo(row);
    if (q->asString(QStringLiteral("a_name")) == QLatin1String("admin")) {
        msgInfo(QStringLiteral("系统管理员不能修改！"));
        return;
    }
    showForm<TF_Admin_Modi>();
}

void TF_Admin::btnDelClick() {
    // The right is checked before a row is even looked at.
    if (!requireRight(QStringLiteral("qtcz"), 6)) return;
    guarded([this] {
        const int row = currentRow();
        if (row < 0) return;
        DataQuery* q = admins();
        const QString name = q->valueAt(row, QStringLiteral("a_name")).toString();
        const QString sn = q->valueAt(row, QStringLiteral("a_sn")).toString();
        // The union returns a name when the operator appears on any row of either table, so any
        // business record blocks deletion. The checks run in order: business use, admin, the
        // logged-in operator, then the user's confirmation.
        const QString used = getSqlValue(
            QStringLiteral("select a_name from jxc_jhd where a_name=:n1 union select a_name from jxc_lsxsd where a_name=:n2"),
            {{QStringLiteral("n1"), name}, {QStringLiteral("n2"), name}});
        if (!used.isEmpty()) {
            msgInfo(QStringLiteral("该操作员已发生过业务，不能删除！"));
            return;
        }
        if (name == QLatin1String("admin")) {
            msgInfo(QStringLiteral("系统管理员不能删除！"));
            return;
        }
        if (name == G.CurrentAdmin) {
            msgInfo(QStringLiteral("当前登录的操作员不能删除！"));
            return;
        }
        if (!msgConfirm(QStringLiteral("您确定要删除当前操作员吗！"))) return;
        // The row is deleted by its code a_sn, not by id.
        execSql(QStringLiteral("delete from jxc_admin where a_sn=:sn"), {{QStringLiteral("sn"), sn}});
        // No id is kept, because the deleted row is gone.
        reopen();
    });
}

void TF_Admin::btnExitClick() { close(); }

void TF_Admin::actCopyClick() {
    const int row = currentRow();
    if (row < 0) return;
    DataQuery* q = admins();
    // Paste appends the new code to this name. For example, copying "cashier" stores "复制 cashier",
    // and if getNewSn gives 1003, the pasted operator is "复制 cashier1003".
    m_copyName = QStringLiteral("复制 ") + q->valueAt(row, QStringLiteral("a_name")).toString();
    m_copyRole = q->valueAt(row, QStringLiteral("r_sn")).toString();
    m_copyPwd = q->valueAt(row, QStringLiteral("a_pwd")).toString();  // the hash travels, never the password
    m_copyZreoje = q->valueAt(row, QStringLiteral("a_zreoje")).toDouble();
    m_copied = true;
    actPaste->setEnabled(true);
}

void TF_Admin::actPasteClick() {
    if (!requireRight(QStringLiteral("qtcz"), 6)) return;
    // The right is checked before the copy is tested, so a user without the right gets its refusal
    // even with nothing copied.
    if (!m_copied) return;
    guarded([this] {
        const QString sn = getNewSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
        const QString name = m_copyName + sn;
        // A clash found by equalNoCase on a_name stops the paste before anything is inserted.
        if (!getSqlValue(QStringLiteral("select a_name from jxc_admin where %1").arg(equalNoCase(QStringLiteral("a_name"), QStringLiteral(":n"))),
                         {{QStringLiteral("n"), name}})
                 .isEmpty()) {
            msgInfo(QStringLiteral("用户名称不能重复！"));
            return;
        }
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd) values (:sn,:n,:r,:z,:p)"),
                {{QStringLiteral("sn"), sn},
                 {QStringLiteral("n"), name},
                 {QStringLiteral("r"), m_copyRole},
                 {QStringLiteral("z"), m_copyZreoje},
                 {QStringLiteral("p"), m_copyPwd}});
        // The insert does not set id, so the new row's id is read back by its code to put the grid
        // on it.
        reopen(getSqlValue(QStringLiteral("select id from jxc_admin where a_sn=:sn"), {{QStringLiteral("sn"), sn}}));
    });
}

// Closing the shared query here covers every way the dialog ends: accept, reject or close.
void TF_Admin::done(int r) {
    admins()->close();
    KeyedDialog::done(r);
}
