#pragma once
// What every statistics window shares: the button bar, the filter bar with the period and its menu,
// the goods text, the query button, F2 and Esc, the cost right and the period variables of a print.
#include <QDialog>
#include <QString>

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QLabel;
class Report;

class StatWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatWindow(QWidget* parent = nullptr);

    // d1 "yyyy-MM-dd", d2 the end day's "yyyy-MM-dd 23:59:59": every time of that day is inside.
    QString d1() const;
    QString d2() const;
    // The goods text as a LIKE pattern (escape '\'): the operator's wildcards match themselves.
    QString keyPattern() const;
    // The right "显示商品成本价", read afresh at each call.
    static bool costRight();
    // Printing with cost columns: without 显示商品成本价 the operator is told so and nothing prints.
    static bool requireCostRight();
    // date1/date2 of a list print, each the period's day.
    void setPeriodVariables(Report& report) const;

    QDateEdit* tdate1 = nullptr;
    QDateEdit* tdate2 = nullptr;
    QToolButton* btnMenu = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QLineEdit* tKey = nullptr;
    QPushButton* btnSearch2 = nullptr;

public Q_SLOTS:
    void btnSearch2Click();     // 查询(F2)
    void setPeriod(int item);   // one of the period menu's items; runs the query

protected:
    virtual void runQuery() = 0;
    virtual void escapePressed() { reject(); }
    void keyPressEvent(QKeyEvent* e) override;
    // The period of a new activation: the first day of this month to today.
    void resetPeriod();
    QPushButton* addButton(const QString& name, const QString& text, int icon);
    QLabel* addFilterLabel(const QString& text);

    QVBoxLayout* m_main = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QHBoxLayout* m_filter = nullptr;
};
