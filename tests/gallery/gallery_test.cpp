#include "support/fixtures.h"

#include "gallery/gallery_windows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionFrame>
#include <QMessageBox>
#include "core/desktop.h"
#include "core/helpwindow.h"
#include "core/dialogfit.h"
#include "core/datagrid.h"
#include "documents/linedialogs.h"
#include <QScrollBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include "masterdata/goodsdialog.h"
#include "masterdata/spxxgl_add.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgth.h"
#include "movements/bmly.h"
#include "movements/scrk.h"
#include "sales/spxs.h"
#include "sales/xsth.h"
#include "support/ledger_samples.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/skins.h"
#include "core/appglobals.h"
#include <QDate>
#include <functional>
#include <QTest>
#include <QUrl>

namespace {

// Visible buttons, edits, spin boxes, labels and grids that lie (even partly) outside their window or a visible parent.
// Controls inside a scroll area's viewport are scrolled into view, so they are left out.
QStringList clippedControls(QWidget* window) {
    QStringList out;
    const auto kids = window->findChildren<QWidget*>();
    for (QWidget* w : kids) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLabel*>(w);
        if (!control || !w->isVisibleTo(window)) continue;
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p)) scrolled = true;
        if (scrolled) continue;
        // The control's rectangle within each parent in turn, up to the window.
        QRect r = w->geometry();
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) {
                out << QStringLiteral("%1 (%2) outside %3").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                                               p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
                break;
            }
            if (p == window) break;
            r.translate(p->pos());
        }
    }
    return out;
}

// Drop-down boxes whose shown text is cut, or whose open list cuts an entry.
QStringList clippedComboTexts(QWidget* window) {
    QStringList out;
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->count() == 0) continue;
        bool inGrid = false;
        for (QWidget* p = c->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p)) inGrid = true;
        if (inGrid) continue;
        const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
        if (!c->isEditable()) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.frame = c->hasFrame();
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            if (c->fontMetrics().horizontalAdvance(c->currentText()) > field.width())
                out << QStringLiteral("%1 shows “%2” cut").arg(name, c->currentText());
        }
        c->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* v = c->view();
        for (int i = 0; i < c->count(); ++i) {
            const int need = v->fontMetrics().horizontalAdvance(c->itemText(i)) + 6;
            if (need > v->viewport()->width()) {
                out << QStringLiteral("%1 lists “%2” cut").arg(name, c->itemText(i));
                break;
            }
        }
        c->hidePopup();
    }
    return out;
}

// Grids that hide columns to the right, or cut a footer sum ("￥1,234.…").
QStringList cutGrids(QWidget* window) {
    QStringList out;
    for (DataGrid* g : window->findChildren<DataGrid*>()) {
        if (!g->isVisibleTo(window) || !g->model()) continue;
        if (g->view()->horizontalScrollBar()->maximum() > 0) {
            QStringList widths;
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (!g->view()->isColumnHidden(c))
                    widths << QStringLiteral("%1 %2").arg(g->model()->fieldName(c)).arg(g->view()->columnWidth(c));
            out << QStringLiteral("%1 scrolls sideways (%2 px: %3)")
                       .arg(g->objectName())
                       .arg(g->view()->viewport()->width())
                       .arg(widths.join(QStringLiteral(", ")));
        }
        const QWidget* footer = g->findChild<QWidget*>(QStringLiteral("gridFooter"));
        const QFontMetrics fm = footer ? footer->fontMetrics() : g->fontMetrics();
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->view()->isColumnHidden(c)) continue;
            const QString text = g->footerText(g->model()->fieldName(c));
            if (!text.isEmpty() && fm.horizontalAdvance(text) > g->view()->columnWidth(c) - 6)
                out << QStringLiteral("%1 cuts its footer “%2”").arg(g->objectName(), text);
        }
    }
    return out;
}

