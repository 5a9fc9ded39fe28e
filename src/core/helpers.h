#pragma once
// The common business helpers every window uses: codes and document numbers, pinyin initials,
// combo filling, default partners, money in Chinese capitals, escaping of user text and number
// display formats. Partner balances and the balancing of a document total are in books/balances.h.
#include <QDate>
#include <QString>

class QComboBox;
class QObject;
class QWidget;
class DataQuery;

// ---- Rounding -------------------------------------------------------------------------------
// Half away from zero at `decimals` places, taken on the decimal value the number stands for
// (its shortest round-trip text), so 2.675 gives 2.68 and -0.125 gives -0.13. `nudge` is added
// first, for the places that round "x + 0.0005" and the like. The one rounding rule of the program.
double roundHalfAway(double value, int decimals, double nudge = 0.0);
// Amounts and quantities are stored at 6 decimals.
inline double roundStored(double value) { return roundHalfAway(value, 6); }
// The moving average cost value / qty at `decimals` places, half away from zero, worked on the decimal
// figures themselves (both at the stored 6 decimals): a quotient that is a decimal tie rounds as a tie,
// however its double lands (66572.01 / 342 is 194.655 exactly and gives 194.66). The one rounding of an
// average cost: the ledger walk, the books checker and the generator of test books all use it.
double averageCost(double value, double qty, int decimals);
// A number as the program writes it into text: shortest form, point as separator, no exponent,
// no trailing zeros ("50", "6.67", "-0.5").
QString numText(double value);

// ---- Codes and document numbers -------------------------------------------------------------
// Next six-digit serial of a master-data code column: "100001" for an empty table, else the
// largest code compared as an integer + 1 ("1000000" follows "999999"). Codes that are not all
// digits (typed or imported by hand) are no serials and are passed over.
QString getNewSn(const QString& table, const QString& column);
// The same on the account-set directory (ADOConnZT).
QString getNewZtSn(const QString& table, const QString& column);
// Document number for today: prefix + yymmdd + five-digit serial from 10001 + the clock's milliseconds.
// The serial follows the largest one of the same prefix and day, compared as an integer.
QString getNewDjh(const QString& table, const QString& column, const QString& prefix);
// The same for a given date ("yyyy-MM-dd"). Throws DbError for a text that is no date.
QString getNewDjhForDate(const QString& table, const QString& column, const QString& prefix, const QString& date);
QString getNewDjhForDate(const QString& table, const QString& column, const QString& prefix, const QDate& date);

// ---- Text columns ------------------------------------------------------------------------------
// The declared size of a varchar/char column of the current account set (0 for text without one).
int columnSize(const QString& table, const QString& column);
// Text cut to the declared size of the column that stores it (unchanged for a column without one).
QString fitToColumn(const QString& table, const QString& column, const QString& text);
// Text cut to `size` characters (unchanged when size <= 0), never half of a surrogate pair.
QString fitToSize(const QString& text, int size);

// ---- Pinyin initials ------------------------------------------------------------------------
// Upper-case initials of a text: digits and Latin letters are kept, a Chinese character gives the
// first letter of its reading. The text is walked as GBK bytes; a non-alphanumeric byte starts a
// two-byte unit (so a space or punctuation also swallows the character after it).
QString getPyjm(const QString& text);
// One letter for the GBK character b1 b2, or the empty text.
QString getGbInitial(unsigned char b1, unsigned char b2);
// The text's GBK bytes (GB18030 superset; characters outside it become '?').
QByteArray toGbk(const QString& text);

// ---- Combo boxes ----------------------------------------------------------------------------
// Items are the column's values trimmed; keyed combos keep the key in each item's Qt::UserRole data.
// Table, column and clause names are the program's own, never user text.
void fillCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
               const QString& addEmpty, const QString& orderColumn);
void fillCxCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
                 const QString& addEmpty, const QString& orderColumn);
void fillZtKeyCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                    const QString& orderColumn, const QString& keyColumn);
void fillKeyCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
                  const QString& orderColumn, const QString& keyColumn);
