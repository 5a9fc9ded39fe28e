// Year-end settlement and data clearing, on the worked example: a customer, a credit sale audited in
// 2024, a sale only saved, a receipt in 2025.
#include "maintenance/maint_fixture.h"

#include "accounts/accounts.h"
#include "maintenance/maintops.h"
#include "maintenance/nzjs.h"
#include "maintenance/sjql.h"
#include "support/server_fixture.h"

#include "core/desktop.h"

#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class YearEnd : public MaintFixture {
protected:
    void SetUp() override {
        MaintFixture::SetUp();
        at(2024, 2, 1);
        makeGoods("G1", "冰箱", 10, 6);
        yi = makeCustomer("乙");
        at(2024, 5, 10);
        sold = saleOf(yi, "G1", 3, 10, "2024-05-10", true);
        at(2024, 11, 20);
        saved = saleOf(yi, "G1", 2, 10, "2024-11-20", false);
        at(2025, 1, 2);
        receiptId = addEntry(AccountSide::customer(), AccountSide::customer().payment, {yi, "2025-01-02", 10, ""});
        ASSERT_EQ(value("select kh_lwje from jxc_khxx where kh_sn='" + yi + "'").toDouble(), 20.0);
        at(2025, 1, 3, 9, 30, 0);
    }

    TF_Nzjs* settle(int year) {
        auto* w = form<TF_Nzjs>();
        activateForm(w);
        w->tyear->setValue(year);
        w->btnOKClick();
        return w;
    }

    QString yi, sold, saved;
    qint64 receiptId = 0;
};

TEST_F(YearEnd, SettlesAuditedDocumentsAndCarriesBalances) {
    TF_Nzjs* w = settle(2024);
    EXPECT_EQ(msgs.lastText(), QString("结算完成！"));
    EXPECT_TRUE(w->btnOK->isEnabled());
    // 2024 has ended (today 2025-01-03): the one question of the window, no running-year warning.
    EXPECT_EQ(msgs.texts().filter("尚未结束").size(), 0);
    EXPECT_TRUE(shown("您确定要进行年终结算吗！"));

    // Nine summary rows: the audited sale, and eight items with nothing.
    EXPECT_EQ(count("jxc_nj", "nj_year='2024' and nj_jsrq='2025-01-03'"), 9);
    EXPECT_EQ(value("select nj_ds||'/'||" + figure("nj_sl") + "||'/'||" + figure("nj_je") + " from jxc_nj where nj_xm='商品销售单'"),
              QString("1/3/30"));
    EXPECT_EQ(count("jxc_nj", "nj_ds=0 and nj_sl=0 and nj_je=0"), 8);
    EXPECT_EQ(F_DataModule->query("Q_Nzjs")->recordCount(), 9);

    // The audited sale is gone, the saved one stays with its line.
    EXPECT_EQ(count("jxc_lsxsd", "gl_djh='" + sold + "'"), 0);
    EXPECT_EQ(count("jxc_lsxssp", "gl_djh='" + sold + "'"), 0);
    EXPECT_EQ(count("jxc_lsxsd", "gl_djh='" + saved + "'"), 1);
    EXPECT_EQ(count("jxc_lsxssp", "gl_djh='" + saved + "'"), 1);

    // The stock keeps its figures: opening 10 and the sale of 3 become one opening row of 7.
    EXPECT_EQ(value("select g_kc from jxc_goods where g_sn='G1'").toDouble(), 7.0);
    EXPECT_EQ(joined("select gl_flag||'/'||" + figure("gl_sl") + "||'/'||" + figure("gl_kc") +
                     " from jxc_goodslist where g_sn='G1' order by gl_kdrq,id"),
              QString("qc/7/7"));

    // 乙: one carry row for 2024 and the receipt; the balance is unchanged.
    const QString where = "k_ghskh='" + yi + "' and k_type='kh'";
    EXPECT_EQ(count("jxc_ysyfk", where), 2);
    EXPECT_EQ(value("select k_rq||'|'||" + figure("k_qcje") + "||'|'||k_djlx||'|'||k_djtxt||'|'||k_note from jxc_ysyfk where " +
                    where + " and k_rq<'2025'"),
              QString("2024-05-10|30|YS|期初金额|2024年结转"));
    EXPECT_EQ(value("select kh_lwje from jxc_khxx where kh_sn='" + yi + "'").toDouble(), 20.0);
    deleteEntry(AccountSide::customer(), receiptId);
    EXPECT_EQ(value("select kh_lwje from jxc_khxx where kh_sn='" + yi + "'").toDouble(), 30.0);

    // The safety copy was made first; a second settlement of the year is refused.
    EXPECT_EQ(safetyCopies("结算前_250103_093000").size(), 1u);
    msgs.clear();
    settle(2024);
    EXPECT_EQ(msgs.lastText(), QString("2024年已经结算过了，不能重复结算！"));
    EXPECT_EQ(count("jxc_nj"), 9);
}