// Columns too narrow for their caption, or for a cell that is not free text: a figure, a date, a
// number, a code (text without spaces, all ASCII). Names and remarks may give way with "…" when the
// window has no room for every column; the cell's tip then shows them whole.
QStringList cutColumns(QWidget* window) {
    QStringList out;
    for (DataGrid* g : window->findChildren<DataGrid*>()) {
        if (!g->isVisibleTo(window) || !g->model()) continue;
        QTableView* v = g->view();
        const QFontMetrics head(v->horizontalHeader()->font()), cell(v->font());
        const QAbstractItemModel* m = v->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (v->isColumnHidden(c)) continue;
            const int width = v->columnWidth(c);
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            if (head.horizontalAdvance(caption) + 8 > width) {
                out << QStringLiteral("%1 cuts its caption “%2” (%3 px)").arg(g->objectName(), caption).arg(width);
                continue;
            }
            // Free text: a text column with a space or a character beyond ASCII in any of its cells.
            const int rows = std::min(m->rowCount(), 300);
            bool free = false;
            if (g->columnFormat(g->model()->fieldName(c)) == GridFormat::Text)
                for (int r = 0; r < rows && !free; ++r) {
                    const QString shown = m->index(r, c).data().toString();
                    free = std::any_of(shown.cbegin(), shown.cend(), [](QChar ch) { return ch.unicode() <= 0x20 || ch.unicode() >= 0x7f; });
                }
            for (int r = 0; r < rows && !free; ++r) {
                const QString shown = m->index(r, c).data().toString();
                if (cell.horizontalAdvance(shown) + 6 > width) {
                    out << QStringLiteral("%1 cuts “%2” under “%3” (%4 px)").arg(g->objectName(), shown, caption).arg(width);
                    break;
                }
            }
        }
    }
    return out;
}

// A control in a scroll area (a grid's cell editor, a page that scrolls) is scrolled into view.
bool inScrollArea(const QWidget* w, const QWidget* window) {
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p)) return true;
    return false;
}

QString nameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// From the leftmost to the rightmost pixel column in which two pictures differ (0 when they do not).
int inkSpan(const QImage& a, const QImage& b) {
    int left = a.width(), right = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// How wide a text's ink is with nothing in its way.
int inkWidth(const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    QImage blank(fm.horizontalAdvance(text) + 20, fm.height() + 10, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QImage img = blank;
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(10, 5 + fm.ascent(), text);
    p.end();
    return inkSpan(img, blank);
}

// A closed drop-down box drawn by its style as the box draws itself, showing `text`.
QImage closedCombo(QComboBox* c, const QString& text) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = text;
    opt.subControls = QStyle::SC_All;
    QImage img(c->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(c->font());
    c->style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, c);
    c->style()->drawControl(QStyle::CE_ComboBoxLabel, &opt, &p, c);
    return img;
}

// Whether a line edit shows `text` whole: Qt lays its text out in the style's contents rectangle less
// the text margins and two pixels a side, and keeps a pixel for the cursor.
bool editShowsWhole(const QLineEdit* e, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return e->fontMetrics().horizontalAdvance(text) + 1 <= r.width() - 4;
}

// Drop-down boxes that cut an entry once it is chosen. A closed box is drawn with each entry and
// without text; the ink between them must be as wide as the entry's ink drawn alone.
QStringList cutComboEntries(QWidget* window) {
    QStringList out;
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->count() == 0 || inScrollArea(c, window)) continue;
        if (c->isEditable()) {
            for (int i = 0; i < c->count(); ++i)
                if (c->lineEdit() && !editShowsWhole(c->lineEdit(), c->itemText(i))) {
                    out << QStringLiteral("%1 shows “%2” cut").arg(nameOf(c), c->itemText(i));
                    break;
                }
            continue;
        }
        const QImage empty = closedCombo(c, QString());
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            // A pixel of anti-aliasing either side is no cut.
            if (!text.isEmpty() && inkSpan(closedCombo(c, text), empty) + 2 < inkWidth(text, c->font())) {
                out << QStringLiteral("%1 shows “%2” cut").arg(nameOf(c), text);
                break;
            }
        }
    }
    return out;
}

