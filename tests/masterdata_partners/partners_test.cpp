// Suppliers and customers through their windows: adding (codes, initials, default flag, opening
// ledger row), delete refusals, renaming and customer level renaming.
#include "core/datagrid.h"
#include "core/report.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_type.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/zone.h"
#include "schema/ledgerrows.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace {

// Aggregate-initialised in field order, so {"甲"} sets only the name: the other texts stay empty,
// typeIndex stays -1 and isDefault stays false.
struct Typed {
    QString name, lxr, tele, address, note;
    int typeIndex = -1;  // -1: leave the list as the dialog set it
    bool isDefault = false;
};

// Each widget is found by the dialog prefix plus a fixed suffix, such as "ghs_name" or "kh_note".
// findChild returns null when no child has that name, so the dialog must carry all five fields,
// comType and chkDefault.
void fill(QDialog* d, const QString& prefix, const Typed& t) {
    d->findChild<QLineEdit*>(prefix + "_name")->setText(t.name);
    d->findChild<QLineEdit*>(prefix + "_lxr")->setText(t.lxr);
    d->findChild<QLineEdit*>(prefix + "_tele")->setText(t.tele);
    d->findChild<QLineEdit*>(prefix + "_address")->setText(t.address);
    d->findChild<QPlainTextEdit*>(prefix + "_note")->setPlainText(t.note);
    // The combo box is left alone for -1, so the dialog's preselected level or type is what gets
    // saved.
    if (t.typeIndex >= 0) d->findChild<QComboBox*>("comType")->setCurrentIndex(t.typeIndex);
    // Always set, so a false isDefault clears a box the dialog may have ticked.
    d->findChild<QCheckBox*>("chkDefault")->setChecked(t.isDefault);
}

// Adds helpers that drive the partner windows through the fixture's show-form hook, so a modal
// dialog is filled and confirmed where the window would wait for a user.
class PartnersTest : public AppFixture {
protected:
    // Fills whichever add/modify dialog opens and presses "确定(F5)".
    void answerDialogs(const QString& prefix, const Typed& t) {
        // prefix and t are captured by value because the hook outlives this call. Any other dialog
        // is rejected without being touched. Returning d->result() after the OK click tells the
        // window whether the dialog accepted or stayed open on a refusal.
        setShowFormHook([prefix, t](QDialog* d) {
            if (!qobject_cast<PartnerEditForm*>(d)) return int(QDialog::Rejected);
            fill(d, prefix, t);
            // Called by name, so btnOKClick must be an invokable slot on every PartnerEditForm.
            QMetaObject::invokeMethod(d, "btnOKClick");
            return d->result();
        });
    }
    // FormActivate is what loads the list, so tests call it before selecting or adding.
    template <class List>
    List* openList() {
        auto* w = form<List>();
        w->FormActivate();
        return w;
    }
    // The hook has to be in place before btn_AddClick, because the add dialog opens and closes
    // inside that call.
    template <class List>
    void addThrough(const QString& prefix, const Typed& t) {
        answerDialogs(prefix, t);
        openList<List>()->btn_AddClick();
    }
    // The column is spliced in as text so that callers can pass an expression, such as a ||
    // concatenation or a comparison, while the code and the type are bound as parameters.
    QString ledger(const QString& column, const QString& sn, const QString& kType) {
        return getSqlValue("select " + column + " from jxc_ysyfk where k_ghskh=:sn and k_type=:t",
                           {{"sn", sn}, {"t", kType}});
    }
    // Books a payment-like row dated 2026-03-15 with 10 paid and a running balance of -10, which
    // counts as business for the delete checks.
    void addLedgerRow(const QString& sn, const QString& kType, const QString& txt) {
        insertLedgerRows({"jxc_ysyfk", "gl_djh,k_rq,k_type,k_djlx,k_djtxt,k_ghskh,k_yfje,k_sfje,k_qcje,k_ljje,k_flag",
                          "'X1','2026-03-15',:t,'FK',:txt,:sn,0,10,0,-10,-1"},
                {{"t", kType}, {"txt", txt}, {"sn", sn}});
    }
};

