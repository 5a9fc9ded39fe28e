// Entering a purchase receipt: barcode, the line dialog, the goods picker with its basket, the
// document date, saving, closing, and the printed document.
#include "purchasing/purchase_fixture.h"

#include "core/report.h"
#include "purchasing/cgjh_goods_add.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QToolButton>

namespace {

class Entry : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeSupplier(QStringLiteral("华联电器"));
        makeGoods("G1", "冰箱", 0, 0, 8);
        makeGoods("G2", "插头", 0, 0, 1.5);
    }
    int lines(const QString& djh) { return count("jxc_jhsp", "gl_djh='" + djh + "'"); }
};

TEST_F(Entry, BarcodeAddsOneLineAtThePresetPrice) {
    TF_Cgjh* w = openWindow();
    EXPECT_TRUE(w->jsn->text().startsWith("CJ26031510001"));
    EXPECT_EQ(w->jsn->text().size(), 16);
    EXPECT_FALSE(w->btnModi->isVisibleTo(w));

    struct Case {
        const char* typed;
        const char* message;  // "" when the line goes in
    };
    const Case cases[] = {
        {"  G1 ", ""},
        {"G1", "该商品已加入，不能重复加入！"},
        {"NOPE", "没有找到与该条码匹配的商品，请检查！"},
        {"G1' or '1'='1", "没有找到与该条码匹配的商品，请检查！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tmsgs.clear();
        w->tSptm->setText(QString::fromUtf8(c.typed));
        w->tSptmKeyPress();
        EXPECT_EQ(tmsgs.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(w->tSptm->text().isEmpty(), QString::fromUtf8(c.message).isEmpty());  // cleared once taken
    }
    EXPECT_EQ(lines(w->number()), 1);
    EXPECT_EQ(num("select jh_dj from jxc_jhsp where gl_djh=:d", {{"d", w->number()}}), "8");
    EXPECT_EQ(num("select jh_sl from jxc_jhsp where gl_djh=:d", {{"d", w->number()}}), "1");
    EXPECT_EQ(value("select a_name from jxc_jhsp"), "admin");
    EXPECT_TRUE(w->btnModi->isVisibleTo(w));
    EXPECT_EQ(w->tyfje->text(), "8.00");
    EXPECT_EQ(w->tsfje->text(), "8.00");
}

// Price, quantity and amount follow each other; a quantity of zero or below never becomes a line,
// however it got into the field.
TEST_F(Entry, LineDialogCouplesFieldsAndRefusesBadQuantities) {
    TF_Cgjh* w = openWindow();
    auto* s = form<TF_Cgjh_Sele>();
    G.PassCaller = "cgjh";
    G.PassGhsSn = "100001";
    G.PassGoodsSn = "G1";
    G.FormMode = "cgjh_new";
    activateForm(s);
    EXPECT_EQ(s->tgpjjj->text(), "8");  // the preset purchase price
    EXPECT_EQ(s->gname->text(), "冰箱");
    s->tsl->setText("4");
    s->tzje->setText("50");
    EXPECT_EQ(s->tgpjjj->text(), "12.5");
    s->tgpjjj->setText("3");
    EXPECT_EQ(s->tzje->text(), "12");

    for (const char* bad : {"0", "", "-3", "0.0000001"}) {
        SCOPED_TRACE(bad);
        tmsgs.clear();
        s->tsl->setText(QString::fromLatin1(bad));
        s->btnOKClick();
        EXPECT_FALSE(tmsgs.lastText().isEmpty());
        EXPECT_TRUE(tmsgs.lastText() == "数量不能为0！" || tmsgs.lastText() == "数量不能为负数！");
        EXPECT_EQ(lines(w->number()), 0);
    }
    // An empty or unreadable price or amount is asked for, never stored as 0 or reread.
    struct Field {
        QLineEdit* edit;
        const char* text;
        const char* message;
    };
    for (const Field& f : {Field{s->tgpjjj, "", "请输入单价！"}, Field{s->tgpjjj, "1,2", "请输入单价！"},
                           Field{s->tzje, "", "请输入金额！"}, Field{s->tzje, "x", "请输入金额！"}}) {
        SCOPED_TRACE(f.text);
        s->tsl->setText("2");
        s->tgpjjj->setText("3");
        f.edit->setText(QString::fromLatin1(f.text));
        tmsgs.clear();
        s->btnOKClick();
        EXPECT_EQ(tmsgs.lastText(), QString::fromUtf8(f.message));
        EXPECT_EQ(lines(w->number()), 0);
    }
    s->tsl->setText("1,2");
    tmsgs.clear();
    s->btnOKClick();
    EXPECT_TRUE(tmsgs.lastText().contains("数量不是有效的数字（1,2）")) << tmsgs.lastText().toStdString();
    EXPECT_EQ(lines(w->number()), 0);
    // The minus key does not get into the field.
    s->tsl->clear();
    s->tsl->insert("-");
    EXPECT_EQ(s->tsl->text(), "");

    s->tsl->setText("2");
    s->tgpjjj->setText("3");
    s->tnote->setText("1/2 (试用), O'K");
    s->btnOKClick();
    EXPECT_EQ(lines(w->number()), 1);
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d", {{"d", w->number()}}), "6");
    // The note keeps its escaped form.
    EXPECT_EQ(value("select t_ph from jxc_jhsp"), QStringLiteral("1／2 （试用）， O‘K"));
    G.FormMode.clear();

    // A second opening proposes the quantity typed the last time.
    G.FormMode = "cgjh_add";
    G.PassGoodsSn = "G2";
    activateForm(s);
    EXPECT_EQ(s->tsl->text(), "2");
    G.FormMode.clear();
}

// The history lists the latest saved lines of the goods, of every supplier or only of the
// document's one ("采购时显示当前供货商历史信息").
TEST_F(Entry, LineDialogHistory) {
    const QString other = makeSupplier(QStringLiteral("国美"));
    saveReceipt(QStringLiteral("华联电器"), "2026-03-10", {{"G1", 1, 5}});
    saveReceipt(QStringLiteral("国美"), "2026-03-11", {{"G1", 2, 6}});
    auto* s = form<TF_Cgjh_Sele>();
    const QString hualian = value("select ghs_sn from jxc_ghsxx where ghs_name='华联电器'");
    for (const char* on : {"0", "1"}) {
        setSetting("cs_employ", on);
        G.PassCaller = "cgjh";
        G.PassGhsSn = hualian;
        G.PassGoodsSn = "G1";
        G.FormMode = "cgjh_add";
        activateForm(s);
        EXPECT_EQ(F_DataModule->query("Q_JhLs")->recordCount(), QString(on) == "1" ? 1 : 2) << on;
        s->btnCancelClick();
    }
    Q_UNUSED(other);
}

// The picker refuses a goods item twice in the basket; the basket goes into the document without the
// goods the document already has, and is empty afterwards.
TEST_F(Entry, PickerBasketMovesIntoTheDocument) {
    TF_Cgjh* w = openWindow();
    w->tSptm->setText("G2");
    w->tSptmKeyPress();
    auto* picker = form<TF_Cgjh_Add>();
    childDriver = [&](QDialog* d) {
        if (d == picker) {
            for (const char* code : {"G1", "G2", "G1"}) {
                DataQuery* q = F_DataModule->query("Q_GoodsJh");
                ASSERT_TRUE(q->locate("g_sn", code));
                picker->cxGridView->selectRow(q->recNo());
                tmsgs.clear();
                picker->btnSeleClick();
            }
            EXPECT_EQ(tmsgs.lastText(), "该商品已加入，不能重复加入！");
            EXPECT_EQ(count("jxc_tempspxf", "a_name='admin'"), 2);
            // Neither the balancing goods nor disabled goods are offered.
            DataQuery* goods = F_DataModule->query("Q_GoodsJh");
            EXPECT_EQ(goods->recordCount(), 2);
            EXPECT_FALSE(goods->locate("g_sn", "00000000"));
            picker->btnOKClick();
        } else if (auto* s = qobject_cast<TF_Cgjh_Sele*>(d)) {
            EXPECT_EQ(G.FormMode, "cgjh_add");
            s->tsl->setText("3");
            s->btnOKClick();
        }
    };
    w->btnAddOldClick();
    EXPECT_EQ(lines(w->number()), 2);  // G2 was there already, G1 came in
    EXPECT_EQ(num("select jh_sl from jxc_jhsp where gl_djh=:d and g_sn='G1'", {{"d", w->number()}}), "3");
    EXPECT_EQ(num("select jh_sl from jxc_jhsp where gl_djh=:d and g_sn='G2'", {{"d", w->number()}}), "1");
    EXPECT_EQ(count("jxc_tempspxf"), 0);
    EXPECT_EQ(w->tyfje->text(), "25.50");
}

// New goods while purchasing go straight into the document.
TEST_F(Entry, NewGoodsGoIntoTheDocument) {
    TF_Cgjh* w = openWindow();
    childDriver = [&](QDialog* d) {
        if (auto* a = qobject_cast<TF_Cgjh_Goods_Add*>(d)) {
            a->btnClassOKClick();  // the default class is selected
            a->g_sn->setText("N1");
            a->g_name->setText("新品");
            a->g_jj->setValue(4);
            a->btnSaveClick();
        } else if (auto* s = qobject_cast<TF_Cgjh_Sele*>(d)) {
            EXPECT_EQ(G.FormMode, "cgjh_new");
            s->tsl->setText("5");
            s->btnOKClick();
        }
    };
    w->btnAddNewClick();
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='N1'"), "新品");
    EXPECT_EQ(count("jxc_goodslist", "g_sn='N1' and gl_flag='qc'"), 1);
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d and g_sn='N1'", {{"d", w->number()}}), "20");
    EXPECT_TRUE(G.PassGoodsSn.isEmpty());
}

// The next new goods item starts from a clear dialog: the 赠品 tick of the one before is not carried
// over. The line dialog proposes the quantity typed the last time (as the purchase dialogs keep it).
TEST_F(Entry, NextNewGoodsStartsWithoutTheGiftTick) {
    TF_Cgjh* w = openWindow();
    int round = 0;
    bool tickedAtOpening = true;
    childDriver = [&](QDialog* d) {
        if (auto* a = qobject_cast<TF_Cgjh_Goods_Add*>(d)) {
            tickedAtOpening = a->chkZp->isChecked();
            a->btnClassOKClick();
            a->g_sn->setText(round == 0 ? "N1" : "N2");
            a->g_name->setText(round == 0 ? "赠品杯" : "水杯");
            a->g_jj->setValue(25);
            if (round == 0) a->chkZp->setChecked(true);
            a->btnSaveClick();
        } else if (auto* s = qobject_cast<TF_Cgjh_Sele*>(d)) {
            if (round == 0) s->tsl->setText("200");
            s->btnOKClick();
        }
    };
    w->btnAddNewClick();
    EXPECT_FALSE(tickedAtOpening);
    round = 1;
    w->btnAddNewClick();
    EXPECT_FALSE(tickedAtOpening);
    EXPECT_EQ(value("select g_iszp from jxc_goods where g_sn='N1'"), "1");
    EXPECT_EQ(value("select g_iszp from jxc_goods where g_sn='N2'"), "0");
    // 200 at 25 each time: the quantity proposed again, the amount of the new item's own price.
    EXPECT_EQ(num("select jh_sl from jxc_jhsp where gl_djh=:d and g_sn='N2'", {{"d", w->number()}}), "200");
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d and g_sn='N2'", {{"d", w->number()}}), "5000");
}

// Changing the document date moves the unsaved lines to the number of the new date; saving checks
// its inputs first; afterwards the window starts a new document.
TEST_F(Entry, DateRenumbersAndSaveChecks) {
    TF_Cgjh* w = openWindow();
    tmsgs.clear();
    w->btnOKClick();
    EXPECT_EQ(tmsgs.lastText(), "单据中没有业务发生，不能保存！");
    addLine(w, "G1", 2, 5);
    const QString before = w->number();
    w->dateCg->setDate(QDate(2026, 2, 27));
    EXPECT_TRUE(w->number().startsWith("CJ26022710001"));
    EXPECT_EQ(lines(before), 0);
    EXPECT_EQ(lines(w->number()), 1);
    EXPECT_EQ(F_DataModule->query("Q_Jhsp")->recordCount(), 1);

    w->tghs->setText("  ");
    tmsgs.clear();
    w->btnOKClick();
    EXPECT_EQ(tmsgs.lastText(), "请选择供货商！");
    chooseSupplier(w, QStringLiteral("华联电器"));
    tmsgs.confirmAnswers.enqueue(false);
    w->btnOKClick();
    EXPECT_EQ(count("jxc_jhd"), 0);

    w->tnote->setText("  三月 补货 ");
    const QString djh = w->number();
    w->btnOKClick();
    EXPECT_EQ(count("jxc_jhd"), 1);
    EXPECT_EQ(value("select j_jhrq from jxc_jhd"), "2026-02-27");
    EXPECT_EQ(value("select j_note from jxc_jhd"), "三月 补货");
    EXPECT_EQ(value("select j_status from jxc_jhd"), "0");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '增加未审核进货单%'"),
              "增加未审核进货单" + djh + "，共1种商品");
    EXPECT_NE(w->number(), djh);
    EXPECT_EQ(w->dateCg->date(), QDate(2026, 3, 15));
    EXPECT_EQ(w->tnote->text(), "");
    EXPECT_EQ(F_DataModule->query("Q_Jhsp")->recordCount(), 0);
}

// Closing with unsaved lines: Cancel keeps window and lines, No deletes the lines.
TEST_F(Entry, ClosingAsksAboutUnsavedLines) {
    TF_Cgjh* w = openWindow();
    addLine(w, "G1", 1, 5);
    const QString djh = w->number();
    tmsgs.answers.enqueue(MessageSeam::Answer::Cancel);
    w->btnCancelClick();
    EXPECT_EQ(tmsgs.lastText(), "当前单据还未保存，是否保存？");
    EXPECT_EQ(lines(djh), 1);
    EXPECT_TRUE(F_DataModule->query("Q_Jhsp")->isOpen());
    tmsgs.answers.enqueue(MessageSeam::Answer::No);
    w->btnCancelClick();
    EXPECT_EQ(lines(djh), 0);
    EXPECT_FALSE(F_DataModule->query("Q_Jhsp")->isOpen());
}

// Lines of an unaudited document change on the pending tab; its payable follows, and deleting the
// last line deletes the document.
TEST_F(Entry, PendingDocumentLines) {
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 2, 5}, {"G2", 2, 1}});
    TF_Cgjh* w = openWindow();
    w->cxPageControl1->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->query("Q_Shsp")->recordCount(), 2);
    EXPECT_EQ(w->ghsname->text(), "华联电器");
    EXPECT_TRUE(w->btnTab2Modi->isEnabled());
    childDriver = [&](QDialog* d) {
        auto* s = qobject_cast<TF_Cgjh_Sele*>(d);
        ASSERT_TRUE(s);
        EXPECT_EQ(G.FormMode, "cgjh_modish");
        EXPECT_EQ(s->tsl->text(), "2");
        s->tsl->setText("3");
        s->btnOKClick();
    };
    w->btnTab2ModiClick();
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "17");
    EXPECT_EQ(num("select j_sfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "12");  // paid stays
    EXPECT_EQ(G.PassCaller, "cgjh");

    w->btnDeleClick();
    w->btnDeleClick();
    EXPECT_EQ(count("jxc_jhd"), 0);
    EXPECT_EQ(count("jxc_jhsp"), 0);
    EXPECT_EQ(F_DataModule->query("Q_Shdj")->recordCount(), 0);
}

// The document prints headless through the report layer: the built-in layout with the lines and the
// variables, amounts in Chinese capitals; without the cost right the other template.
TEST_F(Entry, PrintsTheReceipt) {
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 10, 10.05}}, 100.0, 1);
    // What went to paper, rendered while the lines were at hand.
    struct Printed {
        Report report;
        QString html;
        QString variable(const QString& n) const { return report.variable(n); }
        QString baseName() const { return report.baseName(); }
        QString renderHtml() const { return html; }
    };
    QList<Printed> printed;
    setReportOutputHook([&](const Report& r, bool) {
        printed << Printed{r, r.renderHtml()};
        return true;
    });
    TF_Cgjh* w = openWindow();
    w->cxPageControl1->setCurrentIndex(1);
    w->btn_ChaKanClick();
    ASSERT_EQ(printed.size(), 1);
    const Printed& r = printed.first();
    EXPECT_EQ(r.baseName(), "cgjh");
    EXPECT_EQ(r.variable("yf"), "壹佰元伍角");
    EXPECT_EQ(r.variable("sf"), "壹佰元整");
    EXPECT_EQ(r.variable("jhDate"), "2026-03-15");
    EXPECT_EQ(r.variable("ghsName"), "华联电器");
    EXPECT_EQ(r.variable("ghsLxr"), "王五");
    EXPECT_EQ(r.variable("comName"), G.setting("c_name"));
    const QString html = r.renderHtml();
    for (const QString& text : QStringList{"采购入库单", "冰箱", "G1", "100.50", "壹佰元伍角", "收货人：", djh})
        EXPECT_TRUE(html.contains(text)) << text.toStdString();
    EXPECT_FALSE(F_DataModule->query("Q_GoodsPrin")->isOpen());

    // A new document previews through the same layout with the window's values.
    w->cxPageControl1->setCurrentIndex(0);
    addLine(w, "G2", 2, 3);
    w->tnote->setText("急件");
    w->btnPrin_XClick();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[1].variable("Note"), "急件");
    EXPECT_EQ(printed[1].variable("yf"), "陆元整");
    EXPECT_TRUE(printed[1].renderHtml().contains("插头"));

    // Without the right "显示商品成本价" the template without costs, and no amounts on paper.
    execSql("update jxc_role set qtcz=:q", {{"q", QString(12, '1') + "0"}});
    w->cxPageControl1->setCurrentIndex(1);
    w->btn_ChaKanClick();
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(printed[2].baseName(), "cgjh2");
    EXPECT_FALSE(printed[2].renderHtml().contains("100.50"));
    EXPECT_TRUE(printed[2].renderHtml().contains("冰箱"));
    setReportOutputHook({});
}

}  // namespace

