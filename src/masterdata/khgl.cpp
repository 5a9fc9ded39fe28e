/*
 * Customer list window built on the shared partner list form. It supplies the customer add,
 * modify, search and import dialogs and adds a quotation button to its toolbar. That button passes
 * the current customer number to TF_Khbj through G.PassKhSn and titles the window with the
 * customer's name.
 */
#include "masterdata/khgl.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/khbj.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_import.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_search.h"

#include <QPushButton>
#include <QStyle>

TF_Khgl::TF_Khgl(QWidget* parent) : PartnerListForm(PartnerSide::customer(), parent) {
    setObjectName(QStringLiteral("F_Khgl"));
    auto* bj = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("报价"), this);
    bj->setObjectName(QStringLiteral("btnBj"));
    bj->setAutoDefault(false);
    bj->setMinimumWidth(72);
    connect(bj, &QPushButton::clicked, this, &TF_Khgl::btnBjClick);
    addToolButton(bj);
}

QDialog* TF_Khgl::addDialog() { return form<TF_Khgl_Add>(); }
QDialog* TF_Khgl::modiDialog() { return form<TF_Khgl_Modi>(); }
QDialog* TF_Khgl::searchDialog() { return form<TF_Khgl_Search>(); }

void TF_Khgl::openImport() { openImportWindow(form<TF_Khgl_Import>()); }

void TF_Khgl::btnBjClick() {
    guarded([&] {
        const QString sn = currentSn();
        // With no current customer, no quotation window opens.
        if (sn.isEmpty()) return;
        // G.PassKhSn is set just before showForm and cleared as soon as showForm returns, so it
        // holds the customer only during that call.
        G.PassKhSn = sn;
        auto* w = form<TF_Khbj>();
        w->setWindowTitle(QStringLiteral("客户报价--") + rows()->asString(QStringLiteral("kh_name")));
        showForm(w);
        G.PassKhSn.clear();
    });
}
