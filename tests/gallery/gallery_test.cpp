#include "support/fixtures.h"

#include "gallery/gallery_windows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

// Named in lower case so that `ctest -R gallery` (case-sensitive) selects it.
class gallery : public AppFixture {};

// Renders every window of the table to <build>/gallery/<Class>.png, for people to look at.
TEST_F(gallery, RendersEveryWindow) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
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

}  // namespace
