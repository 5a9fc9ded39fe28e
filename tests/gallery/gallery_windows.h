#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// One window of the gallery: its class name (the PNG's name) and how to make it ready to look at.
// The factory runs logged in as admin on a fresh account set; it returns the window after its
// activation (dialogs through form<T>(), so the test does not own them; the main window is owned
// by the test and deleted after the shot).
struct GalleryWindow {
    QString className;
    std::function<QWidget*()> make;
    bool owned = false;  // the test deletes it after the shot
};

// The table of windows (gallery_windows.cpp): one line per window.
const QList<GalleryWindow>& galleryWindows();
