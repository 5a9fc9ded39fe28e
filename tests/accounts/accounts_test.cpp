// Receivables and payables through their windows: registrations, receipts and payments with their
// numbers and running balances, back-dated and moved rows, deletions, refusals, reports and prints.
#include "accounts/accounts.h"
#include "accounts/yfkdj.h"
#include "accounts/yfkfk.h"
#include "accounts/yfkgl.h"
#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "core/datagrid.h"
#include "core/helpers.h"
#include "core/report.h"
#include "masterdata/ghsgl.h"
#include "masterdata/partner.h"
#include "support/fixtures.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Typed {
    QString date;    // yyyy-MM-dd
    QString amount;  // as typed into tgsj
    QString note;
};

class Accounts : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();  // money shown with two decimals
        setShowFormHook([this](QDialog* d) {
            dialogs << d->windowTitle();
            d->setResult(QDialog::Rejected);
            if (!typed.isEmpty()) {
                const Typed t = typed.takeFirst();
                d->findChild<QDateEdit*>("dateCg")->setDate(QDate::fromString(t.date, "yyyy-MM-dd"));
                d->findChild<QLineEdit*>("tgsj")->setText(t.amount);
                d->findChild<QLineEdit*>("tnote")->setText(t.note);
                shownBalance = d->findChild<QLabel*>("lBalance")->text();
                shownNumber = d->findChild<QLabel*>("lDjh")->text();
                if (beforeOK) beforeOK();
                d->findChild<QPushButton*>("btnOK")->click();
            }
            return d->result();
        });
    }
    void TearDown() override {
        setReportOutputHook({});
        AppFixture::TearDown();
    }

    // A partner added on `day` (its opening row carries that date).
    QString addPartnerOn(const PartnerSide& kind, const QString& name, const QString& day) {
        const QDateTime keep = m_now;
        setNow(QDateTime(QDate::fromString(day, "yyyy-MM-dd"), QTime(9, 0, 0, 456)));
        PartnerValues v;
        v.name = name;
        QString sn;
        EXPECT_EQ(addPartner(kind, v, &sn), QString());
        setNow(keep);
        return sn;
    }
    QString customer(const QString& name, const QString& day = "2026-03-01") {
        return addPartnerOn(PartnerSide::customer(), name, day);
    }
    QString supplier(const QString& name, const QString& day = "2026-03-01") {
        return addPartnerOn(PartnerSide::supplier(), name, day);
    }
    // A row written directly, for the state a test starts from.
    qint64 entry(const AccountSide& side, const EntryKind& kind, const QString& sn, const QString& date, double amount) {
        EntryValues v;
        v.partner = sn;
        v.date = date;
        v.amount = amount;
        return addEntry(side, kind, v);
    }

    template <class W>
    W* open() {
        W* w = form<W>();
        activateForm(w);
        return w;
    }
    // Types into the partner field and takes the picker's first match with its "确定(F5)".
    void choose(QWidget* w, const QString& field, const QString& tag, const QString& text) {
        auto* edit = w->findChild<QLineEdit*>(field);
        ASSERT_TRUE(edit);
        edit->setText(text);
        Q_EMIT edit->textEdited(text);  // a key released in the field
        ASSERT_TRUE(w->findChild<QWidget*>("RzPanel" + tag)->isVisibleTo(w));
        w->findChild<QPushButton*>("btn" + tag + "OK")->click();
    }
    void click(QWidget* w, const char* name) {
        auto* b = w->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        b->click();
    }
    DataGrid* grid(QWidget* w, const char* name = "cxGrid1") { return w->findChild<DataGrid*>(name); }
    // Makes the list row with this number the current one.
    void selectNumber(QWidget* w, const QString& djh) {
        DataQuery* q = F_DataModule->query("Q_Yskdj");
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->valueAt(r, "gl_djh").toString() == djh) {
                ASSERT_TRUE(grid(w)->selectRow(r));
                return;
            }
        FAIL() << "not listed: " << djh.toStdString();
    }

    QString num(const QString& sql, const QVariantMap& p = {}) {
        const QString v = getSqlValue(sql, p);
        return v.isEmpty() ? QString("<none>") : numText(v.toDouble());
    }
    QString rowField(const QString& djh, const QString& column) {
        return getSqlValue("select " + column + " from jxc_ysyfk where gl_djh=:d", {{"d", djh}});
    }
    // The running balances of an account in ledger order: "date:balance".
    QStringList balances(const QString& type, const QString& sn) {
        QStringList out;
        DataQuery* q = F_DataModule->QueryTmp2;
        openQuery(q, "select k_rq,k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:sn order by k_rq,id",
                  {{"t", type}, {"sn", sn}});
        for (q->first(); !q->eof(); q->next()) out << q->asString("k_rq") + ":" + numText(q->asFloat("k_ljje"));
        q->close();
        return out;
    }
    QString khLwje(const QString& sn) { return num("select kh_lwje from jxc_khxx where kh_sn=:s", {{"s", sn}}); }
    QString ghsLwje(const QString& sn) { return num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", sn}}); }
    QString newestNumber(const QString& prefix) {
        return getSqlValue("select gl_djh from jxc_ysyfk where k_djlx=:p order by id desc limit 1", {{"p", prefix}});
    }

    QList<Typed> typed;
    std::function<void()> beforeOK;
    QString supplierCode;  // runs while the dialog shows its number, before 确定
    QStringList dialogs;
    QString shownBalance, shownNumber;
};

