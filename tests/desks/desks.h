#pragma once
// Workstations on one server set: the small shared books they work on, the random work of one desk,
// and what the books must show afterwards. Used by scripts/workstations.sh (jxc_workstations), the race
// table (tests/workstations) and the throughput bench.
#include "books/docengine.h"
#include "core/datamodule.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <memory>

inline constexpr int kDeskGoods = 20;
inline constexpr int kDeskPartners = 5;  // suppliers, and as many customers
QString deskGoods(int i);                // "W001".."W020"

// This process as one workstation: its own program folder, operator and connection to the set.
std::unique_ptr<TF_DataModule> openDesk(const QString& home, const QString& url, const QString& operatorName);
// The goods (with opening stock) and partners of the shared books, on the open connection.
void prepareDeskBooks();

// One desk's random work: saves of receipts, sales and requisitions, audits, un-audits and deletes of
// any desk's documents of these kinds, account entries added, changed and deleted. Each step prints
// "B key" before and, once it committed, "S|A|U|D key" (document saved, audited, un-audited, deleted),
// "E+ id", "E- id", "M id"; a refusal "R text", any other error "X text"; then "W ops waits retries
// refusals longest-ms" of the process so far.
class DeskWorker {
public:
    explicit DeskWorker(quint32 seed);
    void step();

private:
    int pick(int n) { return int(m_rnd.bounded(n)); }
    QString date();
    void save(int which);
    QRandomGenerator m_rnd;
};

// A new document of the kind with one line per goods given (quantity `qty`, price `price`), dated
// `date`, saved the way the document window saves it; the number it was saved under ("" when refused,
// `refusal` then says why).
QString saveDeskDocument(int which, const QString& number, const QStringList& goods, double qty, double price,
                         const QString& partner, const QString& date, QString* refusal = nullptr);
// The kinds a desk works on: 0 purchase receipt, 1 sale, 2 requisition, 3 stock-take.
const DocKind& deskKind(int which);

// What the desks reported, read back from their output.
struct DeskLog {
    QMap<QString, int> saved, audited, unaudited, deleted;  // per document key
    QSet<qint64> entriesAdded, entriesDeleted;
    QSet<QString> inFlight;                                 // keys of operations cut by a kill
    QStringList errors;                                     // "X" lines
    qint64 operations = 0, refusals = 0;
};
// Reads one desk's output; `killed` when the desk was killed (its last begun operation is in flight).
void readDeskOutput(const QByteArray& out, DeskLog& log, bool killed);
// The last "W" line of one desk's output: ops, waits, retries, refusals, longest wait.
QList<double> lastDeskStats(const QByteArray& out);

// The faults the books show after a run: the checker's, every reported success not in the books, a
// document booked twice, two documents under one number.
QStringList judgeDeskBooks(const DeskLog& log);

// The desk as a server of single operations for the race table: reads "AT-ms op args..." lines from
// standard input, waits until the wall clock reaches AT, runs the operation and prints "ok [number]",
// "refused text" or "error text". Ops: audit K N, unaudit K N, delete K N, save K N GOODS QTY DATE.
int serveDesk();
