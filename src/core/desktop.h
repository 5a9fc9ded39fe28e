#pragma once
// The desktop's "open" action (web pages, local files in their program), behind one seam for tests.
#include <QString>
#include <QUrl>
#include <functional>

// The product's web page.
QString productWebAddress();

// Opens the URL with the desktop's program for it; false when none took it.
bool openDesktopUrl(const QUrl& url);

// Tests replace the desktop: the hook gets every URL and answers for it. Empty: the real desktop again.
void setDesktopUrlHook(std::function<bool(const QUrl&)> hook);