TEST_F(PartnersTest, AddingSuppliersGivesCodesInitialsOneDefaultAndTheOpeningRow) {
    // The name comes padded and the phone uses an ASCII minus, so the lines below can check
    // trimming, initials, the full-width minus and type index 1.
    addThrough<TF_Ghsgl>("ghs", {"  红星商贸 ", "张三", "010-6612", "北京", "老客户", 1, true});
    // The clock's milliseconds end the next opening row's number: 456 here, against 123 for the
    // first at 118.
    setNow(QDateTime(QDate(2026, 3, 15), QTime(11, 0, 0, 456)));
    // The 100-character note checks that nothing is cut. Ticking the default box again checks that
    // only one supplier keeps the flag.
    addThrough<TF_Ghsgl>("ghs", {"A(1) 公司", "", "", "", QString(100, QChar(u'注')), -1, true});

    // Neither add may raise a message box; on failure the last text shown is printed.
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(value("select ghs_name from jxc_ghsxx where ghs_sn='100002'"), "红星商贸");
    EXPECT_EQ(value("select ghs_jm from jxc_ghsxx where ghs_sn='100002'"), "HXSM");
    EXPECT_EQ(value("select gt_name from jxc_ghsxx where ghs_sn='100002'"), "A级供货商");
    // Only the phone field turns the ASCII minus into a full-width one; names keep it, as the
    // rename test shows.
    EXPECT_EQ(value("select ghs_tele from jxc_ghsxx where ghs_sn='100002'"), "010－6612");
    // Names keep brackets; a bracket or space swallows the character after it in the initials.
    EXPECT_EQ(value("select ghs_name from jxc_ghsxx where ghs_sn='100003'"), "A(1) 公司");
    EXPECT_EQ(value("select ghs_jm from jxc_ghsxx where ghs_sn='100003'"), "AGS");
    EXPECT_EQ(value("select length(ghs_note) from jxc_ghsxx where ghs_sn='100003'"), "100");  // nothing typed is cut
    // Only the last one saved with "默认供货商" keeps it.
    EXPECT_EQ(joined("select ghs_sn from jxc_ghsxx where ghs_default<>0 order by id"), "100003");

    // Exactly one opening ledger row is written per new supplier.
    EXPECT_EQ(count("jxc_ysyfk", "k_type='ghs' and k_ghskh='100002'"), 1);
    EXPECT_EQ(ledger("gl_djh", "100002", "ghs"), "YF26031510001123");
    EXPECT_EQ(ledger("gl_djh", "100003", "ghs"), "YF26031510002456");
    EXPECT_EQ(ledger("k_rq||'|'||k_djlx||'|'||k_djtxt||'|'||k_note||'|'||k_flag||'|'||a_name", "100002", "ghs"),
              "2026-03-15|YF|期初金额|期初应付金额|1|admin");
    // The comparison yields 1 only when all five amount columns are zero, so the opening row
    // carries no money.
    EXPECT_EQ(ledger("k_qcje=0 and k_yfje=0 and k_sfje=0 and k_yhje=0 and k_ljje=0", "100002", "ghs"), "1");
    // An empty result means both columns hold empty strings: a NULL would have turned into '-'
    // through coalesce and given "--".
    EXPECT_EQ(ledger("coalesce(k_fkfs,'-')||coalesce(u_sn,'-')", "100002", "ghs"), "");
    // The list stands on the new supplier.
    EXPECT_EQ(form<TF_Ghsgl>()->currentSn(), "100003");
}