// The opening row is edited in the registration list; a registration and a receipt follow on the
// same day (the worked example: 500, +300 → 800, −200 → 600).
TEST_F(Accounts, RegistrationAndReceiptKeepTheRunningBalance) {
    const QString sn = customer("华联超市");
    auto* dj = open<TF_Yskdj>();
    EXPECT_EQ(dj->windowTitle(), "应收款登记");
    DataQuery* list = F_DataModule->query("Q_Yskdj");
    ASSERT_EQ(list->recordCount(), 1);  // the customer's opening row of this month
    EXPECT_EQ(list->asString("k_djtxt"), "期初金额");
    EXPECT_EQ(grid(dj)->displayText(0, "k_yfje"), "0.00");

    typed << Typed{"2026-03-01", "500", "期初"};
    click(dj, "btn_Modi");
    EXPECT_EQ(dialogs.last(), "修改应收款");
    const QString opening = list->asString("gl_djh");
    EXPECT_EQ(rowField(opening, "k_yfje"), "500");
    EXPECT_EQ(khLwje(sn), "500");

    choose(dj, "tKhName1", "Kh", "华联");
    EXPECT_EQ(dj->findChild<QLineEdit*>("tKhName1")->text(), "华联超市");
    EXPECT_EQ(G.PassKhSn, sn);
    typed << Typed{"2026-03-15", "300", "  三月货款  "};
    click(dj, "btn_Add");
    EXPECT_EQ(dialogs.last(), "增加应收款");
    EXPECT_EQ(shownBalance, "500.00");
    const QString ys = newestNumber("YS");
    EXPECT_EQ(ys, "YS26031510001123");  // prefix, yymmdd, serial of the day, milliseconds
    EXPECT_EQ(rowField(ys, "k_type"), "kh");
    EXPECT_EQ(rowField(ys, "k_ghskh"), sn);
    EXPECT_EQ(rowField(ys, "k_djtxt"), "增加应收款");
    EXPECT_EQ(rowField(ys, "k_fkfs"), "应收款");
    EXPECT_EQ(rowField(ys, "k_yfje"), "300");
    EXPECT_EQ(rowField(ys, "k_sfje"), "0");
    EXPECT_EQ(rowField(ys, "k_flag"), "1");
    EXPECT_EQ(rowField(ys, "k_ljje"), "800");
    EXPECT_EQ(rowField(ys, "k_note"), "三月货款");
    EXPECT_EQ(rowField(ys, "a_name"), "admin");
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(list->asString("gl_djh"), ys);  // the new row is the current one
    EXPECT_EQ(grid(dj)->footerText("k_yfje"), "￥800.00");
    click(dj, "btn_Exit");

    auto* sk = open<TF_Ysksk>();
    EXPECT_EQ(sk->windowTitle(), "收款登记");
    EXPECT_EQ(list->recordCount(), 0);
    choose(sk, "tKhName1", "Kh", "HLCS");  // the initials find it too
    typed << Typed{"2026-03-15", "200", ""};
    click(sk, "btn_Add");
    EXPECT_EQ(dialogs.last(), "增加收款");
    EXPECT_EQ(shownBalance, "800.00");
    const QString skNo = newestNumber("SK");
    EXPECT_EQ(skNo, "SK26031510001123");
    EXPECT_EQ(rowField(skNo, "k_djtxt"), "收款");
    EXPECT_EQ(rowField(skNo, "k_fkfs"), "");
    EXPECT_EQ(rowField(skNo, "k_yfje"), "0");
    EXPECT_EQ(rowField(skNo, "k_sfje"), "200");
    EXPECT_EQ(rowField(skNo, "k_flag"), "-1");
    EXPECT_EQ(rowField(skNo, "k_ljje"), "600");
    EXPECT_EQ(khLwje(sn), "600");
    EXPECT_EQ(grid(sk)->captionOf("k_sfje"), "收款金额");
    EXPECT_EQ(grid(sk)->captionOf("k_fkfs"), "收款方式");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// A row dated before existing ones recomputes every later row; moving it moves its amount.
TEST_F(Accounts, BackDatedAndMovedRowsRecomputeLaterBalances) {
    const QString sn = customer("东方建材");
    const AccountSide& kh = AccountSide::customer();
    entry(kh, kh.registration, sn, "2026-03-12", 100);
    entry(kh, kh.payment, sn, "2026-03-14", 40);
    EXPECT_EQ(balances("kh", sn), QStringList({"2026-03-01:0", "2026-03-12:100", "2026-03-14:60"}));

    auto* dj = open<TF_Yskdj>();
    choose(dj, "tKhName1", "Kh", "东方");
    typed << Typed{"2026-03-10", "100", ""};
    click(dj, "btn_Add");
    const QString ys = newestNumber("YS");
    EXPECT_EQ(balances("kh", sn),
              QStringList({"2026-03-01:0", "2026-03-10:100", "2026-03-12:200", "2026-03-14:160"}));
    EXPECT_EQ(khLwje(sn), "160");

    // Moved from the 10th to the 13th: the row of the 12th no longer carries it.
    selectNumber(dj, ys);
    typed << Typed{"2026-03-13", "100", ""};
    click(dj, "btn_Modi");
    EXPECT_EQ(balances("kh", sn),
              QStringList({"2026-03-01:0", "2026-03-12:100", "2026-03-13:200", "2026-03-14:160"}));
    // And back before every row, with a new amount: from the earlier date on.
    selectNumber(dj, ys);
    typed << Typed{"2026-03-02", "-30", ""};  // negative amounts are accepted
    click(dj, "btn_Modi");
    EXPECT_EQ(balances("kh", sn),
              QStringList({"2026-03-01:0", "2026-03-02:-30", "2026-03-12:70", "2026-03-14:30"}));
    EXPECT_EQ(khLwje(sn), "30");
    EXPECT_EQ(rowField(ys, "a_name"), "admin");
}

TEST_F(Accounts, DeletingAReceiptRaisesTheFollowingBalances) {
    const QString sn = customer("华联超市");
    const AccountSide& kh = AccountSide::customer();
    entry(kh, kh.registration, sn, "2026-03-02", 1000);
    entry(kh, kh.payment, sn, "2026-03-05", 200);
    entry(kh, kh.registration, sn, "2026-03-09", 50);
    EXPECT_EQ(khLwje(sn), "850");

    auto* sk = open<TF_Ysksk>();
    ASSERT_EQ(F_DataModule->query("Q_Yskdj")->recordCount(), 1);
    msgs.confirmAnswers.enqueue(false);
    click(sk, "btn_Dele");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, "confirm");
    EXPECT_EQ(msgs.shown[0].title, "信息提醒");
    EXPECT_EQ(msgs.shown[0].text, "您确定要删除该应收款信息吗！");
    EXPECT_EQ(count("jxc_ysyfk", "k_djlx='SK'"), 1);

    click(sk, "btn_Dele");
    EXPECT_EQ(count("jxc_ysyfk", "k_djlx='SK'"), 0);
    EXPECT_EQ(balances("kh", sn), QStringList({"2026-03-01:0", "2026-03-02:1000", "2026-03-09:1050"}));
    EXPECT_EQ(khLwje(sn), "1050");
    EXPECT_EQ(F_DataModule->query("Q_Yskdj")->recordCount(), 0);
}

