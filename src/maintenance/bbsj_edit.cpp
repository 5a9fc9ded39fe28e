/*
 * Edits a report's HTML template file next to a preview filled with sample data. sampleReportHtml
 * collects the {{…}} placeholders, gives each a sample text, and builds three sample rows by
 * running a union-all select of bound values on ADOConn. FormActivate loads report/<base>.html for
 * the base name in G.PassDocKind, or writes the built-in layout when the file is missing. Every
 * text change redraws the preview, and saving goes through writeTemplate, which replaces the file
 * as a whole.
 */
#include "maintenance/bbsj_edit.h"

#include "core/appglobals.h"
#include "core/dataquery.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/uikit.h"
#include "documents/doclayouts.h"
#include "security/rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

bool isNumberName(const QString& name) {
    // A name counts as numeric when it ends, in lower case, with one of these suffixes: for
    // example g_sl, CBJ and xsje all match.
    static const QRegularExpression re(QStringLiteral("(sl|dj|je|jj|kc|sj|lr|cbj|hyj|dzl)$"));
    return re.match(name.toLower()).hasMatch();
}

QVariant sampleValue(const QString& name, int row) {
    // Row 2 of a numeric field gives 25.0. g_name gives 示例商品2, a name ending in _sn gives 10002,
    // and any other name gives 示例2.
    if (isNumberName(name)) return row * 12.5;
    if (name == QLatin1String("g_name")) return QStringLiteral("示例商品%1").arg(row);
    if (name.endsWith(QLatin1String("_sn"))) return QStringLiteral("1000%1").arg(row);
    return QStringLiteral("示例%1").arg(row);
}

}  // namespace

QString sampleReportHtml(const QString& layout) {
    // Captures the name inside {{ }}, with surrounding spaces trimmed, and drops any "|…" part:
    // "{{ g_sl | 0.00 }}" yields g_sl.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*([^}|]+?)\\s*(?:\\|[^}]*)?\\}\\}"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QSet<QString> special{QStringLiteral("序号"), QStringLiteral("count"), QStringLiteral("记录数"),
                                       QStringLiteral("打印时间"), QStringLiteral("打印日期")};
    QStringList fields;
    ReportFill fill;
    for (auto it = placeholder.globalMatch(layout); it.hasNext();) {
        QString name = it.next().captured(1);
        // A "sum:" placeholder is sampled under the plain field name, so its column is one of the
        // sample rows.
        if (name.startsWith(QLatin1String("sum:"))) name = name.mid(4).trimmed();
        // These names get no sample value and are left to fillReportLayout.
        if (special.contains(name)) continue;
        // Every other name gets its row 1 sample as a variable, including names that are not
        // identifiers.
        fill.variables.insert(name, sampleValue(name, 1).toString());
        // Only plain column names become fields of the sample rows (they name result columns).
        if (identifier.match(name).hasMatch() && !fields.contains(name, Qt::CaseInsensitive)) fields << name;
    }
    DataQuery rows(QStringLiteral("ADOConn"));
    if (!fields.isEmpty()) {
        QStringList selects;
        QVariantMap params;
        // With the fields g_name and sl, row 1 becomes select :p1_0 as "g_name",:p1_1 as "sl". The
        // three rows are joined with union all, and p3_1 is bound to 37.5.
        for (int r = 1; r <= 3; ++r) {
            QStringList cols;
            for (int c = 0; c < fields.size(); ++c) {
                const QString p = QStringLiteral("p%1_%2").arg(r).arg(c);
                cols << QStringLiteral(":%1 as \"%2\"").arg(p, fields.at(c));
                params.insert(p, sampleValue(fields.at(c), r));
            }
            selects << QStringLiteral("select ") + cols.join(QLatin1Char(','));
        }
        rows.setSql(selects.join(QStringLiteral(" union all ")));
        rows.setParams(params);
        rows.open();
        // fill.data points at the local query, which stays open until fillReportLayout has
        // returned just below. A layout without plain field names gets no rows at all.
        fill.data = &rows;
    }
    return fillReportLayout(layout, fill);
}