void fillKeyComboWhere(QComboBox* combo, const QString& table, const QString& displayColumn,
                       const QString& lastItem, const QString& whereClause, const QString& orderColumn,
                       const QString& keyColumn);
// The key of item `index` ("" for an item without one or an index out of range).
QString getComboKey(const QComboBox* combo, int index);
// Settlement modes: "按实付款结算" (key "1") and, for "cg", "余款记入应付帐" / for "xs", "余款记入应收帐" (key "2").
void fillJsfsCombo(QComboBox* combo, const QString& kind);

// ---- Goods and goods classes ----------------------------------------------------------------
QString getNewGoodsSn(const QString& gcCid);
QString getNewGcSn(const QString& gcCid);
// The goods-class query stands on a new row: give it its code and initials, post, reopen ADOQueryGoodsClass2.
void finishNewGoodsClass(DataQuery* query);
void renameGoodsClass(DataQuery* query, const QString& name);
// The target column of an import caption, or "".
QString getImportFieldId(const QString& caption, const QString& table);

// ---- Partners -------------------------------------------------------------------------------
QString getDefaultGhsSn();
QString getDefaultGhsName();
QString getDefaultKhSn();
QString getDefaultKhName();
QString getKhbjPrice(const QString& khSn, const QString& gSn);  // quoted price or ""
QString getKhTypeSn(const QString& khSn);                        // "1000" when unknown

// ---- Money in Chinese capitals --------------------------------------------------------------
// The amount as text ("#.00": "1234.50", ".50", "-20.00"). Digits are taken from the text itself.
QString moneyToChinese(const QString& amount);

// ---- Operator scratch -----------------------------------------------------------------------
void clearTempSpxf();  // empties the current operator's goods basket

// ---- Escaping of user text ------------------------------------------------------------------
QString safeSqlText(const QString& text);
QString safeSqlTextLite(const QString& text);

// ---- Search keys ----------------------------------------------------------------------------
// A key is compared in the form its column stores. Goods names, codes, models and barcodes are
// stored as typed: search them with the key as typed. Texts the program stores escaped (partner
// names and contacts, notes, operator names) may hold either escaped form: search with every form
// of escapedSearchForms, or-ed. Keys are always bound, with LIKE's own characters escaped.
QString likeEscape(const QString& text);              // \ % _ escaped for "like ... escape '\'"
QString likeAnywhere(const QString& text);            // "%" + likeEscape(text) + "%"
QStringList escapedSearchForms(const QString& typed);  // trimmed: as typed, safeSqlText, safeSqlTextLite (distinct)

// ---- Display formats ------------------------------------------------------------------------
// Format texts by number of decimals (0..6); "" outside that range.
QString moneyDisplayFormat(int decimals);    // M: "￥,0.00;-￥,0.00"
QString moneySummaryFormat(int decimals);    // S: "#.00;-#.00"
QString qtyDisplayFormat(int decimals);      // Q: "#0.00;-#.00"
QString moneyBandSummaryFormat(int decimals);
// Writes a number through one of the formats above ("0" digit, "#" optional digit, "," grouping,
// sections "positive;negative", other characters literal).
QString formatFloat(const QString& format, double value);
// Edits: a QDoubleSpinBox gets the decimals and a range of decimals + 13 characters, a QLineEdit the
// maximum length and a validator; every target gets the properties "displayFormat" and "decimals".
// Grid columns and footers (any QObject standing for them) get "displayFormat", "decimals" and, for
// columns, "editorKind" = "currency". Decimals outside 0..6 leave the target as it is.
void setMoneyEditFormat(QWidget* edit);
void setQtyEditFormat(QWidget* edit);
void setMoneyColumnFormat(QObject* column);
void setQtyColumnFormat(QObject* column);
void setMoneySummaryFormat(QObject* footer);
void setQtySummaryFormat(QObject* footer);
void setMoneyBandColumnFormat(QObject* column);
void setMoneyBandSummaryFormat(QObject* footer);
void setQtyBandColumnFormat(QObject* column);
void setQtyBandSummaryFormat(QObject* footer);
