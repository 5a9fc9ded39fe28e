#pragma once
// A select read straight from SQLite into rows of QVariants, with the values, types, field names and error
// texts the Qt driver gives. Either every row at once on the program's connection, or in the background:
// a thread of its own reads the same file through a read-only connection of its own, so that a long list
// can be shown from its first rows while the rest is still being read.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

struct sqlite3;

using SqlRows = QVector<QVector<QVariant>>;

// Every row now, on the given connection. Throws DbError.
void selectNative(sqlite3* db, const QString& sql, const QVariantMap& params, QStringList& fields, SqlRows& rows);

// One select read by a background thread. The reader sees one snapshot of the committed books for all its
// rows (WAL), and a reader never holds up a writer, so the program's own connection stays free to write.
class BackgroundSelect {
public:
    // Starts reading the select on the file behind `db`. Returns null where the rows must be read on `db`
    // itself: a database in memory, a file not in WAL mode, `db` inside a transaction of its own (its
    // uncommitted rows are not in the file yet), or a statement the reader cannot prepare (a temporary
    // table of `db`, or a plain error that the caller's own read then reports).
    // `wake` is called from the reader's thread when a good number of rows is ready and when it ends.
    static std::unique_ptr<BackgroundSelect> start(sqlite3* db, const QString& sql, const QVariantMap& params,
                                                    std::function<void()> wake);
    ~BackgroundSelect();  // stops the reader (it is interrupted) and waits for its thread

    QStringList fields() const;
    // Waits until at least `rows` rows are ready to take, or the reader has ended.
    void waitFor(int rows);
    // Moves the ready rows out. Throws DbError once the reader has failed.
    SqlRows take();
    // True once the reader has ended and every row was taken.
    bool finished() const;

    struct State;

private:
    explicit BackgroundSelect(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
