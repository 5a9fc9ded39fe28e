#pragma once
// A fresh account set with the settings loaded, a few builders, and the purchase window driven by
// its object names and slots.
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "books/balances.h"
#include "books/docengine.h"
#include "documents/docprint.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "masterdata/goodsops.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_sele.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Answers the three-way question from a queue (Yes when empty) and records it as a confirmation.
class ThreeWayMessages : public ScriptedMessages {
public:
    QQueue<Answer> answers;
    Answer ask(const QString& title, const QString& text) override {
        shown.append({QStringLiteral("ask"), title, text});
        return answers.isEmpty() ? Answer::Yes : answers.dequeue();
    }
};

class PurchaseFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A goods item with its opening-stock row (quantity at the average cost), as the catalogue adds it.
    void makeGoods(const QString& code, const QString& name, double openingQty = 0, double openingCost = 0,
                   double presetPrice = 0);
    // A supplier (not the default one); returns its code.
    QString makeSupplier(const QString& name);
    void setSetting(const QString& column, const QString& value);

    // The purchase window, activated as showForm does.
    TF_Cgjh* openWindow();
    // Picks a supplier through the supplier panel.
    void chooseSupplier(TF_Cgjh* w, const QString& name);
    // Adds a line by barcode, then sets its price and quantity through the line dialog.
    void addLine(TF_Cgjh* w, const QString& goods, double qty, double price);
    // A new receipt saved with the given lines ({goods, qty, price}); the paid amount (when given)
    // and the settlement index are typed last. Returns its number.
    struct Line {
        QString goods;
        double qty;
        double price;
    };
    QString saveReceipt(const QString& supplierName, const QString& date, const QList<Line>& lines,
                        std::optional<double> paid = {}, int settle = 1);
    // The pending tab with every unaudited receipt listed; "审核数据" on the listed ones.
    void auditAllListed(TF_Cgjh* w);

    // Values as text through the program's number writer ("50", "6.67").
    // One ledger row of a document, its figures as text; the row picked by goods code, or by another
    // column (the sale's gift row has the goods' code too, and its own name).
    struct LedgerRow {
        QString dj, sl, zje, lr, sysl, kc, pjjj, kczje, sqsl, sqje;
    };
    LedgerRow ledgerRow(const QString& djh, const QString& key, const QString& column = QStringLiteral("g_sn")) {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select * from jxc_goodslist where gl_djh=:d and %1=:k").arg(column));
        q.setParams({{"d", djh}, {"k", key}});
        q.open();
        if (q.isEmpty()) return {};
        const auto n = [&](const char* c) { return numText(q.asFloat(QString::fromLatin1(c))); };
        return {n("gl_dj"),  n("gl_sl"),   n("gl_zje"),   n("gl_lr"),   n("gl_sysl"),
                n("gl_kc"), n("gl_pjjj"), n("gl_kczje"), n("gl_sqsl"), n("gl_sqje")};
    }
    QString num(const QString& sql, const QVariantMap& params = {}) {
        const QString v = getSqlValue(sql, params);
        return v.isEmpty() ? QString() : numText(v.toDouble());
    }
    QString goodsField(const QString& code, const QString& column) {
        return num(QStringLiteral("select %1 from jxc_goods where g_sn=:g").arg(column), {{"g", code}});
    }

    ThreeWayMessages tmsgs;
    std::function<void(QDialog*)> childDriver;  // drives a child window opened through showForm
};
