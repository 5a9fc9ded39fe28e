#pragma once
#include <QDialog>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QTimer;

// The program folder: --home DIR when given, else the default one (defaultProgramDir).
QString resolveProgramDir(const QStringList& arguments, const QString& executableDir);

// One running copy per program folder. The lock lives in data/ of that folder.
// The first copy listens on a local socket named after the folder; a second copy asks it to bring its
// main window to the front (signalRunning) and exits.
class SingleInstance {
public:
    explicit SingleInstance(const QString& programDir);
    ~SingleInstance();
    bool tryAcquire();
    // The first copy: `raise` runs when a second copy starts on the same folder.
    void listen(std::function<void()> raise);
    // A second copy: asks the running one to come to the front. Returns whether it answered.
    bool signalRunning() const;
    static QString socketName(const QString& programDir);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_dir;
    class QLocalServer* m_server = nullptr;
};

// Brings the running copy's main window (and its open modal window) to the front when a second copy
// starts: a minimized window comes back as it was, maximized when it was maximized.
void bringToFront(QWidget* main);

// Copies what the program ships (shippedResourceNames: readme.htm, help/, report/, 模板文件/, skinfiles/, picture/, …)
// from `installedDir` into the program folder where it is missing; a file already there is never replaced.
void copyShippedResources(const QString& installedDir, const QString& programDir);

// Creates data/jxc.mdb and data/codeinfo.dll with their full schema when they are missing.
// Each file is built under a temporary name and moved in place only when complete.
void ensureDataFiles(const QString& programDir);

// The splash window: three stages of the status label, then it closes by itself.
class TF_Splash : public QDialog {
    Q_OBJECT
public:
    explicit TF_Splash(QWidget* parent = nullptr);
    static int stageIntervalMs;  // 1,000 ms; tests shorten it
    QLabel* lblStatus;
    int stage() const { return m_stage; }

public Q_SLOTS:
    void FormActivate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTimer* m_timer;
    int m_stage = 0;
};

// The whole start-up: instance check, splash, data module, main window. Returns the exit code.
int runApplication(int argc, char** argv);
