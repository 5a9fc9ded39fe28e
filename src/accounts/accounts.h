#pragma once
// Receivables (customers, k_type 'kh') and payables (suppliers, k_type 'ghs') are kept by one module:
// the two sides differ only in the names, texts and tables gathered in AccountSide. The operations
// below do the database work of the account windows (accounts_forms.h); the windows only read the
// fields and show the outcome.
#include <QString>
#include <QStringList>

class DataQuery;
struct AppGlobals;

// One kind of row the operator enters by hand: a registration (amount due) or a receipt/payment.
struct EntryKind {
    QString djlx;        // k_djlx and number prefix: YS / SK / YF / FK
    QString djtxt;       // k_djtxt of a new row: 增加应收款 / 收款 / 增加应付款 / 付款
    QString fkfs;        // k_fkfs of a new row: 应收款 / "" / 应付款 / ""
    bool paid = false;   // the amount goes to k_sfje (flag -1) instead of k_yfje (flag 1)
    QString caption;     // window caption: 应收款登记 / 收款登记 / 应付款登记 / 付款登记
    QString printTitle;  // 应收款登记表 / 收款登记表 / ...
    QString amountCaption;  // grid column of the amount: 应收金额 / 收款金额 / 应付金额 / 付款金额
    QString addCaption, modiCaption;  // dialog captions
    QString amountLabel;              // label of the amount field in the dialog
    QString msgZero;                  // refusal of a zero amount
    QString msgConfirmDelete;         // question before a deletion

    QString amountColumn() const { return paid ? QStringLiteral("k_sfje") : QStringLiteral("k_yfje"); }
};

struct AccountSide {
    QString kType;         // kh / ghs
    QString partnerTable;  // jxc_khxx / jxc_ghsxx
    QString prefix;        // column prefix of the partner table: kh / ghs
    QString partnerQuery;  // shared query of the active partners: Q_Khxx / Q_Ghsxx
    QString nameEdit;      // objectName of the partner name field of the filter bar: tKhName1 / tkey
    QString pickerTag;     // stem of the picker widgets' names: Kh / Ghs
    QStringList pickerFields;    // columns the picker searches
    QString AppGlobals::*passSn;  // where the chosen partner is handed over: PassKhSn / PassGhsSn
    QString noun;          // 客户 / 供货商
    QString filterLabel;   // 客户名称： / 供货商名称：
    QString groupCaption;  // 客户信息 / 供货商信息
    QString balanceLabel;  // 应收金额： / 应付金额： (the partner's balance in the dialogs)

    // The report window.
    QString reportCaption;    // 应收款管理 / 应付款管理
    QString openingText;      // 期初应收 / 期初应付: the carried-forward line of the detail report
    QString detailTemplate;   // yskmxb / yfkmxb
    QString detailTitle;      // 应收款明细表 / 应付款明细表
    QString summaryTitle;     // 应收款汇总表 / 应付款汇总表
    QString dueTotalCaption;  // 本期应收合计： / 本期付收合计：
    QString paidTotalCaption; // 本期已收合计： / 本期已付合计：
    QString wayCaption;       // 收款方式 / 付款方式
    QString dueCaption;       // 本期应收 / 本期应付
    QString paidCaption;      // 本期已收 / 本期已付
    QString closingCaption;   // 期末应收 / 期末应付
    QString sumDueCaption;    // 应收金额 / 应付金额
    QString sumPaidCaption;   // 已收金额 / 已付金额

    EntryKind registration;
    EntryKind payment;

    QString msgNoPartner = QStringLiteral("请选择客户！");  // "增加" without a chosen partner (both sides)

    QString col(const QString& suffix) const { return prefix + QLatin1Char('_') + suffix; }
    QString snCol() const { return col(QStringLiteral("sn")); }
    QString nameCol() const { return col(QStringLiteral("name")); }
    QString forbidCol() const { return col(QStringLiteral("forbid")); }
    QString balanceColumn() const { return col(QStringLiteral("lwje")); }
    QString codeCaption() const { return noun + QStringLiteral("编号"); }
    QString nameCaption() const { return noun + QStringLiteral("名称"); }

    static const AccountSide& customer();
    static const AccountSide& supplier();
};

// Which partners a list or report covers: one chosen partner, the partners whose name (or initials)
// contain a typed text, or all of them.
struct PartnerFilter {
    QString sn;    // a chosen partner
    QString text;  // typed but not chosen
    bool isEmpty() const { return sn.isEmpty() && text.trimmed().isEmpty(); }
};

// ---- Lists and reports ----------------------------------------------------------------------------
// Dates are "yyyy-MM-dd"; the upper one is taken to the end of its day.

// The detail report (Q_Ysk): per partner the carried-forward line dated d1 (when the account has rows
// before d1), then the rows of the period, ordered by partner, date and id.
void openDetailReport(DataQuery* q, const AccountSide& side, const QString& d1, const QString& d2,
                      const PartnerFilter& partner);
// The summary report (Q_Yskhz): per partner the period's due, paid and due minus paid.
void openSummaryReport(DataQuery* q, const AccountSide& side, const QString& d1, const QString& d2,
                       const PartnerFilter& partner);
// The rows of one hand-entered kind (Q_Yskdj), newest first. The registration list also holds the
// partners' opening-balance rows, which carry the same kind code.
void openEntryList(DataQuery* q, const AccountSide& side, const EntryKind& kind, const QString& d1,
                   const QString& d2, const PartnerFilter& partner);
// The active partners whose name, initials (and, for suppliers, code) contain `text` (all for "").
void openPartnerPicker(DataQuery* q, const AccountSide& side, const QString& text);

// ---- Hand-entered rows --------------------------------------------------------------------------------

// The partner's current balance: k_ljje of its latest row ("0" when it has none).
QString partnerBalance(const AccountSide& side, const QString& sn);

struct EntryValues {
    QString partner;  // partner code
    QString date;     // yyyy-MM-dd
    double amount = 0;
    QString note;     // as typed (trimmed here)
    QString number;   // the number the dialog showed; "" or taken meanwhile: a new one is drawn
};

// The refusal of an entry ("" when it may be saved).
QString entryRefusal(const EntryKind& kind, const EntryValues& v);
// Writes a new row with a fresh number and recomputes the partner's running balances, in one
// transaction. Returns the new row's id; `djh` gets its number. Refusals throw nothing: check first.
qint64 addEntry(const AccountSide& side, const EntryKind& kind, const EntryValues& v, QString* djh = nullptr);
// Changes date, amount and note of row `id` and recomputes the partner's balances from the earlier of
// the old and new dates, in one transaction. Throws DbError when the row is no longer there.
void modifyEntry(const AccountSide& side, const EntryKind& kind, qint64 id, const EntryValues& v);
// Deletes row `id` and recomputes its partner's balances from its date, in one transaction.
void deleteEntry(const AccountSide& side, qint64 id);
