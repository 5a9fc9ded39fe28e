#include "maintenance/maintops.h"

#include "accountsets/serverbackup.h"
#include "accountsets/setrebuild.h"
#include "books/balances.h"
#include "books/bookscheck.h"
#include "books/ledger.h"
#include "books/monthbalances.h"
#include "maintenance/bookswatch.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/dialect.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "core/buildinfo.h"
#include "core/workstations.h"
#include "schema/ledgerrows.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QWidget>

namespace {

QString currentDbFile() {
    if (!F_DataModule || F_DataModule->currentDbFile().isEmpty()) throw DbError(QStringLiteral("没有打开的帐套"));
    return F_DataModule->currentDbFile();
}

QString uniquePath(const QString& stem, const QString& suffix) {
    QString path = stem + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("_%1").arg(n) + suffix;
    return path;
}

// A copy of the account set in use at stem + suffix (a file set's copy) or stem + ".dump" (a server
// set's, made with pg_dump); `unique` numbers it past a name that is taken. Returns its path.
QString copyCurrent(const QString& stem, const QString& fileSuffix, bool unique) {
    const QString db = currentDbFile();
    const bool server = isServerKey(db);
    const QString suffix = server ? QStringLiteral(".dump") : fileSuffix;
    const QString dest = unique ? uniquePath(stem, suffix) : stem + suffix;
    if (server) {
        ServerTarget t = ServerTarget::fromUrl(db);
        t.password = rememberedServerPassword(db);
        dumpServerDatabase(t, dest);
    } else {
        backupDatabaseFile(accountSetPath(db), dest);
    }
    return dest;
}

}  // namespace

// ---- Backups -----------------------------------------------------------------------------------

QString backupCurrentToFolder(const QString& folder, const CopyProgress& progress) {
    const QString dest = backupAccountSetToFolder(currentDbFile(), G.CurrentZtName, folder, progress);
    // The log names the program that made the copy; a log that cannot be written does not undo a good copy.
    try {
        writeLog(QStringLiteral("备份数据库到 %1（程序版本 %2）")
                     .arg(QDir::toNativeSeparators(dest), QString::fromLatin1(programVersion())));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    return dest;
}

void saveBackupSettings(bool withAuto, bool autoOn, int hours, const QString& path, bool exitOn) {
    const QString p = path.trimmed();
    DbTransaction tx;
    QVariant a = autoOn ? 1 : 0, s = hours;
    if (!withAuto) {  // the automatic settings stay as they are
        DataQuery old(QStringLiteral("ADOConn"));
        old.setSql(QStringLiteral("select back_auto,back_sj from jxc_backup order by id limit 1"));
        old.open();
        a = old.isEmpty() ? QVariant(0) : old.value(QStringLiteral("back_auto"));
        s = old.isEmpty() ? QVariant() : old.value(QStringLiteral("back_sj"));
    }
    execSql(QStringLiteral("delete from jxc_backup"));
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_path,back_exit) values (:a,:s,:p,:e)"),
            {{QStringLiteral("a"), a},
             {QStringLiteral("s"), s},
             {QStringLiteral("p"), p.size() <= 128 ? p : QString()},
             {QStringLiteral("e"), exitOn ? 1 : 0}});
    tx.commit();
}

void armBackupTimer(QTimer* timer, int hours) {
    if (!timer) return;
    if (hours <= 0) {
        timer->stop();
        return;
    }
    const int interval = qMin(hours, kMaxBackupHours) * 3600000;
    if (timer->isActive() && timer->interval() == interval) return;  // keeps its count
    timer->start(interval);
}

QTimer* mainBackupTimer() {
    QWidget* main = mainForm();
    return main ? main->findChild<QTimer*>(QStringLiteral("TimerBackUp")) : nullptr;
}

QString backupDatabase() {
    const QString p = getSqlValue(QStringLiteral("select back_path from jxc_backup")).trimmed();
    if (p.isEmpty()) return {};
    return backupCurrentToFolder(p);
}