// Spin boxes too narrow for their largest (or most negative) value, or for a date in their format.
QStringList cutSpinBoxes(QWidget* window) {
    QStringList out;
    for (QAbstractSpinBox* s : window->findChildren<QAbstractSpinBox*>()) {
        if (!s->isVisibleTo(window) || inScrollArea(s, window)) continue;
        const auto* e = s->findChild<QLineEdit*>();
        if (!e) continue;
        QStringList texts;
        const QString sep = s->locale().groupSeparator();
        if (auto* i = qobject_cast<QSpinBox*>(s)) {
            for (int v : {i->minimum(), i->maximum()}) {
                QString t = s->locale().toString(v);
                if (!i->isGroupSeparatorShown()) t.remove(sep);
                texts << i->prefix() + t + i->suffix();
            }
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(s)) {
            for (double v : {d->minimum(), d->maximum()}) {
                QString t = s->locale().toString(v, 'f', d->decimals());
                if (!d->isGroupSeparatorShown()) t.remove(sep);
                texts << d->prefix() + t + d->suffix();
            }
        } else if (auto* t = qobject_cast<QDateTimeEdit*>(s)) {
            texts << s->locale().toString(QDateTime(QDate(2088, 12, 28), QTime(20, 58, 58)), t->displayFormat());
        }
        for (const QString& t : texts)
            if (!editShowsWhole(e, t)) {
                out << QStringLiteral("%1 cuts “%2”").arg(nameOf(s), t);
                break;
            }
    }
    return out;
}

// Texts (messages, captions) that their label has no room for: a wrapped one too short for its lines,
// any other narrower or lower than its text.
QStringList cutLabels(QWidget* window) {
    QStringList out;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || inScrollArea(l, window)) continue;
        const QSize need = l->wordWrap() ? QSize(0, l->heightForWidth(l->width())) : l->sizeHint();
        if (need.width() > l->width() || need.height() > l->height())
            out << QStringLiteral("%1 cuts “%2” (%3×%4 for %5×%6)")
                       .arg(nameOf(l), l->text().left(40))
                       .arg(l->width())
                       .arg(l->height())
                       .arg(need.width())
                       .arg(need.height());
    }
    return out;
}

// The windows as a shop sees them: in the default skin, which the login sets.
struct DefaultSkin {
    DefaultSkin() {
        const QDir staged(QFileInfo(qEnvironmentVariable("JXC_TEST_APP")).absolutePath() + QStringLiteral("/skinfiles"));
        QDir().mkpath(G.programDir + QStringLiteral("/skinfiles"));
        for (const QString& f : staged.entryList({QStringLiteral("*.qss")}, QDir::Files))
            QFile::copy(staged.filePath(f), G.programDir + QStringLiteral("/skinfiles/") + f);
        applied = applySkin(kDefaultSkin);
    }
    ~DefaultSkin() { applySkin(QString()); }
    bool applied = false;
};

// Named in lower case so that `ctest -R gallery` (case-sensitive) selects it.
class gallery : public AppFixture {};

// Renders every window of the table to <build>/gallery/<Class>.png, for people to look at, and finds
// what each cuts.
TEST_F(gallery, RendersEveryWindow) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const DefaultSkin skin;
    ASSERT_TRUE(skin.applied);
    for (const GalleryWindow& g : galleryWindows()) {
        SCOPED_TRACE(g.className.toStdString());
        msgs.clear();
        QWidget* w = g.make();
        ASSERT_TRUE(w);
        w->show();
        QCoreApplication::processEvents();
        const QSize size = w->frameGeometry().size();
        EXPECT_LE(size.width(), 1366);
        EXPECT_LE(size.height(), 768);
        EXPECT_GE(size.width(), 120);
        // Nothing cut: no control outside its window, no drop-down entry, spin box value or message
        // wider than its room.
        QStringList clipped = clippedControls(w) + clippedComboTexts(w) + cutComboEntries(w) + cutSpinBoxes(w) +
                              cutLabels(w) + cutColumns(w);
        // A goods picker shows every column of its grids (库存数, 总金额) without scrolling sideways,
        // and the sums of 所选商品 whole.
        if (qobject_cast<DocLinePicker*>(w)) clipped << cutGrids(w);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("; ")).toStdString();
        const QPixmap shot = w->grab();
        const QString path = dir + QLatin1Char('/') + g.className + QStringLiteral(".png");
        QFile::remove(path);
        EXPECT_TRUE(shot.save(path, "PNG"));
        EXPECT_TRUE(QFileInfo(path).size() > 0);
        // Nothing went wrong while the window was being made.
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        // A window that is not blank: more than one colour in the picture.
        const QImage img = shot.toImage();
        bool varied = false;
        const QRgb first = img.pixel(0, 0);
        for (int y = 0; y < img.height() && !varied; y += 3)
            for (int x = 0; x < img.width() && !varied; x += 3) varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied);
        // Closed as the operator would close it (its queries closed, its connections restored).
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        w->hide();
        if (g.owned) delete w;
    }
}

