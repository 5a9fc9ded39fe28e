#pragma once
// A plain, independent statement of what the books must hold: the goods ledger as one moving average in
// (date, booking) order, the goods rows that follow it, and the partners' accounts with their running
// balances. It knows nothing of the program's tables or code; the day runner feeds it the same
// operations it gives the engine and compares.
//
// Money is held in exact millionths (integers), quantities as whole numbers, so a tie in the average
// rounds as a tie whatever a double would make of it.
#include <QString>

#include <map>
#include <vector>

using Micros = long long;

// One ledger row of a goods item and, after replay, its running columns.
struct ModelRow {
    int goods = 0;
    QString date;   // "" leads (the opening row left by a year-end)
    long long seq;  // booking order
    QString flag;   // qc cj ct xs xt sc st ly lt pd
    long long qty;  // as booked: returns negative, a stock-take row counted − the stock at its audit
    Micros amount;  // as booked
    Micros openingAverage = 0;  // qc rows only
    int doc = -1;               // the document that booked it (-1: an opening row)
    // Running columns, set by replay.
    long long sqsl = 0, kc = 0;
    Micros sqje = 0, pjjj = 0, kczje = 0;
};

struct ModelLine {
    int goods;
    long long qty;  // positive as entered; a stock-take line: counted
    Micros amount;  // the line amount
    long long book = 0;  // a stock-take line: the book stock when it was counted (kept on the line only)
};

struct ModelDoc {
    QString flag;     // the ledger kind of its rows
    QString date;
    QString partner;  // account key ("kh:001", "ghs:002") or "" without an account
    int sign = 1;     // -1: a return (rows and amounts booked negative)
    std::vector<ModelLine> lines;
    Micros payable = 0, paid = 0;  // as entered (positive); the stored header holds sign × these
    int settle = 1;
    bool rewritesOnSettle = false;  // settlement 0 rewrites the payable to the paid amount
    int status = 0;                 // 0 saved, 1 audited, -1 gone
    int auditYear = 0;
};

struct PartnerRow {
    QString account;
    QString date;
    long long seq;
    Micros delta;  // opening + due − paid
    int doc = -1;
    int entry = -1;
    Micros running = 0;
};

class BooksModel {
public:
    explicit BooksModel(int decimals) : m_decimals(decimals) {}

    void addGoods(int goods, long long qty, Micros average, const QString& date);
    void addPartner(const QString& account, const QString& date);

    int saveDoc(const ModelDoc& d);  // returns the document's id
    // The audit; paid and settlement as the audit dialog sets them (unset: the saved ones).
    void audit(int doc, int year, const Micros* paid = nullptr, const int* settle = nullptr);
    void unaudit(int doc);
    void remove(int doc) { m_docs[doc].status = -1; }

    // Account entries: registration (due) or receipt/payment (paid).
    int addEntry(const QString& account, const QString& date, Micros amount, bool payment);
    void modifyEntry(int entry, const QString& date, Micros amount);
    void deleteEntry(int entry);

    // The settlement of `year`: documents audited up to it are gone, each goods item's leading rows of
    // them (and its opening rows) become one opening row with the figures after them, each account's
    // rows up to the year not of a document still present become one opening row with their sum.
    void settleYear(int year);

    // The refusals the stock-take guards predict.
    bool auditRefusedByStockTake(int doc) const;
    bool unauditRefusedByStockTake(int doc) const;
    bool stockTakeSaveRefused(const QString& date) const;
    bool stockTakeAuditRefused(int doc) const;

    const ModelDoc& doc(int id) const { return m_docs.at(id); }
    bool hasEntry(int entry) const { return m_entries.count(entry) > 0; }
    // Rows of one goods item in ledger order with their running columns; the goods row is the last.
    std::vector<ModelRow> goodsRows(int goods) const;
    long long stock(int goods) const;
    Micros average(int goods) const;
    // An account's rows in (date, booking) order with their running balance; its balance is the last.
    std::vector<PartnerRow> partnerRows(const QString& account) const;
    Micros balance(const QString& account) const;

    static QString text(Micros m);  // "12.345" for reports

private:
    void replay();
    Micros roundedAverage(Micros value, long long qty) const;
    int m_decimals;
    long long m_seq = 0;
    std::vector<ModelRow> m_rows;
    std::vector<PartnerRow> m_prows;
    std::vector<ModelDoc> m_docs;
    std::map<int, std::pair<QString, bool>> m_entries;  // entry -> account, payment
    int m_nextEntry = 0;
};
