/*
 * Lists the customer levels of jxc_khtype in a grid over the shared Q_Khtype query and hands the
 * chosen level to the customer dialog that opened it. G.GoodsAddCaller decides who receives it:
 * "khgl_add" refills the add dialog, "khgl_modi" refills the modify dialog when its level list is
 * enabled, and any other value hands nothing over. Renaming happens in TF_Khgl_Type_Sele, which
 * reads the current row of the same Q_Khtype. The list is then reloaded with the same level kept
 * selected.
 */
#include "masterdata/khgl_type.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_type_sele.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_Khgl_Type::TF_Khgl_Type(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Khgl_Type"));
    setWindowTitle(QStringLiteral("客户类型"));
    auto* main = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setQuickFilterVisible(false);
    m_grid->setFooterVisible(false);
    // The grid and the rename dialog share Q_Khtype, so the row selected here is the level the
    // rename dialog edits.
    m_grid->setModel(F_DataModule->source(QStringLiteral("Q_Khtype")));
    m_grid->setColumns({{QStringLiteral("kt_sn"), QStringLiteral("类型编号"), GridFormat::Text, 90},
                        {QStringLiteral("kt_name"), QStringLiteral("类型名称"), GridFormat::Text, 200}});
    // A double-click works like OK.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { btnOKClick(); });
    main->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Each entry gives a button's caption, object name and slot, so the three buttons are built
    // the same way.
    const struct {
        const char* text;
        const char* name;
        void (TF_Khgl_Type::*slot)();
    } defs[] = {{"修改", "btnModi", &TF_Khgl_Type::btnModiClick},
                {"确定", "btnOK", &TF_Khgl_Type::btnOKClick},
                {"退出", "btnExit", &TF_Khgl_Type::btnExitClick}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.text), this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    resize(380, 330);
}

DataQuery* TF_Khgl_Type::rows() const { return F_DataModule->query(QStringLiteral("Q_Khtype")); }

bool TF_Khgl_Type::selectSn(const QString& ktSn) {
    DataQuery* q = rows();
    if (!q->isOpen()) return false;
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->valueAt(r, QStringLiteral("kt_sn")).toString() == ktSn) return m_grid->selectRow(r);
    return false;
}

void TF_Khgl_Type::reload() {
    DataQuery* q = rows();
    // The current level is remembered before re-querying so the selection survives. If that level
    // is gone or nothing was open, row 0 is chosen, and an empty table leaves nothing selected.
    const QString keep = q->isOpen() && !q->isEmpty() ? q->asString(QStringLiteral("kt_sn")) : QString();
    openQuery(q, QStringLiteral("select * from jxc_khtype order by id"));
    if (!selectSn(keep) && !q->isEmpty()) m_grid->selectRow(0);
}

void TF_Khgl_Type::FormActivate() { reload(); }

void TF_Khgl_Type::btnModiClick() {
    guarded([&] {
        // With no levels there is nothing to rename, so the dialog is not opened.
        if (rows()->isEmpty()) return;
        showForm(form<TF_Khgl_Type_Sele>());
        // Reloading after the rename dialog shows the new name, and the same level stays selected.
        reload();
    });
}

void TF_Khgl_Type::btnOKClick() {
    guarded([&] {
        DataQuery* q = rows();
        // With the query closed or empty, nothing is handed over, but the window still closes
        // below.
        if (!q->isOpen() || q->isEmpty()) return;
        const QString ktSn = q->asString(QStringLiteral("kt_sn"));
        if (G.GoodsAddCaller == QLatin1String("khgl_add")) {
            form<TF_Khgl_Add>()->refillTypes(ktSn);
        } else if (G.GoodsAddCaller == QLatin1String("khgl_modi")) {
            // The built-in customer keeps its level: its dialog has the level list disabled.
            auto* modi = form<TF_Khgl_Modi>();
            if (modi->typeCombo()->isEnabled()) modi->refillTypes(ktSn);
        }
    });
    // accept sits outside guarded, so OK always closes the window, even when nothing was handed
    // over, such as on an empty list.
    accept();
}

void TF_Khgl_Type::btnExitClick() { reject(); }
