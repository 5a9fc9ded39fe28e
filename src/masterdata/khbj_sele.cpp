/*
 * Builds and runs the dialog that adds or changes one quotation in jxc_khbj. FormActivate fills
 * the read-only labels from the goods row of G.PassGoodsSn and presets the price and note, and
 * btnOKClick checks the input and writes the row. The caller must set G.PassGoodsSn, G.PassKhSn
 * and G.FormMode before showing it. In any mode other than "add", the current row of the shared
 * Q_Khbj query supplies the old price, the note and the id that is updated.
 */
#include "masterdata/khbj_sele.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/partner_forms.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Khbj_Sele::TF_Khbj_Sele(QWidget* parent) : KeyedDialog(parent) {
    // F5 calls the same slot as the OK button, so the shortcut also goes through the rights check
    // and the validation.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Khbj_Sele"));
    setWindowTitle(QStringLiteral("客户报价设置"));
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* grid = new QFormLayout(box);
    // Makes one caption/value row in the goods box; each label stays empty until FormActivate
    // fills it and can be found by its object name.
    const auto label = [&](const char* caption, const char* name) {
        auto* l = new QLabel(box);
        l->setObjectName(QString::fromLatin1(name));
        grid->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    lbSn = label("商品编号：", "lbSn");
    lbName = label("商品名称：", "lbName");
    lbGg = label("规格型号：", "lbGg");
    lbDw = label("单        位：", "lbDw");
    lbSccs = label("生产厂商：", "lbSccs");
    lbColor = label("颜        色：", "lbColor");
    lbKc = label("当前库存：", "lbKc");
    lbBz = label("备        注：", "lbBz");
    lay->addWidget(box);
    auto* form = new QFormLayout;
    tbj = new QLineEdit(this);
    tbj->setObjectName(QStringLiteral("tbj"));
    tbj->setMaxLength(9);
    // Nine characters and a range of ±1e8 with six decimals limit what can be typed, but zero and
    // negatives still pass the validator and are refused in btnOKClick.
    tbj->setValidator(new QDoubleValidator(-1e8, 1e8, 6, tbj));
    form->addRow(QStringLiteral("商品价格："), tbj);
    tnote = new QLineEdit(this);
    tnote->setObjectName(QStringLiteral("tnote"));
    // 32 is also the length btnOKClick cuts the note to after safeSqlText.
    tnote->setMaxLength(32);
    form->addRow(QStringLiteral("备        注："), tnote);
    lay->addLayout(form);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    b->addWidget(btnOK);
    b->addWidget(btnExit);
    lay->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, &TF_Khbj_Sele::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Khbj_Sele::FormActivate() {
    guarded([&] {
        DataQuery g(QStringLiteral("ADOConn"));
        g.setSql(QStringLiteral("select * from jxc_goods where g_sn=:g"));
        g.setParams({{QStringLiteral("g"), G.PassGoodsSn}});
        g.open();
        lbSn->setText(g.asString(QStringLiteral("g_sn")));
        lbName->setText(g.asString(QStringLiteral("g_name")));
        lbGg->setText(g.asString(QStringLiteral("gg_name")));
        lbDw->setText(g.asString(QStringLiteral("dw_name")));
        lbSccs->setText(g.asString(QStringLiteral("g_sccs")));
        lbColor->setText(g.asString(QStringLiteral("color_name")));
        lbKc->setText(numText(g.asFloat(QStringLiteral("g_kc"))));
        lbBz->setText(g.asString(QStringLiteral("g_bz")));
        // The goods' g_jj is the starting price. In add mode it stays, and in modify mode it is
        // overwritten below by the stored kb_dj.
        tbj->setText(numText(g.asFloat(QStringLiteral("g_jj"))));
        // The modify title is the default, so any FormMode other than exactly "add" is handled as
        // modify.
        setWindowTitle(QStringLiteral("修改报价"));
        if (G.FormMode == QLatin1String("add")) {
            setWindowTitle(QStringLiteral("添加报价"));
            tnote->clear();
        } else {
            // This depends on Q_Khbj already being positioned on the quotation to change, because
            // this dialog never moves it.
            DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khbj"));
            tbj->setText(numText(q->asFloat(QStringLiteral("kb_dj"))));
            tnote->setText(q->asString(QStringLiteral("kb_note")));
        }
        // This runs last, so the format applies to the final price text of either branch.
        setMoneyEditFormat(tbj);
    });
}

void TF_Khbj_Sele::btnOKClick() {
    // If the customer-side right is missing, nothing is read or written and the dialog stays open.
    if (!requirePartnerRight(PartnerSide::customer())) return;
    guarded([&] {
        // Text that does not parse converts to 0, so empty or malformed input is refused by the
        // check below. For example, "" gives 0 and is refused.
        const double price = tbj->text().trimmed().toDouble();
        // Because the test is written as !(price > 0), a NaN fails it just as zero and negatives
        // do.
        if (!(price > 0)) {
            msgInfo(QStringLiteral("商品价格必须大于0，重新输入！"));
            return;
        }
        // The note is passed through safeSqlText and then cut to 32 characters.
        const QString note = safeSqlText(tnote->text().trimmed()).left(32);
        if (G.FormMode == QLatin1String("add")) {
            // Only one quotation is allowed per goods/customer pair. Any row found refuses the
            // insert and leaves the dialog open for another choice.
            if (!getSqlValue(QStringLiteral("select g_sn from jxc_khbj where g_sn=:g and kh_sn=:k"),
                             {{QStringLiteral("g"), G.PassGoodsSn}, {QStringLiteral("k"), G.PassKhSn}})
                     .isEmpty()) {
                msgInfo(QStringLiteral("商品报价信息已存在，不能加入！"));
                return;
            }
            // A new row records the current admin and today's date, and the price is stored
            // through roundStored, as in the update branch.
            execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,a_name,kb_note,kb_date) values (:g,:k,:p,:a,:n,:d)"),
                    {{QStringLiteral("g"), G.PassGoodsSn},
                     {QStringLiteral("k"), G.PassKhSn},
                     {QStringLiteral("p"), roundStored(price)},
                     {QStringLiteral("a"), G.CurrentAdmin},
                     {QStringLiteral("n"), note},
                     {QStringLiteral("d"), todayText()}});
        } else {
            DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khbj"));
            // Modify updates by the id of Q_Khbj's current row. It changes only the price, the
            // note and the date, and leaves g_sn, kh_sn and a_name as they were.
            execSql(QStringLiteral("update jxc_khbj set kb_dj=:p,kb_note=:n,kb_date=:d where id=:id"),
                    {{QStringLiteral("p"), roundStored(price)},
                     {QStringLiteral("n"), note},
                     {QStringLiteral("d"), todayText()},
                     {QStringLiteral("id"), q->value(QStringLiteral("id"))}});
        }
        // This is reached only after a write; each refusal above returns first and leaves the
        // dialog open.
        accept();
    });
}
