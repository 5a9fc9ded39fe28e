/*
 * Shows the document selected in the pending-list query Q_Shdj and audits it. The constructor
 * builds a read-only header grid of object-named labels and the editable paid amount, settlement
 * combo and note; F5 and the OK button both lead to btnOKClick. FormActivate must run before each
 * showing: it refills the combo, loads the selected document's header into the widgets and keeps
 * its number in m_djh. btnOKClick merges the edited values into the shape's fixed AuditOptions,
 * calls auditDocument for that number and then closes the dialog.
 */
#include "documents/auditdialog.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Creates an empty label carrying the given object name; its text is set later by FormActivate.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}
}  // namespace

AuditDialog::AuditDialog(const AuditDialogShape& shape, QWidget* parent) : KeyedDialog(parent), m_shape(shape) {
    // F5 runs the same handler as the OK button, whose caption names the key.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(shape.objectName);
    setWindowTitle(QStringLiteral("单据审核确认"));
    resize(shape.size);
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("待审核单据信息"), this);
    auto* grid = new QGridLayout(box);
    gl_djh = valueLabel(box, QStringLiteral("gl_djh"));
    ghs_name = valueLabel(box, QStringLiteral("ghs_name"));
    sh_rq = valueLabel(box, QStringLiteral("sh_rq"));
    a_name = valueLabel(box, QStringLiteral("a_name"));
    sh_yfje = valueLabel(box, QStringLiteral("sh_yfje"));
    grid->addWidget(new QLabel(QStringLiteral("单据编号："), box), 0, 0);
    grid->addWidget(gl_djh, 0, 1);
    // The partner and payable captions come from the shape, so one grid serves both supplier and
    // customer documents.
    grid->addWidget(new QLabel(shape.partnerLabel, box), 0, 2);
    grid->addWidget(ghs_name, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("开单日期："), box), 1, 0);
    grid->addWidget(sh_rq, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("操  作  员："), box), 1, 2);
    grid->addWidget(a_name, 1, 3);
    grid->addWidget(new QLabel(shape.payableLabel, box), 2, 0);
    grid->addWidget(sh_yfje, 2, 1);
    lay->addWidget(box);

    auto* form = new QFormLayout;
    auto* paidRow = new QHBoxLayout;
    paid = new QLineEdit(this);
    paid->setObjectName(shape.paidEdit);
    // The sale kind accepts one more character in the paid field than every other kind: 10 against
    // 9.
    paid->setMaxLength(shape.kind == DocKindId::Spxs ? 10 : 9);
    // Accepts values from -1e9 to 1e9 with up to six decimals; the validator is parented to the
    // field and is deleted with it.
    paid->setValidator(new QDoubleValidator(-1e9, 1e9, 6, paid));
    paidRow->addWidget(paid);
    paidRow->addWidget(new QLabel(QStringLiteral("元"), this));
    form->addRow(shape.paidLabel, paidRow);
    comJsfs = new QComboBox(this);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
    form->addRow(QStringLiteral("结算方式："), comJsfs);
    tnote = new QPlainTextEdit(this);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaximumHeight(60);
    form->addRow(QStringLiteral("单据备注："), tnote);
    lay->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("审核通过(F5)"));
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &AuditDialog::btnOKClick);
    // Cancel only rejects, and nothing is audited.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AuditDialog::FormActivate() {
    tnote->clear();
    // The combo is refilled on every activation, before the stored settlement index is applied to
    // it below.
    fillJsfsCombo(comJsfs, m_shape.settleKind);
    // The selected row of the pending list.
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Shdj"));
    // A closed or empty pending list leaves m_djh empty, which btnOKClick treats as nothing to
    // audit.
    m_djh = q->isOpen() && !q->isEmpty() ? q->asString(QStringLiteral("gl_djh")) : QString();
    const DocHeader h = readHeader(m_shape.kind, m_djh);
    const DocKind& k = docKind(m_shape.kind);
    // The kind's partner side picks the table: the customer table for customer kinds and the
    // supplier table otherwise. Both are looked up by the header's partner code.
    const QString partnerName =
        k.partner == DocPartner::Customer
            ? getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn=:s"), {{QStringLiteral("s"), h.partner}})
            : getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=:s"), {{QStringLiteral("s"), h.partner}});
    gl_djh->setText(m_djh);
    ghs_name->setText(partnerName);
    sh_rq->setText(h.date);
    a_name->setText(h.operatorName);
    // The payable is formatted with the money display format built from G.cs_xsws, while the paid
    // field gets the plain numText form.
    sh_yfje->setText(formatFloat(moneyDisplayFormat(G.cs_xsws), h.payable));
    paid->setText(numText(h.paid));
    tnote->setPlainText(h.note);
    // The stored settlement index is clamped into the combo's range. With three entries, 5 selects
    // index 2 and -1 selects index 0.
    comJsfs->setCurrentIndex(qBound(0, h.settle, comJsfs->count() - 1));
}

void AuditDialog::btnOKClick() {
    guarded([&] {
        // Without a document number nothing is audited, but the dialog still closes below.
        if (m_djh.isEmpty()) return;
        // Starts from the shape's fixed options and overwrites only the paid amount, the
        // settlement and the note.
        AuditOptions o = m_shape.options;
        o.paid = paid->text().trimmed().toDouble();  // empty counts as 0
        o.settle = comJsfs->currentIndex();
        QString note = tnote->toPlainText().trimmed();
        // Truncation comes before escaping. With a limit of 50, the first 50 typed characters are
        // kept, and characters added by escaping don't count against the limit.
        if (m_shape.noteLimit > 0) note = note.left(m_shape.noteLimit);
        o.note = m_shape.liteEscape ? safeSqlTextLite(note) : safeSqlText(note);
        const DocResult r = auditDocument(m_shape.kind, m_djh, o);
        if (!r.ok) msgInfo(r.message);
    });
    // Called after the guarded block, so a refused audit shows its message and the dialog then
    // closes as well.
    accept();
}
