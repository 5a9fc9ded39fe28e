#include "masterdata/goodsops.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "core/dberror.h"
#include "books/numbergate.h"
#include "schema/ledgerrows.h"
#include "security/rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QString goodsCodeProblem(const QString& code) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    bool bad = code == QLatin1String(".") || code == QLatin1String("..");
    for (QChar ch : code) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || forbidden.contains(ch)) {
            bad = true;
            break;
        }
    }
    if (!bad) return QString();
    return QStringLiteral("商品编号不能含有字符 / \\ : * ? \" < > | 或控制字符，也不能是“.”或“..”，请重新输入！");
}

QString goodsPicturePath(const QString& code) {
    if (code.isEmpty() || !goodsCodeProblem(code).isEmpty()) return QString();
    return QDir(G.programDir).filePath(QStringLiteral("picture/") + code + QStringLiteral(".jpg"));
}

bool goodsInBusiness(const QString& code) {
    return !getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where gl_djh<>'' and g_sn=:sn limit 1"),
                        {{QStringLiteral("sn"), code}})
                .isEmpty();
}

namespace {
const QString kOpeningColumns = QStringLiteral(
    "id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,"
    "gl_dj,gl_sl,gl_zje,gl_lr,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,"
    "gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,gl_note,gl_kc,"
    "gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje");

// The opening row of a goods item copied from its jxc_goods row.
QString openingRowSql(bool withTph) {
    return QStringLiteral(
               "insert into jxc_goodslist (%1%2) "
               "select %4,'qc','','',d.g_sn,d.g_name,d.g_jm,d.dw_name,"
               "d.g_jj,d.g_kc,round(coalesce(d.g_jj,0)*coalesce(d.g_kc,0),6),0,'',:admin,"
               "'','',d.ghs_sn,coalesce((select g.ghs_name from jxc_ghsxx g where g.ghs_sn=d.ghs_sn order by g.id limit 1),''),"
               "d.gg_name,d.color_name,d.g_kc,'',"
               "0,'','期初数',d.g_kc,d.g_pjjj,round(coalesce(d.g_pjjj,0)*coalesce(d.g_kc,0),6),'','',0,0%3 "
               "from jxc_goods d where d.g_sn=:sn")
        .arg(kOpeningColumns, withTph ? QStringLiteral(",t_ph") : QString(), withTph ? QStringLiteral(",''") : QString(),
             nextLedgerIdExpr(QStringLiteral("jxc_goodslist")));
}

// The same row from the values just written to jxc_goods (GoodsWriter), bound by position:
// ?1 g_sn ?2 g_name ?3 g_jm ?4 dw_name ?5 g_jj ?6 g_kc ?7 operator ?8 ghs_sn ?9 ghs_name ?10 gg_name
// ?11 color_name ?12 g_pjjj.
QString openingValuesSql(bool withTph) {
    return QStringLiteral(
               "insert into jxc_goodslist (%1%2) "
               "values (%4,'qc','','',?1,?2,?3,?4,"
               "?5,?6,round(coalesce(?5,0)*coalesce(?6,0),6),0,'',?7,'','',?8,?9,?10,?11,?6,'',"
               "0,'','期初数',?6,?12,round(coalesce(?12,0)*coalesce(?6,0),6),'','',0,0%3)")
        .arg(kOpeningColumns, withTph ? QStringLiteral(",t_ph") : QString(), withTph ? QStringLiteral(",''") : QString(),
             nextLedgerIdExpr(QStringLiteral("jxc_goodslist")));
}

// Bound by position: ?1 sn ?2 name ?3 jm ?4 jj ?5 sj ?6 zdkc ?7 sccs ?8 bz ?9 kc ?10 pjjj ?11 ghs_sn
// ?12 gc_cid ?13 gc_sn ?14 dw ?15 gg ?16 color ?17 hyj ?18 hj ?19 tssp ?20 iszp ?21..?25 sj1..sj5.
QString goodsInsertSql(bool withWholesale) {
    QString cols = QStringLiteral(
        "g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
        "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,"
        "hj_name,g_tssp,g_jgpl,g_plpl,g_iszp");
    QString vals = QStringLiteral(
        "?1,?2,?3,?4,?5,?6,0,?7,?8,?9,?4,?4,0,0,0,"
        "?10,?11,?12,?13,?14,?15,?16,0,1,0,0,0,?17,"
        "?18,?19,0,0,?20");
    if (withWholesale) {
        cols += QStringLiteral(",g_sj1,g_sj2,g_sj3,g_sj4,g_sj5");
        vals += QStringLiteral(",?21,?22,?23,?24,?25");
    }
    return QStringLiteral("insert into jxc_goods (") + cols + QStringLiteral(") values (") + vals + QStringLiteral(")");
}
}  // namespace

