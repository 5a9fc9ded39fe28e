/*
 * Building blocks for document windows. A period menu's eight entries map by index to date spans
 * through periodDates, and makePeriodMenu hands the chosen index to a callback. There are also a
 * date editor, the drop-down button that shows the menu, a frame the user drags inside its parent,
 * and thin helpers that fill and output a Report.
 */
#include "core/docui.h"

#include "core/report.h"

#include <QDateEdit>
#include <QMenu>
#include <QToolButton>
#include <QMouseEvent>

QStringList periodMenuTexts() {
    return {QStringLiteral("今天(&T)"),   QStringLiteral("昨天(&U)"),   QStringLiteral("前天(&V)"),
            QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
            QStringLiteral("上月(&Z)"),   QStringLiteral("所有时间(&A)")};
}

// item follows the order of periodMenuTexts. Item 3 spans eight days, today and the seven before.
// Item 4 starts on the first of the previous month. In March, item 6 gives the first to the last
// day of February. Any index outside 0–6 gives the fixed start date up to today.
QPair<QDate, QDate> periodDates(int item, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate prevMonthStart = monthStart.addMonths(-1);
    switch (item) {
    case 0: return {today, today};
    case 1: return {today.addDays(-1), today.addDays(-1)};
    case 2: return {today.addDays(-2), today.addDays(-2)};
    case 3: return {today.addDays(-7), today};
    case 4: return {prevMonthStart, today};
    case 5: return {monthStart, today};
    case 6: return {prevMonthStart, monthStart.addDays(-1)};
    default: return {QDate(2010, 1, 1), today};
    }
}

QDateEdit* makeDateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    // Room for any date, its widest digits too ("2088-12-28"), beside the calendar button.
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("2088-12-28")) + 48);
    return d;
}

QToolButton* makePeriodButton(QWidget* parent, QMenu* menu) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("btnMenu"));
    b->setArrowType(Qt::DownArrow);
    b->setToolTip(QStringLiteral("选择日期"));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    return b;
}

QMenu* makePeriodMenu(QWidget* parent, const std::function<void(int)>& apply) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupMenu_Date"));
    const QStringList texts = periodMenuTexts();
    for (int i = 0; i < texts.size(); ++i) {
        QAction* a = menu->addAction(texts[i]);
        // i is captured by value, so each action reports its own index.
        QObject::connect(a, &QAction::triggered, menu, [apply, i] { apply(i); });
    }
    return menu;
}


FloatingPanel::FloatingPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::SizeAllCursor);
}

void FloatingPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        // The grab point is kept in the panel's own coordinates, so the panel moves with the
        // cursor without jumping.
        m_grab = e->position().toPoint();
        raise();
    }
    QFrame::mousePressEvent(e);
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging && parentWidget()) {
        QPoint p = mapToParent(e->position().toPoint() - m_grab);
        const QRect area = parentWidget()->rect();
        // Kept inside the parent's rectangle. qMax(0, …) keeps the upper bound at least 0, so a
        // panel wider or taller than its parent is pinned at 0.
        p.setX(qBound(0, p.x(), qMax(0, area.width() - width())));
        p.setY(qBound(0, p.y(), qMax(0, area.height() - height())));
        move(p);
    }
    QFrame::mouseMoveEvent(e);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* e) {
    m_dragging = false;
    QFrame::mouseReleaseEvent(e);
}

void setReportVariables(Report& report, const QVariantMap& values) {
    // Every value is passed as its toString text.
    for (auto it = values.begin(); it != values.end(); ++it) report.setVariable(it.key(), it.value().toString());
}

bool outputReport(const Report& report, bool direct, QWidget* parent) {
    // Printing returns print's result; a preview always counts as done.
    if (direct) return report.print(parent);
    report.preview(parent);
    return true;
}
