/*
 * Seeds an account set with two customers, two suppliers and a handful of ledger entries dated in
 * the current month of AppClock. partner looks a partner up by name through snOf and adds it only
 * when absent, so it returns a code either way. entry packs the fields into EntryValues for
 * addEntry. sampleAccounts treats an existing first sample customer as proof the set is already
 * seeded, so repeated calls on the same set add nothing.
 */
#include "support/account_samples.h"

#include "accounts/accounts.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "masterdata/partner.h"

namespace {

// The table and column names come from the side itself, and the name is bound as :n; an empty
// result means no partner of that name exists on that side.
QString snOf(const PartnerSide& kind, const QString& name) {
    return getSqlValue(QStringLiteral("select %1 from %2 where %3=:n").arg(kind.snCol(), kind.table, kind.nameCol()),
                       {{QStringLiteral("n"), name}});
}

QString partner(const PartnerSide& kind, const QString& name, const QString& lxr, const QString& tele,
                const QString& address) {
    // Looking the name up first keeps a second call from adding a duplicate partner.
    QString sn = snOf(kind, name);
    if (!sn.isEmpty()) return sn;
    PartnerValues v;
    v.name = name;
    v.lxr = lxr;
    v.tele = tele;
    v.address = address;
    // addPartner writes the new partner's code into sn, which is then returned.
    addPartner(kind, v, &sn);
    return sn;
}

void entry(const AccountSide& side, const EntryKind& kind, const QString& sn, const QString& date, double amount,
           const QString& note) {
    EntryValues v;
    v.partner = sn;
    v.date = date;
    v.amount = amount;
    v.note = note;
    addEntry(side, kind, v);
}

}  // namespace

QString sampleCustomerSn() { return snOf(PartnerSide::customer(), QStringLiteral("华联超市")); }
QString sampleSupplierSn() { return snOf(PartnerSide::supplier(), QStringLiteral("恒通五金")); }

void sampleAccounts() {
    // The entries below are added at most once per set, as long as that customer stays.
    if (!sampleCustomerSn().isEmpty()) return;
    // The prefix ends in a dash, so appending "02" gives the second day of the month in yyyy-MM-dd
    // form.
    const QString month = AppClock::now().toString(QStringLiteral("yyyy-MM-"));
    const AccountSide& kh = AccountSide::customer();
    const AccountSide& ghs = AccountSide::supplier();
    const QString c1 = partner(PartnerSide::customer(), QStringLiteral("华联超市"), QStringLiteral("王经理"),
                               QStringLiteral("0571-88001234"), QStringLiteral("杭州市延安路100号"));
    const QString c2 = partner(PartnerSide::customer(), QStringLiteral("东方建材商行"), QStringLiteral("李红"),
                               QStringLiteral("13905710001"), QStringLiteral("杭州市文一路28号"));
    const QString s1 = partner(PartnerSide::supplier(), QStringLiteral("恒通五金"), QStringLiteral("赵强"),
                               QStringLiteral("0574-87651234"), QStringLiteral("宁波市江东区中山路8号"));
    const QString s2 = partner(PartnerSide::supplier(), QStringLiteral("永昌电器厂"), QStringLiteral("陈工"),
                               QStringLiteral("0579-85550000"), QStringLiteral("义乌市工业园区12号"));
    // The accounts opened on the first of the month.
    execSql(QStringLiteral("update jxc_ysyfk set k_rq=:d where k_djtxt='期初金额'"), {{QStringLiteral("d"), month + "01"}});
    // For each customer the registration is dated before its payment (02 then 08, 05 then 10).
    entry(kh, kh.registration, c1, month + "02", 1200, QStringLiteral("二月货款"));
    entry(kh, kh.registration, c2, month + "05", 860.5, QString());
    entry(kh, kh.payment, c1, month + "08", 500, QStringLiteral("现金"));
    entry(kh, kh.payment, c2, month + "10", 300, QStringLiteral("转帐"));
    // The second supplier gets a registration but no payment.
    entry(ghs, ghs.registration, s1, month + "03", 2000, QStringLiteral("期初欠款"));
    entry(ghs, ghs.registration, s2, month + "06", 1500, QString());
    entry(ghs, ghs.payment, s1, month + "09", 800, QStringLiteral("银行转帐"));
}