// A year that has not ended is settled only after a second, plain question whose default is 否; a year
// already over asks the first question alone.
TEST_F(YearEnd, RunningYearAsksPlainlyWithNoAsDefault) {
    auto confirmations = [this] {
        QList<ScriptedMessages::Shown> out;
        for (const auto& m : msgs.shown)
            if (m.kind == "confirm") out << m;
        return out;
    };
    const QString warning = "今天是2025-12-14，2025年尚未结束。结算后2025年已录入的单据将被合并删除，不能再查询。确定要结算2025年吗？";
    at(2025, 12, 14);
    msgs.confirmAnswers.clear();
    msgs.confirmAnswers << true << false;
    settle(2025);
    ASSERT_EQ(confirmations().size(), 2);
    EXPECT_EQ(confirmations()[0].text, QString("您确定要进行年终结算吗！"));
    EXPECT_FALSE(confirmations()[0].defaultNo);
    EXPECT_EQ(confirmations()[1].title, QString("信息提醒"));
    EXPECT_EQ(confirmations()[1].text, warning);
    EXPECT_TRUE(confirmations()[1].defaultNo);
    // 否: nothing settled, nothing deleted, no safety copy made.
    EXPECT_EQ(count("jxc_nj"), 0);
    EXPECT_EQ(count("jxc_lsxsd"), 2);
    EXPECT_TRUE(safetyCopies("结算前_").isEmpty());

    // The last day of the year is still running; 是 settles it.
    at(2025, 12, 31, 18);
    msgs.clear();
    settle(2025);
    EXPECT_EQ(confirmations().size(), 2);
    EXPECT_EQ(confirmations()[1].text, QString(warning).replace("2025-12-14", "2025-12-31"));
    EXPECT_EQ(msgs.lastText(), QString("结算完成！"));
    EXPECT_EQ(count("jxc_nj", "nj_year='2025'"), 9);

    // The box the program shows for such a question: Enter and Esc both mean 否.
    std::unique_ptr<QMessageBox> box(makeQuestionBox(nullptr, "信息提醒", warning, false, true));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
}

TEST_F(YearEnd, FailureChangesNothing) {
    execSql("drop table jxc_kcpdsp");
    const int partnerRows = count("jxc_ysyfk");
    TF_Nzjs* w = settle(2024);
    EXPECT_TRUE(msgs.lastText().startsWith("年终结算失败：")) << msgs.lastText().toStdString();
    EXPECT_TRUE(w->btnOK->isEnabled());
    EXPECT_EQ(count("jxc_nj"), 0);
    EXPECT_EQ(count("jxc_lsxsd"), 2);
    EXPECT_EQ(count("jxc_ysyfk"), partnerRows);
    EXPECT_FALSE(yearSettled("2024"));
}

TEST_F(YearEnd, KeepingBasicDataClearsBusinessAndZeroesBalances) {
    execSql("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('2024-01-03','2023','商品销售单',0,0,0)");
    execSql("insert into jxc_dept (de_sn,de_name) values ('100005','销售部')");
    const double cost = value("select g_pjjj from jxc_goods where g_sn='G1'").toDouble();
    auto* w = form<TF_Sjql>();
    activateForm(w);
    EXPECT_TRUE(w->rSele12->isChecked());
    w->rSele11->setChecked(true);
    w->btnOK1Click();
    ASSERT_TRUE(w->pnlSele2->isVisibleTo(w));
    EXPECT_TRUE(w->rSele21->isChecked());
    msgs.confirmAnswers.enqueue(false);  // no system copy
    msgs.confirmAnswers.enqueue(true);   // yes, delete
    w->btnOK2Click();
    EXPECT_EQ(msgs.lastText(), QString("删除完成！"));

    EXPECT_EQ(value("select " + figure("g_kc") + "||','||" + figure("g_hyj") + " from jxc_goods where g_sn='G1'"), QString("0,0"));
    EXPECT_EQ(value("select g_pjjj from jxc_goods where g_sn='G1'").toDouble(), cost);
    EXPECT_EQ(value("select kh_lwje from jxc_khxx where kh_sn='" + yi + "'").toDouble(), 0.0);
    EXPECT_EQ(joined("select de_name from jxc_dept order by id"),
              QString("生产部,设备部,工程部,其他部门"));
    EXPECT_EQ(count("jxc_nj"), 1);
    for (const char* t : {"jxc_lsxsd", "jxc_lsxssp", "jxc_goodslist", "jxc_ysyfk", "jxc_lsxssptemp"}) EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(safetyCopies("清理前_").size(), 1u);
    EXPECT_TRUE(filesIn(home(), "系统数据库").isEmpty());
}

TEST_F(YearEnd, SystemCopyFailureClearsNothing) {
    // The program folder cannot take the copy: a folder stands where the file would go.
    // (A server set's system copy is its dump.)
    QDir().mkpath(home() + "/系统数据库25_01_03_09_30_00" + (testOnServer() ? ".dump" : ".Dat"));
    auto* w = form<TF_Sjql>();
    activateForm(w);
    w->rSele11->setChecked(true);
    w->btnOK1Click();
    w->btnOK2Click();
    EXPECT_TRUE(msgs.lastText().startsWith("备份失败：")) << msgs.lastText().toStdString();
    EXPECT_EQ(count("jxc_lsxsd"), 2);
}

}  // namespace
