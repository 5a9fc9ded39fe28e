#pragma once
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"

#include <QApplication>
#include <QDateTime>
#include <QQueue>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// SQL for a figure as text with up to 15 significant digits ("50", "1.5"), alike on both engines
// (what getSqlValue gives for a figure alone).
QString figure(const QString& expr);

// The QApplication every test binary needs; made on first use (offscreen platform in CTest).
QApplication* ensureApp();

// Records every message shown and answers confirmations and file choosers from queues.
class ScriptedMessages : public MessageSeam {
public:
    struct Shown {
        QString kind;  // "info", "warning", "confirm"
        QString title;
        QString text;
        bool defaultNo = false;  // a confirmation whose default button is 否
    };
    QList<Shown> shown;
    QQueue<bool> confirmAnswers;  // empty: Yes
    QQueue<QString> fileAnswers;  // empty: cancelled ("")

    void info(const QString& title, const QString& text) override { shown.append({"info", title, text}); }
    void warning(const QString& title, const QString& text) override { shown.append({"warning", title, text}); }
    bool confirm(const QString& title, const QString& text, Default byDefault) override {
        shown.append({"confirm", title, text, byDefault == Default::No});
        return confirmAnswers.isEmpty() ? true : confirmAnswers.dequeue();
    }
    QString lastDir;  // the folder the last file chooser opened in
    QString openFile(const QString&, const QString& dir, const QString&) override {
        lastDir = dir;
        return nextFile();
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return nextFile(); }
    QString chooseDir(const QString&, const QString&) override { return nextFile(); }

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

private:
    QString nextFile() { return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue(); }
};

// A fresh program folder with a new account set (data/jxc.mdb, data/codeinfo.dll), connected, with
// the built-in operator logged in, the scripted message seam installed and the clock fixed.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The clock reads this; tests move it.
    void setNow(const QDateTime& t) { m_now = t; }
    QString home() const { return m_dir->path(); }
    QString dataPath(const QString& file) const;

    // Runs a select and gives its first field as text ("" for no row), like getSqlValue.
    QString value(const QString& sql) { return getSqlValue(sql); }
    int count(const QString& table, const QString& where = {});
    // The first field of every row, in the query's order, joined by `sep` (what group_concat gives
    // over an ordered subquery, on either engine).
    QString joined(const QString& sql, const QString& sep = QStringLiteral(","));

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TF_DataModule> m_dm;
    ScriptedMessages msgs;
    QDateTime m_now;
};