void insertOpeningRow(const QString& code, bool withTph) {
    execSql(openingRowSql(withTph), {{QStringLiteral("admin"), G.CurrentAdmin}, {QStringLiteral("sn"), code}});
}

GoodsWriter::GoodsWriter(const NewGoodsOptions& options)
    : m_options(options),
      m_run(std::make_unique<SqlRun>()),
      m_goods(std::make_unique<SqlStmt>(m_run->prepare(goodsInsertSql(options.withWholesale)))),
      m_opening(std::make_unique<SqlStmt>(m_run->prepare(openingValuesSql(options.openingWithTph)))),
      m_supplier(getDefaultGhsSn()) {
    // The supplier's name as the opening row of the catalogue's own add finds it.
    m_supplierName = getSqlValue(
        QStringLiteral("select coalesce((select g.ghs_name from jxc_ghsxx g where g.ghs_sn=:s order by g.id limit 1),'')"),
        {{QStringLiteral("s"), m_supplier}});
    const auto size = [](const char* c) { return columnSize(QStringLiteral("jxc_goods"), QString::fromLatin1(c)); };
    m_sizes = {size("g_name"), size("g_jm"), size("dw_name"), size("gg_name"),
               size("color_name"), size("hj_name"), size("g_sccs"), size("g_bz")};
}

GoodsWriter::~GoodsWriter() = default;

QString goodsFigureRefusal(const GoodsRecord& r) {
    return figureRefusal(QStringLiteral("商品‘%1’").arg(r.sn),
                         {{QStringLiteral("进价"), r.jj}, {QStringLiteral("售价"), r.sj},
                          {QStringLiteral("批发价1"), r.sj1}, {QStringLiteral("批发价2"), r.sj2},
                          {QStringLiteral("批发价3"), r.sj3}, {QStringLiteral("批发价4"), r.sj4},
                          {QStringLiteral("批发价5"), r.sj5}, {QStringLiteral("期初库存"), r.kc},
                          {QStringLiteral("平均进价"), r.pjjj}, {QStringLiteral("库存金额"), r.hyj}});
}

void GoodsWriter::add(const GoodsRecord& r) {
    // The refusal is worded only for a figure that is not sane.
    for (const double x : {r.jj, r.sj, r.sj1, r.sj2, r.sj3, r.sj4, r.sj5, r.kc, r.pjjj, r.hyj}) {
        if (saneFigure(x)) continue;
        if (const QString bad = goodsFigureRefusal(r); !bad.isEmpty()) throw DbError(bad);
    }
    // Text goes in cut to its column, as the partners' does.
    const Sizes& z = m_sizes;
    const QString name = fitToSize(r.name, z.name), jm = fitToSize(getPyjm(name), z.jm), dw = fitToSize(r.dwName, z.dw),
                  gg = fitToSize(r.ggName, z.gg), color = fitToSize(r.colorName, z.color);
    const double jj = roundStored(r.jj), kc = roundStored(r.kc), pjjj = roundStored(r.pjjj);
    // The goods row holds what its opening row holds: the value is the average cost times the stock.
    m_goods->bind(r.sn, name, jm, jj, roundStored(r.sj), r.zdkc, fitToSize(r.sccs, z.sccs), fitToSize(r.bz, z.bz), kc,
                  pjjj, m_supplier, r.gcCid.toInt(), r.gcSn, dw, gg, color, roundStored(pjjj * kc), fitToSize(r.hjName, z.hj),
                  r.tssp ? 1 : 0, r.iszp ? 1 : 0);
    if (m_options.withWholesale) {
        int i = 21;
        for (const double x : {r.sj1, r.sj2, r.sj3, r.sj4, r.sj5}) m_goods->bindOne(i++, roundStored(x));
    }
    m_goods->exec();

    if (!m_options.provisionalSn.isEmpty()) {
        const QVariantMap lines{{QStringLiteral("to"), r.sn},
                                {QStringLiteral("from"), m_options.provisionalSn},
                                {QStringLiteral("admin"), G.CurrentAdmin}};
        if (m_options.keepIngredients)
            execSql(QStringLiteral("update jxc_plxx set g_sn=:to where g_sn=:from and a_name=:admin"), lines);
        else
            execSql(QStringLiteral("delete from jxc_plxx where g_sn=:from and a_name=:admin"),
                    {{QStringLiteral("from"), m_options.provisionalSn}, {QStringLiteral("admin"), G.CurrentAdmin}});
    }
    m_opening->bind(r.sn, name, jm, dw, jj, kc, G.CurrentAdmin, m_supplier, m_supplierName, gg, color, pjjj).exec();
}