TEST_F(PartnersTest, AddingCustomersGivesLevelsAndAReceivableOpeningRow) {
    // typeIndex -1 lets the dialog's preselected level stand, which 133 expects to be 1000
    // 零级(零售客户); index 2 on the next customer gives 1002 二级.
    addThrough<TF_Khgl>("kh", {"华联超市", "李四", "", "", QString(150, QChar(u'备')), -1, false});
    addThrough<TF_Khgl>("kh", {"大华批发", "", "", "", "", 2, true});

    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(value("select kt_sn||'|'||kt_name||'|'||kh_jm from jxc_khxx where kh_sn='100002'"), "1000|零级(零售客户)|HLCS");
    EXPECT_EQ(value("select length(kh_note) from jxc_khxx where kh_sn='100002'"), "150");
    EXPECT_EQ(value("select kt_sn||'|'||kt_name from jxc_khxx where kh_sn='100003'"), "1002|二级");
    EXPECT_EQ(joined("select kh_sn from jxc_khxx where kh_default<>0 order by id"), "100003");
    // Customers get the YS prefix and the same opening texts as suppliers; the last field checks
    // that both amounts are zero.
    EXPECT_EQ(ledger("gl_djh||'|'||k_djlx||'|'||k_djtxt||'|'||k_note||'|'||case when k_ljje=0 and k_qcje=0 then 1 else 0 end", "100002", "kh"),
              "YS26031510001123|YS|期初金额|期初应付金额|1");
    // Only customers were added in this test, so no supplier rows may exist.
    EXPECT_EQ(count("jxc_ysyfk", "k_type='ghs'"), 0);
}

TEST_F(PartnersTest, AddRefusesEmptyAndDuplicateNamesComparingTheStoredForm) {
    // The first name is added, then the second; message is the last text expected.
    struct Case {
        QString prefix, first, second, message;
    };
    // Duplicates are found on the stored form of the name: case-insensitively, after trimming, and
    // with the apostrophe turned into ‘.
    const Case cases[] = {
        {"ghs", "O'Brien", "O'Brien", "供货商已经存在！"},
        {"ghs", "Acme", "ACME", "供货商已经存在！"},
        {"kh", "O'Brien", " O'Brien ", "客户已经存在！"},
        {"ghs", "", "", "供货商名称必须填写！"},
        {"kh", "  ", "", "客户名称必须填写！"},
    };
    // All cases run in one database, so counts are taken relative to before and the message log is
    // cleared each time.
    for (const Case& c : cases) {
        const QString table = c.prefix == "ghs" ? "jxc_ghsxx" : "jxc_khxx";
        const int before = count(table);
        msgs.clear();
        if (c.prefix == "ghs") {
            addThrough<TF_Ghsgl>(c.prefix, {c.first});
            addThrough<TF_Ghsgl>(c.prefix, {c.second});
        } else {
            addThrough<TF_Khgl>(c.prefix, {c.first});
            addThrough<TF_Khgl>(c.prefix, {c.second});
        }
        // An empty or blank first name is refused as well, so nothing is added and both attempts
        // show a message; a duplicate case shows only the second attempt's refusal.
        const bool empty = c.first.trimmed().isEmpty();
        EXPECT_EQ(count(table), before + (empty ? 0 : 1)) << c.first.toStdString();
        EXPECT_EQ(msgs.lastText(), c.message) << c.first.toStdString();
        EXPECT_EQ(msgs.shown.size(), empty ? 2 : 1);
    }
    // The first supplier kept here is O'Brien, stored with its apostrophe as ‘.
    EXPECT_EQ(value("select ghs_name from jxc_ghsxx where ghs_sn='100002'"), "O‘Brien");
    // Three partners were accepted: the suppliers O'Brien and Acme, and the customer O'Brien.
    EXPECT_EQ(count("jxc_ysyfk"), 3);  // one opening row per partner added
}

