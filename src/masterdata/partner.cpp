/*
 * Implements the supplier and customer operations over one description, PartnerSide: two factory
 * functions fill its fields once, and every operation builds its SQL from the side's table, column
 * prefix and ledger side. Add, modify and the level rename each run in one DbTransaction and
 * commit only at the end. The dialog fields pass through commonParams, which trims them, escapes
 * them unless asIs is set, and fits them to their columns. A partner's account lives in jxc_ysyfk
 * under k_type and k_ghskh: addPartner opens it with a zero row, partnerDeleteRefusal reads it,
 * and deletePartner removes it with the partner.
 */
#include "masterdata/partner.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "books/balances.h"
#include "schema/ledgerrows.h"

namespace {

// The supplier side has a free type name (gt_name), a second balance column that the list copies,
// notes of up to 255 characters, and three goods-ledger kinds that carry the supplier.
PartnerSide makeSupplier() {
    PartnerSide k;
    k.table = QStringLiteral("jxc_ghsxx");
    k.prefix = QStringLiteral("ghs");
    k.kType = QStringLiteral("ghs");
    k.djPrefix = QStringLiteral("YF");
    k.queryName = QStringLiteral("Q_Ghsxx");
    k.noun = QStringLiteral("供货商");
    k.listCaption = QStringLiteral("供货商信息");
    k.addCaption = QStringLiteral("添加供货商");
    k.modiCaption = QStringLiteral("修改供货商");
    k.searchCaption = QStringLiteral("供货商查找");
    k.searchPrompt = QStringLiteral("请输入供货商的相关信息进行查询：");
    k.forbidNote = QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)");
    k.countLabel = QStringLiteral("合计：  ");
    k.balanceField = QStringLiteral("ghs_lwje2");
    k.balanceCaption = QStringLiteral("我方应付金额");
    k.openingLabel = QStringLiteral("期初应付");
    k.openingHint = QStringLiteral("(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\r在往来帐款的应付款功能中输入期初金额.)");
    k.typeLabel = QStringLiteral("供货商类型");
    k.defaultCaption = QStringLiteral("默认供货商");
    k.printTitle = QStringLiteral("供货商信息");
    k.callerAdd = QStringLiteral("ghsgl_add");
    k.callerModi = QStringLiteral("ghsgl_modi");
    k.msgNameEmpty = QStringLiteral("供货商名称必须填写！");
    k.msgExists = QStringLiteral("供货商已经存在！");
    k.msgHasBusiness = QStringLiteral("该供货商已发生过业务，不能删除！");
    k.msgBuiltIn = QStringLiteral("该供货商为系统内置供货商，不能删除！");
    k.msgConfirmDelete = QStringLiteral("您确定要删除当前供货商吗！");
    k.hasLevels = false;
    k.copiesBalance = true;
    k.noteMaxLength = 255;
    // Opening stock rows name the goods' supplier; purchase receipts and returns their supplier.
    k.ledgerFlags = {QStringLiteral("qc"), QStringLiteral("cj"), QStringLiteral("ct")};
    k.docTables = {QStringLiteral("jxc_jhd"), QStringLiteral("jxc_thd")};
    return k;
}

