#pragma once
// Skins are Qt style sheets in skinfiles/<name>.qss of the program folder, set on the application.
#include <QString>
#include <QStringList>

inline const QString kDefaultSkin = QStringLiteral("iMaginary");

// The skin names found in skinfiles/ (file names without ".qss"), the default first, then by name.
QStringList skinNames();
// Sets the skin's style sheet on the application. An unknown or unreadable name gives the default look
// (no style sheet). Returns whether the skin was found.
bool applySkin(const QString& name);
// The name last applied ("" for the default look).
QString appliedSkin();