// Every document window's 待审核 page at its largest: a pending document of a large amount (999 at
// 99,999.99) chosen, its lines below it; both grids show every column and their sums whole. The
// pages are rendered to <build>/gallery/<Class>_pending.png.
TEST_F(gallery, PendingPagesShowEveryColumnAndTheirSumsWhole) {
    makeSampleGoods(QStringLiteral("G1"), QStringLiteral("商用双门冷藏展示柜"));
    const QString ghs = makeSampleSupplier(QStringLiteral("华东制冷设备有限公司"));
    const QString kh = makeSampleCustomer(QStringLiteral("城南连锁超市有限公司"));
    const QString dept = getSqlValue(QStringLiteral("select de_sn from jxc_dept order by id limit 1"));
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    struct Kind {
        DocKindId id;
        std::function<DocumentWindow*()> open;
        QString partner;
    };
    const QList<Kind> kinds{
        {DocKindId::Cgjh, [] { return static_cast<DocumentWindow*>(form<TF_Cgjh>()); }, ghs},
        {DocKindId::Cgth, [] { return static_cast<DocumentWindow*>(form<TF_Cgth>()); }, ghs},
        {DocKindId::Spxs, [] { return static_cast<DocumentWindow*>(form<TF_Spxs>()); }, kh},
        {DocKindId::Xsth, [] { return static_cast<DocumentWindow*>(form<TF_Xsth>()); }, kh},
        {DocKindId::Scrk, [] { return static_cast<DocumentWindow*>(form<TF_Scrk>()); }, dept},
        {DocKindId::Sctk, [] { return static_cast<DocumentWindow*>(form<TF_Sctk>()); }, dept},
        {DocKindId::Bmly, [] { return static_cast<DocumentWindow*>(form<TF_Bmly>()); }, dept},
        {DocKindId::Bmth, [] { return static_cast<DocumentWindow*>(form<TF_Bmth>()); }, dept},
    };
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Stock for every outbound kind's audited document below.
    bookDocument(DocKindId::Cgjh, ghs, date, {{QStringLiteral("G1"), 99999, 99999.99}});
    for (const Kind& k : kinds) {
        saveSampleDocument(k.id, k.partner, date, {{QStringLiteral("G1"), 999, 99999.99}});
        DocumentWindow* w = k.open();
        SCOPED_TRACE(w->metaObject()->className());
        w->show();
        activateForm(w);
        w->cxPageControl1->setCurrentWidget(w->cxTabSheet2);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->cxGrid2View->shownRowCount(), 1);
        w->cxGrid2View->selectRow(0);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->cxGrid3View->shownRowCount(), 1);
        const QStringList cut = cutGrids(w->cxTabSheet2) + cutColumns(w->cxTabSheet2);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className()) +
                                       QStringLiteral("_pending.png"),
                                   "PNG"));
        // The audited lists of the same size: 单据表, 汇总表 and 明细表 show their numbers, dates, codes
        // and figures whole (names and remarks may give way).
        bookDocument(k.id, k.partner, date, {{QStringLiteral("G1"), 999, 99999.99}});
        w->cxPageControl1->setCurrentWidget(w->cxTabSheet3);
        w->tdate1->setDate(QDate::currentDate());
        w->tdate2->setDate(QDate::currentDate());
        for (QRadioButton* view : {w->rDjb, w->rHzb, w->rMxb}) {
            view->click();
            w->btnSearch3Click();
            QCoreApplication::processEvents();
            const QStringList cutQuery = cutColumns(w->cxTabSheet3);
            EXPECT_TRUE(cutQuery.isEmpty()) << view->text().toStdString() << ": " << cutQuery.join(QStringLiteral("; ")).toStdString();
        }
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className()) +
                                       QStringLiteral("_detail.png"),
                                   "PNG"));
        w->cxPageControl1->setCurrentWidget(w->cxTabSheet1);
        w->hide();
    }
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// The class picker of the new-goods dialogs keeps its buttons inside a short dialog.
TEST_F(gallery, ClassPickerFitsShortGoodsDialogs) {
    for (int height : {293, 330}) {
        for (GoodsDialogBase* d : {static_cast<GoodsDialogBase*>(form<TF_Spxxgl_Add>()),
                                   static_cast<GoodsDialogBase*>(form<TF_Cgjh_Goods_Add>())}) {
            SCOPED_TRACE(height);
            d->show();
            activateForm(d);
            d->resize(d->width(), height);
            QCoreApplication::processEvents();
            d->btnClass->click();
            QCoreApplication::processEvents();
            ASSERT_TRUE(d->RzPanel_Class->isVisible());
            const QStringList clipped = clippedControls(d);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("; ")).toStdString();
            d->hide();
        }
    }
}

