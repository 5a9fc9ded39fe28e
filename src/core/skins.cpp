#include "core/skins.h"

#include "core/appglobals.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
QString g_applied;

QString skinDir() { return QDir(G.programDir).filePath(QStringLiteral("skinfiles")); }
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
            sheet = QString::fromUtf8(f.readAll());
            found = true;
        }
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet);
    g_applied = found ? name : QString();
    return found;
}

QString appliedSkin() { return g_applied; }
