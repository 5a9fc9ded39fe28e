// What the books refuse: figures that are no sane number (through the engine and through the line
// dialog), entries of partners that do not exist, text longer than its column; and the spreading
// at audit that reaches the paid amount in lines, header and partner row.
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"

#include "accounts/accounts.h"
#include "books/numbergate.h"
#include "core/dberror.h"
#include "core/helpers.h"
#include "core/numberedit.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

class BooksGate : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        supplier = makeSupplier(QStringLiteral("华联电器"));
        makeGoods("G1", "冰箱", 10, 5);
        makeGoods("G2", "插头", 10, 5);
        makeGoods("G3", "电线", 10, 5);
    }
    // One line of a receipt as given (values bound as they come: double, or text).
    void addRawLine(const QString& djh, const QString& goods, const QVariant& price, const QVariant& qty,
                    const QVariant& amount) {
        execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values (:n,:g,:p,:q,:z,'admin','')",
                {{"n", djh}, {"g", goods}, {"p", price}, {"q", qty}, {"z", amount}});
    }
    DocResult save(const QString& djh, const QVariant& payable, const QVariant& paid, int settle = 1) {
        return saveHeader(DocKindId::Cgjh, djh,
                          {{"ghs_sn", supplier}, {"ck_sn", ""}, {"j_jhrq", "2026-03-10"}, {"j_yfje", payable},
                           {"j_sfje", paid}, {"u_sn", ""}, {"j_note", ""}, {"j_yhje", 0.0}, {"j_jsfs", settle}},
                          lineCount(DocKindId::Cgjh, djh));
    }
    // The books as a whole: rows and figures that any booking would change.
    QString books() {
        return value("select count(*)||'/'||coalesce(sum(gl_kc),0) from jxc_goodslist") + "|" +
               joined("select g_kc from jxc_goods order by id") + "|" +
               value("select count(*)||'/'||coalesce(sum(k_ljje),0) from jxc_ysyfk") + "|" +
               joined("select ghs_lwje from jxc_ghsxx order by id") + "|" +
               value("select count(*) from jxc_jhd") + "/" + joined("select j_status from jxc_jhd order by id");
    }
    // Saves a receipt of the lines ({goods, price, qty}) and audits it as the audit dialog does with
    // a changed paid amount, settled by it, the difference spread over the lines.
    struct RawLine {
        const char* goods;
        double price, qty;
    };
    void spreadAudit(const QString& djh, const QList<RawLine>& lines, double paid) {
        setSetting("cs_xsjgts", "0");
        double total = 0;
        for (const RawLine& l : lines) {
            addRawLine(djh, l.goods, l.price, l.qty, l.price * l.qty);
            total += l.price * l.qty;
        }
        ASSERT_TRUE(save(djh, total, total).ok);
        AuditOptions o;
        o.paid = paid;
        o.settle = 0;
        o.balanceAtAudit = true;
        ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh, o).ok);
    }
    QString supplier;
};

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct GateCase {
    const char* name;
    int column;  // 0 price, 1 quantity, 2 amount
    QVariant v;
    const char* refusal;  // part of the message; "" when accepted
};

const QList<GateCase>& gateCases() {
    static const QList<GateCase> cases{
        {"nan quantity", 1, kNan, "数量不是有效的数字"},
        {"+inf quantity", 1, kInf, "数量不是有效的数字"},
        {"-inf price", 0, -kInf, "单价不是有效的数字"},
        {"1e400 as text, amount", 2, QStringLiteral("1e400"), "金额不是有效的数字"},
        {"1e13 amount", 2, 1e13, "金额不是有效的数字"},
        {"nan as text, price", 0, QStringLiteral("nan"), "单价不是有效的数字"},
        {"-5 quantity", 1, -5.0, "数量必须大于0"},
        {"-5 price", 0, -5.0, "单价不能小于0"},
        {"0 quantity", 1, 0.0, "数量必须大于0"},
        {"sane", 1, 3.0, ""},
        {"-5 amount (a price cut)", 2, -5.0, ""},
    };
    return cases;
}

