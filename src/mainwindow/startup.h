#pragma once
#include <QDialog>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QTimer;

// The program folder: --home DIR when given, else the executable's folder.
QString resolveProgramDir(const QStringList& arguments, const QString& executableDir);

// One running copy per program folder. The lock lives in data/ of that folder.
class SingleInstance {
public:
    explicit SingleInstance(const QString& programDir);
    bool tryAcquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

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
