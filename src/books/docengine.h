#pragma once
// The stock documents: each kind described once as data, and the operations every kind shares
// (save, audit, un-audit, deletion, pending totals, basket moves, print data) written once over
// that description. A document window adds only what its kind does differently.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

enum class DocKindId { Cgjh, Cgth, Spxs, Xsth, Scrk, Sctk, Bmly, Bmth, Kcpd };

// Whose account or name a document carries.
enum class DocPartner { None, Supplier, Customer, Department };

// How an audit moves the goods row of each line (and how an un-audit moves it back).
enum class GoodsRule {
    PurchaseReceipt,    // stock +q, moving average at cs_xsws, purchase count +1, last price, last supplier
    PurchaseReturn,     // stock −q, average from the purchase history, purchase count +1, last supplier
    ProductionReceipt,  // stock +q, moving average at 2 decimals, purchase count +1, last cost
    ProductionReturn,   // stock −q, rework count +1
    Sale,               // stock −q, sales count +1, the customer's quoted price refreshed
    SaleReturn,         // stock +q, sales count +1
    Requisition,        // stock −q (refused when the stock does not cover it)
    DeptReturn,         // stock +q
    StockTake           // stock := counted quantity
};

struct DocKind {
    DocKindId id;
    QString name;       // "采购入库单", for messages
    QString prefix;     // number prefix, "CJ"
    QString glFlag;     // ledger kind, "cj"
    QString headTable;  // "jxc_jhd"
    QString lineTable;  // "jxc_jhsp"

    // Header columns ("" where the kind has none).
    QString colDate, colStatus, colChecker, colChkrq, colNote;
    QString colPayable, colPaid, colDiscount, colSettle;
    QString headFlagCol;  // jxc_scrkd.sc_flag tells the two production kinds apart
    int headFlag = 0;
    bool headByPrefix = false;  // the kinds sharing jxc_bmlyd have no flag there: the number prefix tells

    // Line columns.
    QString colPrice, colQty, colAmount;
    QString colRate;      // the line's discount rate (1 = none); "" where the kind has none
    QString lineFlagCol;  // sc_flag / ly_flag of the lines
    int lineFlag = 0;

    // Ledger rows: +1 books the line's quantity and amount, −1 their negatives.
    int ledgerSign = 1;
    // Column expressions of the ledger insert over lines b, header c, goods d, partner g
    // (the program's own SQL, never user text). Empty: the default built from the columns above.
    QString exprName, exprPrice, exprQty, exprAmount, exprProfit, exprSysl;
    QString exprPartnerSn, exprPartnerName, exprNote, exprPjjj, exprPh;
    bool copySerials = false;  // g_xlh of the line into the ledger

    // Stored header amounts: +1 as the lines add up, −1 negated (the returns).
    int amountSign = 1;
    // The unaudited documents are listed, and audited in bulk, oldest first (else newest first).
    bool pendingOldestFirst = false;
    bool pendingIncludesBalancing = false;  // the pending total counts the "00000000" line
    bool pendingSetsPaid = true;            // a change of the lines rewrites the paid amount too
    // ... except a part payment under settlement 1: the paid amount follows the total only when it
    // equalled the old payable.
    bool pendingKeepsPartPayment = false;
    bool pendingPaidFollowsFull = false;    // ... only where it equalled the old total (else it is kept)
    // Header columns holding the sum of the same line column: written at save and kept up to date
    // while unaudited.
    QStringList pendingSumColumns;
    // The basket move: line columns and the jxc_tempspxf expressions that fill them ("" = price,
    // quantity, amount, goods, operator, note and the line flag).
    QString basketColumns, basketValues;
    bool basketSkipsPresent = true;  // goods already on the document are left out of the move

    DocPartner partner = DocPartner::None;
    QString partnerCol;      // header column of the partner code: ghs_sn, kh_sn, de_sn
    QString accountType;     // jxc_ysyfk.k_type "ghs"/"kh"; "" without a partner account
    QString accountCode;     // k_djlx "CJ"
    QString accountText;     // k_djtxt "采购进货单"
    bool settleRewritesHeader = false;  // settlement 0: payable := paid, discount := payable − paid

    GoodsRule goodsRule = GoodsRule::PurchaseReceipt;
    bool auditSkipsBalancing = false;    // the "00000000" line moves no stock at audit
    bool unauditSkipsBalancing = false;  // ... nor at un-audit
    bool stockTakeGuard = true;          // checkKcpdBeforeAudit before auditing
    bool stockTakeDates = false;         // the stock-take's own date guards at save, audit and un-audit
    bool stockCoverGuard = false;        // refused when a line takes more than the stock (unless cs_kc allows it)
    bool recalcBeforeDelete = false;     // un-audit recomputes with the document's ledger rows still present

    QString auditLog;    // "%1" number, "%2" number of lines
    QString unauditLog;  // "%1" number
    QString saveLog;     // "%1" number, "%2" number of lines
};

