/*
 * Runs the year-end settlement from a dialog: the operator picks a year, confirms it, and
 * settleYear folds that year's books. The grid lists the jxc_nj rows that settlements have
 * written. The grid and reloadGrid share the data module's Q_Nzjs query, so reopening it refreshes
 * the grid. FormActivate prepares each showing: it caps the year at the current one, selects it
 * and enables the settle button.
 */
#include "maintenance/nzjs.h"

#include "core/workstations.h"
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/dbmessages.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "maintenance/maintops.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
DataQuery* nzjsQuery() { return F_DataModule->query(QStringLiteral("Q_Nzjs")); }
}  // namespace

TF_Nzjs::TF_Nzjs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Nzjs"));
    setWindowTitle(QStringLiteral("年终结算"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("结算年份："), this));
    tyear = new QSpinBox(this);
    tyear->setObjectName(QStringLiteral("tyear"));
    // FormActivate lowers the upper bound to the current year, so a future year cannot be chosen.
    tyear->setRange(1990, 9999);
    // Without this, a four-digit year would be shown with a thousands separator.
    tyear->setGroupSeparatorShown(false);
    top->addWidget(tyear);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("结算时间："), this));
    lblPeriod = new QLabel(this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    top->addWidget(lblPeriod);
    top->addStretch();

    auto* note = new QLabel(QStringLiteral("注：库存盘点项的数量为盘点数量，金额为库存数量。"), this);
    note->setStyleSheet(QStringLiteral("color: #4a6a8a;"));
    auto* explain = new QLabel(QStringLiteral("年终结算前一定要备份数据库。结算年份及之前的数据将被删除。\n"
                                              "年终结算将结算年份及之前的所有营业数据合并成一条综合数据，并删除营业数据；结算后不能再查询该年及之前的营业数据。\n"
                                              "进行年终结算可以提高系统运行速度。所有的应收应付款（不分日期）将被删除，结算日期以单据的审核日期为准。"),
                               this);
    explain->setWordWrap(true);
    explain->setStyleSheet(QStringLiteral("color: #b03030;"));

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuery(nzjsQuery());
    cxGrid1->setColumns({{QStringLiteral("nj_jsrq"), QStringLiteral("结算日期"), GridFormat::Text, 100},
                         {QStringLiteral("nj_year"), QStringLiteral("年份"), GridFormat::Text, 60},
                         {QStringLiteral("nj_xm"), QStringLiteral("结算项目"), GridFormat::Text, 140},
                         {QStringLiteral("nj_ds"), QStringLiteral("单据数"), GridFormat::Integer, 70},
                         {QStringLiteral("nj_sl"), QStringLiteral("数量"), GridFormat::Quantity, 100},
                         {QStringLiteral("nj_je"), QStringLiteral("金额"), GridFormat::Money, 120}});
    cxGrid1->setQuickFilterVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定结算"), 90);
    btnExport = namedButton(this, QStringLiteral("btnExport"), QStringLiteral("导出"), 90);
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"), 90);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnExit);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(note);
    v->addWidget(explain);
    v->addWidget(cxGrid1, 1);
    v->addLayout(buttons);
    resize(680, 480);

    connect(tyear, &QSpinBox::valueChanged, this, &TF_Nzjs::tyearChange);
    connect(btnOK, &QPushButton::clicked, this, &TF_Nzjs::btnOKClick);
    connect(btnExport, &QPushButton::clicked, this, &TF_Nzjs::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Nzjs::FormActivate() {
    const int year = AppClock::now().date().year();
    tyear->setMaximum(year);
    tyear->setValue(year);
    // setValue emits no change when the year is already selected, so the period label is filled
    // explicitly.
    tyearChange();
    btnOK->setEnabled(true);
    reloadGrid();
}

void TF_Nzjs::tyearChange() {
    const QString y = QString::number(tyear->value());
    // For a year y the label reads y-01-01至y-12-31. It only informs the operator; settleYear
    // receives just the year text.
    lblPeriod->setText(y + QStringLiteral("-01-01至") + y + QStringLiteral("-12-31"));
}

void TF_Nzjs::reloadGrid() { openQuery(nzjsQuery(), QStringLiteral("select * from jxc_nj order by nj_year desc,id")); }

void TF_Nzjs::btnOKClick() {
    if (!requireRight(QStringLiteral("qtcz"), 12)) return;
    guarded([this] {
        const QString y = QString::number(tyear->value());
        if (!msgConfirm(QStringLiteral("您确定要进行年终结算吗！"))) return;
        // A year that yearSettled reports as done is refused, so its figures are not written
        // twice.
        if (yearSettled(y)) {
            msgInfo(y + QStringLiteral("年已经结算过了，不能重复结算！"));
            return;
        }
        // A running year folds the documents entered so far: say so, and let a stray Enter answer 否.
        const QDate today = AppClock::now().date();
        // Because the year cannot pass the current one, this holds only for the current year,
        // which is not over until 31 December.
        if (today <= QDate(tyear->value(), 12, 31) &&
            !msgConfirmNo(QStringLiteral("今天是") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("，") + y +
                          QStringLiteral("年尚未结束。结算后") + y + QStringLiteral("年已录入的单据将被合并删除，不能再查询。确定要结算") +
                          y + QStringLiteral("年吗？")))
            return;
        // The button stays disabled for the whole run, so a second click cannot start another
        // settlement. Enable's destructor turns it back on at every exit from the lambda,
        // including the early returns and any exception not caught here.
        btnOK->setEnabled(false);
        struct Enable {
            QPushButton* b;
            ~Enable() { b->setEnabled(true); }
        } enable{btnOK};
        try {
            settleYear(y);
        } catch (const BooksInUse& e) {
            msgInfo(e.message());
            return;
        } catch (const DbError& e) {
            msgInfo(QStringLiteral("年终结算失败：") + operatorText(e));
            return;
        }
        // Reopening the query shows the new jxc_nj rows of the settled year.
        reloadGrid();
        msgInfo(QStringLiteral("结算完成！"));
    });
}

// Exports the grid's jxc_nj rows to a spreadsheet.
void TF_Nzjs::btnExportClick() { cxGrid1->exportToExcel(); }
