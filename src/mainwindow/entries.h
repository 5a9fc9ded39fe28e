#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

// A window the main window opens: its key, the caption of that window, and how to open it.
// `open` is empty while the window is not built yet; the entry then shows TF_Placeholder.
struct MainWindowEntry {
    QString key;
    QString caption;
    std::function<void()> open;
};

// Every window reachable from the main window (entries.cpp: the one table to edit when a window lands).
const QList<MainWindowEntry>& mainWindowEntries();
const MainWindowEntry* findMainWindowEntry(const QString& key);
bool isMainWindowBuilt(const QString& key);
// Opens the entry's window, or the placeholder with its caption. Rights are checked by the caller.
void openMainWindowEntry(const QString& key);

// Stands in for a window that is not built yet: its caption, and a note that says so.
class TF_Placeholder : public QDialog {
    Q_OBJECT
public:
    explicit TF_Placeholder(QWidget* parent = nullptr);
    QLabel* lMsg;
    QPushButton* btnOK;

public Q_SLOTS:
    void FormActivate();
};
