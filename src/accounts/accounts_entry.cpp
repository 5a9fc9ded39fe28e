// The entry dialog of a hand-entered receivable or payable row (registration, collection, payment).
#include "accounts/accounts_forms.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/keytable.h"
#include "core/numberedit.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "core/docui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Formats a figure the way money grid columns show it, for the balance label.
QString money(double v) { return formatGridNumber(v, GridFormat::Money); }
}  // namespace

AccountEntryForm::AccountEntryForm(const AccountSide& side, const EntryKind& kind, QWidget* parent)
    : QDialog(parent), m_side(side), m_kind(kind) {
    // F5 saves and Return moves to the next field instead of closing the dialog. Both are handled
    // through keyPressEvent below.
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); })
        .on(Qt::Key_Return, QStringLiteral("移到下一栏"), [this] { focusNextChild(); });

    setWindowTitle(kind.addCaption);
    setFixedWidth(430);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);

    groupPartner = new QGroupBox(side.groupCaption, this);
    groupPartner->setObjectName(QStringLiteral("groupPartner"));
    auto* g = new QGridLayout(groupPartner);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    auto label = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto value = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lName = value(QStringLiteral("lName"));
    lBalance = value(QStringLiteral("lBalance"));
    lDjh = value(QStringLiteral("lDjh"));
    dateCg = makeDateEdit(this, QStringLiteral("dateCg"));
    g->addWidget(label(side.nameCaption() + QStringLiteral("：")), 0, 0);
    g->addWidget(lName, 0, 1);
    g->addWidget(label(side.balanceLabel), 1, 0);
    g->addWidget(lBalance, 1, 1);
    g->addWidget(label(QStringLiteral("单据编号：")), 2, 0);
    g->addWidget(lDjh, 2, 1);
    g->addWidget(label(QStringLiteral("开单日期：")), 3, 0);
    g->addWidget(dateCg, 3, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    main->addWidget(groupPartner);

    auto* f = new QGridLayout;
    f->setHorizontalSpacing(8);
    f->setVerticalSpacing(8);
    tgsj = new QLineEdit(this);
    tgsj->setObjectName(QStringLiteral("tgsj"));
    tgsj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMoneyEditFormat(tgsj);
    // Nine characters is the usual limit on the amount; FormActivate raises it when a stored
    // amount is longer.
    tgsj->setMaxLength(9);
    tnote = new QLineEdit(this);
    tnote->setObjectName(QStringLiteral("tnote"));
    // Matches the 64 characters that noteText keeps when the row is saved.
    tnote->setMaxLength(64);
    f->addWidget(label(kind.amountLabel), 0, 0);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(tgsj, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("元"), this));
    f->addLayout(amountRow, 0, 1);
    f->addWidget(label(QStringLiteral("备注：")), 1, 0);
    f->addWidget(tnote, 1, 1);
    f->setColumnStretch(1, 1);
    main->addLayout(f);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &AccountEntryForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &AccountEntryForm::btnCancelClick);
}

void AccountEntryForm::FormActivate() {
    // Must run before each showing: it resets the saved id and re-reads the mode, the row and the
    // partner, since one dialog object serves both add and modify.
    m_savedId = 0;
    m_modify = G.FormMode == QLatin1String("modi");
    // The global decimal count is clamped to 0..6 before formatting the stored amount.
    const int decimals = qBound(0, G.cs_xsws, 6);
    setMoneyEditFormat(tgsj);
    tgsj->setMaxLength(9);
    if (m_modify) {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Yskdj"));
        setWindowTitle(m_kind.modiCaption);
        m_id = q->asString(QStringLiteral("id")).toLongLong();
        m_partner = q->asString(QStringLiteral("k_ghskh"));
        lName->setText(q->asString(m_side.nameCol()));
        lDjh->setText(q->asString(QStringLiteral("gl_djh")));
        // k_rq may carry a time of day, so only its first ten characters are parsed; an unparsable
        // date falls back to today.
        const QDate d = QDate::fromString(q->asString(QStringLiteral("k_rq")).left(10), QStringLiteral("yyyy-MM-dd"));
        dateCg->setDate(d.isValid() ? d : AppClock::now().date());
        tnote->setText(q->asString(QStringLiteral("k_note")));
        // A stored amount longer than the field allows is shown whole, never cut.
        const QString amount = QString::number(roundHalfAway(q->asFloat(m_kind.amountColumn()), decimals), 'f', decimals);
        // For example, with 2 decimals a stored 12345678.9 shows as "12345678.90", eleven
        // characters, so the limit becomes 11.
        tgsj->setMaxLength(qMax(9, int(amount.size())));
        tgsj->setText(amount);
    } else {
        setWindowTitle(m_kind.addCaption);
        m_id = 0;
        // The partner chosen in the calling window is read through the side's member pointer
        // (PassKhSn or PassGhsSn).
        m_partner = G.*(m_side.passSn);
        lName->setText(getSqlValue(QStringLiteral("select %1 from %2 where %3=:sn")
                                       .arg(m_side.nameCol(), m_side.partnerTable, m_side.snCol()),
                                   {{QStringLiteral("sn"), m_partner}}));
        // The shown number is only a preview and is not reserved. addEntry keeps it only if it is
        // still free when saving.
        lDjh->setText(getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), m_kind.djlx));
        dateCg->setDate(AppClock::now().date());
        tnote->clear();
        tgsj->setText(QStringLiteral("0"));
    }
    // The partner's current balance is shown in both modes; an unknown or empty partner shows 0.
    lBalance->setText(money(partnerBalance(m_side, m_partner).toDouble()));
    tgsj->setFocus();
    tgsj->selectAll();
}

void AccountEntryForm::btnOKClick() {
    guarded([this] {
        // mayEnter returns early without a message here, so any message comes from it.
        if (!mayEnter(m_side, m_kind)) return;
        EntryValues v;
        v.partner = m_partner;
        v.date = dateText(dateCg->date());
        v.amount = fieldNumber(tgsj->text());
        v.note = tnote->text();
        // The side-aware check also refuses a partner code missing from the partner table, which
        // the kind-only overload does not test.
        const QString refusal = entryRefusal(m_side, m_kind, v);
        if (!refusal.isEmpty()) {
            msgInfo(refusal);
            tgsj->setFocus();
            return;
        }
        if (m_modify) {
            // v.number stays empty here; modifyEntry never changes a row's number.
            modifyEntry(m_side, m_kind, m_id, v);
            m_savedId = m_id;
        } else {
            // Needed because entryRefusal skips the partner check when no partner was handed over.
            if (m_partner.isEmpty()) {
                msgInfo(m_side.msgNoPartner);
                return;
            }
            v.number = lDjh->text();
            QString saved;
            m_savedId = addEntry(m_side, m_kind, v, &saved);
            // Tells the operator when the previewed number was taken meanwhile and a fresh one was
            // drawn.
            if (saved != v.number)
                msgInfo(QStringLiteral("单据号“%1”已被使用，本单据以“%2”保存。").arg(v.number, saved));
        }
        // Reopens the list only if it is already open, so the new or changed row shows up.
        if (DataQuery* q = F_DataModule->query(QStringLiteral("Q_Yskdj")); q && q->isOpen()) q->open();
        accept();
    });
}

void AccountEntryForm::btnCancelClick() { reject(); }

void AccountEntryForm::keyPressEvent(QKeyEvent* e) {
    // The key table gets each key first. Keys it does not handle go to QDialog, which keeps Esc
    // closing the dialog as the Cancel button says.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
