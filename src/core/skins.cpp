#include "core/skins.h"

#include "core/appglobals.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
QString g_applied;

QString skinDir() { return QDir(G.programDir).filePath(QStringLiteral("skinfiles")); }

// Put before every skin. A skin that draws a border round a drop-down box leaves its text to the plain
// style, which measures the box for its own narrower arrow and cuts the last character ("余款记入应付帅");
// with a padding of its own the box is measured and drawn by the sheet alike. The edit inside a spin or
// date box is no edit of its own: a skin's border for edits would take its room ("2026-12-1").
const char kSkinBase[] =
    "QComboBox { padding: 1px 4px 1px 4px; }\n"
    "QAbstractSpinBox QLineEdit { border: none; padding: 0; margin: 0; background: transparent; }\n";
}  // namespace

QStringList skinNames() {
    QStringList names;
    const QStringList files = QDir(skinDir()).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    for (const QString& f : files) names << f.left(f.size() - 4);
    if (names.removeAll(kDefaultSkin) > 0) names.prepend(kDefaultSkin);
    return names;
}

bool applySkin(const QString& name) {
    QString sheet;
    bool found = false;
    // A name is only ever a file of skinfiles/, never a path.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        !name.contains(QLatin1String(".."))) {
        QFile f(QDir(skinDir()).filePath(name + QStringLiteral(".qss")));
        if (f.open(QIODevice::ReadOnly)) {
            sheet = QString::fromLatin1(kSkinBase) + QString::fromUtf8(f.readAll());
            found = true;
        }
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet);
    g_applied = found ? name : QString();
    return found;
}

QString appliedSkin() { return g_applied; }