// Save and audit through the engine: a refused line stops both, names the field and the document,
// and changes nothing; a sane one goes through.
TEST_F(BooksGate, EngineRefusesFiguresThatAreNoSaneNumber) {
    int serial = 0;
    for (const GateCase& c : gateCases()) {
        SCOPED_TRACE(c.name);
        const QString djh = QStringLiteral("CJ2603100%1").arg(++serial, 4, 10, QLatin1Char('0'));
        QVariantList f{2.0, 3.0, 6.0};
        f[c.column] = c.v;
        if (testOnServer() && c.v == QVariant(QStringLiteral("1e400"))) {
            // A server's double column refuses the text at the door; a file stores it as infinity.
            EXPECT_THROW(addRawLine(djh, "G1", f[0], f[1], f[2]), DbError);
            continue;
        }
        addRawLine(djh, "G1", f[0], f[1], f[2]);
        const QString before = books();
        const DocResult saved = save(djh, 6.0, 0.0);
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            ASSERT_TRUE(saved.ok) << saved.message.toStdString();
            ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
            EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 1);
            continue;
        }
        EXPECT_FALSE(saved.ok);
        EXPECT_TRUE(saved.message.contains(QString::fromUtf8(c.refusal))) << saved.message.toStdString();
        EXPECT_TRUE(saved.message.contains(djh));
        EXPECT_EQ(books(), before);

        // A line changed behind the window's back after the save: the audit refuses it the same way.
        execSql("update jxc_jhsp set jh_dj=2,jh_sl=3,jh_zje=6 where gl_djh=:n", {{"n", djh}});
        ASSERT_TRUE(save(djh, 6.0, 0.0).ok);
        const QString cols[] = {"jh_dj", "jh_sl", "jh_zje"};
        execSql("update jxc_jhsp set " + cols[c.column] + "=:v where gl_djh=:n", {{"v", c.v}, {"n", djh}});
        const QString saved2 = books();
        const DocResult audited = auditDocument(DocKindId::Cgjh, djh);
        EXPECT_FALSE(audited.ok);
        EXPECT_TRUE(audited.message.contains(QString::fromUtf8(c.refusal))) << audited.message.toStdString();
        EXPECT_EQ(books(), saved2);
    }
}

