#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures of the main window, drawn at run time so the program ships no image files.

// A rounded tile in `color` with one large white character on it (the picture buttons).
QIcon glyphTileIcon(const QString& glyph, const QColor& color);

// Line pictures for the top bar, the left column and the lock and login windows.
enum class Pict { Notes, Operator, Key, Help, Exit, Warehouse, Lock, Skin, Login };
QIcon pictIcon(Pict kind, const QColor& color);
QPixmap pictPixmap(Pict kind, const QColor& color, int size);

// The tile painted over the background of the main window's centre.
QPixmap backgroundTile();
