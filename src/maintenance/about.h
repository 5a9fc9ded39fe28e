#pragma once
#include <QDialog>

class QLabel;

// "关于软件": the picture, the program's version and the web address; a click on the picture or Esc closes it.
class TF_About : public QDialog {
    Q_OBJECT
public:
    explicit TF_About(QWidget* parent = nullptr);
    QLabel* Image1;
    QLabel* lblVersion;
    QLabel* lblWeb;

public Q_SLOTS:
    void FormActivate() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