// The supplier side: numbers, balances, ghs_lwje, the supplier list's balance and the texts.
TEST_F(Accounts, PayableAndPaymentMirrorTheReceivables) {
    const QString sn = supplier("恒通五金");
    auto* dj = open<TF_Yfkdj>();
    EXPECT_EQ(dj->windowTitle(), "应付款登记");
    ASSERT_TRUE(dj->findChild<QLineEdit*>("tkey"));
    choose(dj, "tkey", "Ghs", sn);  // suppliers are found by code too
    typed << Typed{"2026-03-10", "1000", ""};
    click(dj, "btn_Add");
    EXPECT_EQ(dialogs.last(), "增加应付款");
    const QString yf = newestNumber("YF");
    EXPECT_EQ(yf, "YF26031510001123");
    EXPECT_EQ(rowField(yf, "k_type"), "ghs");
    EXPECT_EQ(rowField(yf, "k_djtxt"), "增加应付款");
    EXPECT_EQ(rowField(yf, "k_fkfs"), "应付款");
    EXPECT_EQ(rowField(yf, "k_ljje"), "1000");
    EXPECT_EQ(ghsLwje(sn), "1000");
    click(dj, "btn_Exit");

    auto* fk = open<TF_Yfkfk>();
    EXPECT_EQ(fk->windowTitle(), "付款登记");
    choose(fk, "tkey", "Ghs", "恒通");
    typed << Typed{"2026-03-12", "400", ""};
    click(fk, "btn_Add");
    EXPECT_EQ(dialogs.last(), "增加付款");
    const QString fkNo = newestNumber("FK");
    EXPECT_EQ(fkNo, "FK26031510001123");
    EXPECT_EQ(rowField(fkNo, "k_djtxt"), "付款");
    EXPECT_EQ(rowField(fkNo, "k_sfje"), "400");
    EXPECT_EQ(rowField(fkNo, "k_flag"), "-1");
    EXPECT_EQ(rowField(fkNo, "k_ljje"), "600");
    EXPECT_EQ(ghsLwje(sn), "600");
    EXPECT_EQ(grid(fk)->captionOf("k_fkfs"), "付款方式");

    // The supplier list shows the balance as 我方应付金额 when it opens.
    auto* list = open<TF_Ghsgl>();
    EXPECT_EQ(num("select ghs_lwje2 from jxc_ghsxx where ghs_sn=:s", {{"s", sn}}), "600");
    click(list, "btn_Exit");

    click(fk, "btn_Dele");
    EXPECT_EQ(msgs.lastText(), "您确定要删除该付款信息吗！");
    EXPECT_EQ(ghsLwje(sn), "1000");
    click(fk, "btn_Exit");

    dj = open<TF_Yfkdj>();
    selectNumber(dj, yf);
    click(dj, "btn_Dele");
    EXPECT_EQ(msgs.lastText(), "您确定要删除该应付款信息吗！");
    EXPECT_EQ(ghsLwje(sn), "0");
    EXPECT_EQ(balances("ghs", sn), QStringList({"2026-03-01:0"}));
}

