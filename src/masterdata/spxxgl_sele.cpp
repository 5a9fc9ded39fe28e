/*
 * Adds or changes one ingredient line of a product in jxc_plxx. FormActivate takes the mode from
 * G.FormMode, the ingredient code from G.PassGoodsSn and the product code from G.PassResult, and
 * shows the ingredient's details from jxc_goods. It sets the quantity to 1 for "add", or to the
 * current Q_Plxx line's pl_sl for "modi". btnOKClick checks the goods right and refuses quantities
 * that are not above 0. It then inserts or updates the line and reopens Q_Plxx so the product's
 * list shows it. FormActivate must run before OK, because the later steps use the values it
 * stores.
 */
#include "masterdata/spxxgl_sele.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/goodsops.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TF_Spxxgl_Sele::TF_Spxxgl_Sele(QWidget* parent) : QDialog(parent) {
    // Return confirms here instead of pressing a default button; keyPressEvent sends keys through
    // keyTable first.
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); })
        .on(Qt::Key_Return, QStringLiteral("确定"), [this] { btnOKClick(); });

    setObjectName(QStringLiteral("F_Spxxgl_Sele"));
    setWindowTitle(QStringLiteral("添加配料"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each detail is a read-only label whose text can be selected and copied with the mouse.
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(220);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lSn = value("lSn");
    lName = value("lName");
    lGg = value("lGg");
    lDw = value("lDw");
    lSccs = value("lSccs");
    lColor = value("lColor");
    lKc = value("lKc");
    lBz = value("lBz");
    form->addRow(QStringLiteral("商品编号："), lSn);
    form->addRow(QStringLiteral("商品名称："), lName);
    form->addRow(QStringLiteral("规格型号："), lGg);
    form->addRow(QStringLiteral("单位："), lDw);
    form->addRow(QStringLiteral("生产厂商："), lSccs);
    form->addRow(QStringLiteral("颜色："), lColor);
    form->addRow(QStringLiteral("当前库存："), lKc);
    form->addRow(QStringLiteral("备注："), lBz);
    tsl = new QDoubleSpinBox(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setButtonSymbols(QAbstractSpinBox::NoButtons);
    tsl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The C locale makes the box read and show '.' as the decimal separator.
    tsl->setLocale(QLocale::c());
    tsl->setRange(-1e9, 1e9);
    form->addRow(QStringLiteral("配料数量："), tsl);
    lay->addLayout(form);
    auto* note = new QLabel(QStringLiteral("注：配料选择后，生产或销售产品时配料数量将从库存中减去"), this);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    lay->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnExitClick);
    lay->setSizeConstraint(QLayout::SetFixedSize);
}

void TF_Spxxgl_Sele::FormActivate() {
    m_mode = G.FormMode;
    m_goods = G.PassGoodsSn;
    m_product = G.PassResult;
    // The row is read from QuerySelect, and the query is closed once the labels are filled.
    openSelect(QStringLiteral("select * from jxc_goods where g_sn=:sn"), {{QStringLiteral("sn"), m_goods}});
    DataQuery* q = F_DataModule->QuerySelect;
    lSn->setText(q->asString(QStringLiteral("g_sn")));
    lName->setText(q->asString(QStringLiteral("g_name")));
    lGg->setText(q->asString(QStringLiteral("gg_name")));
    lDw->setText(q->asString(QStringLiteral("dw_name")));
    lSccs->setText(q->asString(QStringLiteral("g_sccs")));
    lColor->setText(q->asString(QStringLiteral("color_name")));
    // The stock is formatted with qtyDisplayFormat of G.cs_cbjs.
    lKc->setText(formatFloat(qtyDisplayFormat(G.cs_cbjs), q->asFloat(QStringLiteral("g_kc"))));
    lBz->setText(q->asString(QStringLiteral("g_bz")));
    q->close();
    setQtyEditFormat(tsl);
    tsl->setRange(-1e9, 1e9);  // a quantity of 0 or less is refused with a message, not by the box
    // The modify title is the default; only "add" replaces it. A mode that is neither "add" nor
    // "modi" keeps the box's previous value.
    setWindowTitle(QStringLiteral("修改配料"));
    if (m_mode == QLatin1String("add")) {
        setWindowTitle(QStringLiteral("添加配料"));
        tsl->setValue(1);
    } else if (m_mode == QLatin1String("modi")) {
        DataQuery* lines = F_DataModule->query(QStringLiteral("Q_Plxx"));
        // With no current line the box shows 0, which OK then refuses.
        tsl->setValue(lines->isOpen() && !lines->isEmpty() ? lines->asFloat(QStringLiteral("pl_sl")) : 0);
    }
    tsl->setFocus();
    tsl->selectAll();
}

void TF_Spxxgl_Sele::btnOKClick() {
    if (!requireGoodsRight(G.GoodsAddCaller)) return;
    bool close = false;
    guarded([&] {
        const double qty = tsl->value();
        // Written as !(qty > 0), so 0, negative values such as -2, and NaN are all refused.
        if (!(qty > 0)) {
            msgInfo(QStringLiteral("配料数量必须大于0，重新输入！"));
            return;
        }
        DataQuery* lines = F_DataModule->query(QStringLiteral("Q_Plxx"));
        if (m_mode == QLatin1String("add")) {
            // A product cannot be its own ingredient.
            if (m_goods == m_product) {
                msgInfo(QStringLiteral("该配料信息不能加入！"));
                return;
            }
            // Each product and ingredient pair may appear only once.
            if (!getSqlValue(QStringLiteral("select pl_gsn from jxc_plxx where pl_gsn=:goods and g_sn=:product"),
                             {{QStringLiteral("goods"), m_goods}, {QStringLiteral("product"), m_product}})
                     .isEmpty()) {
                msgInfo(QStringLiteral("配料信息已存在，不能加入！"));
                return;
            }
            execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:product,:goods,:sl,:admin)"),
                    {{QStringLiteral("product"), m_product},
                     {QStringLiteral("goods"), m_goods},
                     {QStringLiteral("sl"), roundStored(qty)},
                     {QStringLiteral("admin"), G.CurrentAdmin}});
            // After reopening, the list moves to its last row.
            if (lines->isOpen()) {
                lines->open();
                lines->last();
            }
        } else if (m_mode == QLatin1String("modi")) {
            // With no current line in "modi", close stays false and the dialog stays open.
            if (!lines->isOpen() || lines->isEmpty()) return;
            // The row number is saved before reopening and restored after, so the edited line
            // stays current.
            const int row = lines->recNo();
            execSql(QStringLiteral("update jxc_plxx set pl_sl=:sl where id=:id"),
                    {{QStringLiteral("sl"), roundStored(qty)}, {QStringLiteral("id"), lines->value(QStringLiteral("id"))}});
            lines->open();
            lines->setRecNo(row);
        }
        close = true;
    });
    if (close) accept();
}

void TF_Spxxgl_Sele::btnExitClick() { reject(); }

void TF_Spxxgl_Sele::keyPressEvent(QKeyEvent* e) {
    // Keys bound in keyTable are consumed; others, such as Esc, get QDialog's default handling.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
