/*
 * Paints the small icons of program levels in code, on a 16-pixel square. ProgramPicture picks a
 * drawing by index: the measurement kinds share one lens shape and differ only in colour, while
 * the others are painted in place on a blank square. Nothing is cached, so each call paints its
 * picture anew.
 */
#include "programs/ui/program_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "programs/program_drawing.h"

namespace lumora::ui {
namespace {

// A new QPixmap holds undefined pixels, so it is filled before painting; transparency lets the
// background show around the drawing.
QPixmap Blank() {
    QPixmap pixmap(kProgramPictureSize, kProgramPictureSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An eye-like lens: the optical measurement, in the colour of its kind.
QPixmap Lens(const QColor& color) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    // Both ellipses are centred on (8, 8); the inner one keeps the dark outline pen.
    p.drawEllipse(QRectF(2, 4, 12, 8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
    return pixmap;
}

}  // namespace

QPixmap ProgramPicture(int index) {
    switch (index) {
        case kPictureMeasure: return Lens(QColor(0, 160, 0));
        case kPictureMelting: return Lens(QColor(230, 120, 0));
        case kPictureDtNorm: return Lens(QColor(200, 0, 0));
        case kPictureGradient: {
            QPixmap pixmap = Blank();
            QPainter p(&pixmap);
            // The ramp spans 16 pixels and the bar covers columns 1 to 14, so its ends are almost
            // pure blue and red.
            QLinearGradient g(0, 0, kProgramPictureSize, 0);
            g.setColorAt(0, Qt::blue);
            g.setColorAt(1, Qt::red);
            p.fillRect(QRect(1, 4, 14, 8), g);
            return pixmap;
        }
        case kPictureTimeStep: {
            QPixmap pixmap = Blank();
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            p.drawLine(QPointF(8, 8), QPointF(8, 4));
            p.drawLine(QPointF(8, 8), QPointF(11, 8));
            return pixmap;
        }
        case kPictureTempStep: {
            QPixmap pixmap = Blank();
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
            // The tip of the head is the upper end of the line, (13, 3).
            QPainterPath head;
            head.moveTo(13, 3);
            head.lineTo(8, 4);
            head.lineTo(12, 8);
            head.closeSubpath();
            p.fillPath(head, Qt::red);
            return pixmap;
        }
        default: return QPixmap();
    }
}

}  // namespace lumora::ui