TEST_F(PartnersTest, DeleteRefusalsAndConfirmation) {
    // New partners get codes from 100002; 100001 on each side is the built-in partner.
    addThrough<TF_Ghsgl>("ghs", {"甲"});  // 100002: only its opening row
    addThrough<TF_Ghsgl>("ghs", {"乙"});  // 100003: a payment
    addThrough<TF_Ghsgl>("ghs", {"丙"});  // 100004: an unaudited receipt
    addThrough<TF_Khgl>("kh", {"丁"});    // 100002
    addLedgerRow("100003", "ghs", "付款");
    // A head with j_status 0 is enough: an unaudited receipt still blocks deletion.
    execSql("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_status) values ('CJ26031510001001','100004','2026-03-15',0)");
    // Gives the built-in customer a ledger row, so its refusal reports business instead of being
    // built in.
    addLedgerRow("100001", "kh", "收款");

    struct Case {
        bool supplier;
        QString sn, message;
    };
    const Case cases[] = {
        {true, "100001", "该供货商为系统内置供货商，不能删除！"},
        {true, "100003", "该供货商已发生过业务，不能删除！"},
        {true, "100004", "该供货商已发生过业务，不能删除！"},
        {false, "100001", "该客户已发生过业务，不能删除！"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        // Both list windows share PartnerListForm, so one loop drives supplier and customer cases.
        PartnerListForm* list = c.supplier ? static_cast<PartnerListForm*>(openList<TF_Ghsgl>())
                                           : static_cast<PartnerListForm*>(openList<TF_Khgl>());
        ASSERT_TRUE(list->selectSn(c.sn));
        list->btn_DeleClick();
        // A refusal shows a single info box and no confirmation first.
        ASSERT_EQ(msgs.shown.size(), 1) << c.sn.toStdString();
        EXPECT_EQ(msgs.shown[0].kind, "info");
        EXPECT_EQ(msgs.shown[0].title, "系统提示");
        EXPECT_EQ(msgs.shown[0].text, c.message);
    }
    // The built-in supplier and the three added ones all survive.
    EXPECT_EQ(count("jxc_ghsxx"), 4);

    // No keeps everything; Yes removes the partner and its account.
    auto* kh = openList<TF_Khgl>();
    ASSERT_TRUE(kh->selectSn("100002"));
    msgs.clear();
    // The queued false answers the confirmation with No.
    msgs.confirmAnswers.enqueue(false);
    kh->btn_DeleClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, "confirm");
    EXPECT_EQ(msgs.shown[0].title, "信息提醒");
    EXPECT_EQ(msgs.shown[0].text, "您确定要删除当前客户吗！");
    EXPECT_EQ(count("jxc_khxx", "kh_sn='100002'"), 1);
    EXPECT_EQ(count("jxc_ysyfk", "k_type='kh' and k_ghskh='100002'"), 1);
    // With the queue empty the confirmation is taken as Yes, as the deletion that follows shows.
    kh->btn_DeleClick();
    EXPECT_EQ(count("jxc_khxx", "kh_sn='100002'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "k_type='kh' and k_ghskh='100002'"), 0);
    // Deleting one customer removes only that customer's account rows.
    EXPECT_EQ(count("jxc_ysyfk", "k_type='kh' and k_ghskh='100001'"), 1);

    auto* ghs = openList<TF_Ghsgl>();
    ASSERT_TRUE(ghs->selectSn("100002"));
    msgs.clear();
    ghs->btn_DeleClick();
    // Only the confirmation appears: a supplier with nothing but its opening row may be deleted.
    EXPECT_EQ(msgs.texts(), QStringList{"您确定要删除当前供货商吗！"});
    EXPECT_EQ(count("jxc_ghsxx", "ghs_sn='100002'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "k_type='ghs' and k_ghskh='100002'"), 0);
}

TEST_F(PartnersTest, RenameFollowsInThatPartnersLedgerRowsOnlyAndKeepsTheBalance) {
    addThrough<TF_Ghsgl>("ghs", {"甲"});  // supplier 100002
    addThrough<TF_Khgl>("kh", {"甲"});    // customer 100002, same code and name
    // gl_flag decides which side's rename reaches a goods-list row; gl_djh and g_sn are fixed
    // because only the flag and the code matter here.
    auto book = [&](const QString& flag, const QString& sn, const QString& name) {
        insertLedgerRows({"jxc_goodslist", "gl_flag,gl_djh,g_sn,ghs_sn,ghs_name", ":f,'D','G1',:sn,:name"},
                {{"f", flag}, {"sn", sn}, {"name", name}});
    };
    book("cj", "100002", "甲");  // 1: this supplier's receipt
    book("qc", "100002", "甲");  // 2: opening stock of its goods
    book("xs", "100002", "甲");  // 3: the customer's sale
    // Same code and name as the supplier but the sc flag, which neither rename may touch.
    book("sc", "100002", "甲");  // 4: a department with the same code
    book("cj", "100009", "甲");  // 5: another supplier of the same name

    auto* list = openList<TF_Ghsgl>();
    ASSERT_TRUE(list->selectSn("100002"));
    // Captures by reference; the hook runs synchronously inside btn_ModiClick below.
    setShowFormHook([&](QDialog* d) {
        auto* m = qobject_cast<TF_Ghsgl_Modi*>(d);
        if (!m) return int(QDialog::Rejected);
        EXPECT_EQ(m->findChild<QLineEdit*>("ghs_name")->text(), "甲");
        // The ledger moves the balance while the dialog is open.
        execSql("update jxc_ghsxx set ghs_lwje=500 where ghs_sn='100002'");
        // The padded name checks trimming on modify; its initials come out as just Y, the minus
        // and digit adding none.
        m->findChild<QLineEdit*>("ghs_name")->setText(" 乙-1 ");
        m->btnOKClick();
        return m->result();
    });
    list->btn_ModiClick();

    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(value("select ghs_name||'|'||ghs_jm||'|'||case when ghs_lwje=500 then 1 else 0 end from jxc_ghsxx where ghs_sn='100002'"), "乙-1|Y|1");
    // Rows 1 and 2, the cj and qc rows of supplier 100002, are renamed. The customer's sale, the
    // sc row and the other supplier's row keep 甲.
    EXPECT_EQ(joined("select ghs_name from jxc_goodslist order by id"),
              "乙-1,乙-1,甲,甲,甲");
    // The customer with the same code keeps its name.
    EXPECT_EQ(value("select kh_name from jxc_khxx where kh_sn='100002'"), "甲");

    // The customer side renames its sales rows only.
    auto* kh = openList<TF_Khgl>();
    ASSERT_TRUE(kh->selectSn("100002"));
    // Reuses the generic answer hook with the kh prefix to rename customer 100002 to 丙.
    answerDialogs("kh", {"丙"});
    kh->btn_ModiClick();
    EXPECT_EQ(joined("select ghs_name from jxc_goodslist order by id"),
              "乙-1,乙-1,丙,甲,甲");
}

TEST_F(PartnersTest, LevelRenameFollowsByCodeAndTheBuiltInCustomerKeepsItsLevel) {
    // Level indexes 1 and 3 give levels 1001 一级 and 1003 三级.
    addThrough<TF_Khgl>("kh", {"甲", "", "", "", "", 1});  // 100002, 一级
    addThrough<TF_Khgl>("kh", {"乙", "", "", "", "", 3});  // 100003, 三级
    // A customer whose copied name says 一级 while its level is 三级 stays as it is.
    execSql("update jxc_khxx set kt_name='一级' where kh_sn='100003'");

    auto* types = form<TF_Khgl_Type>();
    types->FormActivate();
    ASSERT_TRUE(types->selectSn("1001"));
    // Captured by reference, so changing it at 295 changes what the same hook types on the second
    // attempt.
    QString typed = "  ";
    setShowFormHook([&](QDialog* d) {
        auto* s = qobject_cast<TF_Khgl_Type_Sele*>(d);
        if (!s) return int(QDialog::Rejected);
        EXPECT_EQ(s->findChild<QLineEdit*>("tname")->text(), "一级");
        s->findChild<QLineEdit*>("tname")->setText(typed);
        s->btnOKClick();
        return s->result();
    });
    types->btnModiClick();
    // A blank level name is refused and the stored name stays.
    EXPECT_EQ(msgs.texts(), QStringList{"级别名称必须填写！"});
    EXPECT_EQ(value("select kt_name from jxc_khtype where kt_sn='1001'"), "一级");

    typed = " 批发(A) ";
    types->btnModiClick();
    // Level names are trimmed and their brackets made full-width, unlike partner names, which keep
    // ASCII brackets.
    EXPECT_EQ(value("select kt_name from jxc_khtype where kt_sn='1001'"), "批发（A）");
    EXPECT_EQ(value("select kt_sn||'|'||kt_name from jxc_khxx where kh_sn='100002'"), "1001|批发（A）");
    // Customers follow a level rename by kt_sn, so 100003, whose copied name says 一级 but whose
    // code is 1003, is left alone.
    EXPECT_EQ(value("select kt_sn||'|'||kt_name from jxc_khxx where kh_sn='100003'"), "1003|一级");
    // The level grid is refreshed in place and still stands on the renamed row.
    EXPECT_EQ(types->grid()->currentValue("kt_name").toString(), "批发（A）");

    // The level window hands its level to the modify dialog, except for the built-in customer.
    auto* list = openList<TF_Khgl>();
    for (const QString& sn : {QStringLiteral("100001"), QStringLiteral("100003")}) {
        ASSERT_TRUE(list->selectSn(sn));
        // Answers two dialogs: the level window opened by btnTypeClick picks 1005, and the modify
        // dialog presses the level button and then OK.
        setShowFormHook([&](QDialog* d) {
            if (auto* t = qobject_cast<TF_Khgl_Type*>(d)) {
                t->selectSn("1005");
                t->btnOKClick();
                return t->result();
            }
            auto* m = qobject_cast<TF_Khgl_Modi*>(d);
            if (!m) return int(QDialog::Rejected);
            // The level combo is disabled only for the built-in customer.
            EXPECT_EQ(m->typeCombo()->isEnabled(), sn != "100001");
            m->btnTypeClick();
            m->btnOKClick();
            return m->result();
        });
        list->btn_ModiClick();
    }
    // Even after choosing 1005, the built-in customer keeps level 1000.
    EXPECT_EQ(value("select kt_sn from jxc_khxx where kh_sn='100001'"), "1000");
    EXPECT_EQ(value("select kt_sn||'|'||kt_name from jxc_khxx where kh_sn='100003'"), "1005|五级");
}

TEST_F(PartnersTest, SearchFindsTheStoredFormsAndPrintShowsTheFoundRows) {
    addThrough<TF_Ghsgl>("ghs", {"A(1)公司", "王五", "010-6612", "上海", ""});
    addThrough<TF_Ghsgl>("ghs", {"红星", "", "021-5555", "", ""});
    // The forbidden flag is set directly; case "hx" below expects forbidden suppliers to still be
    // found.
    execSql("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100003'");
    addThrough<TF_Ghsgl>("ghs", {"O'Neil M8-20", "", "", "", ""});
    auto* list = openList<TF_Ghsgl>();
    auto* tkey = list->findChild<QLineEdit*>("tkey");
    // Maps each shown grid row back to its row in the underlying data, so the result follows the
    // grid's filtering and order.
    auto shown = [&] {
        QStringList sn;
        for (int i = 0; i < list->grid()->shownRowCount(); ++i)
            sn << list->rows()->valueAt(list->grid()->queryRowAt(i), "ghs_sn").toString();
        return sn.join(',');
    };
    struct Case {
        QString typed, expected;
    };
    const Case cases[] = {
        {"a(1", "100002"},      // the name keeps its brackets
        {"010-66", "100002"},   // the phone was stored with the full-width minus
        {"hx", "100003"},       // initials, forbidden suppliers included
        {"10000", "100001,100002,100003,100004"},
        {"0_0", ""},            // _ is no wildcard
        {"O'Neil", "100004"},   // the name was stored with the apostrophe escaped
        {"M8-20", "100004"},    // and with its minus as typed
    };
    for (const Case& c : cases) {
        tkey->setText(c.typed);
        list->btnSearch2Click();
        EXPECT_EQ(shown(), c.expected) << c.typed.toStdString();
    }
    // F2 searches wherever the focus is, the grid included.
    tkey->setText("hx");
    // The key press goes to the grid view itself, checking that F2 is handled whichever child has
    // focus.
    QTest::keyClick(list->grid()->view(), Qt::Key_F2);
    EXPECT_EQ(shown(), "100003");
    // Clears both the filter and the search text.
    list->menuAllClick();
    EXPECT_EQ(shown(), "100001,100002,100003,100004");
    EXPECT_TRUE(tkey->text().isEmpty());

    // The search dialog: every filled field must match.
    list->ghsname = "公司";
    list->ghsaddress = "北京";
    list->filterData();
    // A name match alone is not enough when the address does not match too.
    EXPECT_EQ(shown(), "");
    list->ghsaddress = "上海";
    list->filterData();
    EXPECT_EQ(shown(), "100002");

    // "禁用(&W)" flips the current row's flag; the row stays in the list.
    ASSERT_TRUE(list->selectSn("100002"));
    list->menuForbidClick();
    EXPECT_EQ(value("select ghs_forbid from jxc_ghsxx where ghs_sn='100002'"), "1");
    EXPECT_EQ(list->currentSn(), "100002");
    list->menuForbidClick();
    EXPECT_EQ(value("select ghs_forbid from jxc_ghsxx where ghs_sn='100002'"), "0");

    QString printed;
    // Takes the rendered HTML instead of sending it to a printer; returning true reports the
    // output as done.
    setReportOutputHook([&](const Report& r, bool) {
        printed = r.renderHtml();
        return true;
    });
    list->btn_PrinClick();
    // Resets the hook so later output is not captured into a dead local.
    setReportOutputHook({});
    EXPECT_TRUE(printed.contains("供货商信息"));
    EXPECT_TRUE(printed.contains("打印日期：2026-03-15"));
    EXPECT_TRUE(printed.contains("A(1)公司"));
    // The report prints only the rows the last filter left, so 红星 is absent.
    EXPECT_FALSE(printed.contains("红星"));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(PartnersTest, ZonesRefuseDeletionWhileUsedAndRefillTheCallingDialog) {
    addThrough<TF_Khgl>("kh", {"甲"});
    // Marks the customer as using the zone that is then selected for deletion.
    execSql("update jxc_khxx set z_name='地市区域' where kh_sn='100002'");
    auto* zone = form<TF_Zone>();
    zone->FormActivate();
    ASSERT_TRUE(zone->selectSn("100002"));
    zone->btnDeleClick();
    EXPECT_EQ(msgs.texts(), QStringList{"该地区供货商在使用，不能删除！"});
    // The refused deletion leaves all three zones in place.
    EXPECT_EQ(count("jxc_zone"), 3);

    // A new zone added while the customer add dialog is open comes back selected there.
    auto* add = form<TF_Khgl_Add>();
    add->FormActivate();
    add->findChild<QLineEdit*>("kh_name")->setText("乙");
    setShowFormHook([&](QDialog* d) {
        auto* z = qobject_cast<TF_Zone*>(d);
        if (!z) return int(QDialog::Rejected);
        // While the zone window is open from the customer add dialog, G.GoodsAddCaller names that
        // caller; 422 expects it cleared once the window closes.
        EXPECT_EQ(G.GoodsAddCaller, "khgl_add");
        z->btnAddClick();
        // The padded name is stored trimmed, as 419 checks.
        z->findChild<QLineEdit*>("tname")->setText(" 华东 ");
        z->btnOKClick();
        z->btnExitClick();
        return z->result();
    });
    add->btnZoneClick();
    EXPECT_EQ(value("select z_sn||'|'||z_name from jxc_zone where id=(select max(id) from jxc_zone)"), "100004|华东");
    EXPECT_EQ(add->zoneCombo()->currentText(), "华东");
    EXPECT_EQ(add->findChild<QLineEdit*>("kh_name")->text(), "乙");  // what was typed stays
    EXPECT_TRUE(G.GoodsAddCaller.isEmpty());
}

}  // namespace