// The customer side has keyed levels (hasLevels), a 200-character note and no copied balance.
PartnerSide makeCustomer() {
    PartnerSide k;
    k.table = QStringLiteral("jxc_khxx");
    k.prefix = QStringLiteral("kh");
    k.kType = QStringLiteral("kh");
    k.djPrefix = QStringLiteral("YS");
    k.queryName = QStringLiteral("Q_Khxx");
    k.noun = QStringLiteral("客户");
    k.listCaption = QStringLiteral("客户信息");
    k.addCaption = QStringLiteral("增加客户");
    k.modiCaption = QStringLiteral("修改客户");
    k.searchCaption = QStringLiteral("客户查找");
    k.searchPrompt = QStringLiteral("请输入客户的相关信息进行查询：");
    k.forbidNote = QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)");
    k.countLabel = QStringLiteral("合计：");
    k.balanceField = QStringLiteral("kh_lwje");
    k.balanceCaption = QStringLiteral("我方应收金额");
    k.openingLabel = QStringLiteral("期初应收");
    k.openingHint = QStringLiteral("(期初应收:新增此客户时,此客户目前欠我方的货款金额,在往来帐款\r中的应收款功能输入期初金额.)");
    k.typeLabel = QStringLiteral("客户类型");
    k.defaultCaption = QStringLiteral("默认客户");
    k.printTitle = QStringLiteral("客户信息");
    k.callerAdd = QStringLiteral("khgl_add");
    k.callerModi = QStringLiteral("khgl_modi");
    k.msgNameEmpty = QStringLiteral("客户名称必须填写！");
    k.msgExists = QStringLiteral("客户已经存在！");
    k.msgHasBusiness = QStringLiteral("该客户已发生过业务，不能删除！");
    k.msgBuiltIn = QStringLiteral("该客户为系统内置客户，不能删除！");
    k.msgConfirmDelete = QStringLiteral("您确定要删除当前客户吗！");
    k.hasLevels = true;
    k.copiesBalance = false;
    k.noteMaxLength = 200;
    // Sales and sales returns keep the customer in the ledger's partner columns.
    k.ledgerFlags = {QStringLiteral("xs"), QStringLiteral("xt")};
    k.docTables = {QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_xsthd")};
    return k;
}

// Wraps each item in single quotes and joins them with commas for an IN list. For example,
// {"xs","xt"} gives 'xs','xt', and an empty list gives an empty string.
QString quotedList(const QStringList& items) {
    QStringList q;
    for (const QString& s : items) q << QLatin1Char('\'') + s + QLatin1Char('\'');
    return q.join(QLatin1Char(','));
}

// The level a customer gets: the chosen one when it exists, else the retail level "1000".
void resolveLevel(const PartnerValues& v, QString& ktSn, QString& ktName) {
    // Two lookups are made: the chosen code's name, then the fallback's. A code missing from
    // jxc_khtype returns an empty name, so typeSn "2001" with no such row ends as kt_sn "1000"
    // with that level's name.
    ktSn = v.typeSn;
    ktName = ktSn.isEmpty() ? QString()
                            : getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=:sn"), {{"sn", ktSn}});
    if (ktSn.isEmpty() || ktName.isEmpty()) {
        ktSn = QStringLiteral("1000");
        ktName = getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1000'"));
    }
}

QVariantMap commonParams(const PartnerSide& kind, const PartnerValues& v) {
    const QString name = v.name.trimmed();
    // full and lite choose between the two escapes, or no escape when the import passes cells
    // asIs. The name and its short code take the lite form; the free texts take the full one.
    const auto full = [&](const QString& t) { return v.asIs ? t : safeSqlText(t); };
    const auto lite = [&](const QString& t) { return v.asIs ? t : safeSqlTextLite(t); };
    QString note = full(v.note.trimmed());
    // The limit counts the escaped note and is applied before fitToColumn: a 250-character
    // customer note keeps its first 200.
    if (note.size() > kind.noteMaxLength) note = note.left(kind.noteMaxLength);
    const auto fit = [&](const char* col, const QString& text) {
        return fitToColumn(kind.table, kind.col(QString::fromLatin1(col)), text);
    };
    // The zone is only trimmed, neither escaped nor fitted, and the two flags become 1 or 0. The
    // keys match the named parameters of the insert and update statements.
    return {
        {"name", fit("name", lite(name))},
        {"jm", fit("jm", lite(getPyjm(name)))},
        {"lxr", fit("lxr", full(v.lxr.trimmed()))},
        {"tele", fit("tele", full(v.tele.trimmed()))},
        {"address", fit("address", full(v.address.trimmed()))},
        {"note", fit("note", note)},
        {"zname", v.zone.trimmed()},
        {"isdefault", v.isDefault ? 1 : 0},
        {"forbid", v.forbid ? 1 : 0},
    };
}

}  // namespace

// Built on the first call and kept for the program's life, so callers may hold the returned
// reference.
const PartnerSide& PartnerSide::supplier() {
    static const PartnerSide k = makeSupplier();
    return k;
}

const PartnerSide& PartnerSide::customer() {
    static const PartnerSide k = makeCustomer();
    return k;
}

