#pragma once
// The goods catalogue's writes that several windows share: a new goods item with its opening-stock
// row, renaming a goods code everywhere it is held, deleting goods, and the picture file of a code.
#include "core/uikit.h"  // refuseSearchCharacters

#include <QString>
#include <memory>

class SqlRun;
class SqlStmt;

class QLineEdit;

// The first thing a change to the goods catalogue does (goods, classes, ingredients, pictures and the
// units, colours and shelves the goods dialogs pick from): 商品管理 (qtcz 1), refused with its message.
// `caller` is the goods dialog at work (GoodsAddCaller): the documents' own new-goods dialog
// ("cgjh_goods_add") comes under the rights of the document window that opened it.
bool requireGoodsRight(const QString& caller);

// The values a goods dialog writes into jxc_goods.
struct GoodsRecord {
    QString sn;
    QString name;
    QString gcCid;
    QString gcSn;
    QString ggName;
    QString dwName;
    QString colorName;
    QString hjName;
    QString sccs;
    QString bz;
    int zdkc = 0;
    double jj = 0;    // preset purchase price (also g_scjj, and g_cbj on add)
    double sj = 0;    // preset selling price
    double sj1 = 0, sj2 = 0, sj3 = 0, sj4 = 0, sj5 = 0;
    double kc = 0;    // opening stock
    double pjjj = 0;  // average cost
    double hyj = 0;   // total cost of the opening stock
    bool tssp = false;
    bool iszp = false;
};

// How a new goods item is written.
struct NewGoodsOptions {
    bool withWholesale = true;     // g_sj1..g_sj5 (the purchase new-goods dialog has none)
    bool openingWithTph = true;    // the opening row names t_ph
    QString provisionalSn = QStringLiteral("-1");  // product code of the ingredient lines still being entered ("" none)
    bool keepIngredients = false;  // move the provisional lines to the new code, else drop them
};

// Why a goods code cannot be used (it would not stay a plain file name inside picture/), or "".
QString goodsCodeProblem(const QString& code);

// <program folder>/picture/<code>.jpg, or "" for a code that goodsCodeProblem refuses.
QString goodsPicturePath(const QString& code);

// The goods has document rows in the stock ledger (its opening row does not count).
bool goodsInBusiness(const QString& code);

// Writes the opening-stock row ('qc') of a goods item from its jxc_goods row. The supplier name is
// looked up, never required: a missing or forbidden supplier leaves it empty.
void insertOpeningRow(const QString& code, bool withTph = true);

// The refusal of a record whose price, opening stock or cost is no sane number ("" when none).
QString goodsFigureRefusal(const GoodsRecord& r);

// Inserts the goods row, settles the provisional ingredient lines and writes the opening-stock row,
// in one transaction. The caller has checked the code. Text is cut to its columns; a figure that
// goodsFigureRefusal refuses is thrown as DbError.
void addGoods(const GoodsRecord& r, const NewGoodsOptions& options = {});

// What addGoods writes, for many goods in a row (an import): the statements are prepared once and the
// default supplier read once. The caller holds the transaction.
class GoodsWriter {
public:
    explicit GoodsWriter(const NewGoodsOptions& options = {});
    ~GoodsWriter();
    GoodsWriter(const GoodsWriter&) = delete;
    GoodsWriter& operator=(const GoodsWriter&) = delete;
    void add(const GoodsRecord& r);

private:
    NewGoodsOptions m_options;
    std::unique_ptr<SqlRun> m_run;
    std::unique_ptr<SqlStmt> m_goods, m_opening;
    QString m_supplier, m_supplierName;
    struct Sizes {  // declared sizes of the text columns of jxc_goods
        int name, jm, dw, gg, color, hj, sccs, bz;
    } m_sizes{};
};

// Replaces a goods code by another in every table that holds it (every g_sn column, the ingredient
// column pl_gsn, the operators' unsaved lines included). Runs inside the caller's transaction;
// jxc_goods itself is the caller's.
void renameGoodsCodeInTables(const QString& from, const QString& to);

// Deletes a goods item: its ingredient lines, its ledger rows and its row, in one transaction; then
// its picture file.
void deleteGoods(const QString& code);

// Moves a goods picture to a new code, for as long as the object lives: the move is undone when
// the object dies without keep() (the database change it belongs to did not commit).
class PictureRename {
public:
    PictureRename(const QString& fromCode, const QString& toCode);  // throws DbError when the file cannot move
    ~PictureRename();
    void keep() { m_keep = true; }
    PictureRename(const PictureRename&) = delete;
    PictureRename& operator=(const PictureRename&) = delete;

private:
    QString m_from, m_to;
    bool m_moved = false;
    bool m_keep = false;
};



// Runs a shared query of the data module again with its text and parameters, when it is open.
void reopenShared(const QString& queryName);
