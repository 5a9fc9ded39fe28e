#pragma once
// A select read by a thread of its own on a connection of its own, so that a long list can be shown from
// its first rows while the rest is still being read. The queueing, waiting and taking are the same for
// every engine; what an engine does differently (its connection, its snapshot, how a read is stopped) is
// a SelectSource.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

using SqlRows = QVector<QVector<QVariant>>;

// One engine's side of a background read. Made in the owner's thread; open, fetch and close run in the
// reader's thread, interrupt and waits in the owner's.
class SelectSource {
public:
    virtual ~SelectSource() = default;
    // Opens the connection of its own and starts the select (one snapshot of the committed books for all
    // its rows). False where the owner must read the rows on its own connection instead; a start refused
    // that way costs nothing but the time spent.
    virtual bool open(QStringList& fields) = 0;
    // Appends the next rows; false once the select has no more. Throws DbError.
    virtual bool fetch(SqlRows& rows) = 0;
    // Lets the connection go; called last, also after a failed open.
    virtual void close() = 0;
    // Stops an open or a fetch at work as soon as the engine can; later ones fail. May be called again.
    virtual void interrupt() = 0;
    // The waits for a server's answer made so far.
    virtual qint64 waits() const { return 0; }
};

// One select read by a background thread. The reader never holds up a writer, so the program's own
// connection stays free to write.
class BackgroundSelect {
public:
    // Starts reading through `source`; returns once its fields are known. Null where the source could
    // not start (the caller reads on its own connection). `wake` is called from the reader's thread when
    // a good number of rows is ready and when it ends.
    static std::unique_ptr<BackgroundSelect> start(std::unique_ptr<SelectSource> source, std::function<void()> wake);
    ~BackgroundSelect();  // stops the reader (interrupted) and waits for its thread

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