QString addPartner(const PartnerSide& kind, const PartnerValues& v, QString* newSn) {
    const QString name = v.name.trimmed();
    // Refusals return before any database work, and on every refusal newSn is left as it was.
    if (name.isEmpty()) return kind.msgNameEmpty;
    QVariantMap p = commonParams(kind, v);
    // Names are stored escaped, so the escaped form is what must not exist yet.
    const QString dup = getSqlValue(QStringLiteral("select count(*) from %1 where %2")
                                        .arg(kind.table, equalNoCase(kind.nameCol(), QStringLiteral(":name"))),
                                    {{"name", p.value("name")}});
    // The count runs before the transaction opens, and any match refuses.
    if (dup.toInt() > 0) return kind.msgExists;

    DbTransaction t;
    // Clearing every default first, inside the transaction, leaves the new row as the only default
    // when isDefault is set.
    if (v.isDefault) execSql(QStringLiteral("update %1 set %2=0").arg(kind.table, kind.col("default")));
    // The code is taken inside the transaction and also keys the account row below through
    // k_ghskh.
    const QString sn = getNewSn(kind.table, kind.snCol());
    p.insert("sn", sn);
    // Customers store a resolved level code and name, with kh_lwje and kh_pl starting at zero.
    if (kind.hasLevels) {
        QString ktSn, ktName;
        resolveLevel(v, ktSn, ktName);
        p.insert("ktsn", ktSn);
        p.insert("ktname", ktName);
        execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,"
                               "kt_sn,kt_name,z_name,kh_default,kh_forbid,kh_lwje,kh_pl) "
                               "values (:sn,:name,:jm,:lxr,:tele,:address,:note,:ktsn,:ktname,:zname,"
                               ":isdefault,:forbid,0,0)"),
                p);
    } else {
        // Suppliers store the trimmed type name unescaped, and ghs_lwje, ghs_lwje2 and ghs_pl
        // start at zero.
        p.insert("gtname", v.typeName.trimmed());
        execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,"
                               "gt_name,z_name,ghs_default,ghs_forbid,ghs_lwje,ghs_lwje2,ghs_pl) "
                               "values (:sn,:name,:jm,:lxr,:tele,:address,:note,:gtname,:zname,"
                               ":isdefault,:forbid,0,0,0)"),
                p);
    }
    // The partner's account opens with a zero opening-balance row; the accounts windows fill it in.
    const QString djh = getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), kind.djPrefix);
    // The row's k_djtxt is the literal 期初金额, which partnerDeleteRefusal skips, so this row alone
    // never counts as business. k_type and the number prefix come from the side.
    insertLedgerRows({QStringLiteral("jxc_ysyfk"),
                      QStringLiteral("gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,"
                                     "k_note,u_sn,a_name,k_ghskh"),
                      QStringLiteral(":djh,:rq,'',0,0,0,0,0,1,:ktype,:djlx,'期初金额','期初应付金额','',:admin,:sn")},
            {{"djh", djh},
             {"rq", todayText()},
             {"ktype", kind.kType},
             {"djlx", kind.djPrefix},
             {"admin", G.CurrentAdmin},
             {"sn", sn}});
    t.commit();
    // The code is handed out only after the commit succeeded.
    if (newSn) *newSn = sn;
    return {};
}

