/*
 * Draws every picture of the main window with QPainter at run time. Line pictures are drawn on a
 * 64-unit grid scaled to the asked size, tiles are a shaded rounded square with a character over
 * it, and the background tile repeats seamlessly. glyphTileIcon and pictIcon paint the same
 * picture at three sizes into one QIcon, so Qt picks the nearest size for each use.
 */
#include "core/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// Pixel size, not point size, so the character grows with the pixmap whatever the screen's
// resolution; a missing family is replaced by Qt's substitute.
QFont glyphFont(int pixelSize, bool bold = true) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Transparent, so the corners outside the rounded tile and the space around line pictures show
// what lies beneath.
QPixmap blank(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Everything scales with size. At 64: margin 3.84, corner radius 11.52, border 4/3 px wide; the
// gradient runs from lighter at the top to darker at the bottom.
void drawTile(QPainter& p, int size, const QColor& color) {
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(140), size / 48.0));
    p.setBrush(g);
    const qreal m = size * 0.06;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.18, size * 0.18);
    // a soft highlight on the upper half
    QPainterPath shine;
    // Inset by twice the margin and 38% of the tile high; at 64 it starts at 7.68 and is 24.32
    // high.
    shine.addRoundedRect(QRectF(m * 2, m * 2, size - 4 * m, size * 0.38), size * 0.14, size * 0.14);
    p.fillPath(shine, QColor(255, 255, 255, 40));
}

}  // namespace

QIcon glyphTileIcon(const QString& glyph, const QColor& color) {
    QIcon icon;
    // The character is 52% of the tile, truncated: 32 gives 16 px, 64 gives 33, 96 gives 49.
    for (int size : {32, 64, 96}) {
        QPixmap pm = blank(size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawTile(p, size, color);
        p.setPen(Qt::white);
        p.setFont(glyphFont(int(size * 0.52)));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap pictPixmap(Pict kind, const QColor& color, int size) {
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate and pen width below is in grid units: at size 24 the scale is 0.375, so the
    // 3.2-unit pen is 1.2 px wide.
    const qreal s = size / 64.0;  // drawn on a 64-unit grid
    p.scale(s, s);
    QPen pen(color.darker(130), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QColor fill = color.lighter(150);
    switch (kind) {
    case Pict::Notes: {
        p.setBrush(QColor(255, 248, 200));
        p.drawRect(QRectF(14, 8, 36, 48));
        p.setPen(QPen(color.darker(120), 2.4, Qt::SolidLine, Qt::RoundCap));
        for (int y = 20; y <= 44; y += 8) p.drawLine(QPointF(20, y), QPointF(44, y));
        p.setPen(QPen(QColor(200, 60, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(40, 50), QPointF(56, 28));
        break;
    }
    case Pict::Operator:
    case Pict::Login: {
        p.setBrush(fill);
        p.drawEllipse(QPointF(32, 22), 11, 11);
        QPainterPath body;
        body.moveTo(12, 56);
        body.cubicTo(12, 36, 52, 36, 52, 56);
        body.closeSubpath();
        p.drawPath(body);
        if (kind == Pict::Login) {
            p.setPen(QPen(QColor(40, 150, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // Qt arc angles are in sixteenths of a degree: the arc starts at 30° and runs 280°,
            // leaving an 80° gap.
            p.drawArc(QRectF(40, 6, 18, 18), 30 * 16, 280 * 16);
            p.drawLine(QPointF(56, 8), QPointF(57, 15));
        }
        break;
    }
    case Pict::Key: {
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QPointF(22, 24), 12, 12);
        p.setBrush(Qt::NoBrush);
        // Drawn as an outline only over the filled bow, making the key's hole.
        p.drawEllipse(QPointF(22, 24), 4, 4);
        p.drawLine(QPointF(31, 33), QPointF(54, 56));
        p.drawLine(QPointF(46, 48), QPointF(52, 42));
        p.drawLine(QPointF(50, 52), QPointF(56, 46));
        break;
    }
    case Pict::Help: {
        p.setBrush(fill);
        p.drawEllipse(QPointF(32, 32), 25, 25);
        p.setPen(color.darker(160));
        p.setFont(glyphFont(36));
        // The 36 px font is scaled with the painter like the grid, so at size 32 it is 18 px.
        p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Pict::Exit: {
        p.setBrush(fill);
        p.drawRect(QRectF(10, 8, 28, 48));
        p.setPen(QPen(QColor(200, 50, 40), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(26, 32), QPointF(56, 32));
        p.drawLine(QPointF(46, 22), QPointF(56, 32));
        p.drawLine(QPointF(46, 42), QPointF(56, 32));
        break;
    }
    case Pict::Warehouse: {
        p.setBrush(fill);
        QPolygonF roof{{4, 28}, {32, 8}, {60, 28}};
        p.drawPolygon(roof);
        p.drawRect(QRectF(9, 28, 46, 28));
        p.setBrush(QColor(200, 150, 80));
        p.drawRect(QRectF(16, 40, 14, 16));
        p.drawRect(QRectF(34, 40, 14, 16));
        p.drawRect(QRectF(25, 30, 14, 10));
        break;
    }
    case Pict::Lock: {
        p.setBrush(Qt::NoBrush);
        // The upper half of an ellipse (0° to 180°) and its two legs, which run down into the body
        // drawn after them.
        p.drawArc(QRectF(18, 6, 28, 34), 0, 180 * 16);
        p.drawLine(QPointF(18, 23), QPointF(18, 30));
        p.drawLine(QPointF(46, 23), QPointF(46, 30));
        p.setBrush(QColor(240, 190, 60));
        p.drawRoundedRect(QRectF(10, 28, 44, 30), 5, 5);
        p.setBrush(color.darker(160));
        p.drawEllipse(QPointF(32, 40), 4, 4);
        p.drawLine(QPointF(32, 43), QPointF(32, 50));
        break;
    }
    case Pict::Skin: {
        p.setBrush(QColor(250, 240, 220));
        p.drawEllipse(QRectF(6, 10, 52, 44));
        const QColor dots[] = {QColor(220, 60, 60), QColor(60, 140, 220), QColor(60, 170, 90), QColor(240, 180, 40)};
        const QPointF at[] = {{20, 24}, {34, 18}, {46, 28}, {40, 42}};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 5, 5);
        }
        break;
    }
    }
    // Painting must end before the pixmap is returned.
    p.end();
    return pm;
}

QIcon pictIcon(Pict kind, const QColor& color) {
    QIcon icon;
    // Each size is drawn afresh from the grid rather than scaled from one bitmap.
    for (int size : {24, 48, 96}) icon.addPixmap(pictPixmap(kind, color, size));
    return icon;
}

// The diagonals lie 24 px apart and the short ones continue each other across the edges: (47,24)
// meets the next tile's (0,23), so repeated tiles form unbroken stripes.
QPixmap backgroundTile() {
    QPixmap pm(48, 48);
    pm.fill(QColor(0xee, 0xf3, 0xf9));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xdd, 0xe6, 0xf1), 1));
    p.drawLine(0, 47, 47, 0);
    p.drawLine(0, 23, 23, 0);
    p.drawLine(24, 47, 47, 24);
    return pm;
}
