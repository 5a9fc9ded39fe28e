#pragma once
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;

// One print template of the report design entry: its button, caption and base name(s).
struct BbsjTemplate {
    QString button;    // object name
    QString caption;
    QString baseName;  // report/<base>.html
    QString baseNameWithoutCost;  // used without the right to see cost prices ("" when the same)
};
const QList<BbsjTemplate>& bbsjTemplates();

// "报表设计": one button per print template; each opens the template editor on it.
class TF_Bbsj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bbsj(QWidget* parent = nullptr);
    QList<QPushButton*> buttons;
    QPushButton* btnExit;
    // The base name a button opens for the operator in use.
    static QString baseNameFor(const BbsjTemplate& t);

public Q_SLOTS:
    void FormActivate();
    void openTemplate(const QString& button);
};
