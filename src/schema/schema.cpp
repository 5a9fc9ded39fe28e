#include "schema/schema.h"

#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/dialect.h"
#include "core/serverdb.h"
#include "schema/ledgerrows.h"
#include "schema/schemarunner.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

// Every table of an account set, as created for a new or cleared database. The column types are
// written as the books define them and mapped to SQLite when the statement is built:
// numeric(19,6) -> REAL (NUMERIC affinity would turn 49/5 into an integer division),
// bit -> INTEGER NOT NULL DEFAULT 0 (yes/no columns are never NULL; a NULL written into one becomes 0),
// int -> INTEGER, text -> TEXT, varchar(n)/nvarchar(n) kept (text affinity; the width documents the field).
// Every table has the key id, named StatePrimary; the two ledgers instead are stored clustered by their
// key (goods or partner, date, id), so that the rows a backdated document rewrites lie together.

namespace {

struct TableDef {
    const char* name;
    const char* columns;  // "name type, name type, ..." without id
    // Stored WITHOUT ROWID under this primary key (ending in id); id then has no autonumber and
    // every insert gives it (insertLedgerRows).
    const char* clusterKey = nullptr;
};

// In creation order.
const TableDef kTables[] = {
    {"jxc_skin",
     "skin_name varchar(64), a_name varchar(32)"},
    {"jxc_goodsclass",
     "gc_sn varchar(16), gc_name varchar(64), gc_jm varchar(32), gc_pid int, gc_cid int"},
    {"jxc_goods",
     "g_sn varchar(32), g_name varchar(64), g_jm varchar(32), g_jj numeric(19,6), g_sj numeric(19,6), "
     "g_sj1 numeric(19,6), g_sj2 numeric(19,6), g_sj3 numeric(19,6), g_sj4 numeric(19,6), "
     "g_sj5 numeric(19,6), g_zdkc int, g_tjsp bit, g_sccs varchar(64), g_bz varchar(64), "
     "g_kc numeric(19,6), g_scjj numeric(19,6), g_cbj numeric(19,6), g_cgpl int, g_xspl int, "
     "g_jgpl int, g_plpl int, g_jy bit, bl int, g_sptm varchar(64), g_pjjj numeric(19,6), "
     "g_zbq varchar(64), g_dzll numeric(19,6), g_hyj numeric(19,6), g_tj numeric(19,6), g_tjqx bit, "
     "g_ks varchar(32), g_js varchar(32), g_dxdz bit, g_updatepos varchar(64), g_iszp bit, "
     "g_zpjf numeric(19,6), g_zpck varchar(8), g_clxs numeric(19,6), g_yjlx varchar(64), "
     "g_tym varchar(64), g_sy bit, g_tcje numeric(19,6), g_bzq numeric(19,6), g_tclb int, "
     "g_tc numeric(19,6), g_tssp bit, g_tsjf numeric(19,6), gc_cid int, gc_sn varchar(16), "
     "dw_name varchar(64), gg_name varchar(64), color_name varchar(64), gg_jm varchar(64), "
     "color_jm varchar(64), hj_name varchar(64), ghs_sn varchar(8)"},
    {"jxc_color",
     "color_sn varchar(8), color_name varchar(64), color_jm varchar(64), color_date varchar(32), "
     "color_click int"},
    {"jxc_dw",
     "dw_sn varchar(8), dw_name varchar(64)"},
    {"jxc_ggxh",
     "gg_sn varchar(8), gg_name varchar(64)"},
    {"jxc_ghsxx",
     "ghs_sn varchar(8), ghs_name varchar(128), ghs_jm varchar(128), ghs_lxr varchar(32), "
     "ghs_tele varchar(64), ghs_address varchar(128), ghs_note text, ghs_lwje numeric(19,6), "
     "ghs_default bit, ghs_pl int, ghs_forbid bit, ghs_lwje2 numeric(19,6), gt_name varchar(32), "
     "z_name varchar(32)"},
    {"jxc_import",
     "i_fieldid varchar(32), i_fieldname varchar(32), i_tablename varchar(32)"},
    {"jxc_importchk",
     "i_fieldid varchar(32), i_excelfield varchar(64), i_sele bit, i_image int"},
    {"jxc_importdata",
     "id_exceldata varchar(128), id_status varchar(64), id_sele bit, id_image int"},
    {"jxc_ghstype",
     "gt_sn varchar(8), gt_name varchar(32), gt_default bit"},
    {"jxc_zone",
     "z_sn varchar(8), z_name varchar(32), z_default bit"},
    {"jxc_khxx",
     "kh_sn varchar(8), kh_name varchar(128), kh_jm varchar(128), kh_lxr varchar(32), "
     "kh_tele varchar(64), kh_address varchar(128), kh_note nvarchar(200), kh_lwje numeric(19,6), "
     "kh_default bit, kh_pl int, kh_forbid bit, kh_uname nvarchar(200), kh_usn varchar(200), "
     "kt_sn varchar(8), kt_name varchar(32), z_name varchar(32)"},
    {"jxc_khtype",
     "kt_sn varchar(8), kt_name varchar(32), kt_default bit"},
    {"jxc_admin",
     "a_sn varchar(8), a_name varchar(32), r_sn varchar(8), a_zreoje numeric(19,6), a_pwd varchar(128), "
     "a_fdmc varchar(64)"},
    {"jxc_company",
     "c_sn varchar(8), c_name varchar(32), c_jc varchar(32), c_tele varchar(32), "
     "c_address varchar(128)"},
    {"jxc_goodslist",
     "gl_flag varchar(8), gl_djh varchar(16), gl_kdrq varchar(32), g_sn varchar(32), "
     "g_name varchar(64), g_jm varchar(32), dw_name varchar(64), gl_dj numeric(19,6), "
     "gl_sl numeric(19,6), gl_dzl numeric(19,6), gl_zje numeric(19,6), gl_lr numeric(19,6), "
     "gl_kc numeric(19,6), gl_pjjj numeric(19,6), gl_kczje numeric(19,6), gl_sqsl numeric(19,6), "
     "gl_sqje numeric(19,6), gl_checker varchar(32), gl_chkrq varchar(16), u_name varchar(32), "
     "a_name varchar(32), ck_sn varchar(8), ck_name varchar(64), ghs_sn varchar(8), "
     "ghs_name varchar(64), gg_name varchar(64), color_name varchar(64), gl_sysl numeric(19,6), "
     "gl_fdmc varchar(64), gl_note varchar(200), gl_dqkc numeric(19,6), t_ph varchar(64), "
     "t_zp varchar(8), t_scrq varchar(16), g_xlh text",
     "g_sn, gl_kdrq, id"},
    {"jxc_jhsp",
     "gl_djh varchar(16), jh_dj numeric(19,6), jh_sl numeric(19,6), jh_zje numeric(19,6), "
     "g_sn varchar(32), a_name varchar(32), t_ph varchar(64), t_scrq varchar(16), g_xlh text"},
    {"jxc_jhd",
     "gl_djh varchar(16), ghs_sn varchar(8), ck_sn varchar(8), j_jhrq varchar(16), "
     "j_yfje numeric(19,6), j_sfje numeric(19,6), u_sn varchar(8), j_note varchar(200), "
     "a_name varchar(32), j_status int, j_checker varchar(32), j_chkrq varchar(16), "
     "j_yhje numeric(19,6), j_th int, j_jsfs int"},
    {"jxc_tempspxf",
     "g_sn varchar(32), ts_dj numeric(19,6), ts_sl numeric(19,6), ts_zje numeric(19,6), "
     "a_name varchar(32), ts_dzl numeric(19,6), ts_zhdj numeric(19,6), ts_note varchar(200), "
     "ghs_sn varchar(8), t_ph varchar(64), t_zp varchar(8), t_scrq varchar(16), hy_sn varchar(8), "
     "g_xlh text"},
    {"jxc_thd",
     "gl_djh varchar(16), ghs_sn varchar(8), ck_sn varchar(8), th_thrq varchar(16), "
     "th_yfje numeric(19,6), th_sfje numeric(19,6), u_sn varchar(8), th_note varchar(200), "
     "th_status int, th_checker varchar(32), th_chkrq varchar(16), th_jsfs int, a_name varchar(32), "
     "th_qk bit"},
    {"jxc_thsp",
     "gl_djh varchar(16), g_sn varchar(32), th_dj numeric(19,6), th_sl numeric(19,6), "
     "th_zje numeric(19,6), a_name varchar(32), t_ph varchar(64), t_scrq varchar(16), g_xlh text"},
    {"jxc_log",
     "log_time varchar(32), a_name varchar(32), log_note varchar(200)"},
    {"jxc_lsxssp",
     "gl_djh varchar(16), g_sn varchar(32), ls_dj numeric(19,6), ls_sl numeric(19,6), "
     "ls_zje numeric(19,6), a_name varchar(32), ls_dzl numeric(19,6), ls_zhje numeric(19,6), "
     "ls_dhdj numeric(19,6), ls_dhbz int, ghs_sn varchar(8), gl_djh2 varchar(16), t_ph varchar(64), "
     "t_zp varchar(8), t_scrq varchar(16), ls_ygmc varchar(64), g_xlh text"},
    {"jxc_lsxsd",
     "gl_djh varchar(16), kh_sn varchar(8), ck_sn varchar(8), ls_xsrq varchar(32), "
     "ls_yfje numeric(19,6), ls_sfje numeric(19,6), u_sn varchar(8), ls_note varchar(200), "
     "ls_status int, ls_checker varchar(32), ls_chkrq varchar(16), ls_jsfs int, a_name varchar(32), "
     "gl_djh2 varchar(16), ls_yhje numeric(19,6), ls_th int, ls_qk bit, ls_fdmc varchar(32)"},
    {"jxc_xsthsp",
     "gl_djh varchar(16), g_sn varchar(32), th_dj numeric(19,6), th_sl numeric(19,6), "
     "th_zje numeric(19,6), a_name varchar(20), th_dzl numeric(19,6), th_zhje numeric(19,6), "
     "t_ph varchar(64), t_scrq varchar(16), g_xlh text"},
    {"jxc_xsthd",
     "gl_djh varchar(16), kh_sn varchar(8), ck_sn varchar(8), th_xsrq varchar(32), "
     "th_yfje numeric(19,6), th_sfje numeric(19,6), u_sn varchar(8), th_note varchar(200), "
     "th_status int, th_checker varchar(32), th_chkrq varchar(16), th_jsfs int, a_name varchar(32), "
     "th_qk bit, th_zt varchar(32), th_fdmc varchar(50), th_lr numeric(19,6)"},
    {"jxc_backup",
     "back_auto bit, back_sj int, back_path varchar(200), back_exit bit"},
    {"jxc_nj",
     "nj_jsrq varchar(16), nj_year varchar(4), nj_xm varchar(32), nj_ds int, nj_sl numeric(19,6), "
     "nj_je numeric(19,6)"},
    {"jxc_role",
     "r_sn varchar(8), r_name varchar(32), cggl varchar(64), xsgl varchar(64), kcgl varchar(64), "
     "wlzk varchar(64), tjgl varchar(64), rcgl varchar(64), qtcz varchar(64)"},
    {"jxc_mryt",
     "mr_ts text, mr_state varchar(1), mr_rq varchar(16)"},
    {"jxc_xtcs",
     "cs_cgdj int, cs_xsdj int, cs_xgdj bit, cs_kc bit, cs_ysdh bit, cs_spbh bit, cs_ct bit, "
     "cs_xt bit, cs_cgyh int, cs_xsyh int, cs_shdj bit, cs_shtc bit, cs_xjyh bit, cs_cbjs int, "
     "cs_xsws int, cs_pyjm bit, cs_zjbj bit, cs_ys bit, cs_huojia bit, cs_chandi bit, "
     "cs_ts varchar(64), cs_tx bit, cs_mryt bit, cs_posfkws int, cs_posblur bit, cs_poshooktoday bit, "
     "cs_barcode bit, cs_barunique bit, cs_zerocost bit, cs_possk bit, cs_xsjgts int, cs_djsh int, "
     "cs_employ bit, cs_employts int, cs_employdate varchar(20), cs_activate bit, cs_activatets int, "
     "cs_djzddy bit, cs_djzddysl int, cs_tmzdsc bit, cs_tmtype int, cs_tmscff int, cs_posrq bit"},
    {"jxc_dept",
     "de_sn varchar(8), de_name nvarchar(16)"},
    {"jxc_ysyfk",
     "gl_djh varchar(16), k_rq varchar(32), k_fkfs varchar(32), k_yfje numeric(19,6), "
     "k_sfje numeric(19,6), k_qcje numeric(19,6), k_yhje numeric(19,6), k_ljje numeric(19,6), "
     "k_flag int, k_type varchar(4), k_djlx varchar(4), k_djtxt varchar(16), k_note varchar(200), "
     "u_sn varchar(8), a_name varchar(32), k_ghskh varchar(8)",
     "k_ghskh, k_type, k_rq, id"},
    {"jxc_plxx",
     "g_sn varchar(32), pl_gsn varchar(32), pl_sl numeric(19,6), pl_note varchar(200), "
     "a_name varchar(32)"},
    {"jxc_hjxx",
     "hj_sn varchar(8), hj_name varchar(64), hj_wz varchar(32), hj_flag varchar(1)"},
    {"jxc_scrkd",
     "gl_djh varchar(16), ghs_sn varchar(8), de_sn varchar(8), ck_sn varchar(8), sc_rq varchar(16), "
     "sc_yfje numeric(19,6), sc_sfje numeric(19,6), sc_status int, sc_checker varchar(32), "
     "sc_chkrq varchar(16), sc_flag int, u_sn varchar(8), sc_note varchar(200), a_name varchar(32), "
     "sc_sn2 varchar(16), sc_yhje numeric(19,6)"},
    {"jxc_scrksp",
     "gl_djh varchar(16), sc_dj numeric(19,6), sc_sl numeric(19,6), sc_zje numeric(19,6), sc_flag int, "
     "g_sn varchar(32), a_name varchar(32), t_ph varchar(64), t_scrq varchar(16), g_xlh text"},
    {"jxc_bmlyd",
     "gl_djh varchar(16), ck_sn varchar(8), de_sn varchar(8), ly_rq varchar(20), ly_sl numeric(19,6), "
     "ly_zje numeric(19,6), ly_checker varchar(32), ly_chkrq varchar(16), ly_status int, "
     "u_sn varchar(8), ly_note varchar(200), a_name varchar(32)"},
    {"jxc_bmlysp",
     "gl_djh varchar(16), g_sn varchar(32), ly_sl numeric(19,6), ly_dj numeric(19,6), "
     "ly_zje numeric(19,6), ly_flag int, a_name varchar(32), t_ph varchar(64), t_scrq varchar(16), "
     "g_xlh text"},
    {"jxc_kcpd",
     "gl_djh varchar(16), pd_sl numeric(19,6), kc_sl numeric(19,6), pd_rq varchar(16), pd_status int, "
     "pd_note varchar(200), pd_checker varchar(32), pd_chkrq varchar(16), a_name varchar(32)"},
    {"jxc_kcpdsp",
     "gl_djh varchar(16), g_sn varchar(32), pd_sl numeric(19,6), kc_sl numeric(19,6), "
     "a_name varchar(32)"},
    {"jxc_jxchz",
     "g_sn varchar(32), hz_kc numeric(19,6), hz_kczje numeric(19,6), hz_rksl numeric(19,6), "
     "hz_rkzje numeric(19,6), hz_cksl numeric(19,6), hz_ckzje numeric(19,6), hz_glkc numeric(19,6), "
     "hz_glkczje numeric(19,6), a_name varchar(32)"},
    {"jxc_khbj",
     "g_sn varchar(32), kh_sn varchar(8), kb_dj numeric(19,6), kb_date varchar(16), "
     "kb_note varchar(32), a_name varchar(32)"},
};

// The hold table mirrors the sales line table, plus the kind of document on hold.
const TableDef kHoldTable = {
    "jxc_lsxssptemp",
    "gl_djh varchar(16), g_sn varchar(32), ls_dj numeric(19,6), ls_sl numeric(19,6), ls_zje numeric(19,6), "
    "a_name varchar(32), ls_dzl numeric(19,6), ls_zhje numeric(19,6), ls_dhdj numeric(19,6), ls_dhbz int, "
    "ghs_sn varchar(8), gl_djh2 varchar(16), t_ph varchar(64), t_zp varchar(8), t_scrq varchar(16), "
    "ls_ygmc varchar(64), g_xlh text, ls_flag varchar(8)"};

// Indexes for the lookups the windows and the ledger make; they change no result.
struct IndexDef {
    const char* table;
    const char* columns;
    const char* name = nullptr;   // given with a partial index; otherwise made from the columns
    const char* where = nullptr;  // a partial index: only the rows this condition holds for
    bool unique = false;
};
const IndexDef kIndexes[] = {
    {"jxc_goods", "g_sn"},
    {"jxc_ghsxx", "ghs_sn"},
    {"jxc_khxx", "kh_sn"},
    // the ledger is walked per goods in (gl_kdrq, id) order along its key; looked up by id and by document
    {"jxc_goodslist", "id", kLedgerIdIndex, nullptr, true},
    // a document's rows, and its last row (the un-audit guard) without sorting them
    {"jxc_goodslist", "gl_djh, id", "ix_jxc_goodslist_gl_djh"},
    // by kind and date (the stock-take guard, the period statistics); it carries the quantity, amount and
    // profit, since a period's rows lie spread over every goods item's part of the clustered table
    {"jxc_goodslist", "gl_flag, gl_kdrq, gl_sl, gl_zje, gl_lr", kPeriodIndex},
    // the purchase history of one goods (its average cost after a purchase is un-audited), read from the
    // index alone; partial, so that no other ledger query is planned over it
    {"jxc_goodslist", "g_sn, gl_flag, gl_sl, gl_zje", kPurchaseHistoryIndex, kPurchaseHistoryWhere},
    // one partner's rows over a period (the statements of account): without it a busy customer's year
    // is read from every partner's rows of that year
    {"jxc_goodslist", "ghs_sn, gl_kdrq"},
    {"jxc_jhd", "gl_djh"},
    // one document per number, whichever workstation drew it (not made where an older set holds twins)
    {"jxc_jhd", "gl_djh", "ux_jxc_jhd_number", nullptr, true},
    {"jxc_thd", "gl_djh", "ux_jxc_thd_number", nullptr, true},
    {"jxc_lsxsd", "gl_djh", "ux_jxc_lsxsd_number", nullptr, true},
    {"jxc_xsthd", "gl_djh", "ux_jxc_xsthd_number", nullptr, true},
    {"jxc_scrkd", "gl_djh", "ux_jxc_scrkd_number", nullptr, true},
    {"jxc_bmlyd", "gl_djh", "ux_jxc_bmlyd_number", nullptr, true},
    {"jxc_kcpd", "gl_djh", "ux_jxc_kcpd_number", nullptr, true},
    // each kind's headers by date: tab 3 and the lists read one period's documents, then their lines
    {"jxc_jhd", "j_jhrq"},
    {"jxc_thd", "th_thrq"},
    {"jxc_lsxsd", "ls_xsrq"},
    {"jxc_xsthd", "th_xsrq"},
    {"jxc_scrkd", "sc_rq"},
    {"jxc_bmlyd", "ly_rq"},
    {"jxc_jhsp", "gl_djh"},
    {"jxc_jhsp", "g_sn"},
    {"jxc_thd", "gl_djh"},
    {"jxc_thsp", "gl_djh"},
    {"jxc_thsp", "g_sn"},
    {"jxc_lsxsd", "gl_djh"},
    {"jxc_lsxssp", "gl_djh"},
    {"jxc_lsxssp", "g_sn"},
    {"jxc_xsthd", "gl_djh"},
    {"jxc_xsthsp", "gl_djh"},
    {"jxc_xsthsp", "g_sn"},
    {"jxc_scrkd", "gl_djh"},
    {"jxc_scrksp", "gl_djh"},
    {"jxc_bmlyd", "gl_djh"},
    {"jxc_bmlysp", "gl_djh"},
    {"jxc_kcpd", "gl_djh"},
    {"jxc_kcpd", "pd_rq"},
    {"jxc_kcpdsp", "gl_djh"},
    {"jxc_tempspxf", "a_name"},
    {"jxc_ysyfk", "id", nullptr, nullptr, true},
    {"jxc_ysyfk", "gl_djh"},
    {"jxc_plxx", "g_sn"},
    {"jxc_khbj", "kh_sn, g_sn"},
    {"jxc_lsxssptemp", "a_name"},
};

// On a server: money and quantities stay binary doubles (double precision) so every figure is the same
// bit for bit; text compares and sorts by bytes (collate "C"), as SQLite's does; yes/no columns and key
// columns turn a NULL into their default in a trigger (SQLite's "on conflict replace").
QString serverType(const QString& bookType) {
    if (bookType == QLatin1String("numeric(19,6)")) return QStringLiteral("double precision");
    if (bookType == QLatin1String("bit")) return QStringLiteral("integer not null default 0");
    if (bookType == QLatin1String("int")) return QStringLiteral("integer");
    if (bookType == QLatin1String("text")) return QStringLiteral("text collate \"C\"");
    if (bookType.startsWith(QLatin1String("nvarchar"))) return bookType.mid(1) + QStringLiteral(" collate \"C\"");
    if (bookType.startsWith(QLatin1String("varchar"))) return bookType + QStringLiteral(" collate \"C\"");
    return bookType;
}

QString sqlType(const QString& bookType) {
    if (bookType == QLatin1String("numeric(19,6)")) return QStringLiteral("REAL");
    if (bookType == QLatin1String("bit")) return QStringLiteral("INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0");
    if (bookType == QLatin1String("int")) return QStringLiteral("INTEGER");
    if (bookType == QLatin1String("text")) return QStringLiteral("TEXT");
    return bookType;  // varchar(n), nvarchar(n)
}

QStringList clusterKeyColumns(const TableDef& t) {
    return t.clusterKey ? QString::fromUtf8(t.clusterKey).split(QStringLiteral(", ")) : QStringList();
}

QString serverCreateStatement(const TableDef& t, bool ifNotExists) {
    const QStringList key = clusterKeyColumns(t);
    QStringList defs{key.isEmpty() ? QStringLiteral("id bigint generated by default as identity primary key")
                                   : QStringLiteral("id bigint not null")};
    for (const QString& c : QString::fromUtf8(t.columns).split(QStringLiteral(", "))) {
        const int sp = c.indexOf(QLatin1Char(' '));
        QString def = c.left(sp) + QLatin1Char(' ') + serverType(c.mid(sp + 1));
        if (key.contains(c.left(sp))) def += QStringLiteral(" not null default ''");
        defs << def;
    }
    if (!key.isEmpty()) defs << QStringLiteral("primary key (%1)").arg(key.join(QStringLiteral(", ")));
    return QStringLiteral("create table %1%2 (%3)")
        .arg(ifNotExists ? QStringLiteral("if not exists ") : QString(), QString::fromUtf8(t.name), defs.join(QStringLiteral(", ")));
}

// The trigger that gives a NULL written into a yes/no or key column that column's default, or "".
QString serverFillTrigger(const TableDef& t) {
    const QStringList key = clusterKeyColumns(t);
    QStringList sets;
    for (const QString& c : QString::fromUtf8(t.columns).split(QStringLiteral(", "))) {
        const int sp = c.indexOf(QLatin1Char(' '));
        const QString col = c.left(sp);
        if (c.mid(sp + 1) == QLatin1String("bit")) sets << QStringLiteral("new.%1:=coalesce(new.%1,0);").arg(col);
        else if (key.contains(col)) sets << QStringLiteral("new.%1:=coalesce(new.%1,'');").arg(col);
    }
    if (sets.isEmpty()) return {};
    const QString name = QString::fromUtf8(t.name);
    return QStringLiteral("create or replace function %1_fill() returns trigger language plpgsql as $f$begin %2 return new; end$f$;"
                          " drop trigger if exists fill on %1;"
                          " create trigger fill before insert or update on %1 for each row execute function %1_fill();")
        .arg(name, sets.join(QLatin1Char(' ')));
}

// `name` overrides the table's name (a clustered copy is built under another name, then renamed).
QString createStatement(const TableDef& t, bool ifNotExists = false, const QString& name = QString()) {
    const QStringList key = clusterKeyColumns(t);
    QStringList defs{key.isEmpty() ? QStringLiteral("id INTEGER CONSTRAINT StatePrimary PRIMARY KEY AUTOINCREMENT")
                                   : QStringLiteral("id INTEGER NOT NULL")};
    const QStringList cols = QString::fromUtf8(t.columns).split(QStringLiteral(", "));
    for (const QString& c : cols) {
        const int sp = c.indexOf(QLatin1Char(' '));
        QString def = c.left(sp) + QLatin1Char(' ') + sqlType(c.mid(sp + 1));
        // A key column cannot hold NULL: a row written without it gets '' (sorting before every date).
        if (key.contains(c.left(sp))) def += QStringLiteral(" NOT NULL ON CONFLICT REPLACE DEFAULT ''");
        defs << def;
    }
    if (!key.isEmpty()) defs << QStringLiteral("CONSTRAINT StatePrimary PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    return QStringLiteral("create table %1%2 (%3)%4")
        .arg(ifNotExists ? QStringLiteral("if not exists ") : QString(),
             name.isEmpty() ? QString::fromUtf8(t.name) : name, defs.join(QStringLiteral(", ")),
             key.isEmpty() ? QString() : QStringLiteral(" without rowid"));
}


const QString E = QStringLiteral("");  // empty text (not NULL), as the seeds write it

void seed(SchemaRunner& x, const QString& table) {
    if (table == QLatin1String("jxc_skin")) {
        x.insert("jxc_skin", "skin_name,a_name", {"iMaginary", "admin"});
    } else if (table == QLatin1String("jxc_goodsclass")) {
        x.insert("jxc_goodsclass", "gc_name,gc_pid,gc_cid,gc_sn,gc_jm", {"所有类别", 0, 1, E, "SYLB"});
        x.insert("jxc_goodsclass", "gc_name,gc_pid,gc_cid,gc_sn,gc_jm", {"默认类别", 1, 2, "1000", "MRLB"});
    } else if (table == QLatin1String("jxc_goods")) {
        // the balancing goods of rounding and discount lines; disabled so no window lists it
        x.insert("jxc_goods",
                 "g_sn,g_name,g_jm,g_bz,g_jy,ghs_sn,gc_cid,g_dzll,"
                 "g_sccs,g_sptm,gc_sn,dw_name,gg_name,color_name,hj_name,"
                 "g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_zdkc,g_tjsp,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,"
                 "g_pjjj,g_hyj,g_tj,g_tjqx,g_dxdz,g_iszp,g_zpjf",
                 {"00000000", "优惠商品", "YHSP", "在销售或进货有优惠时,平衡商品总额!", 1, "100001", 2, 1.0,
                  E, E, E, E, E, E, E,
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0, 0.0, 0, 0,
                  0.0, 0.0, 0.0, 0, 0, 0, 0.0});
    } else if (table == QLatin1String("jxc_color")) {
        const char* cols = "color_sn,color_name,color_jm,color_date,color_click";
        x.insert("jxc_color", cols, {"100001", "红色", "FXG", "2012-01-01", 0});
        x.insert("jxc_color", cols, {"100002", "蓝色", "MKE B", "2012-01-01", 0});
    } else if (table == QLatin1String("jxc_dw")) {
        x.insert("jxc_dw", "dw_sn,dw_name", {"100001", "台"});
        x.insert("jxc_dw", "dw_sn,dw_name", {"100002", "套"});
    } else if (table == QLatin1String("jxc_ggxh")) {
        x.insert("jxc_ggxh", "gg_sn,gg_name", {"100001", "华硕"});
        x.insert("jxc_ggxh", "gg_sn,gg_name", {"100002", "捷波"});
    } else if (table == QLatin1String("jxc_import")) {
        // captions expected in imported workbooks
        static const char* const rows[][3] = {
            {"g_sn", "商品编号", "jxc_goods"},        {"g_name", "商品名称", "jxc_goods"},
            {"dw_name", "单位", "jxc_goods"},         {"gg_name", "规格型号", "jxc_goods"},
            {"color_name", "颜色", "jxc_goods"},      {"g_jj", "预设进价", "jxc_goods"},
            {"g_sj", "预设售价", "jxc_goods"},        {"g_pjjj", "成本均价", "jxc_goods"},
            {"g_hyj", "成本总额", "jxc_goods"},       {"g_kc", "期初库存", "jxc_goods"},
            {"g_zdkc", "最低库存", "jxc_goods"},      {"g_sccs", "生产厂商", "jxc_goods"},
            {"g_bz", "备注", "jxc_goods"},            {"ghs_name", "供货商名称", "jxc_ghsxx"},
            {"ghs_lxr", "联系人", "jxc_ghsxx"},       {"ghs_tele", "联系电话", "jxc_ghsxx"},
            {"gt_name", "供货商类型", "jxc_ghsxx"},   {"z_name", "所属地区", "jxc_ghsxx"},
            {"ghs_address", "联系地址", "jxc_ghsxx"}, {"ghs_note", "备注", "jxc_ghsxx"},
            {"kh_name", "客户名称", "jxc_khxx"},      {"kh_lxr", "联系人", "jxc_khxx"},
            {"kh_tele", "联系电话", "jxc_khxx"},      {"kt_name", "客户类型", "jxc_khxx"},
            {"z_name", "所属地区", "jxc_khxx"},       {"kh_address", "联系地址", "jxc_khxx"},
            {"kh_note", "备注", "jxc_khxx"},
        };
        for (const auto& r : rows)
            x.insert("jxc_import", "i_fieldid,i_fieldname,i_tablename",
                     {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    } else if (table == QLatin1String("jxc_ghsxx")) {
        x.insert("jxc_ghsxx",
                 "ghs_sn,ghs_name,ghs_jm,ghs_note,ghs_default,ghs_lwje,ghs_pl,ghs_forbid,ghs_lwje2,"
                 "ghs_lxr,ghs_tele,ghs_address,gt_name,z_name",
                 {"100001", "普通供货商", "PTGHS", "普通供货商为一些零碎的,不固定的商品供货商", 1, 0.0, 0, 0, 0.0,
                  E, E, E, E, E});
    } else if (table == QLatin1String("jxc_ghstype")) {
        const char* cols = "gt_sn,gt_name,gt_default";
        x.insert("jxc_ghstype", cols, {"100001", "A级供货商", 0});
        x.insert("jxc_ghstype", cols, {"100002", "B级供货商", 0});
        x.insert("jxc_ghstype", cols, {"100003", "C级供货商", 0});
    } else if (table == QLatin1String("jxc_zone")) {
        const char* cols = "z_sn,z_name,z_default";
        x.insert("jxc_zone", cols, {"100001", "省会地区", 0});
        x.insert("jxc_zone", cols, {"100002", "地市区域", 0});
        x.insert("jxc_zone", cols, {"100003", "其他区域", 0});
    } else if (table == QLatin1String("jxc_khxx")) {
        x.insert("jxc_khxx",
                 "kh_sn,kh_name,kh_jm,kh_default,kh_lwje,kh_pl,kh_forbid,kt_name,kt_sn,kh_uname,kh_usn,"
                 "kh_lxr,kh_tele,kh_address,kh_note,z_name",
                 {"100001", "普通客户", "PTKH", 1, 0.0, 0, 0, "零级(零售客户)", "1000", "默认员工,", "100001,",
                  E, E, E, E, E});
    } else if (table == QLatin1String("jxc_khtype")) {
        const char* cols = "kt_sn,kt_name,kt_default";
        x.insert("jxc_khtype", cols, {"1000", "零级(零售客户)", 0});
        x.insert("jxc_khtype", cols, {"1001", "一级", 0});
        x.insert("jxc_khtype", cols, {"1002", "二级", 0});
        x.insert("jxc_khtype", cols, {"1003", "三级", 0});
        x.insert("jxc_khtype", cols, {"1004", "四级", 0});
        x.insert("jxc_khtype", cols, {"1005", "五级", 0});
    } else if (table == QLatin1String("jxc_admin")) {
        x.insert("jxc_admin", "a_sn,a_name,r_sn,a_pwd,a_zreoje", {"100001", "admin", "100001", E, 0.0});
    } else if (table == QLatin1String("jxc_company")) {
        x.insert("jxc_company", "c_sn,c_name,c_jc,c_tele",
                 {"100001", "深圳市Tenlor科技有限公司", "Velmar软件", "0755-12345678"});
    } else if (table == QLatin1String("jxc_role")) {
        const QString all(32, QLatin1Char('1'));
        x.insert("jxc_role", "r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz",
                 {"100001", "系统管理员", all, all, all, all, all, all, all});
    } else if (table == QLatin1String("jxc_mryt")) {
        const QString tips = QStringLiteral(
            "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有操作员的编号，"
            "如果同时登录可能会造成单据号的重复。"
            "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。"
            "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。"
            "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。"
            "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。"
            "系统对商品成本价，采用加权平均算法! ");
        x.insert("jxc_mryt", "mr_state,mr_rq,mr_ts", {"0", "2011-1-1", tips});
    } else if (table == QLatin1String("jxc_dept")) {
        x.insert("jxc_dept", "de_sn,de_name", {"100001", "生产部"});
        x.insert("jxc_dept", "de_sn,de_name", {"100002", "设备部"});
        x.insert("jxc_dept", "de_sn,de_name", {"100003", "工程部"});
        x.insert("jxc_dept", "de_sn,de_name", {"100004", "其他部门"});
    } else if (table == QLatin1String("jxc_hjxx")) {
        x.insert("jxc_hjxx", "hj_sn,hj_name,hj_wz,hj_flag", {"100001", "默认货架", "默认位置", "1"});
    } else if (table == QLatin1String("jxc_xtcs")) {
        // the default settings; cs_employdate empty: the first login's upgrade only records its date
        x.insert("jxc_xtcs",
                 "cs_cgdj,cs_xsdj,cs_xgdj,cs_kc,cs_ysdh,cs_spbh,cs_ct,cs_xt,cs_cgyh,cs_xsyh,"
                 "cs_shdj,cs_shtc,cs_xjyh,cs_cbjs,cs_xsws,cs_pyjm,cs_zjbj,cs_ys,cs_huojia,cs_chandi,"
                 "cs_ts,cs_tx,cs_mryt,cs_posfkws,cs_posblur,cs_poshooktoday,cs_barcode,cs_barunique,cs_zerocost,"
                 "cs_possk,cs_xsjgts,cs_djsh,cs_employ,cs_employts,cs_employdate,cs_activate,cs_activatets,"
                 "cs_djzddy,cs_djzddysl,cs_tmzdsc,cs_tmtype,cs_tmscff,cs_posrq",
                 {0, 1, 1, 1, 0, 1, 1, 1, 0, 0,
                  0, 0, 0, 0, 2, 0, 1, 0, 0, 0,
                  E, 1, 1, 0, 0, 0, 0, 0, 0,
                  1, 0, 0, 0, 0, E, 0, 1,
                  0, 0, 0, 0, 0, 0});
    }
}

const TableDef* findTable(const QString& name) {
    for (const TableDef& t : kTables)
        if (name == QLatin1String(t.name)) return &t;
    if (name == QLatin1String(kHoldTable.name)) return &kHoldTable;
    return nullptr;
}

QString indexName(const IndexDef& ix) {
    if (ix.name) return QString::fromUtf8(ix.name);
    QString suffix = QString::fromUtf8(ix.columns);
    suffix.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('_'));
    return QStringLiteral("ix_%1_%2").arg(QString::fromUtf8(ix.table), suffix);
}

void createIndexes(SchemaRunner& x, const TableDef& t) {
    // A server's ledger ids come from a sequence (several desks book at once).
    if (x.server() && t.clusterKey) x.raw(syncLedgerIdSequenceSql(QString::fromUtf8(t.name)));
    for (const IndexDef& ix : kIndexes) {
        if (qstrcmp(ix.table, t.name) != 0) continue;
        const QString cols = QString::fromUtf8(ix.columns);
        const QString name = indexName(ix);
        // An index an older release made under this name with other columns is made again.
        const QStringList had = x.server() ? QStringList() : x.column(
            QStringLiteral("select group_concat(name,', ') from (select name from pragma_index_info(?) order by seqno)"), 0,
            {name});
        if (!had.isEmpty() && !had.first().isEmpty() && had.first() != cols) x.exec(QStringLiteral("drop index ") + name);
        // A unique index over rows an older release let twins into is left unmade: the checker names them.
        if (ix.unique) {
            const bool made = x.server() ? !x.column(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() "
                                                                    "and indexname=?"), 0, {name.toLower()}).isEmpty()
                                         : (!had.isEmpty() && had.first() == cols);
            if (made) continue;
            if (!x.column(QStringLiteral("select 1 from %1 group by %2 having count(*)>1 limit 1").arg(QString::fromUtf8(ix.table), cols), 0)
                     .isEmpty())
                continue;
        }
        QString sql = QStringLiteral("create %1index if not exists %2 on %3 (%4)")
                          .arg(ix.unique ? QStringLiteral("unique ") : QString(), name, QString::fromUtf8(ix.table), cols);
        if (ix.where) sql += QStringLiteral(" where ") + QString::fromUtf8(ix.where);
        x.exec(sql);
    }
}

// Drop, create, seed: the same steps whether the table is new or replaced.
void recreate(SchemaRunner& x, const TableDef& t) {
    const QString name = QString::fromUtf8(t.name);
    x.exec(QStringLiteral("drop table if exists ") + name);  // its indexes and autonumber go with it
    if (x.server()) {
        x.exec(serverCreateStatement(t, false));
        const QString fill = serverFillTrigger(t);
        if (!fill.isEmpty()) x.raw(fill);
    } else {
        x.exec(createStatement(t));
    }
    createIndexes(x, t);
    seed(x, name);
    if (name == QLatin1String("jxc_goodslist")) resetMonthBalances(x);
}

}  // namespace

void createAllTables(const QString& connectionName) {
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    if (x.server()) createServerFunctions(connectionName);
    for (const TableDef& t : kTables) recreate(x, t);
    recreate(x, kHoldTable);
    tx.commit();
    ensureSessionTable(connectionName);
}

void createTable(const QString& tableName, const QString& connectionName) {
    const TableDef* t = findTable(tableName);
    if (!t) throw DbError(QStringLiteral("没有表 %1 的定义").arg(tableName));
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    recreate(x, *t);
    tx.commit();
}

void ensureSalesHoldTable(const QString& connectionName) {
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    if (x.server()) {
        if (!tableExists(QString::fromUtf8(kHoldTable.name), connectionName)) recreate(x, kHoldTable);
    } else {
        x.exec(createStatement(kHoldTable, true));
    }
    createIndexes(x, kHoldTable);
    tx.commit();
}

void ensureSessionTable(const QString& connectionName) {
    // Asked of the catalogue first: every login passes here, and the other workstations are writing it.
    if (tableExists(QStringLiteral("jxc_session"), connectionName)) return;
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    x.exec(QStringLiteral("create table if not exists jxc_session (s_id varchar(40) primary key, a_name varchar(32) not null, "
                          "s_station varchar(64), s_folder varchar(255), s_start varchar(19), s_seen varchar(19))"));
    // One session per operator: the index decides between two workstations logging in at once.
    x.exec(QStringLiteral("create unique index if not exists ux_jxc_session_a_name on jxc_session (a_name)"));
    tx.commit();
}

QStringList clusteredTableNames() {
    QStringList names;
    for (const TableDef& t : kTables)
        if (t.clusterKey) names << QString::fromUtf8(t.name);
    return names;
}

bool clusterLedgerTable(const QString& tableName, const QString& connectionName) {
    const TableDef* t = findTable(tableName);
    if (!t || !t->clusterKey) throw DbError(QStringLiteral("表 %1 不是按键存放的帐表").arg(tableName));
    // A server keeps every table under its primary key; there is nothing to rebuild.
    if (onServer(connectionName)) return false;
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    const QStringList wr = x.column(QStringLiteral("select wr from pragma_table_list where schema='main' and name=?"), 0,
                                    {tableName});
    if (wr.isEmpty()) throw DbError(QStringLiteral("没有表 %1").arg(tableName));
    if (wr.first() == QLatin1String("1")) return false;

    const QString copy = tableName + QStringLiteral("_clustered");
    x.exec(QStringLiteral("drop table if exists ") + copy);
    x.exec(createStatement(*t, false, copy));
    // Columns the old table has beyond the definition go along as they are.
    const QString info = QStringLiteral("select name,type from pragma_table_info(?)");
    const QStringList oldCols = x.column(info, 0, {tableName});
    const QStringList oldTypes = x.column(info, 1, {tableName});
    const QStringList newCols = x.column(info, 0, {copy});
    QStringList lowerNew;
    for (const QString& c : newCols) lowerNew << c.toLower();
    for (int i = 0; i < oldCols.size(); ++i)
        if (!lowerNew.contains(oldCols[i].toLower()))
            x.exec(QStringLiteral("alter table %1 add \"%2\" %3").arg(copy, QString(oldCols[i]).replace('"', "\"\""), oldTypes[i]));
    QStringList quoted;
    for (const QString& c : oldCols) quoted << QLatin1Char('"') + QString(c).replace('"', "\"\"") + QLatin1Char('"');
    const QString cols = quoted.join(QLatin1Char(','));
    // In key order: the copy's pages fill one after the other.
    x.exec(QStringLiteral("insert into %1 (%2) select %2 from %3 order by %4")
               .arg(copy, cols, tableName, QString::fromUtf8(t->clusterKey)));
    x.exec(QStringLiteral("drop table ") + tableName);  // its indexes and autonumber go with it
    x.exec(QStringLiteral("alter table %1 rename to %2").arg(copy, tableName));
    createIndexes(x, *t);
    if (tableName == QLatin1String("jxc_goodslist")) resetMonthBalances(x);
    tx.commit();
    return true;
}

void ensureTableIndexes(const QString& tableName, const QString& connectionName) {
    const TableDef* t = findTable(tableName);
    if (!t) throw DbError(QStringLiteral("没有表 %1 的定义").arg(tableName));
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    createIndexes(x, *t);
    tx.commit();
}

void ensureAllIndexes(const QString& connectionName) {
    // A server set that has every index (every login after its first) is told so by one read of the
    // catalogue, not a transaction per table: a far desk paid some 140 round trips for it at each login.
    // Its ledgers' id sequences are still brought past their ids, in one more.
    if (onServer(connectionName)) {
        SchemaRunner x(connectionName);
        const QStringList have = x.column(QStringLiteral("select indexname from pg_indexes where schemaname=current_schema()"), 0);
        const bool all = std::all_of(std::begin(kIndexes), std::end(kIndexes),
                                     [&](const IndexDef& ix) { return have.contains(indexName(ix).toLower()); });
        if (all) {
            QStringList sync;
            for (const TableDef& t : kTables)
                if (t.clusterKey) sync << syncLedgerIdSequenceSql(QString::fromUtf8(t.name));
            // With the set to itself, as before: no desk draws an id while a sequence is moved.
            DbTransaction tx(connectionName);
            x.raw(sync.join(QStringLiteral("; ")));
            tx.commit();
            return;
        }
    }
    QStringList done;
    for (const IndexDef& ix : kIndexes) {
        const QString table = QString::fromUtf8(ix.table);
        if (done.contains(table) || !tableExists(table, connectionName)) continue;
        done << table;
        ensureTableIndexes(table, connectionName);
    }
}

void createServerFunctions(const QString& connectionName) {
    // isnumeric as the file engine registers it: a number, or text that reads wholly as one.
    serverExecRaw(connectionName, QStringLiteral(
        "create or replace function isnumeric(text) returns integer language sql immutable as"
        " $f$select case when $1 ~ '^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?\\s*$' then 1 else 0 end$f$;"
        " create or replace function isnumeric(double precision) returns integer language sql immutable as"
        " $f$select case when $1 is null then 0 else 1 end$f$;"
        " create or replace function isnumeric(bigint) returns integer language sql immutable as"
        " $f$select case when $1 is null then 0 else 1 end$f$;"
        // round(x, n) of a double, half away from zero on its shortest text, as the program rounds (roundHalfAway,
        // and round on a file set): a server rounds only numeric, and its float8-to-numeric keeps 15 digits,
        // which turns 2.674999999999999 into a tie. The text is the shortest while extra_float_digits > 0
        // (every connection sets 1).
        " create or replace function round(double precision, integer) returns double precision language sql immutable as"
        " $f$select round($1::text::numeric, $2)::double precision$f$;"));
}

void createServerAccountSet(const QString& connectionName) {
    if (!tableNames(connectionName).isEmpty()) throw DbError(QStringLiteral("数据库中已有其他数据，不能作为新帐套！"));
    createAllTables(connectionName);
}

QStringList accountSetTableNames() {
    QStringList names;
    for (const TableDef& t : kTables) names << QString::fromUtf8(t.name);
    return names;
}

void createDirectoryTables(const QString& connectionName) {
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    // The directory lists the account sets; it is never dropped, only completed.
    x.exec(createStatement({"jxc_xtzt",
                            "zt_sn varchar(8), zt_name varchar(32), zt_default bit, zt_forbid bit, "
                            "zt_note varchar(64), zt_dbname varchar(64), zt_dbpwd varchar(32)"},
                           true));
    x.exec(QStringLiteral(
        "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
        "select '100001','默认帐套',1,0,'','jxc.mdb','' "
        "where not exists (select 1 from jxc_xtzt where zt_sn='100001')"));
    // Where each set lives: kind "file" (zt_dbname, the default when empty) or "server" (host, port,
    // database, user and TLS mode with its CA certificate file; zt_dbname then holds the server's URL
    // without a password). Never a password. Columns a release added are added to an older directory.
    const struct {
        const char* name;
        const char* type;
    } kWhere[] = {{"zt_kind", "varchar(8)"}, {"zt_host", "varchar(128)"}, {"zt_port", "INTEGER"},
                  {"zt_db", "varchar(64)"}, {"zt_user", "varchar(64)"}, {"zt_sslmode", "varchar(16)"},
                  {"zt_sslrootcert", "varchar(255)"}};
    for (const auto& c : kWhere)
        if (!columnExists(QStringLiteral("jxc_xtzt"), QString::fromLatin1(c.name), connectionName))
            x.exec(QStringLiteral("alter table jxc_xtzt add %1 %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(c.type)));
    tx.commit();
}
