#include "support/programrun.h"

#include <QProcess>

ProgramRun runProgram(const QString& home, const QStringList& args, const QProcessEnvironment& extra, int timeoutMs) {
    const QString app = qEnvironmentVariable("JXC_TEST_APP");
    if (app.isEmpty()) return {};
    QProcess p;
    p.setProgram(app);
    p.setArguments(QStringList{QStringLiteral("--home"), home} + args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));  // a window would fail without a display
    for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.start();
    p.closeWriteChannel();  // nothing is typed: a prompt for a password reads end of input
    if (!p.waitForFinished(timeoutMs)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
