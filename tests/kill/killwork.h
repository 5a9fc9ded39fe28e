#pragma once
// What the kill test and the power-cut test share: the small generated account set, the random
// operations a child runs on it, and the facts each completed operation leaves in the books.
#include "core/datamodule.h"

#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <memory>

std::unique_ptr<TF_DataModule> openKillBooks(const QString& home);
// Goods with opening stock, three suppliers and three customers with their opening rows.
void generateKillBooks(const QString& home);

// A fact is a key the books answer (a document's status, an account row's date and amount) and the
// value the operation that last reported it left there (an empty value forgets the key). Facts are
// reported only after a commit.
using Facts = QMap<QString, QString>;
QString factValue(const QString& key);

// The random operations: saves of receipts, sales, requisitions and stock-takes; audits (with and
// without the audit dialog's options), un-audits and deletes of every one of these kinds; account
// entries added, changed and deleted; now and then the year-end settled on a copy of the books.
class KillWorker {
public:
    explicit KillWorker(quint32 seed);
    void prepare();
    // One random operation. `begin` gets the keys it may change before it writes anything; `done`
    // gets the facts it left once it committed. A refusal or a database error reports nothing.
    void step(const std::function<void(const QStringList&)>& begin, const std::function<void(const Facts&)>& done);

private:
    int pick(int n) { return int(m_rnd.bounded(n)); }
    QString date();
    double money(double lo, double hi);
    QString saveDocument(int kind, const std::function<void(const QStringList&)>& begin);
    void yearEndOnCopy(const std::function<void(const QStringList&)>& begin, const std::function<void(const Facts&)>& done);
    QRandomGenerator m_rnd;
    QStringList m_suppliers, m_customers;
};

// The child's protocol on standard output: "B <keys>" before an operation writes, "F <key>\t<value>"
// for each fact it left, then "op". Read back by the driver.
void printBegin(const QStringList& keys);
void printFacts(const Facts& facts);

struct ChildLog {
    Facts facts;            // the last value reported for each key
    QStringList inFlight;   // keys of the operation begun and not reported
    qint64 operations = 0;  // operations completed
};
void readChildLog(const QByteArray& out, ChildLog& log);
// The facts that do not hold in the open books, one line each. The keys of the operation in flight
// are not checked: they take the values the books now hold.
QStringList checkFacts(ChildLog& log);
// After a stop: the books opened the program's way and judged by integrity_check, the books checker,
// the facts the child reported (checkFacts) and the year-end's copy; one line per fault.
QStringList judgeBooks(const QString& home, ChildLog& log);
