/*
 * Paints the small pictures of the protocol frame in code instead of loading image files.
 * ProtocolIcon looks an index up in a cache kept for the whole run and calls Draw on the first
 * request. Draw paints a shape and its letters on a transparent pixmap, with DrawLetters for the
 * text and HeaderColor for the channel headers. PlateChannelColor stands apart: its table is
 * numbered by channel, not by icon index.
 */
#include "protocol/ui/protocol_icons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace lumora::ui {

namespace {

// Index 21 has no case of its own and takes the default grey.
QColor HeaderColor(int index) {
    switch (index) {
        case 5: return QColor(0, 102, 204);    // Fam
        case 6: return QColor(0, 170, 0);      // Hex
        case 17: return QColor(255, 128, 0);   // Rox
        case 12: return QColor(204, 0, 204);   // Cy5
        case 11: return QColor(220, 0, 0);     // Cy5.5
        default: return QColor(160, 160, 160); // inactive
    }
}

// The size is in pixels, not points, so the letters fill the same part of the 16-pixel icon
// whatever the screen's resolution setting.
void DrawLetters(QPainter& p, const QRect& r, const QString& text, const QColor& color, int size) {
    QFont f("Arial");
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Coordinates ending in .5 centre a 1-pixel pen on a pixel: an edge at 2.5 covers 2 to 3 exactly,
// while an edge at 2 would be smeared by antialiasing over two pixels.
QPixmap Draw(int index) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(0, 0, 16, 16);
    switch (index) {
        case 0: {  // standard: a tube with a graduation
            p.setPen(QPen(QColor(40, 40, 120), 1));
            p.setBrush(QColor(120, 170, 255));
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            DrawLetters(p, all, "S", Qt::white, 9);
            break;
        }
        case 1: {  // sample: a plain tube
            QPainterPath tube;
            tube.moveTo(5, 1.5);
            tube.lineTo(11, 1.5);
            tube.lineTo(11, 10);
            tube.quadTo(11, 14.5, 8, 14.5);
            tube.quadTo(5, 14.5, 5, 10);
            tube.closeSubpath();
            p.setPen(QPen(QColor(70, 70, 70), 1));
            p.setBrush(QColor(230, 230, 230));
            p.drawPath(tube);
            p.setBrush(QColor(150, 200, 150));
            p.drawRect(QRectF(5.5, 8, 5, 3));
            break;
        }
        case 7:
        case 8:
        case 18:
        case 19: {  // positive and negative controls
            const bool positive = index == 7 || index == 18;
            p.setPen(Qt::NoPen);
            p.setBrush(positive ? QColor(210, 40, 40) : QColor(40, 160, 40));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            // Indexes 7 and 8 get Cyrillic letters, 18 and 19 Latin ones: 18 is positive and not
            // below 10, so it becomes a red disc with a Latin K+.
            DrawLetters(p, all, index < 10 ? (positive ? QString::fromUtf8("К+") : QString::fromUtf8("К-"))
                                           : (positive ? "K+" : "K-"),
                        Qt::white, 8);
            break;
        }
        case 13: {  // target
            p.setPen(QPen(QColor(0, 90, 0), 1));
            p.setBrush(QColor(90, 200, 90));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 3, 3);
            DrawLetters(p, all, QString::fromUtf8("С"), Qt::white, 9);
            break;
        }
        case 15:
        case 20: {  // internal control
            p.setPen(QPen(QColor(0, 0, 120), 1));
            p.setBrush(QColor(100, 140, 230));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 3, 3);
            DrawLetters(p, all, index == 15 ? QString::fromUtf8("ВК") : "IC", Qt::white, 7);
            break;
        }
        case 14: {  // a role on an inactive channel
            p.setPen(QPen(QColor(150, 150, 150), 1));
            p.setBrush(QColor(215, 215, 215));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 3, 3);
            break;
        }
        case 5:
        case 6:
        case 17:
        case 12:
        case 11:
        case 21: {  // channel headers
            // darker(140) divides the brightness by 1.4, so the grey 160 of index 21 gets a rim of
            // about 114.
            p.setPen(QPen(HeaderColor(index).darker(140), 1));
            p.setBrush(HeaderColor(index));
            p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
            break;
        }
        default: return QPixmap();
    }
    return pm;
}

}  // namespace

// An unknown index is cached as well, as a null pixmap. The cache has no lock and QPixmap belongs
// to the GUI thread, so call this only from there.
QPixmap ProtocolIcon(int index) {
    static QHash<int, QPixmap> cache;
    auto it = cache.find(index);
    if (it == cache.end()) it = cache.insert(index, Draw(index));
    return *it;
}

// These colours are separate from HeaderColor: the green is 255 here and 170 there, so a change in
// one table does not reach the other.
QColor PlateChannelColor(int channel) {
    switch (channel) {
        case 0: return QColor(0, 102, 204);
        case 1: return QColor(0, 255, 0);
        case 2: return QColor(255, 128, 0);
        case 3: return QColor(244, 0, 244);
        case 4: return QColor(255, 0, 0);
        default: return Qt::white;
    }
}

}  // namespace lumora::ui