void runAutomaticBackup() {
    try {
        backupDatabase();
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qWarning("%s", qPrintable(QStringLiteral("自动备份失败：") + reason));
        try {
            writeLog(QStringLiteral("自动备份失败：") + reason);
        } catch (...) {
        }
    }
}

QString restoreCurrentAccountSet(const QString& file, const CopyProgress& progress, const AcceptBooksFaults& acceptFaults) {
    BooksToItself alone;
    return restoreAccountSetFile(file, currentDbFile(), progress, acceptFaults, [] {
        upgradeDb();
        loadSystemParams();
    });
}

namespace {
QString safetyCopyStem(const QString& tag) {
    const QString db = currentDbFile();
    const QString base = isServerKey(db) ? safeFileNamePart(ServerTarget::fromUrl(db).database) : QFileInfo(db).completeBaseName();
    return QDir(F_DataModule->dataDir()).filePath(base + QLatin1Char('_') + tag + QLatin1Char('_') +
                                                 AppClock::now().toString(QStringLiteral("yyMMdd_hhmmss")));
}
// Where a file set's safety copy goes when the old file itself becomes it.
QString safetyCopyPath(const QString& tag) { return uniquePath(safetyCopyStem(tag), QStringLiteral(".bak")); }
}  // namespace

QString safetyCopy(const QString& tag) { return copyCurrent(safetyCopyStem(tag), QStringLiteral(".bak"), true); }

QString systemDatabaseCopy() {
    return copyCurrent(QDir(G.programDir).filePath(QStringLiteral("系统数据库") +
                                                   AppClock::now().toString(QStringLiteral("yy_MM_dd_hh_mm_ss"))),
                       QStringLiteral(".Dat"), false);
}

QString compactCurrentAccountSet() {
    BooksToItself alone;
    const QString safety = safetyCopy(QStringLiteral("压缩前"));
    const QStringList faults = compactDatabase([] {
        QStringList lines;
        for (const BooksFault& f : checkBooks()) lines << f.text();
        return lines;
    });
    if (!faults.isEmpty()) throw DbError(QStringLiteral("数据库完整性检查未通过：") + faults.join(QLatin1Char('\n')));
    return safety;
}

// ---- Cost recalculation ------------------------------------------------------------------------

namespace {

// Each goods row's stock, average and value as stored (NULL kept apart from 0), and their total value.
struct GoodsFigures {
    QHash<QString, QString> rows;
    double value = 0;
};

GoodsFigures goodsFigures() {
    GoodsFigures out;
    SqlStmt s = SqlRun().prepare(QStringLiteral("select g_sn,g_kc,g_pjjj,g_hyj from jxc_goods"));
    while (s.next()) {
        QString figures;
        for (int c = 1; c <= 3; ++c)
            figures += (s.isNull(c) ? QStringLiteral("NULL") : QString::number(s.real(c), 'g', 17)) + QLatin1Char('/');
        out.rows.insert(s.text(0), figures);
        if (!s.isNull(3)) out.value += s.real(3);
    }
    out.value = roundStored(out.value);
    return out;
}

}  // namespace

RecostResult recostAllGoods() {
    BooksToItself alone;
    RecostResult r;
    r.safetyCopy = safetyCopy(QStringLiteral("重算前"));
    DbTransaction tx;
    const GoodsFigures before = goodsFigures();
    r.ledgerRows = rewalkGoodsLedgers(before.rows.keys());
    const GoodsFigures after = goodsFigures();
    for (auto it = after.rows.cbegin(); it != after.rows.cend(); ++it)
        if (before.rows.value(it.key()) != it.value()) ++r.goods;
    r.valueBefore = before.value;
    r.valueAfter = after.value;
    writeLog(QStringLiteral("重算成本：台帐 %1 行、商品 %2 种有改动，库存总金额 %3 → %4")
                 .arg(r.ledgerRows)
                 .arg(r.goods)
                 .arg(numText(r.valueBefore), numText(r.valueAfter)));
    tx.commit();
    return r;
}