const DocKind& docKind(DocKindId id);
const QList<DocKindId>& allDocKinds();
// "" or " and ..." over header alias `alias` keeping only this kind's documents where two kinds share
// a header table (program text only).
QString kindScope(const DocKind& k, const QString& alias);

// The goods of the balancing line (addZeroLine).
inline const QString kBalancingGoods = QStringLiteral("00000000");

// The outcome of an operation the operator may be refused: ok, or the message to show.
struct DocResult {
    bool ok = true;
    QString message;
    static DocResult refused(const QString& text) { return {false, text}; }
};

// Values the single-document audit dialog edits; unset ones are taken from the stored header.
struct AuditOptions {
    std::optional<double> paid;
    std::optional<int> settle;
    std::optional<QString> note;     // stored as given (the caller escapes it)
    QString accountText;             // k_djtxt instead of the kind's
    bool copyHandler = false;        // the header's u_sn into the partner ledger row
    bool balanceAtAudit = false;     // settlement 0: the lines balanced to the paid amount (addZeroLine)
    bool resetDiscount = false;      // the discount column set to 0 before the settlement rule
    QString logText;                 // the log line instead of the kind's ("%1" number, "%2" lines)
};

// Header of one document as stored (-1 status when there is none).
struct DocHeader {
    QString number, partner, date, note, operatorName, handler;
    double payable = 0, paid = 0;
    int settle = 1;
    int status = -1;
    int partnerFound = -1;  // whether the partner named exists (1/0), read with the header; -1 not read
    QStringList goods;      // the distinct goods of its lines, read with the header
    QVariantMap amounts;    // the payable, paid and discount columns as stored (an invalid value for NULL)
    bool exists() const { return status >= 0; }
};
DocHeader readHeader(DocKindId kind, const QString& djh);

// Audit of one saved document, in one transaction with the ledger, the goods, the partner ledger
// and the balance. Acts only on a document whose status is 0 (checked by a conditional update
// inside the transaction). A refusal leaves the database as it was. Database errors are thrown
// (DbError) after the transaction rolled back.
DocResult auditDocument(DocKindId kind, const QString& djh, const AuditOptions& options = {});
// Un-audit of one audited document (status 1 only), in one transaction.
DocResult unauditDocument(DocKindId kind, const QString& djh);

// Saves a new document's header with status 0, in one transaction with the log line. `fields`
// holds the kind's own columns (partner, date, amounts, note, ...); number, operator, status,
// checker and audit date are written here. Refused when the number already has a header.
// When another workstation saved a document under the number meanwhile (or fills one under it), the
// operator's lines go to the next free number and the document is saved there: `savedNumber` tells
// which one was used.
DocResult saveHeader(DocKindId kind, const QString& djh, const QVariantMap& fields, int lineCount,
                     QString* savedNumber = nullptr);

// Deletes an unaudited document (header and lines). Refused when it is audited or gone.
DocResult deleteDocument(DocKindId kind, const QString& djh);
// Deletes one line of an unsaved or unaudited document; when it was the last of a saved one, the
// header goes too (`headerGone`). Refused when the document was audited meanwhile.
DocResult deleteLine(DocKindId kind, const QString& djh, qint64 lineId, bool* headerGone = nullptr);
// Deletes every line of one goods item of an unsaved document of the operator (a goods item occurs
// once per document of the kinds whose entry deletes by goods).
DocResult deleteGoodsLines(DocKindId kind, const QString& djh, const QString& goods, const QString& operatorName);
// Unsaved lines of the operator under a new number (closing without saving).
void deleteUnsavedLines(DocKindId kind, const QString& djh, const QString& operatorName);
// Moves the lines of one number to another (the document date changed before saving).
void renumberLines(DocKindId kind, const QString& oldNumber, const QString& newNumber);
// Whether the number has a saved header.
bool headerExists(DocKindId kind, const QString& djh);

// Sum of the line amounts of a number (the balancing line included or not).
double lineTotal(DocKindId kind, const QString& djh, bool includeBalancing);
int lineCount(DocKindId kind, const QString& djh);
// Recomputes the stored amounts of an unaudited document after its lines changed.
void updatePendingTotal(DocKindId kind, const QString& djh);

// Moves the operator's basket (jxc_tempspxf) into a document in basket order, skipping goods it
// already has when the kind says so (a sale takes every line: gift and sold lines coexist); `added` receives the number of lines added. Refused when the number belongs to an
// audited document (a stale list).
DocResult moveBasketToDocument(DocKindId kind, const QString& djh, int* added = nullptr);

// Print data of a saved document: the header values the templates name (jhDate, Note, yf, sf,
// the partner's name/contact/phone/address) plus the company variables.
QVariantMap savedDocumentVariables(DocKindId kind, const QString& djh);
// The company variables every document print sets.
QVariantMap companyVariables();
// The partner variables of a print: ghsName/ghsLxr/ghsTele/ghsAddress, khName/..., or deName.
QVariantMap partnerVariables(DocPartner kind, const QString& code);
// Money in capitals as the prints show it: the amount formatted "#.00" first.
QString moneyWords(double amount);
