/*
 * Runs a background check of the current file account set by starting a child process, by default
 * this program itself with the check command, at low priority. stop kills the child when ADOConn
 * closes or the application quits. finished acts on the findings only if the same file is still
 * open under the same login, and then offers the newest backup for restore. m_told tells
 * waitUntilTold that the check has come to an end either way.
 */
#include "maintenance/bookswatch.h"

#include "accountsets/dbfiles.h"
#include "accountsets/sethealth.h"
#include "core/appglobals.h"
#include "core/closinghooks.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/serverdb.h"
#include "maintenance/maintops.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

// Empty means the check runs this program's own executable; set, it names another program to run.
QString BooksWatch::program;

namespace {

// Device and inode numbers identify the file itself, so a file replaced at the same path, as by a
// restore, no longer compares equal.
bool fileId(const QString& path, quint64* dev, quint64* ino) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

}  // namespace

BooksWatch::BooksWatch() : QObject(QCoreApplication::instance()) {
    // The check reads the file of ADOConn: it ends with it, and with the program.
    addConnectionClosingHook([](const QString& c) {
        if (c == QLatin1String("ADOConn")) instance().stop();
    });
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &BooksWatch::stop);
}

BooksWatch& BooksWatch::instance() {
    static BooksWatch* watch = new BooksWatch();  // a child of the application, which deletes it
    return *watch;
}

bool BooksWatch::running() const { return m_proc != nullptr; }

void BooksWatch::start() {
    // At most one check runs at a time: starting again first ends the one running.
    stop();
    const QString file = G.CurrentZtDbName;
    // No check for a server account set, for no current file, or before the data module exists.
    if (file.isEmpty() || isServerKey(file) || !F_DataModule) return;
    const QString code = getZtSqlValue(QStringLiteral("select zt_sn from jxc_xtzt where zt_dbname=:f order by id limit 1"),
                                       {{QStringLiteral("f"), file}});
    // Stops quietly when the file has no account set code, taking the row with the lowest id, or
    // when the file can't be stat'ed. The identity recorded here is the one finished compares
    // against.
    if (code.isEmpty() || !fileId(F_DataModule->dbPath(file), &m_dev, &m_ino)) return;
    m_file = file;
    m_name = G.CurrentZtName;
    m_told = false;
    m_proc = new QProcess(this);
    m_proc->setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    // Runs as: <program> --home <program dir> --zt <code> check, with stdin from the null device
    // and no window.
    m_proc->setArguments({QStringLiteral("--home"), F_DataModule->programDir(), QStringLiteral("--zt"), code,
                          QStringLiteral("check")});
    m_proc->setProcessChannelMode(QProcess::SeparateChannels);
    m_proc->setStandardInputFile(QProcess::nullDevice());
    m_proc->setChildProcessModifier([] { (void)::nice(10); });  // the operator's work comes first
    connect(m_proc, &QProcess::finished, this, [this](int code, QProcess::ExitStatus st) {
        // A crash is reported as -1, which finished treats as a check that could not complete.
        finished(st == QProcess::NormalExit ? code : -1);
    });
    connect(m_proc, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // Only a failure to start ends the check here; other errors arrive through finished.
        if (e == QProcess::FailedToStart) finished(-1);
    });
    m_proc->start();
}

void BooksWatch::stop() {
    if (!m_proc) return;
    QProcess* p = m_proc;
    m_proc = nullptr;
    // Clearing m_proc first makes a late finished call return at once, and m_told ends any wait in
    // progress.
    m_told = true;
    // Disconnecting before the kill keeps its finished signal from reaching this object.
    p->disconnect(this);
    // The checker only reads: ending it loses nothing.
    p->kill();
    p->waitForFinished(5000);
    p->deleteLater();
}

void BooksWatch::finished(int code) {
    // Ignores results arriving after stop, or from a process already handled.
    if (!m_proc) return;
    QProcess* p = m_proc;
    m_proc = nullptr;
    // deleteLater takes effect only later in the event loop, so the output can still be read just
    // below.
    p->deleteLater();
    const QStringList lines = QString::fromLocal8Bit(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Told only about the file still in use under the same name: a restore or another login meanwhile
    // made the findings stale. Exit 1: faults of the books; 2: damage of the file (the last line sums up).
    quint64 dev = 0, ino = 0;
    const bool same = G.LoggedIn == QLatin1String("1") && G.CurrentZtDbName == m_file && F_DataModule &&
                      fileId(F_DataModule->dbPath(m_file), &dev, &ino) && dev == m_dev && ino == m_ino;
    if (same && (code == 1 || code == 2) && !lines.isEmpty()) {
        // Every line but the last, which is the summary, goes to offerNewestBackup: as damage for
        // code 2, as faults of the books for code 1.
        const QStringList found = lines.mid(0, lines.size() - 1);
        guarded([&] {
            offerNewestBackup(m_name, code == 2 ? found : QStringList(), code == 1 ? found : QStringList(),
                              [](const QString& backup) { return restoreCurrentAccountSet(backup, {}, confirmRestoreWithFaults); });
        });
    } else if (code != 0 && code != 1 && code != 2) {
        qWarning("%s", qPrintable(QStringLiteral("后台帐套检查未能完成：") + QString::fromLocal8Bit(p->readAllStandardError())));
    }
    m_told = true;
}

bool BooksWatch::waitUntilTold(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_told && !deadline.hasExpired()) {
        // Waits on the process in slices of 1 to 100 ms and processes events in between, so
        // finished can run. Without a process, it only processes events until the deadline.
        if (m_proc) m_proc->waitForFinished(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
        QCoreApplication::processEvents();
    }
    return m_told;
}
