/*
 * A notes dialog that loads one note from the program folder each time it is activated, lets the
 * operator format, time-stamp and search it, and writes it back as HTML whenever the dialog
 * closes. Each toolbar control builds a QTextCharFormat and passes it to mergeFormat, which
 * applies it to the selection (or the word under the cursor) and to the typing format. syncToolbar
 * mirrors the cursor's bold, italic and underline back onto the toggles. FormActivate must run
 * before the dialog is shown, because it resets the editor, the formats and the toolbar before
 * reading the file.
 */
#include "maintenance/bqjl.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/prompts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Default face and point size that FormActivate gives both the document and the typing format; the
// size lies inside tSize's 6..72 range.
const QString kNoteFont = QStringLiteral("宋体");
constexpr int kNoteSize = 11;

QToolButton* styleButton(QWidget* parent, const char* name, const char* text, void (*fontStyle)(QFont&)) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setCheckable(true);
    b->setFixedSize(28, 26);
    QFont f = b->font();
    fontStyle(f);
    b->setFont(f);
    return b;
}

}  // namespace

TF_Bqjl::TF_Bqjl(QWidget* parent) : KeyedDialog(parent) {
    // F5 runs the same search as the 查找 button, through the dialog's key table.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("查找"), [this] { btnFindClick(); });
    setObjectName(QStringLiteral("F_Bqjl"));
    setWindowTitle(QStringLiteral("便签记录"));

    auto* bar = new QHBoxLayout;
    btnBold = styleButton(this, "btnBold", "B", [](QFont& f) { f.setBold(true); });
    btnItalic = styleButton(this, "btnItalic", "I", [](QFont& f) { f.setItalic(true); });
    btnUnderline = styleButton(this, "btnUnderline", "U", [](QFont& f) { f.setUnderline(true); });
    comFont = new QFontComboBox(this);
    comFont->setObjectName(QStringLiteral("comFont"));
    // The box's own size keeps a long family name ("Noto Sans Mono CJK HK") cut: as wide as the longest.
    int widest = 0;
    // Measures every family name with the box's own metrics; the 40 pixels are a margin beyond the
    // text, e.g. a widest name of 180 px gives a minimum width of 220.
    for (int i = 0; i < comFont->count(); ++i) widest = qMax(widest, comFont->fontMetrics().horizontalAdvance(comFont->itemText(i)));
    comFont->setMinimumWidth(widest + 40);
    tSize = new QSpinBox(this);
    tSize->setObjectName(QStringLiteral("tSize"));
    tSize->setRange(6, 72);
    comColor = new QComboBox(this);
    comColor->setObjectName(QStringLiteral("comColor"));
    const QList<QPair<QString, QColor>> colours{{QStringLiteral("黑色"), Qt::black},      {QStringLiteral("红色"), Qt::red},
                                                {QStringLiteral("蓝色"), Qt::blue},       {QStringLiteral("绿色"), QColor(0, 128, 0)},
                                                {QStringLiteral("棕色"), QColor(128, 64, 0)}, {QStringLiteral("灰色"), Qt::gray}};
    // Each colour is kept as the item's data and drawn as a 12x12 swatch; the activated handler
    // reads the QColor back from that data, not from the shown name.
    for (const auto& [name, c] : colours) {
        QPixmap pm(12, 12);
        pm.fill(c);
        comColor->addItem(QIcon(pm), name, c);
    }
    btnTime = new QToolButton(this);
    btnTime->setObjectName(QStringLiteral("btnTime"));
    btnTime->setText(QStringLiteral("时间"));
    btnTime->setToolTip(QStringLiteral("在开头插入当前时间"));
    for (QWidget* w : std::initializer_list<QWidget*>{btnBold, btnItalic, btnUnderline, comFont, tSize, comColor, btnTime})
        bar->addWidget(w);
    bar->addStretch();

    bqNote = new QTextEdit(this);
    bqNote->setObjectName(QStringLiteral("bqNote"));
    bqNote->setAcceptRichText(true);

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("请输入要查找的文字信息："), this));
    tword = new QLineEdit(this);
    tword->setObjectName(QStringLiteral("tword"));
    find->addWidget(tword, 1);
    btnFind = namedButton(this, QStringLiteral("btnFind"), QStringLiteral("查找(F5)"), 90);
    find->addWidget(btnFind);

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(bqNote, 1);
    v->addLayout(find);
    resize(640, 480);

    // The toggles pass their new checked state, so one click sets the style and the next clears it
    // again.
    connect(btnBold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(btnItalic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(btnUnderline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    // textActivated and activated fire only on a user's choice, so FormActivate's resets of
    // comFont and comColor do not reach the text.
    connect(comFont, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies({family});
        mergeFormat(f);
    });
    // valueChanged also fires on changes made in code, which is why FormActivate blocks this box's
    // signals while resetting it.
    connect(tSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    connect(comColor, &QComboBox::activated, this, [this](int i) {
        QTextCharFormat f;
        f.setForeground(comColor->itemData(i).value<QColor>());
        mergeFormat(f);
    });
    connect(bqNote, &QTextEdit::cursorPositionChanged, this, &TF_Bqjl::syncToolbar);
    connect(btnTime, &QToolButton::clicked, this, &TF_Bqjl::btnTimeClick);
    connect(btnFind, &QPushButton::clicked, this, &TF_Bqjl::btnFindClick);
}

QString TF_Bqjl::notePath() { return QDir(G.programDir).filePath(QStringLiteral("note.rtf")); }

// Works on a copy of the view's cursor. With nothing selected, the copy selects the word under the
// caret, so the visible selection stays as it was. The second merge makes text typed next carry
// the same format.
void TF_Bqjl::mergeFormat(const QTextCharFormat& f) {
    QTextCursor c = bqNote->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::syncToolbar() {
    const QTextCharFormat f = bqNote->currentCharFormat();
    // Any weight at or above QFont::Bold (700) checks the button, so a heavier weight such as 900
    // shows as bold too.
    btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
}

void TF_Bqjl::FormActivate() {
    bqNote->clear();
    QFont font(kNoteFont);
    font.setPointSize(kNoteSize);
    bqNote->document()->setDefaultFont(font);
    QTextCharFormat f;
    f.setFontFamilies({kNoteFont});
    f.setFontPointSize(kNoteSize);
    f.setForeground(Qt::black);
    bqNote->setCurrentCharFormat(f);
    comFont->setCurrentFont(font);
    comFont->setCurrentText(kNoteFont);  // shown as asked even where the face is missing
    // Without the block, setValue would emit valueChanged and run mergeFormat on the freshly
    // cleared note.
    tSize->blockSignals(true);
    tSize->setValue(kNoteSize);
    tSize->blockSignals(false);
    // Index 0 is black, matching the foreground set just above.
    comColor->setCurrentIndex(0);
    QFile file(notePath());
    // A missing or unopenable file leaves the note empty. The bytes are read as UTF-8, and
    // Qt::mightBeRichText decides between the HTML that saveNote writes and plain text.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        if (Qt::mightBeRichText(text))
            bqNote->setHtml(text);
        else
            bqNote->setPlainText(text);
    }
    // The text just loaded counts as unchanged.
    bqNote->document()->setModified(false);
    tword->clear();
}

void TF_Bqjl::btnTimeClick() {
    // A cursor on the document, not the view's, so the stamp always goes in at the very start.
    // Afterwards the caret sits just after the stamp's newline.
    QTextCursor c(bqNote->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(AppClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QLatin1Char('\n'));
    bqNote->setTextCursor(c);
}

void TF_Bqjl::btnFindClick() {
    const QString word = tword->text().trimmed();
    if (word.isEmpty()) return;
    // find searches forward from the caret and selects the match, so pressing F5 again steps on to
    // the next one.
    if (bqNote->find(word)) return;
    // From the top once more before giving up.
    QTextCursor c = bqNote->textCursor();
    c.movePosition(QTextCursor::Start);
    bqNote->setTextCursor(c);
    if (!bqNote->find(word)) msgInfo(QStringLiteral("没有找到“") + word + QStringLiteral("”。"));
}

bool TF_Bqjl::saveNote() {
    QSaveFile f(notePath());
    // QSaveFile writes to a temporary file and replaces note.rtf only on commit, so a failed open,
    // write or commit leaves the previous note in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bqNote->toHtml().toUtf8()) < 0 || !f.commit()) {
        msgInfo(QStringLiteral("便签保存失败：") + f.errorString());
        return false;
    }
    bqNote->document()->setModified(false);
    return true;
}

void TF_Bqjl::done(int r) {
    // Runs for accept and reject alike. A failed save is shown to the operator, but the dialog
    // still closes.
    saveNote();
    KeyedDialog::done(r);
}