TEST_F(Accounts, RefusalsLeaveTheLedgerAsItWas) {
    customer("华联超市");
    supplier("恒通五金");
    struct Case {
        std::function<QDialog*()> window;
        const char* field;
        const char* tag;
        const char* search;
        const char* zero;
    };
    const Case cases[] = {
        {[this] { return open<TF_Yskdj>(); }, "tKhName1", "Kh", "华联", "应收款不能为0！"},
        {[this] { return open<TF_Ysksk>(); }, "tKhName1", "Kh", "华联", "收款不能为0！"},
        {[this] { return open<TF_Yfkdj>(); }, "tkey", "Ghs", "恒通", "应付款不能为0！"},
        {[this] { return open<TF_Yfkfk>(); }, "tkey", "Ghs", "恒通", "付款不能为0！"},
    };
    const int rows = count("jxc_ysyfk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zero);
        QDialog* w = c.window();
        msgs.clear();
        // No partner chosen since the window opened.
        click(w, "btn_Add");
        EXPECT_EQ(msgs.texts(), QStringList({"请选择客户！"}));
        EXPECT_EQ(msgs.shown.value(0).title, "系统提示");
        // Typed but not chosen from the picker: still none.
        auto* edit = w->findChild<QLineEdit*>(c.field);
        edit->setText(c.search);
        Q_EMIT edit->textEdited(c.search);
        msgs.clear();
        click(w, "btn_Add");
        EXPECT_EQ(msgs.texts(), QStringList({"请选择客户！"}));
        // Chosen, then an amount of 0 (and one that is no number).
        choose(w, c.field, c.tag, c.search);
        msgs.clear();
        typed << Typed{"2026-03-15", "0", ""};
        click(w, "btn_Add");
        typed << Typed{"2026-03-15", "-", ""};
        click(w, "btn_Add");
        EXPECT_EQ(msgs.texts(), QStringList({c.zero, c.zero}));
        EXPECT_EQ(count("jxc_ysyfk"), rows);
        w->done(QDialog::Rejected);
    }
}

