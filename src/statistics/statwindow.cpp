/*
 * Builds the controls that every statistics window shares and leads the query button, F2 and the
 * period menu to the subclass's runQuery. The constructor fills the filter bar with the two date
 * edits and the period button inside the layouts returned by makeButtonAndFilterRows. Subclasses
 * add their own buttons and labels through addButton and addFilterLabel. Esc goes to
 * escapePressed, which rejects the dialog unless a subclass overrides it.
 */
#include "statistics/statwindow.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/report.h"
#include "core/uikit.h"
#include "security/rights.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

StatWindow::StatWindow(QWidget* parent) : QDialog(parent) {
    // keyPressEvent asks this table first, so F2 and Esc are handled here before QDialog sees
    // them.
    keyTable(this)
        ->on(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearch2Click(); })
        .on(Qt::Key_Escape, QStringLiteral("关闭打开的面板，没有面板时关闭窗口"), [this] { escapePressed(); });

    const ButtonAndFilterRows rows = makeButtonAndFilterRows(this);
    m_main = rows.main;
    m_buttons = rows.buttons;
    m_filter = rows.filter;
    QFrame* bar = rows.bar;
    addFilterLabel(QStringLiteral("查询时间："));
    tdate1 = makeDateEdit(bar, QStringLiteral("tdate1"));
    tdate2 = makeDateEdit(bar, QStringLiteral("tdate2"));
    m_filter->addWidget(tdate1);
    addFilterLabel(QStringLiteral("至"));
    m_filter->addWidget(tdate2);
    // A menu choice runs setPeriod inside guarded; setPeriod sets both dates and then queries.
    PopupMenu_Date = makePeriodMenu(this, [this](int i) { guarded([this, i] { setPeriod(i); }); });
    btnMenu = makePeriodButton(bar, PopupMenu_Date);
    m_filter->addWidget(btnMenu);
    m_filter->addSpacing(8);
    m_main->addWidget(bar);

    // tKey and btnSearch2 are parented to the window but are not added to any layout in this
    // constructor.
    tKey = new QLineEdit(this);
    tKey->setObjectName(QStringLiteral("tKey"));
    tKey->setMaxLength(64);
    refuseSearchCharacters(tKey);
    btnSearch2 = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"),
                             QStyle::SP_FileDialogContentsView);
    connect(btnSearch2, &QPushButton::clicked, this, &StatWindow::btnSearch2Click);
}

QLabel* StatWindow::addFilterLabel(const QString& text) {
    auto* l = new QLabel(text, this);
    m_filter->addWidget(l);
    return l;
}

QPushButton* StatWindow::addButton(const QString& name, const QString& text, int icon) {
    QPushButton* b = namedButton(this, name, text, QStyle::StandardPixmap(icon));
    m_buttons->addWidget(b);
    return b;
}

QString StatWindow::d1() const { return dateText(tdate1->date()); }
QString StatWindow::d2() const { return dateText(tdate2->date()) + QStringLiteral(" 23:59:59"); }

// Goods codes, names and models are stored as typed: the key is compared as typed.
QString StatWindow::keyPattern() const { return likeAnywhere(tKey->text().trimmed()); }

// costRight and requireCostRight test the same right, qtcz 13; only requireCostRight refuses the
// action and tells the operator.
bool StatWindow::costRight() { return checkRight(QStringLiteral("qtcz"), 13); }

bool StatWindow::requireCostRight() { return requireRight(QStringLiteral("qtcz"), 13); }

void StatWindow::setPeriodVariables(Report& report) const {
    // Unlike d1 and d2, each value is only the day, without a time, wrapped in single quotes.
    report.setVariable(QStringLiteral("date1"), QLatin1Char('\'') + dateText(tdate1->date()) + QLatin1Char('\''));
    report.setVariable(QStringLiteral("date2"), QLatin1Char('\'') + dateText(tdate2->date()) + QLatin1Char('\''));
}

void StatWindow::resetPeriod() {
    // Uses AppClock, the same clock setPeriod uses, so both agree on which day is today.
    const QDate today = AppClock::now().date();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
}

void StatWindow::btnSearch2Click() {
    guarded([this] { runQuery(); });
}

void StatWindow::setPeriod(int item) {
    // periodDates turns the menu item into a start day and an end day counted from today, and the
    // query follows at once.
    const auto [a, b] = periodDates(item, AppClock::now().date());
    tdate1->setDate(a);
    tdate2->setDate(b);
    runQuery();
}

void StatWindow::keyPressEvent(QKeyEvent* e) {
    // A key the table handles is consumed, so QDialog's own Esc handling never runs and the window
    // closes only through escapePressed.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
