/*
 * Holds the single process-wide AppGlobals record G and fills its settings from the first row of
 * three tables. After the load, the decimal and backup-interval columns are also kept as ints, and
 * the backup flags read "1" where the table gave "True". The operator log and every date text take
 * their time from AppClock::now. It calls the installed source function when one is set and the
 * real clock otherwise, so setting an empty function brings the real clock back.
 */
#include "core/appglobals.h"

#include "core/datamodule.h"
#include "core/sqlrun.h"
#include "core/workstations.h"

AppGlobals G;

// Anything but exactly "0" or "False" counts as on. So a missing setting (an empty string from the
// hash) is on, and so is "false" in lower case.
bool settingTextOn(const QString& text) { return text != QLatin1String("0") && text != QLatin1String("False"); }

bool AppGlobals::isOn(const QString& name) const { return settingTextOn(settings.value(name)); }

// programDir is saved and put back because assigning a default-constructed record empties it along
// with the login values and settings.
void AppGlobals::reset() {
    const QString dir = programDir;
    *this = AppGlobals();
    programDir = dir;
    noteSettingsLoaded({});
}

namespace {

const char* const kCompanyText[] = {"c_name", "c_tele", "c_address", "c_jc"};
const char* const kXtcsText[] = {
    "cs_cgdj", "cs_xsdj", "cs_xgdj", "cs_kc", "cs_ysdh", "cs_spbh", "cs_ct", "cs_xt", "cs_shdj",
    "cs_xjyh", "cs_cbjs", "cs_tx", "cs_mryt", "cs_djzddy", "cs_djzddysl", "cs_tmzdsc", "cs_tmscff", "cs_tmtype",
    "cs_posfkws", "cs_poshooktoday", "cs_barcode", "cs_barunique", "cs_zerocost", "cs_pyjm", "cs_zjbj", "cs_possk",
    "cs_ys", "cs_huojia", "cs_chandi", "cs_xsjgts", "cs_activatets", "cs_activate", "cs_employ", "cs_xsws"};
const char* const kBackupText[] = {"back_auto", "back_exit", "back_sj"};

// Only the first row counts. With no row, or with a column the table lacks, the name is stored
// with an empty string, so every listed name is present in G.settings after a load.
template <size_t N>
void loadFirstRow(const QString& sql, const char* const (&columns)[N]) {
    openSelect(sql);
    DataQuery* q = F_DataModule->QuerySelect;
    const bool hasRow = !q->isEmpty();
    for (const char* c : columns) {
        const QString name = QString::fromLatin1(c);
        G.settings.insert(name, hasRow && q->hasField(name) ? q->asString(name) : QString());
    }
    q->close();
}

// A function-local static, so the clock source exists on first use whatever the order in which
// globals are initialised.
std::function<QDateTime()>& clockSource() {
    static std::function<QDateTime()> source;
    return source;
}

}  // namespace

void loadSystemParams() {
    const QString mark = sharedSettingsMark();  // read first: a write meanwhile is seen next time
    loadFirstRow(QStringLiteral("select * from jxc_company order by id"), kCompanyText);
    loadFirstRow(QStringLiteral("select * from jxc_xtcs order by id"), kXtcsText);
    loadFirstRow(QStringLiteral("select * from jxc_backup order by id"), kBackupText);
    // toInt gives 0 for an empty or non-numeric text, so a missing column means 0 decimals or 0
    // hours.
    G.cs_xsws = G.settings.value(QStringLiteral("cs_xsws")).toInt();
    G.cs_cbjs = G.settings.value(QStringLiteral("cs_cbjs")).toInt();
    G.back_sj = G.settings.value(QStringLiteral("back_sj")).toInt();
    // Both backup flags are compared with "1" afterwards; "True" means the same.
    for (const char* c : {"back_auto", "back_exit"}) {
        const QString name = QString::fromLatin1(c);
        if (G.settings.value(name) == QLatin1String("True")) G.settings.insert(name, QStringLiteral("1"));
    }
    noteSettingsLoaded(mark);
}

void writeLog(const QString& note) {
    // Every audit writes one: kept prepared.
    execSqlCached(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (:t,:a,:n)"),
                  {{QStringLiteral("t"), dateTimeText(AppClock::now())},
                   {QStringLiteral("a"), G.CurrentAdmin},
                   {QStringLiteral("n"), note}});
}

QDateTime AppClock::now() {
    auto& s = clockSource();
    return s ? s() : QDateTime::currentDateTime();
}

void AppClock::setNow(std::function<QDateTime()> source) { clockSource() = std::move(source); }

QString todayText() { return dateText(AppClock::now().date()); }