// A failure after the row was written takes the row back with it.
TEST_F(Accounts, AFailedBalanceUpdateLeavesNoRow) {
    const QString sn = customer("华联超市");
    auto* dj = open<TF_Yskdj>();
    choose(dj, "tKhName1", "Kh", "华联");
    setShowFormHook([&](QDialog* d) {
        d->findChild<QLineEdit*>("tgsj")->setText("300");
        execSql("alter table jxc_khxx rename to jxc_khxx_gone");  // the balance mirror cannot be written
        d->findChild<QPushButton*>("btnOK")->click();
        execSql("alter table jxc_khxx_gone rename to jxc_khxx");
        return d->result();
    });
    const int rows = count("jxc_ysyfk");
    click(dj, "btn_Add");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].title, "系统提示");
    EXPECT_EQ(count("jxc_ysyfk"), rows);
    EXPECT_EQ(khLwje(sn), "0");
}

// The detail report carries each account's balance before the period as one "期初应收" line (the last
// row before the period: latest date, then highest id); the summary covers the period only.
TEST_F(Accounts, ReportsCarryTheBalanceForward) {
    const AccountSide& kh = AccountSide::customer();
    const QString a = customer("甲商店", "2026-02-01");
    entry(kh, kh.registration, a, "2026-02-10", 300);
    entry(kh, kh.payment, a, "2026-02-20", 100);
    entry(kh, kh.registration, a, "2026-02-20", 30);  // same day, written later: the balance is 230
    const QString b = customer("乙公司", "2026-03-01");
    entry(kh, kh.registration, b, "2026-03-05", 50);
    entry(kh, kh.payment, b, "2026-03-07", 20);
    const QString c = customer("丙厂", "2026-02-01");
    entry(kh, kh.registration, c, "2026-03-06", 70);
    execSql("update jxc_khxx set kh_forbid=1 where kh_sn=:s", {{"s", c}});  // forbidden: not reported

    auto* w = open<TF_Yskgl>();
    EXPECT_EQ(w->windowTitle(), "应收款管理");
    EXPECT_EQ(w->findChild<QDateEdit*>("tdate11")->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w->findChild<QDateEdit*>("tdate12")->date(), QDate(2026, 3, 15));
    DataQuery* q = F_DataModule->query("Q_Ysk");
    QStringList lines;
    for (int r = 0; r < q->recordCount(); ++r)
        lines << QString("%1 %2 %3 %4/%5/%6/%7")
                     .arg(q->valueAt(r, "kh_name").toString(), q->valueAt(r, "k_rq").toString(),
                          q->valueAt(r, "k_djtxt").toString(), numText(q->valueAt(r, "k_qcje").toDouble()),
                          numText(q->valueAt(r, "k_yfje").toDouble()), numText(q->valueAt(r, "k_sfje").toDouble()),
                          numText(q->valueAt(r, "k_ljje").toDouble()));
    EXPECT_EQ(lines, QStringList({"甲商店 2026-03-01 期初应收 230/0/0/230", "乙公司 2026-03-01 期初金额 0/0/0/0",
                                  "乙公司 2026-03-05 增加应收款 0/50/0/50", "乙公司 2026-03-07 收款 0/0/20/30"}));
    EXPECT_EQ(grid(w)->footerText("k_qcje"), "￥230.00");
    EXPECT_EQ(grid(w)->captionOf("k_qcje"), "期初应收");
    EXPECT_EQ(grid(w)->captionOf("k_ljje"), "期末应收");

    // One customer, chosen with the picker.
    choose(w, "tKhName1", "Kh", "乙");
    EXPECT_EQ(q->recordCount(), 3);
    // The summary: the period's due and paid; nothing for a customer without rows in it.
    w->findChild<QRadioButton*>("rHzb")->click();
    DataQuery* s = F_DataModule->query("Q_Yskhz");
    ASSERT_EQ(s->recordCount(), 1);
    EXPECT_EQ(s->asString("kh_name"), "乙公司");
    EXPECT_EQ(numText(s->asFloat("yfje")) + "/" + numText(s->asFloat("sfje")) + "/" + numText(s->asFloat("wfje")),
              "50/20/30");
    w->findChild<QLineEdit*>("tKhName1")->clear();
    click(w, "btnSearch");
    EXPECT_EQ(s->recordCount(), 1);  // 甲商店 has no rows in March

    // A period after every row of 甲商店: only its carried-forward line.
    w->findChild<QRadioButton*>("rMxb")->click();
    w->findChild<QDateEdit*>("tdate11")->setDate(QDate(2026, 3, 8));
    QTest::keyClick(w, Qt::Key_F2);
    ASSERT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->asString("kh_name") + q->asString("k_djtxt") + numText(q->asFloat("k_ljje")), "甲商店期初应收230");
}

