#pragma once
// A fresh account set with two-decimal money, goods with an opening stock, and the stock documents
// (production, department, stock-take) saved and audited through the document engine.
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "books/docengine.h"
#include "books/ledger.h"
#include "support/fixtures.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Answers the three-way question from a queue (Yes when empty), recorded like a confirmation.
class StockMessages : public ScriptedMessages {
public:
    QQueue<Answer> answers;
    Answer ask(const QString& title, const QString& text) override {
        shown.append({QStringLiteral("ask"), title, text});
        return answers.isEmpty() ? Answer::Yes : answers.dequeue();
    }
};

class StockFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A goods item of class `gcSn` with an opening row of `qty` at `cost`.
    void makeGoods(const QString& code, const QString& name, double qty = 0, double cost = 0,
                   const QString& gcSn = QStringLiteral("1000"), int zdkc = 0);
    void makeClass(const QString& gcSn, const QString& name);

    struct Line {
        QString goods;
        double qty;
        double price = 0;
    };
    // A production or department document saved as its window saves it (department 100001 "生产部").
    QString saveMovement(DocKindId kind, const QString& date, const QList<Line>& lines);
    // A stock-take: one line per goods with the current stock as the book quantity.
    QString saveStockTake(const QString& date, const QList<Line>& counts);
    void audit(DocKindId kind, const QString& djh);

    // Numbers through the program's writer ("27.5"), "" for no row.
    QString num(const QString& sql, const QVariantMap& params = {});
    QString goodsField(const QString& code, const QString& column);
    QString ledger(const QString& djh, const QString& goods, const QString& column);

    StockMessages smsgs;
};
