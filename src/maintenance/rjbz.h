#pragma once
#include <QDialog>

class QPushButton;
class QTabWidget;
class QTextBrowser;

// "软件帮助": readme.htm of the program folder, the product's pages and the other help windows.
class TF_Rjbz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Rjbz(QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    QTextBrowser* WebBrowser1;  // "在线帮助": readme.htm
    QTextBrowser* WebBrowser2;  // "软件帮助": the product's page
    QPushButton* btnJszc;
    QPushButton* btnKhfk;
    QPushButton* btnRjbz;
    QPushButton* btnGuide;
    QPushButton* btnMryt;
    QPushButton* btnAbout;
    QPushButton* btnSjtx;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    void btnJszcClick();
    void btnRjbzClick();
    void btnGuideClick();
    void btnMrytClick();
    void btnAboutClick();
};