// Prints: the detail through its template name with the period variables, the summary and the
// lists through their own layouts.
TEST_F(Accounts, PrintsCarryThePeriodAndTheTotals) {
    const AccountSide& ghs = AccountSide::supplier();
    const QString sn = supplier("恒通五金");
    entry(ghs, ghs.registration, sn, "2026-03-03", 2000);
    entry(ghs, ghs.payment, sn, "2026-03-09", 500);
    QList<QPair<QString, QString>> printed;  // base name, html
    QMap<QString, QString> vars;
    setReportOutputHook([&](const Report& r, bool) {
        printed << qMakePair(r.baseName(), r.renderHtml());
        vars = r.variables();
        return true;
    });

    auto* w = open<TF_Yfkgl>();
    click(w, "btn_Prin");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].first, "yfkmxb");
    EXPECT_EQ(vars.value("date1"), "2026-03-01");
    EXPECT_EQ(vars.value("date2"), "2026-03-15");
    QString html = printed[0].second;
    for (const char* text : {"应付款明细表", "统计日期：2026-03-01 至 2026-03-15", "打印日期：2026-03-15 10:30:45",
                             "发生日期", "供货商名称", "期初应付", "本期应付", "本期已付", "期末应付",
                             "本期付收合计：2000.00", "本期已付合计：500.00", "2026-03-09", "1500.00"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;

    // A template file in report/ replaces the built-in layout.
    QDir().mkpath(home() + "/report");
    QFile f(home() + "/report/yfkmxb.html");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>从{{date1}}到{{date2}}</p><table><tr data-band=\"detail\"><td>{{gl_djh}}</td></tr></table>"
            "</body></html>");
    f.close();
    click(w, "btn_Prin");
    EXPECT_TRUE(printed.last().second.contains("从2026-03-01到2026-03-15"));
    EXPECT_TRUE(printed.last().second.contains(newestNumber("FK")));

    w->findChild<QRadioButton*>("rHzb")->click();
    click(w, "btn_Prin");
    html = printed.last().second;
    for (const char* text : {"应付款汇总表", "供货商编号", "应付金额", "已付金额", "期末应付", "金额合计：", "2000.00",
                             "500.00", "1500.00"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    click(w, "btn_Exit");

    auto* fk = open<TF_Yfkfk>();
    click(fk, "btn_Prin");
    html = printed.last().second;
    for (const char* text : {"付款登记表", "付款金额", "付款方式", "操作员", "金额合计：", "500.00"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(html.contains("2000.00"));
}

// Keys: while the picker is shown, Esc and F5 act on it; otherwise F2 queries and Esc closes.
TEST_F(Accounts, PickerKeys) {
    const AccountSide& kh = AccountSide::customer();
    entry(kh, kh.payment, customer("华联超市"), "2026-03-05", 10);
    customer("华美商店");
    auto* w = open<TF_Ysksk>();
    EXPECT_EQ(F_DataModule->query("Q_Yskdj")->recordCount(), 1);
    auto* edit = w->findChild<QLineEdit*>("tKhName1");
    auto* panel = w->findChild<QWidget*>("RzPanelKh");
    edit->setText("华");
    Q_EMIT edit->textEdited("华");
    ASSERT_TRUE(panel->isVisibleTo(w));
    EXPECT_EQ(F_DataModule->query("Q_Khxx")->recordCount(), 2);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisibleTo(w));
    EXPECT_TRUE(F_DataModule->query("Q_Yskdj")->isOpen());  // the window stayed open
    edit->setText("华美");
    Q_EMIT edit->textEdited("华美");
    EXPECT_EQ(F_DataModule->query("Q_Khxx")->recordCount(), 1);
    QTest::keyClick(w, Qt::Key_F5);
    EXPECT_FALSE(panel->isVisibleTo(w));
    EXPECT_EQ(edit->text(), "华美商店");
    EXPECT_EQ(w->chosenSn(), getSqlValue("select kh_sn from jxc_khxx where kh_name='华美商店'"));
    EXPECT_EQ(F_DataModule->query("Q_Yskdj")->recordCount(), 0);  // the list of the chosen customer
    // Without the picker, Esc closes the window and its queries.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(F_DataModule->query("Q_Yskdj")->isOpen());
    EXPECT_FALSE(F_DataModule->query("Q_Khxx")->isOpen());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

}  // namespace

namespace {

// The number a registration dialog shows is the number the row gets, however long the operator
// takes; when another entry took it meanwhile, the operator is told which number was used.
TEST_F(Accounts, TheNumberShownIsTheNumberStored) {
    const QString sn = supplier("恒通五金");
    auto* fk = open<TF_Yfkfk>();
    choose(fk, "tkey", "Ghs", sn);
    beforeOK = [this] { setNow(m_now.addMSecs(597)); };
    typed << Typed{"2026-03-12", "400", ""};
    click(fk, "btn_Add");
    ASSERT_TRUE(shownNumber.startsWith("FK"));
    EXPECT_EQ(newestNumber("FK"), shownNumber);

    beforeOK = [this] {
        EntryValues v;
        v.partner = supplierCode;
        v.date = "2026-03-12";
        v.amount = 1;
        v.number = shownNumber;  // another window saved under the same number first
        addEntry(AccountSide::supplier(), AccountSide::supplier().payment, v);
    };
    supplierCode = sn;
    typed << Typed{"2026-03-12", "50", ""};
    msgs.clear();
    click(fk, "btn_Add");
    const QString saved = newestNumber("FK");
    EXPECT_NE(saved, shownNumber);
    EXPECT_EQ(rowField(saved, "k_sfje"), "50");
    EXPECT_EQ(msgs.lastText(), QString("单据号“%1”已被使用，本单据以“%2”保存。").arg(shownNumber, saved));
    click(fk, "btn_Exit");
}

}  // namespace
