#pragma once
// The full check of the books just logged in to, in the background: `pragma integrity_check` and the
// books checker are too slow for every login on years of books, so after a login the program's own
// read-only checker (`jxc check`) runs beside the operator, in a process of its own at low priority,
// on a connection of its own. What it finds is told as the login tells damage, with the newest backup
// offered. It stops when the set is closed, another login starts one, or the program ends.
#include <QObject>
#include <QString>

class QProcess;

class BooksWatch : public QObject {
    Q_OBJECT
public:
    static BooksWatch& instance();
    // The program run for the check: this one unless set (tests name the built program).
    static QString program;

    // Starts the check of the file set logged in to (G.CurrentZtDbName); a server set is not watched.
    void start();
    void stop();
    bool running() const;
    // Waits until a check started has ended and its findings were told; false on timeout.
    bool waitUntilTold(int timeoutMs);

private:
    BooksWatch();
    void finished(int code);
    QProcess* m_proc = nullptr;
    QString m_file, m_name;
    quint64 m_dev = 0, m_ino = 0;
    bool m_told = true;
};