QStringList recostReport(const RecostResult& r) {
    return {QStringLiteral("成本重算完成：台帐 %1 行、商品 %2 种的成本有改动。").arg(r.ledgerRows).arg(r.goods),
            QStringLiteral("库存总金额：重算前 %1，重算后 %2。").arg(numText(r.valueBefore), numText(r.valueAfter)),
            QStringLiteral("重算前的数据保存在 ") + QDir::toNativeSeparators(r.safetyCopy)};
}

// ---- Data clearing -----------------------------------------------------------------------------

QStringList documentDataTables() {
    static const QStringList tables{
        "jxc_importchk", "jxc_importdata", "jxc_goodslist", "jxc_jhsp",  "jxc_jhd",    "jxc_tempspxf", "jxc_thd",
        "jxc_thsp",      "jxc_log",        "jxc_lsxssp",    "jxc_lsxsd", "jxc_xsthsp", "jxc_xsthd",    "jxc_dept",
        "jxc_ysyfk",     "jxc_plxx",       "jxc_hjxx",      "jxc_scrkd", "jxc_scrksp", "jxc_bmlyd",    "jxc_bmlysp",
        "jxc_kcpd",      "jxc_kcpdsp",     "jxc_jxchz",     "jxc_khbj"};
    return tables;
}

void clearDocumentData() {
    DbTransaction tx;
    // With the ledger gone, stock, its value and the balances start again from nothing.
    execSql(QStringLiteral("update jxc_goods set g_kc=0,g_hyj=0"));
    for (const QString& t : documentDataTables()) createTable(t);
    createTable(kSalesHoldTable);
    execSql(QStringLiteral("update jxc_khxx set kh_lwje=0"));
    execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=0"));
    tx.commit();
}

void clearDocumentAndPartnerData() {
    DbTransaction tx;
    clearDocumentData();
    for (const char* t : {"jxc_ghsxx", "jxc_ghstype", "jxc_zone", "jxc_khxx", "jxc_khtype"})
        createTable(QString::fromLatin1(t));
    tx.commit();
}

QString clearAccountSet(ClearKind kind, const std::function<void()>& alsoInside) {
    BooksToItself alone;
    const QString copy = safetyCopy(QStringLiteral("清理前"));
    DbTransaction tx;
    switch (kind) {
    case ClearKind::Documents:
        clearDocumentData();
        break;
    case ClearKind::DocumentsAndPartners:
        clearDocumentAndPartnerData();
        break;
    case ClearKind::Everything:
        createAllTables();
        break;
    }
    if (alsoInside) alsoInside();
    tx.commit();
    return copy;
}

// ---- Year-end settlement -----------------------------------------------------------------------

