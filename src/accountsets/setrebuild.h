#pragma once
// A file set rebuilt rather than changed in place: a new file holding what the old one keeps, made with
// bulk inserts in key order into tables without their indexes, the indexes built at the end, proven
// by the books checker, then put in the old file's place (which becomes the safety copy).
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class DbTransaction;

// The new file while it is filled, attached to ADOConn as `rebuilt` (ADOConn's main schema is the old
// file); one transaction from its construction to complete().
class RebuiltFile {
public:
    // The schema of the old file: every table as the old file declares it (read from its sqlite_master,
    // not written a second time), the page size, user_version and application_id.
    explicit RebuiltFile(const QString& stagedPath);
    ~RebuiltFile();  // rolls back and detaches unless completed
    RebuiltFile(const RebuiltFile&) = delete;
    RebuiltFile& operator=(const RebuiltFile&) = delete;

    // The table's rows for which `keep` holds (a condition over the old table's columns, unqualified;
    // empty: every row), copied as they are, in the order of the table's key.
    void fill(const QString& table, const QString& keep = {}, const QVariantMap& params = {});
    // Adds the rows for which `which` holds, with the columns of `set` computed (the others as they are).
    void add(const QString& table, const QString& which, const QList<QPair<QString, QString>>& set,
             const QVariantMap& params = {});
    // Copies every table not filled yet whole, then the autonumber counters, the indexes, triggers and
    // views, and the planner statistics; commits and detaches.
    void complete();

private:
    void begin();
    QString columnList(const QString& table) const;
    QString keyOrder(const QString& table) const;
    QSet<QString> m_filled;
    QStringList m_tables;
    std::unique_ptr<DbTransaction> m_tx;
    bool m_attached = false;
};

// Rebuilds the file set in use (ADOConn, a file set; the caller holds BooksToItself). `build` fills the
// new file; `finish` then runs on it through ADOConn in one transaction (the statements that read the
// books as they stand after the build); the books checker must then find no fault. The new file takes
// the set's place and the old one stays at safetyPath. ADOConn is connected to the set again afterwards,
// also after a failure, which leaves the set's file as it was. Returns safetyPath.
QString rebuildCurrentFileSet(const QString& safetyPath, const std::function<void(RebuiltFile&)>& build,
                              const std::function<void()>& finish);
