#include "schema/schema.h"
#include "schema/schemarunner.h"

#include "core/datamodule.h"

namespace {

// Month-end balances of the stock ledger (books/monthbalances.h): the balances, the months made, and the
// goods items whose balances a later ledger write made stale from a month on. The triggers on
// jxc_goodslist mark a goods item stale when a row of it changes in or before a month made, whoever
// writes it; a write after every month made costs one probe of the (tiny) month table.
void createMonthBalanceTables(SchemaRunner& x) {
    x.exec(QStringLiteral("create table if not exists jxc_monthbal (ym varchar(7) not null, g_sn varchar(32) not null, "
                          "mb_kc %1, mb_kczje %1, primary key (ym, g_sn))")
               .arg(x.server() ? QStringLiteral("double precision") : QStringLiteral("real")));
    x.exec(QStringLiteral("create table if not exists jxc_monthbal_done (ym varchar(7) not null primary key)"));
    x.exec(QStringLiteral("create table if not exists jxc_monthbal_stale (g_sn varchar(32) not null, ym varchar(7) not null)"));
    x.exec(QStringLiteral("create index if not exists ix_jxc_monthbal_stale on jxc_monthbal_stale (g_sn, ym)"));
}

// The mark of one row's goods item and month ("" for an opening row), when a month made holds it.
QString staleMark(const char* row) {
    const QString m = QStringLiteral("substr(coalesce(%1.gl_kdrq,''),1,7)").arg(QString::fromLatin1(row));
    return QStringLiteral("insert into jxc_monthbal_stale (g_sn,ym) select %1.g_sn,%2 where exists (select 1 from "
                          "jxc_monthbal_done where ym>=%2) and not exists (select 1 from jxc_monthbal_stale s where "
                          "s.g_sn=%1.g_sn and s.ym<=%2)")
        .arg(QString::fromLatin1(row), m);
}

void createMonthBalanceTriggers(SchemaRunner& x) {
    if (x.server()) {
        x.raw(QStringLiteral("create or replace function jxc_goodslist_monthbal() returns trigger language plpgsql as $f$begin "
                             "if tg_op<>'INSERT' then %1; end if; if tg_op<>'DELETE' then %2; end if; return null; end$f$;"
                             " drop trigger if exists monthbal on jxc_goodslist;"
                             " create trigger monthbal after insert or delete or update of g_sn,gl_kdrq,gl_kc,gl_kczje "
                             "on jxc_goodslist for each row execute function jxc_goodslist_monthbal();")
                  .arg(staleMark("old"), staleMark("new")));
        return;
    }
    // The probe of the month table first: most writes are later than every month made.
    const auto when = [](const char* row) {
        return QStringLiteral("exists (select 1 from jxc_monthbal_done where ym>=substr(coalesce(%1.gl_kdrq,''),1,7))")
            .arg(QString::fromLatin1(row));
    };
    x.exec(QStringLiteral("create trigger if not exists tr_jxc_goodslist_mb_i after insert on jxc_goodslist when %1 begin %2; end")
               .arg(when("new"), staleMark("new")));
    x.exec(QStringLiteral("create trigger if not exists tr_jxc_goodslist_mb_d after delete on jxc_goodslist when %1 begin %2; end")
               .arg(when("old"), staleMark("old")));
    x.exec(QStringLiteral("create trigger if not exists tr_jxc_goodslist_mb_u after update of g_sn,gl_kdrq,gl_kc,gl_kczje on "
                          "jxc_goodslist when %1 or %2 begin %3; %4; end")
               .arg(when("old"), when("new"), staleMark("old"), staleMark("new")));
}

}  // namespace

void resetMonthBalances(SchemaRunner& x) {
    createMonthBalanceTables(x);
    for (const QString& t : monthBalanceTableNames()) x.exec(QStringLiteral("delete from ") + t);
    createMonthBalanceTriggers(x);
}

void ensureMonthBalanceTables(const QString& connectionName) {
    // Asked of the catalogue first: every login passes here.
    if (tableExists(QStringLiteral("jxc_monthbal_stale"), connectionName)) return;
    DbTransaction tx(connectionName);
    SchemaRunner x(connectionName);
    resetMonthBalances(x);
    tx.commit();
}

QStringList monthBalanceTableNames() {
    return {QStringLiteral("jxc_monthbal_done"), QStringLiteral("jxc_monthbal"), QStringLiteral("jxc_monthbal_stale")};
}
