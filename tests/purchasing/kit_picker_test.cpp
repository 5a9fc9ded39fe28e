// The kit picker: the kits listed with their components, the price column by the caller, and
// what "确定(F5)" refuses.
#include "core/datagrid.h"
#include "purchasing/purchase_fixture.h"
#include "documents/spxs_clsele.h"

#include <QLabel>

namespace {

// Two ordinary goods and two kits, marked by g_tssp=1. KIT is made of G1×2 and G2×1 and has
// g_xspl=9. KIT0 has no components and no stock.
class KitPicker : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeGoods("G1", "冰箱", 10, 6);
        makeGoods("G2", "插头", 20, 2);
        makeGoods("KIT", "冰箱套装", 5, 0);
        makeGoods("KIT0", "空套装", 0, 0);
        execSql("update jxc_goods set g_tssp=1 where g_sn in ('KIT','KIT0')");
        execSql("update jxc_goods set g_xspl=9 where g_sn='KIT'");
        execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values "
                "('KIT','G1',2,'','admin'),('KIT','G2',1,'','admin')");
    }
    // G.PassResult is cleared before activation, so each case reads only the result of its own
    // picker.
    TF_Spxs_Clsele* open(const QString& mode) {
        G.FormMode = mode;
        G.PassResult.clear();
        auto* w = form<TF_Spxs_Clsele>();
        activateForm(w);
        return w;
    }
};

TEST_F(KitPicker, ListsKitsWithTheirComponents) {
    const struct {
        QString mode;
        bool costShown;
    } cases[] = {{"spxs", false}, {"bmly", true}};
    for (const auto& c : cases) {
        TF_Spxs_Clsele* w = open(c.mode);
        // In "bmly" mode g_pjjj is shown and g_sj hidden; "spxs" is the reverse.
        EXPECT_EQ(w->cxGrid->isColumnHidden("g_pjjj"), !c.costShown);
        EXPECT_EQ(w->cxGrid->isColumnHidden("g_sj"), c.costShown);
        EXPECT_EQ(w->cxGrid->shownRecordCount(), 2);
        EXPECT_EQ(w->gsn->text(), "KIT");  // the most sold kit first, chosen at once
        EXPECT_EQ(w->gname->text(), "冰箱套装");
        // The component quantities of KIT are 2 + 1 = 3.
        EXPECT_EQ(w->cxGrid1->columnSum("pl_sl"), 3);
        // 10 冰箱 and 20 插头 make no 30 of anything: the stock column's footer stays empty.
        EXPECT_FALSE(w->cxGrid1->sumColumns().contains("g_kc"));
        EXPECT_EQ(w->cxGrid1->footerText("g_kc"), "");
        // The number of sets starts at 1.
        EXPECT_EQ(w->tsl->text(), "1");
        w->reject();
    }
}

TEST_F(KitPicker, OkRefusals) {
    setSetting("cs_kc", "0");  // no sale from an empty stock
    const struct {
        QString kit, sets, message, result;
    } cases[] = {{"KIT", "0", "数量不能为0或负数，重新输入！", ""},
                 {"KIT0", "2", "库存为零不能销售！", ""},
                 {"KIT", "3", "", "ok"}};
    for (const auto& c : cases) {
        // Clearing the messages keeps lastText empty in the accepted case, where the picker shows
        // nothing.
        tmsgs.clear();
        TF_Spxs_Clsele* w = open("spxs");
        // The key decides the kit: "空" must find KIT0 and "冰箱" must find KIT, as checked on the
        // next line.
        w->tkey->setText(c.kit == "KIT0" ? QStringLiteral("空") : QStringLiteral("冰箱"));
        EXPECT_EQ(w->gsn->text(), c.kit);
        w->tsl->setText(c.sets);
        w->btnOKClick();
        EXPECT_EQ(tmsgs.lastText(), c.message);
        EXPECT_EQ(G.PassResult, c.result);
        // On acceptance, sets() returns the 3 typed into tsl.
        if (c.result == "ok") EXPECT_EQ(w->sets(), 3);
        w->reject();
    }
}

}  // namespace