namespace {

// Keys the window sees before its controls, and the period menu's dates.
TEST_F(Entry, KeysAndPeriods) {
    TF_Cgjh* w = openWindow();
    QStringList opened;
    childDriver = [&](QDialog* d) { opened << d->metaObject()->className(); };

    w->btnSeleGhsClick();
    ASSERT_TRUE(w->RzPanelGhs->isVisibleTo(w));
    w->handleKey(Qt::Key_Escape);  // hides the supplier panel, the window stays
    EXPECT_FALSE(w->RzPanelGhs->isVisibleTo(w));
    EXPECT_TRUE(tmsgs.shown.isEmpty());

    w->handleKey(Qt::Key_F2);  // tab 1: 老商品添加
    w->handleKey(Qt::Key_F9);  // 新商品添加
    EXPECT_EQ(opened, QStringList({"TF_Cgjh_Add", "TF_Cgjh_Goods_Add"}));
    w->handleKey(Qt::Key_F5);  // 保存
    EXPECT_EQ(tmsgs.lastText(), "单据中没有业务发生，不能保存！");
    w->btnInOut->click();  // 单据导入
    EXPECT_EQ(opened, QStringList({"TF_Cgjh_Add", "TF_Cgjh_Goods_Add", "TF_Cgjh_Import"}));

    w->cxPageControl1->setCurrentIndex(2);
    opened.clear();
    EXPECT_FALSE(w->handleKey(Qt::Key_F2));  // nothing on the query tab
    EXPECT_TRUE(opened.isEmpty());

    struct Case {
        int item;
        QDate from, to;
    };
    const Case cases[] = {
        {0, QDate(2026, 3, 15), QDate(2026, 3, 15)}, {1, QDate(2026, 3, 14), QDate(2026, 3, 14)},
        {2, QDate(2026, 3, 13), QDate(2026, 3, 13)}, {3, QDate(2026, 3, 8), QDate(2026, 3, 15)},
        {4, QDate(2026, 2, 1), QDate(2026, 3, 15)},  {5, QDate(2026, 3, 1), QDate(2026, 3, 15)},
        {6, QDate(2026, 2, 1), QDate(2026, 2, 28)},  {7, QDate(2010, 1, 1), QDate(2026, 3, 15)},
    };
    for (const Case& c : cases) {
        w->setPeriod(c.item);
        EXPECT_EQ(w->tdate1->date(), c.from) << c.item;
        EXPECT_EQ(w->tdate2->date(), c.to) << c.item;
    }
    EXPECT_EQ(w->PopupMenu_Date->actions().at(6)->text(), "上月(&Z)");
}

// Esc on an open drop-down list closes the list only: the window with its unsaved line stays, and
// nothing is asked. Esc again closes the window as always (asking first).
TEST_F(Entry, EscOnAnOpenListClosesTheListOnly) {
    TF_Cgjh* w = openWindow();
    chooseSupplier(w, QStringLiteral("华联电器"));
    addLine(w, "G1", 1, 8);
    w->show();
    QApplication::setActiveWindow(w);
    w->comJsfs->setFocus();
    w->comJsfs->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup && popup->windowHandle());
    tmsgs.clear();
    // Delivered as the desktop delivers it: a key of the list's own window, which the window's
    // shortcuts see first.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(tmsgs.shown.isEmpty()) << tmsgs.lastText().toStdString();
    tmsgs.answers.enqueue(MessageSeam::Answer::Cancel);
    QTest::keyClick(w->comJsfs, Qt::Key_Escape);
    EXPECT_EQ(tmsgs.lastText(), QStringLiteral("当前单据还未保存，是否保存？"));
    EXPECT_TRUE(w->isVisible());
    w->hide();
}

}  // namespace