// The header through the engine: the partner must exist, the date must be a real yyyy-MM-dd and the
// paid amount of a receipt not below 0, at save and again at audit; notes are cut to their columns.
TEST_F(BooksGate, EngineRefusesUnknownPartnersBadDatesAndNegativePaid) {
    struct Case {
        const char* column;
        QVariant v;
        const char* refusal;
    };
    const Case cases[] = {
        {"ghs_sn", QStringLiteral("999999"), "供货商‘999999’不存在"},
        {"ghs_sn", QStringLiteral(""), "没有选择供货商"},
        {"j_jhrq", QStringLiteral("2026-02-30"), "日期‘2026-02-30’不是有效的日期"},
        {"j_jhrq", QStringLiteral("yesterday"), "日期‘yesterday’不是有效的日期"},
        {"j_jhrq", QStringLiteral(""), "不是有效的日期"},
        {"j_jhrq", QStringLiteral("2026-3-1"), "不是有效的日期"},
        {"j_sfje", -1.0, "实付金额不能为负数"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.v.toString().toStdString());
        const QString djh = QStringLiteral("CJ2603110%1").arg(++serial, 4, 10, QLatin1Char('0'));
        addRawLine(djh, "G1", 2.0, 3.0, 6.0);
        QVariantMap f{{"ghs_sn", supplier}, {"ck_sn", ""}, {"j_jhrq", "2026-03-10"}, {"j_yfje", 6.0},
                      {"j_sfje", 0.0}, {"u_sn", ""}, {"j_note", ""}, {"j_yhje", 0.0}, {"j_jsfs", 1}};
        f[c.column] = c.v;
        const QString before = books();
        const DocResult saved = saveHeader(DocKindId::Cgjh, djh, f, 1);
        EXPECT_FALSE(saved.ok);
        EXPECT_TRUE(saved.message.contains(QString::fromUtf8(c.refusal))) << saved.message.toStdString();
        EXPECT_EQ(books(), before);
        // Saved sound, then changed behind the window's back: the audit refuses it and books nothing.
        ASSERT_TRUE(save(djh, 6.0, 0.0).ok);
        execSql(QStringLiteral("update jxc_jhd set %1=:v where gl_djh=:n").arg(c.column), {{"v", c.v}, {"n", djh}});
        const QString saved2 = books();
        const DocResult audited = auditDocument(DocKindId::Cgjh, djh);
        EXPECT_FALSE(audited.ok);
        EXPECT_TRUE(audited.message.contains(QString::fromUtf8(c.refusal))) << audited.message.toStdString();
        EXPECT_EQ(books(), saved2);
    }
    // A note of 10,000 characters is cut to the 200 of its columns, in the header and both ledgers.
    const QString djh = "CJ26031200001";
    addRawLine(djh, "G1", 2.0, 3.0, 6.0);
    ASSERT_TRUE(saveHeader(DocKindId::Cgjh, djh,
                           {{"ghs_sn", supplier}, {"ck_sn", ""}, {"j_jhrq", "2026-03-12"}, {"j_yfje", 6.0},
                            {"j_sfje", 0.0}, {"u_sn", ""}, {"j_note", QString(10000, QChar(u'注'))}, {"j_yhje", 0.0},
                            {"j_jsfs", 1}},
                           1)
                    .ok);
    EXPECT_EQ(value("select length(j_note) from jxc_jhd where gl_djh='" + djh + "'"), QString("200"));
    AuditOptions o;
    o.note = QString(10000, QChar(u'审'));
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh, o).ok);
    EXPECT_EQ(value("select length(j_note) from jxc_jhd where gl_djh='" + djh + "'"), QString("200"));
    EXPECT_EQ(value("select max(length(gl_note)) from jxc_goodslist where gl_djh='" + djh + "'"), QString("200"));
    EXPECT_EQ(value("select length(k_note) from jxc_ysyfk where gl_djh='" + djh + "'"), QString("200"));
}

// Header amounts and the audit dialog's paid amount pass the same gate.
TEST_F(BooksGate, HeaderAndAuditOptionsRefuseNonFiniteAmounts) {
    addRawLine("CJ26031000101", "G1", 2.0, 3.0, 6.0);
    const QString before = books();
    for (const QVariant& bad : {QVariant(kInf), QVariant(kNan), QVariant(QStringLiteral("1e400"))}) {
        const DocResult r = save("CJ26031000101", 6.0, bad);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains("实付金额不是有效的数字")) << r.message.toStdString();
    }
    EXPECT_EQ(books(), before);
    ASSERT_TRUE(save("CJ26031000101", 6.0, 0.0).ok);
    const QString saved = books();
    for (double bad : {kInf, -kInf, kNan, 2e12}) {
        AuditOptions o;
        o.paid = bad;
        o.settle = 0;
        o.balanceAtAudit = true;
        const DocResult r = auditDocument(DocKindId::Cgjh, "CJ26031000101", o);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains("实付金额不是有效的数字")) << r.message.toStdString();
        EXPECT_EQ(books(), saved);
    }
}

// Account entries: an amount that is no number, and a partner that does not exist, are refused
// by the check the dialog shows and by the operation itself.
TEST_F(BooksGate, AccountEntriesRefuseBadAmountsAndUnknownPartners) {
    const AccountSide& side = AccountSide::supplier();
    struct Case {
        const char* partner;
        double amount;
        const char* refusal;
    } cases[] = {{"", kInf, "金额不是有效的数字"}, {"", kNan, "金额不是有效的数字"}, {"", -1e12, "金额不是有效的数字"},
                 {"999999", 100, "供货商‘999999’不存在！"}, {"", 100, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        EntryValues v;
        v.partner = *c.partner ? QString::fromUtf8(c.partner) : supplier;
        v.date = "2026-03-12";
        v.amount = c.amount;
        const QString before = books();
        const QString r = entryRefusal(side, side.registration, v);
        if (!*c.refusal) {
            EXPECT_EQ(r, "");
            addEntry(side, side.registration, v);
            EXPECT_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}), "100");
            continue;
        }
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.refusal))) << r.toStdString();
        EXPECT_THROW(addEntry(side, side.registration, v), DbError);
        EXPECT_EQ(books(), before);
    }
}

