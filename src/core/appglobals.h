#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

// The process-wide record: login values, inter-window parameters and the loaded settings.
struct AppGlobals {
    // Login values.
    QString CurrentAdmin;
    QString CurrentRoleSn;
    QString CurrentZtDbName;
    QString CurrentZtName;
    QString LoggedIn;
    QString LoginAccepted;
    QString LoginFilling;

    // Inter-window parameters.
    QString FormMode;
    QString PassGoodsSn;
    QString PassCaller;
    QString PassDocKind;
    QString PassResult;
    QString PassKhSn;
    QString PassGhsSn;
    QString GoodsAddCaller;

    // Loaded settings, as the database gives them, under their column names.
    QHash<QString, QString> settings;
    int cs_xsws = 0;  // decimals of money amounts and prices
    int cs_cbjs = 0;  // decimals of quantities (also held as text in `settings`)
    int back_sj = 0;  // hours between automatic backups

    QString programDir;  // the program folder (data/, report/, picture/ ...)

    QString setting(const QString& name) const { return settings.value(name); }
    // A yes/no setting is on when its text is neither "0" nor "False".
    bool isOn(const QString& name) const;
    void reset();  // every field empty again (tests)
};

extern AppGlobals G;

bool settingTextOn(const QString& text);

// Reads jxc_company, jxc_xtcs and jxc_backup into G.settings.
void loadSystemParams();

// Appends a line to the operator log jxc_log.
void writeLog(const QString& note);

// The clock every date, document number and log line reads. Tests fix it.
namespace AppClock {
QDateTime now();
void setNow(std::function<QDateTime()> source);  // empty function: the real clock again
}  // namespace AppClock

// Dates as the program writes them.
inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
inline QString dateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
QString todayText();
