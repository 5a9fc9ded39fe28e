/*
 * Builds the starting state for the maintenance tests. SetUp runs the base fixture, loads the
 * system parameters and installs a hook that reports every shown dialog as Accepted, so modal
 * windows return at once. The builders add goods, add partners through the master-data add
 * operation, and add single-line sales. Each sale writes its line row directly, then saves the
 * header through the document engine and audits it when asked. valueIn reads one value from
 * another database file through a separate named connection, which it closes after the query.
 */
#include "maintenance/maint_fixture.h"

#include "support/goods_samples.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include "masterdata/partner.h"

void MaintFixture::SetUp() {
    AppFixture::SetUp();
    loadSystemParams();
    setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
}

void MaintFixture::TearDown() { AppFixture::TearDown(); }

void MaintFixture::makeGoods(const QString& code, const QString& name, double qty, double cost) {
    addTestGoods(code, name, qty, cost);
}

// A refused add becomes a test failure carrying the refusal text, but the function still returns
// the serial number, which may then be empty.
static QString addOne(const PartnerSide& side, const QString& name) {
    PartnerValues v;
    v.name = name;
    QString sn;
    const QString refusal = addPartner(side, v, &sn);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    return sn;
}

QString MaintFixture::makeCustomer(const QString& name) { return addOne(PartnerSide::customer(), name); }
QString MaintFixture::makeSupplier(const QString& name) { return addOne(PartnerSide::supplier(), name); }

QString MaintFixture::saleOf(const QString& customer, const QString& goods, double qty, double price,
                             const QString& date, bool audit) {
    // The number is drawn for the given date from jxc_lsxsd's gl_djh with the XS prefix, so sales
    // dated on the same day get distinct numbers.
    const QString djh = getNewDjhForDate(QStringLiteral("jxc_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("XS"), date);
    // The amount is rounded once and used for both line totals and the header's due amount. For
    // example, 3 × 10 gives 30 in ls_zje, ls_zhje and ls_yfje.
    const double amount = roundStored(qty * price);
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
            "values (:n,:g,:p,:q,:z,'admin',1,:z,'','')",
            {{"n", djh}, {"g", goods}, {"p", price}, {"q", qty}, {"z", amount}});
    EXPECT_TRUE(saveHeader(DocKindId::Spxs, djh,
                           {{"kh_sn", customer}, {"ck_sn", ""}, {"ls_xsrq", date}, {"ls_yfje", amount}, {"ls_sfje", 0.0},
                            {"u_sn", ""}, {"ls_note", ""}, {"ls_yhje", 0.0}, {"ls_th", 0}, {"ls_jsfs", 1}},
                           1)
                    .ok);
    if (audit) {
        const DocResult r = auditDocument(DocKindId::Spxs, djh);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    }
    return djh;
}

QString MaintFixture::valueIn(const QString& path, const QString& sql) {
    QString out;
    {
        QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("peek"), path);
        QSqlQuery q(db);
        // Gives an empty string when the query fails or yields no row.
        if (q.exec(sql) && q.next()) out = q.value(0).toString();
    }
    TF_DataModule::closeConnection(QStringLiteral("peek"));
    return out;
}
