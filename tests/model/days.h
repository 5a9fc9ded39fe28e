#pragma once
// Random days of a small shop run through the engine as the windows call it and, side by side, through
// the books model; after every step every ledger row, goods row and account balance is compared, and
// the books checker must find nothing while they agree. A divergence is shrunk to its fewest steps and
// printed as operations ready to paste into a test.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

enum class OpType { Tick, Save, Audit, Unaudit, Delete, EntryAdd, EntryModify, EntryDelete, YearEnd };

struct OpLine {
    int goods;  // 0..kGoods-1
    int qty;    // a stock-take line: the difference counted − book
    int price;  // cents
    int rate = 100;  // a sale's discount rate, percent
    bool gift = false;
};

// One operation. Documents and entries are named by the id of the operation that made them, so a
// shortened sequence still reads the same.
struct Op {
    OpType type = OpType::Tick;
    int id = 0;
    int ref = 0;
    int kind = 0;  // DocKindId
    std::string date;
    int partner = 0;  // suppliers 0..1, customers 0..1 by the kind's side
    std::vector<OpLine> lines;
    int discount = 0;  // cents
    int paid = 0;      // cents, as entered (positive)
    int settle = 1;
    int auditPaid = -1;    // the audit dialog's paid amount (cents), -1 without the dialog
    int auditSettle = -1;  // its settlement
    bool resetDiscount = false;
    bool balance = false;
    bool customer = false;  // entries: which side
    bool payment = false;   // entries: a receipt/payment rather than a registration
    int amount = 0;         // entries: cents
};

struct DayTally {
    long long sequences = 0, operations = 0, refusedPredicted = 0, refusedOther = 0;
    QStringList divergences;  // one report each
    QStringList kinds;        // the divergences shrunk so far, figures and numbers left out
};

class DayRunner {
public:
    // `setDate` moves the program's clock (the audit date is today).
    explicit DayRunner(std::function<void(const QDate&)> setDate) : m_setDate(std::move(setDate)) {}

    static std::vector<Op> generate(unsigned seed, int steps);
    // Runs the operations on fresh books; "" or the first divergence, `step` its index.
    QString run(const std::vector<Op>& ops, int* step = nullptr, DayTally* tally = nullptr);
    // Drops operations while the sequence still diverges.
    std::vector<Op> shrink(std::vector<Op> ops);
    static QString toCode(const std::vector<Op>& ops);

    // One seed: generate, run, and on a divergence shrink it and write the report into the tally.
    void runSeed(unsigned seed, int steps, DayTally& tally);

private:
    std::function<void(const QDate&)> m_setDate;
};