TF_Bbsj_Edit::TF_Bbsj_Edit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Bbsj_Edit"));
    setWindowTitle(QStringLiteral("报表设计"));
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    memoHtml = new QPlainTextEdit(split);
    memoHtml->setObjectName(QStringLiteral("memoHtml"));
    memoHtml->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    memoHtml->setFont(mono);
    pnlPreview = new QTextBrowser(split);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    auto* row = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("占位符写作 {{名称}}，明细行带 data-band=\"detail\"；右侧为示例数据的预览。"), this);
    hint->setStyleSheet(QStringLiteral("color: #4a6a8a;"));
    row->addWidget(hint, 1);
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"), 90);
    btnDefault = namedButton(this, QStringLiteral("btnDefault"), QStringLiteral("恢复默认"), 90);
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"), 90);
    row->addWidget(btnSave);
    row->addWidget(btnDefault);
    row->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblFile);
    v->addWidget(split, 1);
    v->addLayout(row);
    resize(1200, 680);
    connect(memoHtml, &QPlainTextEdit::textChanged, this, &TF_Bbsj_Edit::refreshPreview);
    connect(btnSave, &QPushButton::clicked, this, &TF_Bbsj_Edit::btnSaveClick);
    connect(btnDefault, &QPushButton::clicked, this, &TF_Bbsj_Edit::btnDefaultClick);
    connect(btnExit, &QPushButton::clicked, this, [this] {
        // With unsaved changes, a yes that then fails to save keeps the window open; a no closes
        // it without saving.
        if (memoHtml->document()->isModified() && msgConfirm(QStringLiteral("模板已修改，是否保存？")) && !btnSaveClick()) return;
        reject();
    });
}

// The path comes from Report for the current base name, so m_base must be set before it is used.
QString TF_Bbsj_Edit::filePath() const { return Report(m_base).templatePath(); }

void TF_Bbsj_Edit::FormActivate() {
    m_base = G.PassDocKind;
    const QString path = filePath();
    lblFile->setText(QStringLiteral("模板文件：") + QDir::toNativeSeparators(path));
    setWindowTitle(QStringLiteral("报表设计 - ") + m_base + QStringLiteral(".html"));
    QString text;
    QFile f(path);
    if (f.exists()) {
        // A file that exists but can't be read is reported, and the editor then shows empty text.
        if (!f.open(QIODevice::ReadOnly)) {
            msgInfo(QStringLiteral("无法读取模板文件：") + f.errorString());
        } else {
            text = QString::fromUtf8(f.readAll());
        }
    } else {
        // First use: the built-in layout becomes the file to edit.
        text = documentDefaultLayout(m_base);
        // writeTemplate writes what the editor holds, so the default layout is put there before
        // writing. If the write fails, its message has been shown and the rest of the activation
        // is skipped.
        memoHtml->setPlainText(text);
        if (!writeTemplate()) return;
    }
    memoHtml->setPlainText(text);
    // Marks the loaded text as unchanged, so closing right away does not ask to save.
    memoHtml->document()->setModified(false);
}

void TF_Bbsj_Edit::refreshPreview() {
    // Runs on every text change; guarded keeps an error in filling the sample from escaping the
    // slot.
    guarded([this] { pnlPreview->setHtml(sampleReportHtml(memoHtml->toPlainText())); });
}

bool TF_Bbsj_Edit::btnSaveClick() {
    // Saving by the button needs right 9 of qtcz. The first-use write in FormActivate does not
    // check it.
    if (!requireRight(QStringLiteral("qtcz"), 9)) return false;
    return writeTemplate();
}

// The first opening writes the built-in layout, which prints the same as no file at all.
bool TF_Bbsj_Edit::writeTemplate() {
    const QString path = filePath();
    // Creates the template directory when it does not exist. QSaveFile writes to a temporary file
    // and replaces the target only on commit, so a failed save leaves the old file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(memoHtml->toPlainText().toUtf8()) < 0 || !f.commit()) {
        msgInfo(QStringLiteral("模板保存失败：") + f.errorString());
        return false;
    }
    // Clears the modified flag only after a successful commit, so a failed save still asks again
    // on exit.
    memoHtml->document()->setModified(false);
    return true;
}

void TF_Bbsj_Edit::btnDefaultClick() {
    // Only replaces the editor text; the file changes only when it is saved. Marking the text
    // modified makes exit offer the save.
    memoHtml->setPlainText(documentDefaultLayout(m_base));
    memoHtml->document()->setModified(true);
}
