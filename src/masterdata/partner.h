#pragma once
// Suppliers and customers are kept by one module: the two sides differ only in the names, texts and
// a few rules gathered in PartnerSide. The business operations below do the database work of the
// partner windows; the windows (partner_forms.h) only read the fields and show the outcome.
#include <QString>
#include <QStringList>

struct PartnerSide {
    QString table;       // jxc_ghsxx / jxc_khxx
    QString prefix;      // column prefix: "ghs" / "kh"
    QString kType;       // ledger account side (k_type): "ghs" / "kh"
    QString djPrefix;    // number prefix of the opening-balance row: "YF" / "YS"
    QString queryName;   // shared query of the rows: Q_Ghsxx / Q_Khxx
    QString noun;        // 供货商 / 客户

    // Window captions.
    QString listCaption, addCaption, modiCaption, searchCaption;
    QString searchPrompt;    // "请输入供货商的相关信息进行查询："
    QString forbidNote;      // "(被“禁用”的供货商，做采购操作时将不再显示)"
    QString countLabel;      // footer text before the row count
    QString balanceField;    // column shown as the balance in the list and the dialogs
    QString balanceCaption;  // 我方应付金额 / 我方应收金额
    QString openingLabel;    // 期初应付 / 期初应收
    QString openingHint;     // the explanation under the dialog fields
    QString typeLabel;       // 供货商类型 / 客户类型
    QString defaultCaption;  // 默认供货商 / 默认客户
    QString printTitle;      // title of the printed list
    QString callerAdd, callerModi;  // GoodsAddCaller values of the two dialogs

    // Messages.
    QString msgNameEmpty, msgExists, msgHasBusiness, msgBuiltIn, msgConfirmDelete;

    bool hasLevels = false;      // customers: a keyed level (kt_sn + kt_name) instead of a free type name
    bool copiesBalance = false;  // suppliers: the list copies ghs_lwje into ghs_lwje2 when it opens
    int noteMaxLength = 255;     // characters the note accepts

    QStringList ledgerFlags;  // goods-ledger kinds (gl_flag) whose ghs_sn/ghs_name name this side's partner
    QStringList docTables;    // document headers that carry this side's partner code in <prefix>_sn

    QString builtInSn = QStringLiteral("100001");

    QString col(const QString& suffix) const { return prefix + QLatin1Char('_') + suffix; }
    QString snCol() const { return col(QStringLiteral("sn")); }
    QString nameCol() const { return col(QStringLiteral("name")); }

    static const PartnerSide& supplier();
    static const PartnerSide& customer();
};

// What the add and modify dialogs hand over, as typed (trimmed and escaped by the operations).
struct PartnerValues {
    QString name, lxr, tele, address, note;
    QString typeName;  // supplier type name, or customer level name
    QString typeSn;    // customer level code (kt_sn); unused for suppliers
    QString zone;
    bool isDefault = false;
    bool forbid = false;
    // The import stores the trimmed cells as they are; the dialogs store their texts escaped.
    bool asIs = false;
};

// Adds a partner with its opening-balance row in jxc_ysyfk, in one transaction. Returns the refusal
// text shown to the operator ("" when the partner was added); `newSn` gets the new code.
// Database failures throw DbError with nothing written.
QString addPartner(const PartnerSide& kind, const PartnerValues& v, QString* newSn = nullptr);

// Saves the dialog fields of partner `sn` (never its running balance), and when the name changed
// writes the new name into that partner's goods-ledger rows. One transaction. Returns the refusal text.
QString modifyPartner(const PartnerSide& kind, const QString& sn, const PartnerValues& v);

// Why partner `sn` cannot be deleted ("" when it can).
QString partnerDeleteRefusal(const PartnerSide& kind, const QString& sn);
// Deletes the partner and every row of its account, in one transaction.
void deletePartner(const PartnerSide& kind, const QString& sn);

void setPartnerForbid(const PartnerSide& kind, const QString& sn, bool forbid);

// Renames customer level `ktSn`; the customers of that level get the new name too. One transaction.
// Returns the refusal text ("" when renamed).
QString renameCustomerLevel(const QString& ktSn, const QString& name);