// Qt's own texts and the program's questions are Chinese.
TEST_F(gallery, StandardTextsAreChinese) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // Words Qt's own translation leaves in English: the file dialog's type of a folder.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    std::unique_ptr<QMessageBox> box(makeQuestionBox(nullptr, QStringLiteral("信息提醒"), QStringLiteral("是否保存？"), true));
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("取消"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
}


// F1 opens the help window from a document window, wherever the focus is in it; a manual without the
// window's page falls back to its contents page, and no browser is asked.
TEST_F(gallery, F1OpensHelpFromADocumentWindow) {
    QFile page(QDir(home()).filePath("readme.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    QList<QUrl> opened;
    setDesktopOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    auto* w = form<TF_Cgjh>();
    w->show();
    activateForm(w);
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->currentTopic(), QStringLiteral("readme.htm"));
    helpWindow()->hide();
    auto* edit = w->findChild<QLineEdit*>("tnote");
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_TRUE(helpWindow()->isVisible());
    helpWindow()->hide();
    setDesktopOpener({});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    w->hide();
}

// Message boxes are wide enough for their title bar ("系统提示", not "系…"), whatever their text.
TEST_F(gallery, MessageBoxesShowTheirTitleWhole) {
    std::unique_ptr<QMessageBox> info(makeInfoBox(nullptr, QMessageBox::Information, QStringLiteral("系统提示"), QStringLiteral("完成！")));
    std::unique_ptr<QMessageBox> ask(makeQuestionBox(nullptr, QStringLiteral("信息提醒"), QStringLiteral("是否？"), false));
    fitBoxTitle(ask.get());
    for (QMessageBox* b : {info.get(), ask.get()}) {
        b->show();
        QCoreApplication::processEvents();
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->windowTitle()) + 150) << b->windowTitle().toStdString();
        b->hide();
    }
}

// Qt's print dialog shows its printer names whole ("打印到文件(PDF)").
TEST_F(gallery, PrintDialogShowsItsTextsWhole) {
    QPrinter printer;
    QPrintDialog dlg(&printer);
    fitComboTexts(&dlg);
    dlg.show();
    QCoreApplication::processEvents();
    const QStringList clipped = clippedComboTexts(&dlg);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("; ")).toStdString();
    dlg.hide();
}

// The goods dialogs at their largest, the ingredient group shown, fit a 768-pixel screen with a title
// bar, and show every control.
TEST_F(gallery, GoodsDialogsWithIngredientsFitTheScreen) {
    for (GoodsDialogBase* d : {static_cast<GoodsDialogBase*>(form<TF_Spxxgl_Add>()),
                               static_cast<GoodsDialogBase*>(form<TF_Cgjh_Goods_Add>())}) {
        SCOPED_TRACE(d->metaObject()->className());
        d->show();
        activateForm(d);
        d->chkTssp->setChecked(true);
        d->chkTsspClick();
        QCoreApplication::processEvents();
        ASSERT_TRUE(d->RzGroupBox_Pl->isVisible());
        EXPECT_LE(d->frameGeometry().height() + 32, 768);
        const QStringList clipped = clippedControls(d);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("; ")).toStdString();
        d->chkTssp->setChecked(false);
        d->chkTsspClick();
        d->hide();
    }
}

}  // namespace

