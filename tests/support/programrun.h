#pragma once
// The built program (JXC_TEST_APP) run on a program folder, as a shop runs its command line: no display,
// nothing typed in. Tests skip when JXC_TEST_APP is not set.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int code = -1;  // -1: it did not start, did not stop in time, or crashed
    QString out, err;
    QString all() const { return out + err; }
};

// `jxc --home HOME ARGS…`, with `env` added to this process's environment.
ProgramRun runProgram(const QString& home, const QStringList& args, const QProcessEnvironment& env = {},
                      int timeoutMs = 120000);
