/*
 * Counts the steps of a long job and reports cancellation. Either a shared test script answers
 * each step, or a modal QProgressDialog, refreshed at most every 100 ms, is polled for 取消.
 */
#include "core/progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
ProgressRun::Script& script() {
    // One script for every ProgressRun in the process.
    static ProgressRun::Script s;
    return s;
}
}  // namespace

void ProgressRun::setScript(Script s) { script() = std::move(s); }

ProgressRun::ProgressRun(const QString& title, int total) : m_title(title), m_total(total) {
    // With a script set, or with no QApplication (a console run), no dialog is made and step()
    // only counts.
    if (script() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The maximum is at least 1, so a total of 0 still gives the dialog a valid range.
    m_dialog = std::make_unique<QProgressDialog>(title, QStringLiteral("取消"), 0, qMax(total, 1));
    m_dialog->setWindowTitle(QStringLiteral("系统提示"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_clock.start();
}

ProgressRun::~ProgressRun() = default;

bool ProgressRun::step() {
    if (m_cancelled) return false;
    ++m_done;
    if (script()) {
        m_cancelled = script()(m_title, m_done);
        return !m_cancelled;
    }
    // The dialog is brought up to date a few times a second, not per step: painting costs more than a row.
    if (m_dialog && (m_clock.elapsed() >= 100 || m_done >= m_total)) {
        m_clock.restart();
        m_dialog->setValue(qMin(m_done, m_dialog->maximum()));
        QCoreApplication::processEvents();
        m_cancelled = m_dialog->wasCanceled();
    }
    return !m_cancelled;
}
