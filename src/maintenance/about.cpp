/*
 * Builds the about dialog: a brand picture, the version line and a clickable web address stacked
 * top to bottom. Clicking the link opens the address through openOnDesktop. An event filter on the
 * picture label accepts the dialog when the mouse is released over it.
 */
#include "maintenance/about.h"

#include "core/desktop.h"
#include "core/uikit.h"
#include "core/buildinfo.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TF_About::TF_About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_About"));
    setWindowTitle(QStringLiteral("关于软件"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(brandPicture(QSize(460, 200), 40, 28, {QStringLiteral("2014V2"), QStringLiteral("采购 · 销售 · 库存 · 往来帐款")}, 15));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    lblVersion = new QLabel(QStringLiteral("版本 ") + QString::fromLatin1(programVersion()), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblWeb = new QLabel(this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(productWebAddress()));
    lblWeb->setAlignment(Qt::AlignCenter);
    connect(lblWeb, &QLabel::linkActivated, this, [](const QString& link) { openOnDesktop(QUrl(link)); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(Image1);
    v->addWidget(lblVersion);
    v->addWidget(lblWeb);
    // Fixing the size to the layout's size hint keeps the dialog from being resized.
    setFixedSize(sizeHint());
}

bool TF_About::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on the picture is consumed. Every other event goes on to the base
    // filter.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