// A 10,000-character goods name is cut to its column, as partner names are.
TEST_F(BooksGate, LongGoodsNameIsCutToItsColumn) {
    const QString name = QString(9999, QChar(0x82f9)) + "X";
    makeGoods("G9", name);
    EXPECT_EQ(value("select length(g_name) from jxc_goods where g_sn='G9'"), "64");
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='G9'"), QString(64, QChar(0x82f9)));
    EXPECT_EQ(value("select length(g_name) from jxc_goodslist where g_sn='G9'"), "64");
    // A figure that is no number never becomes a goods item.
    GoodsRecord r;
    r.sn = "G10";
    r.name = "坏";
    r.kc = kInf;
    EXPECT_THROW(addGoods(r), DbError);
    EXPECT_EQ(count("jxc_goods", "g_sn='G10'"), 0);
}

// Lines 100, 100, 5 audited with paid 105, settled by the paid amount, spread: the small line keeps
// its 5, the rest comes off the largest lines, and lines, header and partner row all end at 105.
TEST_F(BooksGate, SpreadingReachesThePaidAmount) {
    const QString djh = "CJ26031000201";
    spreadAudit(djh, {{"G1", 100, 1}, {"G2", 100, 1}, {"G3", 5, 1}}, 105);
    EXPECT_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh=:n", {{"n", djh}}), "105");
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:n and g_sn='G3'", {{"n", djh}}), "5");
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:n", {{"n", djh}}), "105");
    EXPECT_EQ(num("select j_sfje from jxc_jhd where gl_djh=:n", {{"n", djh}}), "105");
    EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:n", {{"n", djh}}), "105");
    EXPECT_EQ(num("select k_sfje from jxc_ysyfk where gl_djh=:n", {{"n", djh}}), "105");
    EXPECT_EQ(num("select sum(gl_zje) from jxc_goodslist where gl_djh=:n", {{"n", djh}}), "105");
}

// Where every line covers its share the spread is as it always was: 100, 100, 50 paid 220 take
// 10 each.
TEST_F(BooksGate, SpreadingUnchangedWhereSharesFit) {
    const QString djh = "CJ26031000301";
    spreadAudit(djh, {{"G1", 100, 1}, {"G2", 100, 1}, {"G3", 25, 2}}, 220);
    for (const auto& [goods, amount] : {std::pair{"G1", "90"}, std::pair{"G2", "90"}, std::pair{"G3", "40"}})
        EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:n and g_sn=:g", {{"n", djh}, {"g", goods}}), amount);
    EXPECT_EQ(num("select jh_dj from jxc_jhsp where gl_djh=:n and g_sn='G3'", {{"n", djh}}), "20");
}

// The line dialog: the field's validator refuses what is no finite number while typing, and text
// that got in by other ways is refused at "确定" with the field named; nothing becomes a line.
TEST_F(BooksGate, LineDialogTakesOnlyFiniteNumbers) {
    TF_Cgjh* w = openWindow();
    auto* s = form<TF_Cgjh_Sele>();
    G.PassCaller = "cgjh";
    G.PassGhsSn = supplier;
    G.PassGoodsSn = "G1";
    G.FormMode = "cgjh_new";
    activateForm(s);
    struct Typed {
        const char* keys;
        const char* shown;
    } typed[] = {{"inf", ""}, {"nan", ""}, {"1e40", "140"}, {"12.5", "12.5"}};
    for (const Typed& t : typed) {
        s->tsl->clear();
        QTest::keyClicks(s->tsl, QString::fromLatin1(t.keys));
        EXPECT_EQ(s->tsl->text(), QString::fromLatin1(t.shown)) << t.keys;
    }
    for (const char* bad : {"nan", "inf", "-inf", "1e400"}) {
        SCOPED_TRACE(bad);
        tmsgs.clear();
        s->tgpjjj->setText("3");
        s->tsl->setText(QString::fromLatin1(bad));
        s->btnOKClick();
        EXPECT_TRUE(tmsgs.lastText().contains("数量不是有效的数字")) << tmsgs.lastText().toStdString();
        EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + w->number() + "'"), 0);
    }
    G.FormMode.clear();
}