void addGoods(const GoodsRecord& r, const NewGoodsOptions& options) {
    DbTransaction tx;
    GoodsWriter(options).add(r);
    tx.commit();
}

void renameGoodsCodeInTables(const QString& from, const QString& to) {
    // Every table with a goods-code column, found in the schema so that tables added later (the
    // sales hold lines, working tables) follow too.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QVariantMap p{{QStringLiteral("to"), to}, {QStringLiteral("from"), from}};
    for (const QString& t : tableNames()) {
        if (t == QLatin1String("jxc_goods") || !columnExists(t, QStringLiteral("g_sn"))) continue;
        if (!plain.match(t).hasMatch()) continue;
        // In the stock ledger g_sn leads the clustered key: there the update moves each row (a delete
        // and an insert under the new key), still inside the caller's transaction.
        execSql(QStringLiteral("update ") + t + QStringLiteral(" set g_sn=:to where g_sn=:from"), p);
    }
    execSql(QStringLiteral("update jxc_plxx set pl_gsn=:to where pl_gsn=:from"), p);
}

void deleteGoods(const QString& code) {
    const QVariantMap p{{QStringLiteral("sn"), code}};
    {
        DbTransaction tx;
        execSql(QStringLiteral("delete from jxc_plxx where g_sn=:sn"), p);
        execSql(QStringLiteral("delete from jxc_goodslist where g_sn=:sn"), p);
        execSql(QStringLiteral("delete from jxc_goods where g_sn=:sn"), p);
        tx.commit();
    }
    // A picture left behind would show up on a later goods item given the same code.
    const QString pic = goodsPicturePath(code);
    if (!pic.isEmpty() && QFileInfo::exists(pic)) QFile::remove(pic);
}

PictureRename::PictureRename(const QString& fromCode, const QString& toCode) {
    m_from = goodsPicturePath(fromCode);
    m_to = goodsPicturePath(toCode);
    if (m_from.isEmpty() || m_to.isEmpty() || m_from == m_to || !QFileInfo::exists(m_from)) return;
    // A stale picture under the new code (of goods deleted long ago) gives way.
    if (QFileInfo::exists(m_to) && !QFile::remove(m_to))
        throw DbError(QStringLiteral("照片文件无法替换：") + QDir::toNativeSeparators(m_to));
    if (!QFile::rename(m_from, m_to))
        throw DbError(QStringLiteral("照片文件无法改名：") + QDir::toNativeSeparators(m_from));
    m_moved = true;
}

PictureRename::~PictureRename() {
    if (m_moved && !m_keep) QFile::rename(m_to, m_from);
}


void reopenShared(const QString& queryName) {
    DataQuery* q = F_DataModule->query(queryName);
    if (q->isOpen()) q->open();
}

bool requireGoodsRight(const QString& caller) {
    if (caller == QLatin1String("cgjh_goods_add")) return true;
    return requireRight(QStringLiteral("qtcz"), 1);
}
