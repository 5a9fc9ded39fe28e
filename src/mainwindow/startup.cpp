/*
 * Starts the program: runApplication picks the program folder from --home or the default, and a
 * lock file in it lets only one copy run per folder, a second copy poking the first over a local
 * socket and exiting. It then installs the application-wide helpers and look, copies shipped
 * resources, shows the splash, creates the main window, builds any missing data files and connects
 * the database before the session and event loop start.
 */
#include "mainwindow/startup.h"

#include "accountsets/dbfiles.h"
#include "core/popupkeys.h"
#include "core/qtwords.h"
#include "core/appglobals.h"
#include "core/buildinfo.h"
#include "core/desktop.h"
#include "core/datamodule.h"
#include "core/durable.h"
#include "core/forms.h"
#include "core/uikit.h"
#include "mainwindow/mainform.h"
#include "mainwindow/programdir.h"
#include "schema/schema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

// The first --home wins, in either the two-argument or the = form; a trailing --home with no value
// is skipped and the default applies. A relative value resolves against the working directory.
QString resolveProgramDir(const QStringList& arguments, const QString& executableDir) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) return QDir(arguments.at(i + 1)).absolutePath();
        if (a.startsWith(QLatin1String("--home="))) return QDir(a.mid(7)).absolutePath();
    }
    return defaultProgramDir(executableDir);
}

// The data folder is created first because the lock file lives in it.
SingleInstance::SingleInstance(const QString& programDir) {
    QDir(programDir).mkpath(QStringLiteral("data"));
    m_lock = std::make_unique<QLockFile>(QDir(programDir).filePath(QStringLiteral("data/qvtyjxc.lock")));
    m_lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
    m_dir = programDir;
}

SingleInstance::~SingleInstance() { delete m_server; }

// Returns at once rather than waiting: false while another live process holds the lock.
bool SingleInstance::tryAcquire() { return m_lock->tryLock(0); }

// The name depends only on the canonical program folder, so copies reaching the same folder
// through different paths meet on one socket; 16 hex digits of the SHA-1 keep it short.
QString SingleInstance::socketName(const QString& programDir) {
    const QByteArray key = QDir(programDir).canonicalPath().toUtf8();
    return QStringLiteral("jxc-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

void SingleInstance::listen(std::function<void()> raise) {
    const QString name = socketName(m_dir);
    QLocalServer::removeServer(name);  // a socket file left by a copy that died
    m_server = new QLocalServer();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) return;  // the window just is not raised; nothing else depends on it
    // Each connection is only a signal: it is closed at once and raise is called; the socket
    // deletes itself once disconnected.
    QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this, raise] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromServer();
            if (raise) raise();
        }
    });
}

// True when the running copy accepted within a second; the wait for its disconnect gives it time
// to handle the signal.
bool SingleInstance::signalRunning() const {
    QLocalSocket s;
    s.connectToServer(socketName(m_dir));
    if (!s.waitForConnected(1000)) return false;
    s.waitForDisconnected(1000);
    return true;
}

// Copies only what is missing, so files already in the program folder are never overwritten, and
// does nothing when both folders are the same. A folder in the resource list is walked
// recursively, each missing file copied with its parent folders.
void copyShippedResources(const QString& installedDir, const QString& programDir) {
    const QDir from(installedDir), to(programDir);
    if (from.canonicalPath() == to.canonicalPath() || !from.exists()) return;
    for (const QString& item : shippedResourceNames()) {
        const QFileInfo src(from.filePath(item));
        if (!src.exists()) continue;
        if (src.isFile()) {
            if (!QFileInfo::exists(to.filePath(item))) QFile::copy(src.filePath(), to.filePath(item));
            continue;
        }
        QDirIterator it(src.filePath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to.filePath(item + QLatin1Char('/') + QDir(src.filePath()).relativeFilePath(file));
            if (QFileInfo::exists(target)) continue;
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
        }
    }
}

// Builds the file only when absent: the schema goes into path.new, the WAL is checkpointed and the
// journal set back to DELETE so the database is one file, then it is renamed onto path and its
// folder synced. A failure while creating removes the temporary file and rethrows.
static void buildFile(const QString& path, const std::function<void(const QString&)>& create) {
    if (QFileInfo::exists(path)) return;
    const QString tmp = path + QStringLiteral(".new");
    // A .new left by an interrupted earlier build is discarded.
    QFile::remove(tmp);
    const QString conn = QStringLiteral("jxc_init");
    try {
        TF_DataModule::openSqlite(conn, tmp);
        create(conn);
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            QSqlQuery(db).exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
            QSqlQuery(db).exec(QStringLiteral("pragma journal_mode=DELETE"));
        }
        TF_DataModule::closeConnection(conn);
    } catch (...) {
        TF_DataModule::closeConnection(conn);
        QFile::remove(tmp);
        throw;
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!QFile::rename(tmp, path) || !syncFolderOf(path)) throw DbError(QStringLiteral("无法创建数据文件 %1").arg(path));
}

