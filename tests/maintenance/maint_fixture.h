#pragma once
// A fresh account set with the settings loaded, modal windows answered at once, and builders for
// goods, partners and sales.
#include "support/fixtures.h"

#include "accountsets/dbfiles.h"
#include "books/docengine.h"
#include "core/helpers.h"

#include <QDir>
#include <QFileInfo>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class MaintFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void at(int y, int m, int d, int hh = 10, int mm = 0, int ss = 0) { setNow(QDateTime(QDate(y, m, d), QTime(hh, mm, ss))); }
    // A goods item with its opening stock, as the catalogue adds it.
    void makeGoods(const QString& code, const QString& name, double qty, double cost);
    // A partner through the master-data operation (its opening row is dated today).
    QString makeCustomer(const QString& name);
    QString makeSupplier(const QString& name);
    // A sale of one line saved (status 0) under a new number dated `date`; audited when asked, at the
    // clock's time. Returns the number.
    QString saleOf(const QString& customer, const QString& goods, double qty, double price, const QString& date,
                   bool audit);
    // Files in a folder whose names start with `prefix`.
    QStringList filesIn(const QString& dir, const QString& prefix) const {
        return QDir(dir).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    }
    // The safety copies in data/ a step made under its tag ("结算前", "清理前"): named after the set's
    // file, or its database on a server.
    QStringList safetyCopies(const QString& tagAndTime) const {
        return QDir(home() + QStringLiteral("/data")).entryList({QStringLiteral("*_") + tagAndTime + QStringLiteral("*")}, QDir::Files);
    }
    // The first value of a select on another database file (a backup), read through its own connection.
    QString valueIn(const QString& path, const QString& sql);
    // A message shown with exactly this text.
    bool shown(const QString& text) const { return msgs.texts().contains(text); }
    bool shownStarting(const QString& start) const {
        for (const QString& t : msgs.texts())
            if (t.startsWith(start)) return true;
        return false;
    }
};