QString modifyPartner(const PartnerSide& kind, const QString& sn, const PartnerValues& v) {
    if (v.name.trimmed().isEmpty()) return kind.msgNameEmpty;
    QVariantMap p = commonParams(kind, v);
    p.insert("sn", sn);

    DbTransaction t;
    // The old name is read inside the transaction, before the update, so the code below can decide
    // whether the goods ledger must follow.
    const QString oldName =
        getSqlValue(QStringLiteral("select %1 from %2 where %3=:sn").arg(kind.nameCol(), kind.table, kind.snCol()),
                    {{"sn", sn}});
    if (v.isDefault) execSql(QStringLiteral("update %1 set %2=0").arg(kind.table, kind.col("default")));
    // The running balance belongs to the ledger (updateLjje): it is never written from the dialog.
    QString typeSet;
    // typeSet ends in a comma and sits just before z_name, so an empty typeSet (the built-in
    // customer) leaves the level columns out. For prefix kh the statement reads
    // kh_name=:name,…,kt_sn=:ktsn,kt_name=:ktname,z_name=:zname.
    if (kind.hasLevels) {
        if (sn != kind.builtInSn) {  // the built-in customer keeps its level
            QString ktSn, ktName;
            resolveLevel(v, ktSn, ktName);
            p.insert("ktsn", ktSn);
            p.insert("ktname", ktName);
            typeSet = QStringLiteral("kt_sn=:ktsn,kt_name=:ktname,");
        }
    } else {
        p.insert("gtname", v.typeName.trimmed());
        typeSet = QStringLiteral("gt_name=:gtname,");
    }
    // Columns are named <prefix>_<suffix>, so one statement serves both sides. The default and
    // forbid flags are rewritten on every save.
    execSql(QStringLiteral("update %1 set %2_name=:name,%2_jm=:jm,%2_lxr=:lxr,%2_tele=:tele,%2_address=:address,"
                           "%2_note=:note,%2_default=:isdefault,%2_forbid=:forbid,%3z_name=:zname where %2_sn=:sn")
                .arg(kind.table, kind.prefix, typeSet),
            p);
    // The goods ledger copies the partner's name: rows of this partner follow the new name.
    if (p.value("name").toString() != oldName)
        execSql(QStringLiteral("update jxc_goodslist set ghs_name=:name where ghs_sn=:sn and gl_flag in (%1)")
                    .arg(quotedList(kind.ledgerFlags)),
                {{"name", p.value("name")}, {"sn", sn}});
    t.commit();
    return {};
}

// Checks run in order and the first refusal is returned: account rows other than the opening row,
// then each document table by <prefix>_sn, then the built-in code. So a built-in partner with
// business gets msgHasBusiness.
QString partnerDeleteRefusal(const PartnerSide& kind, const QString& sn) {
    const QString business = getSqlValue(QStringLiteral("select count(*) from jxc_ysyfk where k_type=:ktype "
                                                        "and k_djtxt<>'期初金额' and k_ghskh=:sn"),
                                         {{"ktype", kind.kType}, {"sn", sn}});
    if (business.toInt() > 0) return kind.msgHasBusiness;
    // Documents not (or no longer) in the ledger still name the partner.
    for (const QString& doc : kind.docTables) {
        const QString n = getSqlValue(QStringLiteral("select count(*) from %1 where %2=:sn").arg(doc, kind.snCol()),
                                      {{"sn", sn}});
        if (n.toInt() > 0) return kind.msgHasBusiness;
    }
    if (sn == kind.builtInSn) return kind.msgBuiltIn;
    return {};
}

// Refuses nothing itself; partnerDeleteRefusal holds the checks. Every jxc_ysyfk row of this side
// and code is deleted too, the opening row included.
void deletePartner(const PartnerSide& kind, const QString& sn) {
    DbTransaction t;
    execSql(QStringLiteral("delete from %1 where %2=:sn").arg(kind.table, kind.snCol()), {{"sn", sn}});
    execSql(QStringLiteral("delete from jxc_ysyfk where k_type=:ktype and k_ghskh=:sn"),
            {{"ktype", kind.kType}, {"sn", sn}});
    t.commit();
}

// A single update outside any transaction; a code that matches no row changes nothing.
void setPartnerForbid(const PartnerSide& kind, const QString& sn, bool forbid) {
    execSql(QStringLiteral("update %1 set %2=:f where %3=:sn").arg(kind.table, kind.col("forbid"), kind.snCol()),
            {{"f", forbid ? 1 : 0}, {"sn", sn}});
}

// An empty name is refused before any write. The same escaped text goes into the level table and
// into each customer's copy, so the two stay equal.
QString renameCustomerLevel(const QString& ktSn, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("级别名称必须填写！");
    const QString stored = safeSqlText(trimmed);
    DbTransaction t;
    execSql(QStringLiteral("update jxc_khtype set kt_name=:name where kt_sn=:sn"), {{"name", stored}, {"sn", ktSn}});
    // Customers carry the level by code; their copy of the name follows.
    execSql(QStringLiteral("update jxc_khxx set kt_name=:name where kt_sn=:sn"), {{"name", stored}, {"sn", ktSn}});
    t.commit();
    return {};
}

