/*
 * Pieces shared by the account-set dialogs: the shared directory query and its select text, a base
 * for the backup and restore dialogs, the name and remark layout, and the TLS fields of server
 * sets. The base builds its widgets and sends the browse button, the OK button and F5 to virtual
 * slots that subclasses implement. Its FormActivate fills the labels from the current row and
 * calls clearResult. ServerTlsFields builds a mode combo and a CA-file row in a form, and enables
 * the CA file row only for verify-full. show, modeValue and caFileValue move a set's settings into
 * and out of these fields.
 */
#include "accountsets/ztgl_common.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/prompts.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The dialogs reopen the query with this text after each change and then locate their row again.
const char* const kXtztSelect = "select * from jxc_xtzt order by id";

// One named query from F_DataModule, so the window and every dialog work on the same current
// record.
DataQuery* xtztQuery() { return F_DataModule->query(QStringLiteral("QueryXtzt")); }

ZtFileDialogBase::ZtFileDialogBase(QWidget* parent, const QString& objectName, const QString& title)
    : KeyedDialog(parent) {
    // These lambdas run only after construction, when the subclass exists, so calls to the pure
    // virtual slots reach its overrides.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(objectName);
    setWindowTitle(title);
    auto* box = new QGroupBox(QStringLiteral("帐套信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), box), 0, 0);
    lblName = new QLabel(box);
    lblName->setObjectName(QStringLiteral("lblName"));
    g->addWidget(lblName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备        注："), box), 1, 0);
    lblNote = new QLabel(box);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    g->addWidget(lblNote, 1, 1);
    g->setColumnStretch(1, 1);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("备份位置："), this), 0, 0);
    tPath = new QLineEdit(this);
    tPath->setObjectName(QStringLiteral("tPath"));
    form->addWidget(tPath, 0, 1);
    btnPath = new QPushButton(QStringLiteral("..."), this);
    btnPath->setObjectName(QStringLiteral("btnPath"));
    btnPath->setFixedWidth(32);
    // None of these buttons becomes the dialog's default, so Enter in tPath clicks nothing. F5 and
    // mouse clicks still work.
    btnPath->setAutoDefault(false);
    form->addWidget(btnPath, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("备份进度："), this), 1, 0);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The bar spans columns 1 and 2, under both the path edit and the browse button.
    form->addWidget(ProgressBar1, 1, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(buttons);
    resize(460, 260);
    connect(btnPath, &QPushButton::clicked, this, [this] { btnPathClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, &ZtFileDialogBase::btnExitClick);
}

void ZtFileDialogBase::FormActivate() {
    DataQuery* q = xtztQuery();
    // With the query closed or empty, the labels are blank.
    const bool row = q->isOpen() && !q->isEmpty();
    lblName->setText(row ? q->asString(QStringLiteral("zt_name")) : QString());
    lblNote->setText(row ? q->asString(QStringLiteral("zt_note")) : QString());
    ProgressBar1->setValue(0);
    // The subclass forgets the previous run's file, so a result only ever comes from this showing.
    clearResult();
}

void ZtFileDialogBase::btnExitClick() { reject(); }

// The two edits and two buttons of the add and modify dialogs.
void buildZtNameNoteDialog(QDialog* d, QLineEdit*& tname, QLineEdit*& tnote, QPushButton*& ok, QPushButton*& cancel) {
    // The layout set on d becomes d->layout(): grid, stretch, then buttons. The add and modify
    // dialogs insert their extra rows into it by index.
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), d), 0, 0);
    tname = new QLineEdit(d);
    tname->setObjectName(QStringLiteral("tname"));
    tname->setMaxLength(32);
    g->addWidget(tname, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("帐套备注："), d), 1, 0);
    tnote = new QLineEdit(d);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(32);
    g->addWidget(tnote, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("确定(F5)"), d);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("取消(Esc)"), d);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* v = new QVBoxLayout(d);
    v->addLayout(g);
    v->addStretch();
    v->addLayout(buttons);
    d->resize(380, 150);
}


void ServerTlsFields::addTo(QFormLayout* form, QWidget* parent) {
    mode = new QComboBox(parent);
    mode->setObjectName(QStringLiteral("cbSslMode"));
    // Each item's data is the sslmode value. An item with empty data for "unset" is added only by
    // show.
    mode->addItem(QStringLiteral("不加密（disable）"), QStringLiteral("disable"));
    mode->addItem(QStringLiteral("加密（require）"), QStringLiteral("require"));
    mode->addItem(QStringLiteral("加密并验证服务器证书（verify-full）"), QStringLiteral("verify-full"));
    caFile = new QLineEdit(parent);
    caFile->setObjectName(QStringLiteral("tCaFile"));
    caFile->setMaxLength(255);
    browse = new QPushButton(QStringLiteral("..."), parent);
    browse->setObjectName(QStringLiteral("btnCaFile"));
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    auto* row = new QHBoxLayout;
    row->addWidget(caFile);
    row->addWidget(browse);
    form->addRow(QStringLiteral("加密方式："), mode);
    form->addRow(QStringLiteral("根证书文件："), row);
    // The CA file matters only when the server's certificate is checked.
    const auto enable = [this] {
        const bool verify = modeValue() == QLatin1String("verify-full");
        caFile->setEnabled(verify);
        browse->setEnabled(verify);
    };
    QObject::connect(mode, &QComboBox::currentIndexChanged, parent, enable);
    QObject::connect(browse, &QPushButton::clicked, parent, [this] {
        const QString f = chooseOpenFile(QStringLiteral("选择根证书文件"), caFile->text().trimmed(),
                                         QStringLiteral("证书 (*.crt *.pem *.cer);;所有文件 (*)"));
        if (!f.isEmpty()) caFile->setText(QDir::toNativeSeparators(f));
    });
    enable();
}

void ServerTlsFields::show(const QString& sslMode, const QString& file) {
    // Example: show("") on a combo without the unset item inserts it at 0 and selects it. A later
    // show("require") removes that item and then selects require. Removing first keeps findData's
    // index right. A mode that is not found selects item 0 through qMax.
    const int unset = mode->findData(QString());
    if (sslMode.isEmpty() && unset < 0) mode->insertItem(0, QStringLiteral("服务器提供时加密（未设置）"), QString());
    if (!sslMode.isEmpty() && unset >= 0) mode->removeItem(unset);
    mode->setCurrentIndex(qMax(0, mode->findData(sslMode)));
    // The file is shown whatever the mode. caFileValue ignores it unless verify-full is selected.
    caFile->setText(QDir::toNativeSeparators(file));
}

// Empty for the unset item.
QString ServerTlsFields::modeValue() const { return mode->currentData().toString(); }

QString ServerTlsFields::caFileValue() const {
    // Only verify-full yields a file, trimmed and with forward slashes. Every other mode gives an
    // empty value, so such sets store no root certificate.
    return modeValue() == QLatin1String("verify-full") ? QDir::fromNativeSeparators(caFile->text().trimmed()) : QString();
}
