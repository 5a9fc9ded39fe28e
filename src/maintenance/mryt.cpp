/*
 * Shows one tip a day from jxc_mryt and lets the operator page through the tips by id.
 * FormActivate picks the day's tip, and the buttons step through showTip. Each tip shown goes
 * through markShown, which leaves only that row with mr_state '1' and today's date in mr_rq, so
 * the next opening can tell whether today's tip was already given. m_id carries the id on screen
 * between calls.
 */
#include "maintenance/mryt.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/uikit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Mryt::TF_Mryt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Mryt"));
    setWindowTitle(QStringLiteral("每日一贴"));
    auto* box = new QGroupBox(QStringLiteral("操作提示"), this);
    auto* bv = new QVBoxLayout(box);
    lMsg = new QLabel(box);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setWordWrap(true);
    lMsg->setFixedWidth(290);
    lMsg->setMinimumHeight(120);
    lMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bv->addWidget(lMsg);
    chkDisp = new QCheckBox(QStringLiteral("启动时显示"), this);
    chkDisp->setObjectName(QStringLiteral("chkDisp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkDisp);
    buttons->addStretch();
    btnPrior = namedButton(this, QStringLiteral("btnPrior"), QStringLiteral("上一贴"));
    btnNext = namedButton(this, QStringLiteral("btnNext"), QStringLiteral("下一贴"));
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box, 1);
    v->addLayout(buttons);
    connect(btnPrior, &QPushButton::clicked, this, &TF_Mryt::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TF_Mryt::btnNextClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Mryt::btnExitClick);
}

void TF_Mryt::FormActivate() {
    m_id = QStringLiteral("0");
    lMsg->clear();
    chkDisp->setChecked(G.isOn(QStringLiteral("cs_mryt")));
    DataQuery q(QStringLiteral("ADOConn"));
    // Sorting by mr_state puts rows marked '0' ahead of the row markShown marked '1'. Two rows are
    // fetched: a first candidate and a spare for when the first was already shown today.
    q.setSql(QStringLiteral("select id,mr_ts,mr_rq from jxc_mryt order by mr_state,id limit 2"));
    q.open();
    if (q.isEmpty()) return;  // no tips: nothing to show
    const QString rq = q.asString(QStringLiteral("mr_rq"));
    // The first row is shown unless it was shown today. Then the second row is taken, and with
    // only one row the lowest id is shown again.
    if (rq.isEmpty() || rq != todayText()) {
        m_id = q.asString(QStringLiteral("id"));
        lMsg->setText(q.asString(QStringLiteral("mr_ts")));
    } else if (q.recordCount() > 1) {
        q.next();
        m_id = q.asString(QStringLiteral("id"));
        lMsg->setText(q.asString(QStringLiteral("mr_ts")));
    } else {
        // showTip marks the tip itself, so the return skips the second markShown below.
        showTip(QStringLiteral("select id,mr_ts from jxc_mryt order by id limit 1"), QString());
        return;
    }
    markShown();
}

void TF_Mryt::showTip(const QString& sql, const QString& fallback) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    // The FormActivate query has no :id, so the parameter is bound only when the text holds one.
    if (sql.contains(QLatin1String(":id"))) q.setParam(QStringLiteral("id"), m_id.toLongLong());
    q.open();
    // At either end the fallback wraps round: with ids 3, 5 and 9 and 9 on screen, next finds
    // nothing above 9 and the fallback gives 3. The parameters are cleared because the fallback
    // has no :id.
    if (q.isEmpty() && !fallback.isEmpty()) {
        q.setSql(fallback);
        q.clearParams();
        q.open();
    }
    // With no rows at all, the label and m_id stay as they were and nothing is marked.
    if (q.isEmpty()) return;
    m_id = q.asString(QStringLiteral("id"));
    lMsg->setText(q.asString(QStringLiteral("mr_ts")));
    markShown();
}

void TF_Mryt::markShown() {
    DbTransaction tx;
    // Every row goes back to '0' first, so only the current row ends up '1'. Both updates run
    // inside the same transaction.
    execSql(QStringLiteral("update jxc_mryt set mr_state='0'"));
    execSql(QStringLiteral("update jxc_mryt set mr_state='1',mr_rq=:d where id=:id"),
            {{QStringLiteral("d"), todayText()}, {QStringLiteral("id"), m_id.toLongLong()}});
    tx.commit();
}

void TF_Mryt::btnNextClick() {
    guarded([this] {
        showTip(QStringLiteral("select id,mr_ts from jxc_mryt where id>:id order by id limit 1"),
                QStringLiteral("select id,mr_ts from jxc_mryt order by id limit 1"));
    });
}

void TF_Mryt::btnPriorClick() {
    guarded([this] {
        showTip(QStringLiteral("select id,mr_ts from jxc_mryt where id<:id order by id desc limit 1"),
                QStringLiteral("select id,mr_ts from jxc_mryt order by id desc limit 1"));
    });
}

void TF_Mryt::btnExitClick() {
    guarded([this] {
        // The choice is written to jxc_xtcs and into G.settings, so later G.isOn checks see it
        // without reloading.
        execSql(QStringLiteral("update jxc_xtcs set cs_mryt=:v"), {{QStringLiteral("v"), chkDisp->isChecked() ? 1 : 0}});
        G.settings.insert(QStringLiteral("cs_mryt"), chkDisp->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    accept();
}
