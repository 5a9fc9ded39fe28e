#include "core/desktop.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl&)>& hook() {
    static std::function<bool(const QUrl&)> h;
    return h;
}
}  // namespace

QString productWebAddress() { return QStringLiteral("http://www.velmar.example/"); }

bool openDesktopUrl(const QUrl& url) {
    if (hook()) return hook()(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlHook(std::function<bool(const QUrl&)> h) { hook() = std::move(h); }
