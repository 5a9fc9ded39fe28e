#include "masterdata/goodsops.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "core/dberror.h"
#include "books/numbergate.h"
#include "schema/ledgerrows.h"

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
QString openingRowSql(bool withTph) {
    QString sql = QStringLiteral(
        "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,"
        "gl_dj,gl_sl,gl_zje,gl_lr,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,"
        "gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,gl_note,gl_kc,"
        "gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje%1) "
        "select (select coalesce(max(id),0)+1 from jxc_goodslist),'qc','','',d.g_sn,d.g_name,d.g_jm,d.dw_name,"
        "d.g_jj,d.g_kc,round(coalesce(d.g_jj,0)*coalesce(d.g_kc,0),6),0,'',:admin,"
        "'','',d.ghs_sn,coalesce((select g.ghs_name from jxc_ghsxx g where g.ghs_sn=d.ghs_sn order by g.id limit 1),''),"
        "d.gg_name,d.color_name,d.g_kc,'',"
        "0,'','期初数',d.g_kc,d.g_pjjj,round(coalesce(d.g_pjjj,0)*coalesce(d.g_kc,0),6),'','',0,0%2 "
        "from jxc_goods d where d.g_sn=:sn");
    return sql.arg(withTph ? QStringLiteral(",t_ph") : QString(), withTph ? QStringLiteral(",''") : QString());
}

QString goodsInsertSql(bool withWholesale) {
    QString cols = QStringLiteral(
        "g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
        "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,"
        "hj_name,g_tssp,g_jgpl,g_plpl,g_iszp");
    QString vals = QStringLiteral(
        ":sn,:name,:jm,:jj,:sj,:zdkc,0,:sccs,:bz,:kc,:jj,:jj,0,0,0,"
        ":pjjj,:ghssn,:gcid,:gcsn,:dwname,:ggname,:colorname,0,1,0,0,0,:hyj,"
        ":hjname,:tssp,0,0,:iszp");
    if (withWholesale) {
        cols += QStringLiteral(",g_sj1,g_sj2,g_sj3,g_sj4,g_sj5");
        vals += QStringLiteral(",:sj1,:sj2,:sj3,:sj4,:sj5");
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
      m_opening(std::make_unique<SqlStmt>(m_run->prepare(openingRowSql(options.openingWithTph)))),
      m_supplier(getDefaultGhsSn()) {}

GoodsWriter::~GoodsWriter() = default;

QString goodsFigureRefusal(const GoodsRecord& r) {
    return figureRefusal(QStringLiteral("商品‘%1’").arg(r.sn),
                         {{QStringLiteral("进价"), r.jj}, {QStringLiteral("售价"), r.sj},
                          {QStringLiteral("批发价1"), r.sj1}, {QStringLiteral("批发价2"), r.sj2},
                          {QStringLiteral("批发价3"), r.sj3}, {QStringLiteral("批发价4"), r.sj4},
                          {QStringLiteral("批发价5"), r.sj5}, {QStringLiteral("期初库存"), r.kc},
                          {QStringLiteral("平均进价"), r.pjjj}, {QStringLiteral("库存金额"), r.hyj}});
}

void GoodsWriter::add(const GoodsRecord& given) {
    if (const QString bad = goodsFigureRefusal(given); !bad.isEmpty()) throw DbError(bad);
    // Text goes in cut to its column, as the partners' does.
    GoodsRecord r = given;
    const auto fit = [](const char* col, QString& text) {
        text = fitToColumn(QStringLiteral("jxc_goods"), QString::fromLatin1(col), text);
    };
    fit("g_name", r.name);
    fit("gg_name", r.ggName);
    fit("dw_name", r.dwName);
    fit("color_name", r.colorName);
    fit("hj_name", r.hjName);
    fit("g_sccs", r.sccs);
    fit("g_bz", r.bz);
    QVariantMap p{
        {QStringLiteral("sn"), r.sn},
        {QStringLiteral("name"), r.name},
        {QStringLiteral("jm"), fitToColumn(QStringLiteral("jxc_goods"), QStringLiteral("g_jm"), getPyjm(r.name))},
        {QStringLiteral("jj"), roundStored(r.jj)},
        {QStringLiteral("sj"), roundStored(r.sj)},
        {QStringLiteral("zdkc"), r.zdkc},
        {QStringLiteral("sccs"), r.sccs},
        {QStringLiteral("bz"), r.bz},
        {QStringLiteral("kc"), roundStored(r.kc)},
        {QStringLiteral("pjjj"), roundStored(r.pjjj)},
        {QStringLiteral("ghssn"), m_supplier},
        {QStringLiteral("gcid"), r.gcCid.toInt()},
        {QStringLiteral("gcsn"), r.gcSn},
        {QStringLiteral("dwname"), r.dwName},
        {QStringLiteral("ggname"), r.ggName},
        {QStringLiteral("colorname"), r.colorName},
        {QStringLiteral("hyj"), roundStored(r.hyj)},
        {QStringLiteral("hjname"), r.hjName},
        {QStringLiteral("tssp"), r.tssp ? 1 : 0},
        {QStringLiteral("iszp"), r.iszp ? 1 : 0},
    };
    if (m_options.withWholesale) {
        p.insert(QStringLiteral("sj1"), roundStored(r.sj1));
        p.insert(QStringLiteral("sj2"), roundStored(r.sj2));
        p.insert(QStringLiteral("sj3"), roundStored(r.sj3));
        p.insert(QStringLiteral("sj4"), roundStored(r.sj4));
        p.insert(QStringLiteral("sj5"), roundStored(r.sj5));
    }
    m_goods->bindNamed(p).exec();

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
    m_opening->bindNamed({{QStringLiteral("admin"), G.CurrentAdmin}, {QStringLiteral("sn"), r.sn}}).exec();
}

void addGoods(const GoodsRecord& r, const NewGoodsOptions& options) {
    DbTransaction tx;
    GoodsWriter(options).add(r);
    tx.commit();
}

void renameGoodsCodeInTables(const QString& from, const QString& to) {
    // Every table with a goods-code column, found in the schema so that tables added later (the
    // sales hold lines, working tables) follow too.
    DataQuery tables(QStringLiteral("ADOConn"));
    tables.setSql(QStringLiteral(
        "select m.name from sqlite_master m where m.type='table' and m.name<>'jxc_goods' and "
        "exists (select 1 from pragma_table_info(m.name) c where lower(c.name)='g_sn') order by m.name"));
    tables.open();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QVariantMap p{{QStringLiteral("to"), to}, {QStringLiteral("from"), from}};
    for (tables.first(); !tables.eof(); tables.next()) {
        const QString t = tables.asString(QStringLiteral("name"));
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
