#include "schema/upgrade.h"

#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/workstations.h"
#include "schema/schema.h"

#include <optional>

namespace {

// True when the newest column of a step is there. Asked of the catalogue, never by a failing select:
// on a server a failed statement spoils the transaction it runs in.
bool probe(const QString& table, const QString& column) { return columnExists(table, column); }

bool hasColumn(const QString& table, const QString& column) { return columnExists(table, column); }

// An old account set may have some of a step's columns already (a step that stopped half way in an
// older release): add only what is missing.
void addColumn(const QString& table, const QString& column, const QString& type) {
    if (hasColumn(table, column)) return;
    const QString t = onServer() && type.startsWith(QLatin1String("REAL")) ? QStringLiteral("double precision null") : type;
    execSql(QStringLiteral("alter table %1 add %2 %3").arg(table, column, t));
}

struct Step {
    const char* date;
    void (*apply)();
};

void step20131030() {
    createTable(QStringLiteral("jxc_nj"));
    if (probe(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_zp"))) return;
    addColumn(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_zp"), QStringLiteral("varchar(8) null"));
    execSql(QStringLiteral("update jxc_lsxssp set t_zp=''"));
    addColumn(QStringLiteral("jxc_goodslist"), QStringLiteral("t_zp"), QStringLiteral("varchar(8) null"));
    execSql(QStringLiteral("update jxc_goodslist set t_zp=''"));
    addColumn(QStringLiteral("jxc_tempspxf"), QStringLiteral("t_zp"), QStringLiteral("varchar(8) null"));
    execSql(QStringLiteral("update jxc_tempspxf set t_zp=''"));
    execSql(QStringLiteral("update jxc_goods set g_iszp=0"));
}

void step20131208() {
    if (probe(QStringLiteral("jxc_skin"), QStringLiteral("a_name"))) return;
    addColumn(QStringLiteral("jxc_skin"), QStringLiteral("a_name"), QStringLiteral("varchar(32) null"));
    execSql(QStringLiteral("update jxc_skin set a_name='admin'"));
    execSql(QStringLiteral("update jxc_xtcs set cs_xsjgts=1,cs_activatets=0"));
    execSql(QStringLiteral("update jxc_goodsclass set gc_sn='',gc_jm='' where gc_sn is null"));
}

void step20131215() {
    if (probe(QStringLiteral("jxc_goods"), QStringLiteral("g_sj1"))) return;
    createTable(QStringLiteral("jxc_import"));
    createTable(QStringLiteral("jxc_khtype"));
    addColumn(QStringLiteral("jxc_khxx"), QStringLiteral("kt_sn"), QStringLiteral("varchar(8) null"));
    addColumn(QStringLiteral("jxc_khxx"), QStringLiteral("kt_name"), QStringLiteral("varchar(32) null"));
    execSql(QStringLiteral("update jxc_khxx set kt_sn='1000',kt_name='零级(零售客户)'"));
    for (const char* c : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        addColumn(QStringLiteral("jxc_goods"), QString::fromLatin1(c), QStringLiteral("REAL null"));
    execSql(QStringLiteral("update jxc_goods set g_sj1=g_sj,g_sj2=g_sj,g_sj3=g_sj,g_sj4=g_sj,g_sj5=g_sj"));
}

const Step kSteps[] = {
    {"2013-10-30", step20131030},
    {"2013-12-08", step20131208},
    {"2013-12-15", step20131215},
};

}  // namespace

void upgradeDb() {
    if (onServer()) createServerFunctions();
    ensureSessionTable();
    const QString version = getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs order by id limit 1"));
    // A step changes tables the other workstations use: the books to itself. A new set (no version yet)
    // has every column already; its steps only find that and record the date.
    std::optional<BooksToItself> alone;
    for (const Step& s : kSteps) {
        const QString date = QString::fromLatin1(s.date);
        if (date <= version) continue;
        if (!alone && !version.isEmpty()) alone.emplace();
        // The version date is written last, in the step's own transaction: a step that fails leaves
        // the database as it was and runs again at the next login.
        DbTransaction tx;
        s.apply();
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate=:d"), {{QStringLiteral("d"), date}});
        tx.commit();
    }
    // The ledgers of an older account set are stored again clustered by goods (partner) and date, once,
    // one transaction per table; then any index an older release lacked is made. None changes a result.
    for (const QString& t : clusteredTableNames()) clusterLedgerTable(t);
    ensureAllIndexes();
    ensureSalesHoldTable();
    ensureMonthBalanceTables();
    // A set made before the program kept planner statistics gets them once (a few seconds on years of books).
    gatherPlannerStatistics();
}