TEST_F(BooksGate, ANumberAnotherWorkstationSavedMeanwhileSavesTheDocumentUnderTheNextOne) {
    // Another operator saved a receipt under the number this window showed, and is filling another one
    // under the next number at the same time.
    const QString shown = "CJ26031010001000";
    addRawLine(shown, "G1", 5.0, 1.0, 5.0);
    execSql("update jxc_jhsp set a_name='李四' where gl_djh=:n", {{"n", shown}});
    G.CurrentAdmin = "李四";
    ASSERT_TRUE(save(shown, 5.0, 5.0).ok);
    const QString next = getNewDjhForDate("jxc_jhd", "gl_djh", "CJ", "2026-03-10");
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values (:n,'G3',5,1,5,'李四','')", {{"n", next}});
    G.CurrentAdmin = "admin";
    addRawLine(shown, "G2", 5.0, 2.0, 10.0);
    QString saved;
    ASSERT_TRUE(saveHeader(DocKindId::Cgjh, shown,
                           {{"ghs_sn", supplier}, {"ck_sn", ""}, {"j_jhrq", "2026-03-10"}, {"j_yfje", 10.0},
                            {"j_sfje", 10.0}, {"u_sn", ""}, {"j_note", ""}, {"j_yhje", 0.0}, {"j_jsfs", 1}},
                           1, &saved)
                    .ok);
    // Saved under a number of its own, with its own line only; the other operator's documents untouched.
    EXPECT_NE(saved, shown);
    EXPECT_NE(saved, next);
    EXPECT_EQ(joined("select a_name||'/'||g_sn from jxc_jhsp where gl_djh='" + next + "'"), "李四/G3");
    EXPECT_TRUE(saved.startsWith("CJ260310"));
    EXPECT_EQ(joined("select a_name||'/'||g_sn from jxc_jhsp where gl_djh='" + saved + "'"), "admin/G2");
    EXPECT_EQ(joined("select a_name||'/'||g_sn from jxc_jhsp where gl_djh='" + shown + "'"), "李四/G1");
    EXPECT_EQ(value("select a_name from jxc_jhd where gl_djh='" + shown + "'"), "李四");
    EXPECT_EQ(value("select a_name from jxc_jhd where gl_djh='" + saved + "'"), "admin");
    // The same operator saving the same number twice is still told so.
    EXPECT_EQ(save(saved, 10.0, 10.0).message, "单据‘" + saved + "’已经保存过了！");
}

TEST_F(BooksGate, TheWindowTellsWhichNumberItSavedUnderWhenAnotherDeskTookTheOneItShowed) {
    TF_Cgjh* w = openWindow();
    chooseSupplier(w, QStringLiteral("华联电器"));
    addLine(w, "G1", 2, 5);
    const QString shown = w->number();
    // Meanwhile another workstation saved a receipt under the same number.
    execSql("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_checker,j_chkrq) "
            "values (:n,:s,'2026-03-15',0,0,'李四',0,'','')",
            {{"n", shown}, {"s", supplier}});
    w->btnOKClick();
    const QString saved = value("select gl_djh from jxc_jhd where a_name='admin'");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_NE(saved, shown);
    EXPECT_TRUE(tmsgs.texts().contains(QStringLiteral("单据号“%1”已被使用，本单据以“%2”保存。").arg(shown, saved)))
        << tmsgs.texts().join(" | ").toStdString();
    EXPECT_EQ(joined("select g_sn from jxc_jhsp where gl_djh='" + saved + "'"), "G1");
    EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + shown + "'"), 0);
}

}  // namespace