// Must run before connectDb: the main data file is built when missing, an existing directory file
// is upgraded in place, and a missing one is built fresh.
void ensureDataFiles(const QString& programDir) {
    const QDir data(QDir(programDir).filePath(QStringLiteral("data")));
    QDir().mkpath(data.path());
    // Narrowed on every start, including a data folder that already existed.
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    removeCopyLeftovers(data.path());  // of a copy a cut or a kill stopped: safety copies, new sets, restores
    buildFile(data.filePath(QStringLiteral("jxc.mdb")), [](const QString& c) { createAllTables(c); });
    const QString directory = data.filePath(QStringLiteral("codeinfo.dll"));
    if (QFileInfo::exists(directory)) {
        // A directory an older release made gets the columns added since (each only where it is missing).
        const QString conn = QStringLiteral("jxc_directory_upgrade");
        try {
            TF_DataModule::openSqlite(conn, directory);
            createDirectoryTables(conn);
        } catch (...) {
            TF_DataModule::closeConnection(conn);
            throw;
        }
        TF_DataModule::closeConnection(conn);
    }
    // Does nothing when the upgrade above ran, since the file then exists.
    buildFile(directory, [](const QString& c) { createDirectoryTables(c); });
}

// ---------------------------------------------------------------------------

int TF_Splash::stageIntervalMs = 1000;

TF_Splash::TF_Splash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Splash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(700, 323);
    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("Image1"));
    pic->setPixmap(brandPicture(size(), 70, 40, {QStringLiteral("采购 · 销售 · 库存 · 往来帐款")}, 18));
    pic->setGeometry(rect());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("Label1"));
    lblStatus->setGeometry(20, 280, 660, 28);
    lblStatus->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &TF_Splash::Timer1Timer);
}

void TF_Splash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TF_Splash::FormActivate() {
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统"));
    lblStatus->setText(QStringLiteral("正在装载系统......"));
    // One stage per timer tick: two more texts, then the dialog accepts on the third tick, about
    // three intervals (3 s at 1000 ms) after activation.
    m_stage = 1;
    m_timer->start(stageIntervalMs);
}

void TF_Splash::Timer1Timer() {
    switch (m_stage) {
    case 1:
        lblStatus->setText(QStringLiteral("正在设置环境参数......"));
        m_stage = 2;
        break;
    case 2:
        lblStatus->setText(QStringLiteral("系统即将启动......"));
        m_stage = 3;
        break;
    default:
        m_timer->stop();
        accept();
        break;
    }
}

// ---------------------------------------------------------------------------

static void applyLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(10);
    app.setFont(f);
}

// Called when a second copy signals: restores a minimized or hidden window and puts any open modal
// dialog above it, where input goes.
void bringToFront(QWidget* main) {
    // showNormal() would also take back a maximized state: only the minimized flag goes.
    if (main->isMinimized() || !main->isVisible()) {
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
    }
    main->raise();
    main->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

int runApplication(int argc, char** argv) {
    useChineseDates();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("jxc"));
    const QString home = resolveProgramDir(app.arguments(), QCoreApplication::applicationDirPath());
    G.programDir = home;
    prepareProgramDir(home);

    // The lock is held for the whole run by this stack object; a second copy only wakes the first
    // and exits with 0.
    SingleInstance instance(home);
    if (!instance.tryAcquire()) {
        instance.signalRunning();  // the running copy comes to the front
        return 0;
    }

    installChineseTranslations(app);
    installHelpKey(app);
    installPopupKeyGuard(app);
    installMissingQtWords(app);
    applyLook(app);
    copyShippedResources(shippedResourcesDir(QCoreApplication::applicationDirPath()), home);
    {
        TF_Splash splash;
        splash.show();
        activateForm(&splash);
        splash.exec();
    }

    // The main window exists before the data setup; when the guarded setup fails it is deleted and
    // the program exits with 1.
    auto* main = new TF_MainForm();
    setMainForm(main);
    TF_DataModule dataModule(home);
    bool ok = guarded([&] {
        ensureDataFiles(home);
        connectDb(QStringLiteral("jxc.mdb"));
    });
    if (!ok) {
        delete main;
        return 1;
    }
    // Listening starts only once the data are ready; a second copy started earlier finds no server
    // and simply exits.
    instance.listen([main] { bringToFront(main); });
    main->startSession();
    const int rc = app.exec();
    destroyForms();
    delete main;
    return rc;
}
