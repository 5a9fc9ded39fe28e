#pragma once
// The progress of a long job (reading or importing a workbook) with a 取消 button. The dialog shows
// only when the job lasts; events are processed now and then so that 取消 can be pressed.
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;

class ProgressRun {
public:
    ProgressRun(const QString& title, int total);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // One more step done; false once the operator pressed 取消 (it stays false).
    bool step();
    bool cancelled() const { return m_cancelled; }
    int done() const { return m_done; }

    // Tests replace the dialog: the script is asked at every step (title, steps done) and returns true
    // to press 取消 there; it may also throw to stand for a failure at that step. Empty: the dialog.
    using Script = std::function<bool(const QString& title, int done)>;
    static void setScript(Script script);

private:
    QString m_title;
    int m_total = 0;
    int m_done = 0;
    bool m_cancelled = false;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_clock;
};
