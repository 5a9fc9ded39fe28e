#pragma once
// Small pieces the stock-document windows share: the period menu, the floating barcode panel,
// LIKE texts for searches, and the prints of a document.
#include "core/helpers.h"  // likeAnywhere

#include <QDate>
#include <QFrame>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>

class QMenu;
class QWidget;
class DataQuery;
class Report;

// The eight items of the period menu ("今天(&T)" ... "所有时间(&A)") and the dates each sets.
QStringList periodMenuTexts();
QPair<QDate, QDate> periodDates(int item, const QDate& today);
// A menu whose items call `apply` with the item's index.
QMenu* makePeriodMenu(QWidget* parent, const std::function<void(int)>& apply);


// A panel that floats over its parent and can be dragged by any part of it that is not a control.
class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint m_grab;
    bool m_dragging = false;
};

// Sets the report's variables (each given as its plain text).
void setReportVariables(Report& report, const QVariantMap& values);

// Prints or previews a report; `direct` prints after the system print dialog. Returns whether
// the print went ahead (always true for a preview).
bool outputReport(const Report& report, bool direct, QWidget* parent);
