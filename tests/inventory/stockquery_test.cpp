// The stock query, its movement detail and the stock alarm, driven by object name.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "inventory/kcbj.h"
#include "inventory/kccx.h"
#include "inventory/kccx_mx.h"
#include "mainwindow/mainform.h"
#include "documents/goodsclasstree.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace {

class StockQuery : public StockFixture {
protected:
    // Codes of the goods the grid shows, in order.
    static QStringList listed(DataGrid* grid) {
        QStringList out;
        for (int row : grid->shownQueryRows()) out << grid->query()->valueAt(row, QStringLiteral("g_sn")).toString();
        return out;
    }
    TF_Kccx* openQuery() {
        auto* w = form<TF_Kccx>();
        activateForm(w);
        return w;
    }
    void chooseClass(TF_Kccx* w, const QString& name) {
        w->tsplbClick();
        ASSERT_TRUE(w->RzPanel_GClass->isVisibleTo(w));
        ASSERT_TRUE(w->DBTreeView->selectByName(name));
        w->btnOk2Click();
        EXPECT_FALSE(w->RzPanel_GClass->isVisibleTo(w));
        EXPECT_EQ(w->tsplb->text(), name);
    }
};

// Classes 1000 → 1000100 → 1000100100 and 1001: a class lists its own goods and its sub-classes'
// goods, not a class whose code merely contains its code.
TEST_F(StockQuery, ClassFilterTakesTheClassAndItsSubClasses) {
    makeClass("1000100", "电器");
    makeClass("1000100100", "小家电");
    makeClass("1001", "五金");
    makeGoods("A1", "台灯", 1, 1, "1000");
    makeGoods("B1", "冰箱", 1, 1, "1000100");
    makeGoods("C1", "电水壶", 1, 1, "1000100100");
    makeGoods("D1", "螺丝", 1, 1, "1001");
    makeGoods("E1", "停用件", 1, 1, "1001");
    execSql("update jxc_goods set g_jy=1 where g_sn='E1'");
    TF_Kccx* w = openQuery();
    EXPECT_EQ(listed(w->cxGridView), (QStringList{"A1", "B1", "C1", "D1"}));  // the root: every class
    const struct {
        const char* cls;
        QStringList goods;
    } cases[] = {{"五金", {"D1"}}, {"默认类别", {"A1", "B1", "C1"}}, {"电器", {"B1", "C1"}}, {"小家电", {"C1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        chooseClass(w, QString::fromUtf8(c.cls));
        EXPECT_EQ(listed(w->cxGridView), c.goods);
    }
}

// Stock 3 under a minimum of 5 is red and alarmed; 5 of 5 is neither. "当前库存" 0 至 0 lists stock 0 only.
// The typing filter searches the short code too; the movement detail filters by kind.
TEST_F(StockQuery, MinimumStockRangeAndTypingFilter) {
    makeGoods("R1", "红灯", 3, 2, "1000", 5);
    makeGoods("R2", "绿灯", 5, 2, "1000", 5);
    makeGoods("R3", "空盒", 0, 0, "1000", 0);
    TF_Kccx* w = openQuery();
    DataGrid* g = w->cxGridView;
    ASSERT_EQ(listed(g), (QStringList{"R1", "R2", "R3"}));
    EXPECT_TRUE(g->isRowRed(0));
    EXPECT_FALSE(g->isRowRed(1));
    EXPECT_FALSE(g->isRowRed(2));
    EXPECT_EQ(g->footerText("g_kc"), "8");
    EXPECT_EQ(g->footerText("g_hyj"), "￥16.00");

    w->chkKc->setChecked(true);
    EXPECT_TRUE(w->tkc1->isEnabled());
    w->btnSearch3Click();
    EXPECT_EQ(listed(g), QStringList{"R3"});
    w->tkc2->setValue(4);
    w->btnSearch3Click();
    EXPECT_EQ(listed(g), (QStringList{"R1", "R3"}));
    w->chkKc->setChecked(false);
    w->btnSearch3Click();

    w->tkey->setText("LD");  // 绿灯 by its short code
    w->tkeyKeyUp();
    EXPECT_EQ(listed(g), QStringList{"R2"});
    EXPECT_EQ(count("jxc_goods", "g_jm='LD'"), 1);

    auto* a = form<TF_Kcbj>();
    activateForm(a);
    EXPECT_EQ(listed(a->cxGrid3View), QStringList{"R1"});
    EXPECT_EQ(a->cxGrid3View->recordCountText(), "单据合计：1");
}

// The movement detail: the goods' rows in the period, newest first, filtered by kind.
TEST_F(StockQuery, MovementDetailByKind) {
    makeGoods("M1", "电机", 10, 5);
    audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2026-03-02", {{"M1", 2, 5}}));
    audit(DocKindId::Scrk, saveMovement(DocKindId::Scrk, "2026-03-03", {{"M1", 4, 5}}));
    TF_Kccx* w = openQuery();
    ASSERT_TRUE(w->cxGridView->selectRow(0));
    TF_Kccx_Mx* mx = nullptr;
    setShowFormHook([&](QDialog* d) {
        mx = qobject_cast<TF_Kccx_Mx*>(d);
        return int(QDialog::Accepted);
    });
    w->btn_CkmxClick();
    ASSERT_TRUE(mx);
    EXPECT_EQ(mx->windowTitle(), "商品库存明细表(电机)");
    mx->tdate1->setDate(QDate(2026, 1, 1));
    mx->btnSearch1Click();
    const auto flags = [&] {
        QStringList out;
        for (int row : mx->cxGrid1View->shownQueryRows())
            out << mx->cxGrid1View->query()->valueAt(row, QStringLiteral("gl_flag")).toString();
        return out;
    };
    EXPECT_EQ(flags(), (QStringList{"sc", "ly"}));  // the opening row is dated '' and outside every period
    mx->PopupMenu_Kind->actions().at(6)->trigger();  // 部门领用单
    EXPECT_EQ(flags(), QStringList{"ly"});
    mx->PopupMenu_Kind->actions().last()->trigger();  // 所有单据
    EXPECT_EQ(flags(), (QStringList{"sc", "ly"}));
}

// After login the alarm opens only when the setting asks for it.
TEST_F(StockQuery, AlarmAfterLogin) {
    for (const char* on : {"1", "0"}) {
        SCOPED_TRACE(on);
        execSql("update jxc_xtcs set cs_tx=:v", {{"v", QString::fromLatin1(on)}});
        loadSystemParams();
        auto main = std::make_unique<TF_MainForm>();
        setMainForm(main.get());
        QStringList opened;
        setShowFormHook([&](QDialog* d) {
            opened << d->metaObject()->className();
            return int(QDialog::Rejected);
        });
        main->Timer1Timer();
        EXPECT_EQ(opened.contains("TF_Kcbj"), QString::fromLatin1(on) == "1");
        setMainForm(nullptr);
    }
}

}  // namespace
