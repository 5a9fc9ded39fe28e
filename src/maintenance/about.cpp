#include "maintenance/about.h"

#include "core/desktop.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QPixmap aboutPicture(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x3a, 0x8f, 0xc8));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 40, size.width(), 40), Qt::AlignCenter, QStringLiteral("Velmar通用进销存管理系统"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 90, size.width(), 24), Qt::AlignCenter, QStringLiteral("2014V2"));
    p.drawText(QRect(0, 120, size.width(), 24), Qt::AlignCenter, QStringLiteral("采购 · 销售 · 库存 · 往来帐款"));
    return pm;
}
}  // namespace

TF_About::TF_About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_About"));
    setWindowTitle(QStringLiteral("关于软件"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture(QSize(460, 200)));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    lblWeb = new QLabel(this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(productWebAddress()));
    lblWeb->setAlignment(Qt::AlignCenter);
    connect(lblWeb, &QLabel::linkActivated, this, [](const QString& link) { openDesktopUrl(QUrl(link)); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(Image1);
    v->addWidget(lblWeb);
    setFixedSize(sizeHint());
}

bool TF_About::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