namespace {

// One document table of the settlement: what it sums and how its audited documents are found.
struct YearEndDoc {
    const char* item;
    const char* head;
    const char* lines;  // nullptr: the header holds the figures (stock-take)
    const char* status;
    const char* chkrq;
    const char* amount;  // expression over the header h
    const char* qty;     // line column, or header expression for the stock-take
    const char* prefix;  // number prefix when two kinds share the tables
};

const YearEndDoc kYearEndDocs[] = {
    {"采购进货单", "jxc_jhd", "jxc_jhsp", "j_status", "j_chkrq", "h.j_yfje", "jh_sl", nullptr},
    {"采购退货单", "jxc_thd", "jxc_thsp", "th_status", "th_chkrq", "-1*h.th_yfje", "th_sl", nullptr},
    {"商品销售单", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_chkrq", "h.ls_yfje", "ls_sl", nullptr},
    {"顾客退货单", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_chkrq", "-1*h.th_yfje", "th_sl", nullptr},
    {"库存盘点单", "jxc_kcpd", nullptr, "pd_status", "pd_chkrq", "h.kc_sl", "h.pd_sl", nullptr},
    {"部门领用单", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_chkrq", "h.ly_zje", "ly_sl", "LY"},
    {"部门退回单", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_chkrq", "-1*h.ly_zje", "ly_sl", "LT"},
    {"生产入库单", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_chkrq", "h.sc_yfje", "sc_sl", "SC"},
    {"生产退库单", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_chkrq", "-1*h.sc_yfje", "sc_sl", "ST"},
};

// The documents a settlement of year :y takes: audited, with an audit date in the year or before.
// Unaudited ones (no audit date) stay whatever their date.
QString settledCondition(const char* status, const char* chkrq, const char* alias) {
    const QString a = QString::fromLatin1(alias);
    return QStringLiteral("%1%2=1 and coalesce(%1%3,'')<>'' and substr(%1%3,1,4)<=:y")
        .arg(a.isEmpty() ? QString() : a + QLatin1Char('.'), QString::fromLatin1(status), QString::fromLatin1(chkrq));
}

QString itemCondition(const YearEndDoc& d) {
    QString c = settledCondition(d.status, d.chkrq, "h");
    if (d.prefix) c += QStringLiteral(" and h.gl_djh like '%1%'").arg(QString::fromLatin1(d.prefix));
    return c;
}

// The numbers of the document headers present (the settled ones gone), whose partner and stock rows
// stay as they are, into the temporary table yearend_present: from the books in use, or (`schema`
// given) from the attached file of that name, which has no indexes yet to look them up by.
void markPresentDocuments(const char* schema) {
    const QString in = schema ? QLatin1String(schema) + QLatin1Char('.') : QString();
    QStringList parts;
    for (const char* head : {"jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd", "jxc_kcpd"})
        parts << QStringLiteral("select gl_djh from %1%2").arg(in, QLatin1String(head));
    execSql(QStringLiteral("drop table if exists yearend_present"));
    execSql(QStringLiteral("create temp table yearend_present (gl_djh varchar(64) primary key)"));
    execSql(QStringLiteral("insert into yearend_present (gl_djh) select distinct gl_djh from (%1) p where gl_djh is not null")
                .arg(parts.join(QStringLiteral(" union all "))));
}

// What the settlement of :y takes from the log.
const char* const kSettledLog = "substr(coalesce(log_time,''),1,4)<=:y";

// The document tables of the settlement, each once (the kinds sharing tables go together): the header,
// its lines, and the condition of a settled header (over its own columns).
struct SettledTables {
    QString head, lines, cond;
};
QList<SettledTables> settledTables() {
    QList<SettledTables> out;
    QStringList heads;
    for (const YearEndDoc& d : kYearEndDocs) {
        const QString head = QString::fromLatin1(d.head);
        if (heads.contains(head)) continue;
        heads << head;
        out << SettledTables{head, d.lines ? QString::fromLatin1(d.lines) : QStringLiteral("jxc_kcpdsp"),
                             settledCondition(d.status, d.chkrq, "")};
    }
    return out;
}
QString settledLines(const SettledTables& t) {
    return QStringLiteral("gl_djh in (select gl_djh from %1 where %2)").arg(t.head, t.cond);
}

// Per goods item, the rows at the head of its ledger that the settlement of :y folds (opening rows and
// rows whose document is gone, audited up to the year; NULL and '' alike) become one opening row (empty
// date, so it still leads) carrying the stock, average cost and value after the last of them, so every
// figure after it stays as it was. A row kept (a document dated in the year but audited after it) ends
// the head: folded rows after it stay in place until a later settlement, its running figures rest on them.
// The temporary table yearend_fold gets the head rows (yearend_present made before).
void markGoodsFold(const QString& year) {
    const QString folds = QStringLiteral(
        "(substr(coalesce(gl_chkrq,''),1,4)<=:y and coalesce(gl_djh,'') not in (select gl_djh from yearend_present))");
    execSql(QStringLiteral("drop table if exists yearend_fold"));
    execSql(QStringLiteral("create temp table yearend_fold (g_sn varchar(32),id integer,rn integer,n integer,moves integer)"));
    execSql(QStringLiteral(
                "insert into yearend_fold (g_sn,id,rn,n,moves) select g_sn,id,"
                "row_number() over (partition by g_sn order by gl_kdrq desc,id desc) as rn,"
                "count(*) over (partition by g_sn) as n,"
                "sum(case when gl_flag='qc' then 0 else 1 end) over (partition by g_sn) as moves "
                "from (select g_sn,id,gl_kdrq,gl_flag,f,sum(1-f) over (partition by g_sn order by gl_kdrq,id "
                "rows unbounded preceding) as kept from (select g_sn,id,gl_kdrq,gl_flag,"
                "case when %1 then 1 else 0 end as f from jxc_goodslist) r) h where f=1 and kept=0")
                .arg(folds),
            {{QStringLiteral("y"), year}});
}

// The head rows of yearend_fold that change (a goods item whose head is its one opening row already has
// nothing to fold) and satisfy `rows`. Found by id (unique in the ledger): one index lookup each.
QString foldedGoodsRows(const char* rows) {
    return QStringLiteral("id in (select f.id from yearend_fold f where (f.n>1 or f.moves>0) and %1)").arg(QLatin1String(rows));
}

// The last row of a folded head as the opening row it becomes (with :admin and :note).
QList<QPair<QString, QString>> openingRowColumns() {
    static const char* const cols[][2] = {
        {"gl_flag", "'qc'"}, {"gl_djh", "''"}, {"gl_kdrq", "''"}, {"gl_dj", "gl_pjjj"}, {"gl_sl", "gl_kc"},
        {"gl_zje", "gl_kczje"}, {"gl_lr", "0"}, {"gl_sqsl", "0"}, {"gl_sqje", "0"}, {"gl_sysl", "gl_kc"},
        {"gl_checker", "''"}, {"gl_chkrq", "''"}, {"u_name", "''"}, {"a_name", ":admin"}, {"ck_sn", "''"},
        {"ck_name", "''"}, {"ghs_sn", "''"}, {"ghs_name", "''"}, {"gl_note", "'期初数'"}, {"t_ph", ":note"},
        {"t_zp", "''"}};
    QList<QPair<QString, QString>> out;
    for (const auto& c : cols) out << qMakePair(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    return out;
}

QVariantMap openingRowParams(const QString& year) {
    return {{QStringLiteral("admin"), G.CurrentAdmin}, {QStringLiteral("note"), year + QStringLiteral("年结转")}};
}

// The partner rows up to :y, except those of documents present (yearend_present), per account: the
// balance they carry and their last date.
struct PartnerCarry {
    QString partner, type, date;
    double amount = 0;
};
const char* const kPartnerFold =
    "substr(coalesce(k_rq,''),1,4)<=:y and not exists (select 1 from yearend_present p where p.gl_djh=jxc_ysyfk.gl_djh)";
QList<PartnerCarry> partnerCarries(const QString& year) {
    DataQuery groups(QStringLiteral("ADOConn"));
    groups.setSql(QStringLiteral("select k_ghskh,k_type,max(k_rq) as rq,"
                                 "sum(coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0)) as je "
                                 "from jxc_ysyfk where %1 group by k_ghskh,k_type order by k_type,k_ghskh")
                      .arg(QLatin1String(kPartnerFold)));
    groups.setParams({{QStringLiteral("y"), year}});
    groups.open();
    QList<PartnerCarry> out;
    for (groups.first(); !groups.eof(); groups.next())
        out << PartnerCarry{groups.asString(QStringLiteral("k_ghskh")), groups.asString(QStringLiteral("k_type")),
                            groups.asString(QStringLiteral("rq")), roundStored(groups.asFloat(QStringLiteral("je")))};
    return out;
}

// What both ways write into the settled books: the summary rows, one opening row per partner account
// (the folded rows already gone) with every balance walked again, and the log line.
void writeSettledRows(const QString& year, const QList<YearEndItem>& figures, const QList<PartnerCarry>& carries) {
    const QString today = todayText();
    for (const YearEndItem& it : figures)
        execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (:d,:y,:x,:n,:q,:a)"),
                {{QStringLiteral("d"), today},
                 {QStringLiteral("y"), year},
                 {QStringLiteral("x"), it.item},
                 {QStringLiteral("n"), it.count},
                 {QStringLiteral("q"), it.qty},
                 {QStringLiteral("a"), it.amount}});
    for (const PartnerCarry& c : carries) {
        const QString djlx = c.type == QLatin1String("kh") ? QStringLiteral("YS") : QStringLiteral("YF");
        insertLedgerRows({QStringLiteral("jxc_ysyfk"),
                          QStringLiteral("gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,"
                                         "k_type,k_djlx,k_djtxt,k_note,u_sn,a_name,k_ghskh"),
                          QStringLiteral(":djh,:rq,'',0,0,:je,0,0,1,:t,:djlx,'期初金额',:note,'',:admin,:p"),
                          QString(), QString()},
                {{QStringLiteral("djh"), getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), djlx)},
                 {QStringLiteral("rq"), c.date},
                 {QStringLiteral("je"), c.amount},
                 {QStringLiteral("t"), c.type},
                 {QStringLiteral("djlx"), djlx},
                 {QStringLiteral("note"), year + QStringLiteral("年结转")},
                 {QStringLiteral("admin"), G.CurrentAdmin},
                 {QStringLiteral("p"), c.partner}});
        updateLjje(c.partner, c.type, QString());
    }
    writeLog(year + QStringLiteral("年年终结算"));
}

void checkSettleable(const QString& year) {
    if (year.size() != 4 || year.toInt() <= 0) throw DbError(QStringLiteral("结算年份无效：") + year);
    if (yearSettled(year)) throw DbError(year + QStringLiteral("年已经结算过了，不能重复结算！"));
}

}  // namespace

bool yearSettled(const QString& year) {
    return !getSqlValue(QStringLiteral("select nj_year from jxc_nj where nj_year=:y"), {{QStringLiteral("y"), year}})
                .isEmpty();
}

QList<YearEndItem> yearEndFigures(const QString& year) {
    QList<YearEndItem> out;
    const QVariantMap y{{QStringLiteral("y"), year}};
    DataQuery* q = F_DataModule->QuerySelect;
    for (const YearEndDoc& d : kYearEndDocs) {
        YearEndItem it;
        it.item = QString::fromUtf8(d.item);
        const QString cond = itemCondition(d);
        const QString head = QString::fromLatin1(d.head);
        if (!d.lines) {
            openSelect(QStringLiteral("select count(*) as ds,coalesce(sum(%1),0) as sl,coalesce(sum(%2),0) as je from %3 h where %4")
                           .arg(QString::fromLatin1(d.qty), QString::fromLatin1(d.amount), head, cond),
                       y);
            it.qty = q->asFloat(QStringLiteral("sl"));
        } else {
            openSelect(QStringLiteral("select count(*) as ds,coalesce(sum(%1),0) as je from %2 h where %3")
                           .arg(QString::fromLatin1(d.amount), head, cond),
                       y);
            it.qty = getSqlValue(QStringLiteral("select coalesce(sum(a.%1),0) from %2 a join %3 h on a.gl_djh=h.gl_djh where %4")
                                     .arg(QString::fromLatin1(d.qty), QString::fromLatin1(d.lines), head, cond),
                                 y)
                         .toDouble();
        }
        it.count = q->asInt(QStringLiteral("ds"));
        it.amount = q->asFloat(QStringLiteral("je"));
        q->close();
        it.qty = roundStored(it.qty);
        it.amount = roundStored(it.amount);
        out << it;
    }
    return out;
}

QString settleYearInPlace(const QString& year) {
    checkSettleable(year);
    BooksToItself alone;
    const QString copy = safetyCopy(QStringLiteral("结算前"));
    const QVariantMap y{{QStringLiteral("y"), year}};

    DbTransaction tx;
    // The month-end balances of the settled months would no longer be those of their rows: made again
    // when asked for. Emptied first, so that the fold below marks nothing.
    clearMonthBalances();
    const QList<YearEndItem> figures = yearEndFigures(year);
    execSql(QStringLiteral("delete from jxc_log where ") + QLatin1String(kSettledLog), y);
    for (const SettledTables& t : settledTables()) {
        execSql(QStringLiteral("delete from %1 where %2").arg(t.lines, settledLines(t)), y);
        execSql(QStringLiteral("delete from %1 where %2").arg(t.head, t.cond), y);
    }
    markPresentDocuments(nullptr);
    markGoodsFold(year);
    execSql(QStringLiteral("delete from jxc_goodslist where ") + foldedGoodsRows("f.rn>1"));
    QStringList sets;
    for (const auto& [col, expr] : openingRowColumns()) sets << col + QLatin1Char('=') + expr;
    execSql(QStringLiteral("update jxc_goodslist set %1 where %2").arg(sets.join(QLatin1Char(',')), foldedGoodsRows("f.rn=1")),
            openingRowParams(year));
    execSql(QStringLiteral("drop table yearend_fold"));
    const QList<PartnerCarry> carries = partnerCarries(year);
    execSql(QStringLiteral("delete from jxc_ysyfk where ") + QLatin1String(kPartnerFold), y);
    execSql(QStringLiteral("drop table yearend_present"));
    writeSettledRows(year, figures, carries);
    tx.commit();
    return copy;
}

QString settleYearInNewFile(const QString& year) {
    checkSettleable(year);
    BooksToItself alone;
    const QVariantMap y{{QStringLiteral("y"), year}};
    // The background check of the books reads the old file: it would keep the file from being replaced.
    BooksWatch::instance().stop();
    QList<YearEndItem> figures;
    QList<PartnerCarry> carries;
    // A row is kept unless the settlement's condition holds for it (NULL keeps it, as a delete would).
    auto kept = [](const QString& cond) { return QStringLiteral("not coalesce((%1),0)").arg(cond); };
    return rebuildCurrentFileSet(
        safetyCopyPath(QStringLiteral("结算前")),
        [&](RebuiltFile& file) {
            figures = yearEndFigures(year);
            // The month-end balances of the settled months are made again when asked for.
            for (const QString& t : monthBalanceTableNames()) file.fill(t, QStringLiteral("0"));
            file.fill(QStringLiteral("jxc_log"), kept(QLatin1String(kSettledLog)), y);
            for (const SettledTables& t : settledTables()) {
                file.fill(t.lines, kept(settledLines(t)), y);
                file.fill(t.head, kept(t.cond), y);
            }
            // The documents that stay are read from the new file.
            markPresentDocuments("rebuilt");
            markGoodsFold(year);
            file.fill(QStringLiteral("jxc_goodslist"), QStringLiteral("id not in (select f.id from yearend_fold f where f.n>1 or f.moves>0)"));
            file.add(QStringLiteral("jxc_goodslist"), foldedGoodsRows("f.rn=1"), openingRowColumns(), openingRowParams(year));
            execSql(QStringLiteral("drop table yearend_fold"));
            carries = partnerCarries(year);
            file.fill(QStringLiteral("jxc_ysyfk"), kept(QLatin1String(kPartnerFold)), y);
            execSql(QStringLiteral("drop table yearend_present"));
        },
        [&] { writeSettledRows(year, figures, carries); });
}

QString settleYear(const QString& year) {
    // A server set is settled in place; a file set is written anew with what stays.
    return isServerKey(currentDbFile()) ? settleYearInPlace(year) : settleYearInNewFile(year);
}
