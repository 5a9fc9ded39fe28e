// Customer quotations kept by hand: the goods offered, the proposed price, the refusals, and what
// adding and modifying store.
#include "core/datagrid.h"
#include "core/helpers.h"
#include "masterdata/goodsops.h"
#include "masterdata/khbj.h"
#include "masterdata/khbj_sele.h"
#include "support/fixtures.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace {

class Quotations : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
        setNow(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
        for (const auto& [sn, name, jy] : QList<std::tuple<QString, QString, int>>{{"Q1", "水杯", 0}, {"Q2", "停用杯", 1}}) {
            GoodsRecord r;
            r.sn = sn;
            r.name = name;
            r.gcCid = "2";
            r.gcSn = "1000";
            r.jj = 12;
            addGoods(r);
            execSql("update jxc_goods set g_jy=:j where g_sn=:s", {{"j", jy}, {"s", sn}});
        }
        G.PassKhSn = "100001";
        w = form<TF_Khbj>();
        activateForm(w);
    }
    // Opens the dialog through the window (add from the goods panel, or modify the first row), types
    // the price and remark and presses 确定; returns the messages shown meanwhile.
    void enter(bool add, const QString& price, const QString& note) {
        setShowFormHook([&](QDialog* d) {
            auto* s = qobject_cast<TF_Khbj_Sele*>(d);
            if (!s) return int(QDialog::Rejected);
            proposed = s->tbj->text();
            s->tbj->setText(price);
            s->tnote->setText(note);
            s->btnOKClick();
            return s->result();
        });
        if (add) {
            w->btnAdd->click();
            EXPECT_TRUE(w->RzPanel_Goods->isVisibleTo(w));
            w->btnOK2->click();
        } else {
            w->btnModi->click();
        }
    }
    QString row() { return value("select " + figure("kb_dj") + "||'|'||kb_note||'|'||kb_date||'|'||a_name from jxc_khbj where g_sn='Q1'"); }
    TF_Khbj* w = nullptr;
    QString proposed;
};

TEST_F(Quotations, GoodsPanelOffersEnabledGoodsOnly) {
    DataQuery* q = F_DataModule->query("Q_Goods1");
    QStringList codes;
    for (q->first(); !q->eof(); q->next()) codes << q->asString("g_sn");
    EXPECT_EQ(codes, QStringList{"Q1"});
}

TEST_F(Quotations, AddRefusesZeroAndRepeatsAndModifyKeepsTheOperator) {
    enter(true, "0", "");
    EXPECT_EQ(msgs.lastText(), "商品价格必须大于0，重新输入！");
    EXPECT_EQ(proposed, "12.00");  // the money format from the start
    EXPECT_EQ(count("jxc_khbj"), 0);

    enter(true, "30", "vip's");
    EXPECT_EQ(row(), "30|vip‘s|2026-04-02|admin");

    msgs.clear();
    enter(true, "31", "");
    EXPECT_EQ(msgs.lastText(), "商品报价信息已存在，不能加入！");
    EXPECT_EQ(count("jxc_khbj"), 1);

    G.CurrentAdmin = "clerk";
    setNow(QDateTime(QDate(2026, 4, 5), QTime(9, 0)));
    enter(false, "25", "新价");
    EXPECT_EQ(proposed, "30.00");
    EXPECT_EQ(row(), "25|新价|2026-04-05|admin");
    EXPECT_EQ(w->cxGrid1View->shownRecordCount(), 1);
}

}  // namespace
