#pragma once
// The checked line import: the first sheet of a workbook is read by column position into the
// operator's basket (jxc_tempspxf), every row checked at once and given a level (0 importable,
// 1 a warning, 2 refused) and a message; a preview shows each row with its symbol; importing copies
// the level-0 rows to their destination. Each import is described by a LineImportShape.
#include "books/docengine.h"
#include "core/uikit.h"

#include <QList>
#include <functional>
#include <optional>

class DataGrid;
class QLabel;
class QPushButton;
class QStackedWidget;

enum class LineCheck {
    NameMismatch,      // the sheet's name differs from the catalogue's
    GoodsMissing,      // no such goods (the balancing goods "00000000" counts as none)
    QtyEmpty,
    QtyNotNumber,
    QtyNotPositive,
    PriceEmpty,
    PriceNotNumber,
    PriceNotPositive,
    RateNotPositive,   // a discount rate of 0 or less
    SelfIngredient,    // the product as its own ingredient
    OnTarget,          // the goods is on the destination already
    Repeat             // the code occurs earlier in the sheet
};

struct LineImportShape {
    QString objectName;
    QString caption;
    QString templateFile;   // under 模板文件/
    QString stepTwoTitle;   // "选择要导入的 商品"
    // Sheet columns by position (0-based); -1 where the sheet has none.
    int colCode = 0, colName = -1, colPrice = -1, colRate = -1, colQty = 1;
    QString statusColumn;   // the basket column holding the level: "ts_dzl" or "ghs_sn"
    int nameMismatchLevel = 1;
    QList<LineCheck> checks;  // in this order; a later finding replaces an earlier one
    QString repeatText;       // the message of Repeat
    QString onTargetText;     // the message of OnTarget
    // The destination: a document kind (the engine's basket move), or a copy statement over the
    // operator's level-0 basket rows with :target and :op.
    std::optional<DocKindId> documentKind;
    QString copySql;
    QString onTargetSql;      // count of goods :g on :target (the copy-statement destinations)
    QString doneSuffix;       // appended to the closing message
    std::function<QString()> target;  // the document number or product code worked on
    // The right to import into the destination, asked before anything is copied; it tells the
    // operator why not. Unset, the import is refused.
    std::function<bool()> mayImport;
};

class LineImportDialog : public KeyedDialog {
    Q_OBJECT
public:
    LineImportDialog(const LineImportShape& shape, QWidget* parent);

    bool readWorkbook(const QString& path);  // "打开文件(F2)" after the file chooser
    void goNext();                           // "下一步(&N)"
    void goBack();                           // "上一步(&P)"
    void runImport();                        // "导入(F5)"
    int rowsRead() const { return m_rows; }
    int failures() const { return m_failures; }

    QStackedWidget* pages;
    QPushButton *btnOpen, *btnNext3, *btnExit3, *btnPrev4, *btnImport, *btnExit4;
    DataGrid* cxGrid4View;

public Q_SLOTS:
    void FormActivate();

protected:
    void f5Pressed();

private:
    struct Row {
        QString code, name, price, rate, qty;
        QString unreadable;  // the refusal of a formula cell the file holds no result of
    };
    void checkAndStore(const Row& r, const QString& catalogueCode, const QString& catalogueName,
                       QSet<QString>& seen);
    LineImportShape m_shape;
    int m_rows = 0;
    int m_failures = 0;
};
