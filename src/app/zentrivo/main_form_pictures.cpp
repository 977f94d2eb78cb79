// The main window's pictures, drawn by the program: the page tabs (ImageList4), the mode
// button (ImageList5) and the four turns of the run button (ImageList_Run).
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/zentrivo/main_form.h"
#include "shell/main_state.h"

namespace lumora {

namespace {

constexpr QSize kTabPictureSize(70, 28);

QPixmap Blank(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    return picture;
}

// The protocol: a strip of the plate with some wells filled.
void DrawPlate(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1));
    p.drawRoundedRect(QRectF(2.5, 3.5, 64, 21), 3, 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 9; ++col) {
            p.setBrush((row + col) % 3 == 0 ? ink : QColor(Qt::transparent));
            p.drawEllipse(QPointF(8.5 + col * 6.5, 8.5 + row * 5.5), 2, 2);
        }
    p.setBrush(Qt::NoBrush);
}

// The program: the temperature steps of a cycle.
void DrawProgram(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 2));
    p.drawPolyline(QPolygonF({QPointF(3, 22), QPointF(10, 6), QPointF(22, 6), QPointF(27, 20), QPointF(39, 20),
                              QPointF(43, 13), QPointF(55, 13), QPointF(59, 6), QPointF(67, 6)}));
}

// A fluorescence curve rising over the cycles.
QPainterPath Curve(double midpoint) {
    QPainterPath curve;
    for (int x = 3; x <= 67; ++x) {
        const double y = 24.0 - 19.0 / (1.0 + std::exp(-(x - midpoint) / 5.0));
        if (x == 3) curve.moveTo(x, y); else curve.lineTo(x, y);
    }
    return curve;
}

// The run on line: a curve with its measured points.
void DrawOnLine(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1.5));
    p.drawPath(Curve(40));
    p.setBrush(ink);
    for (int x = 8; x <= 48; x += 8) p.drawEllipse(QPointF(x, 24.0 - 19.0 / (1.0 + std::exp(-(x - 40) / 5.0))), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
}

// The analysis: curves crossing the threshold line.
void DrawAnalysis(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1, Qt::DashLine));
    p.drawLine(QPointF(3, 15), QPointF(67, 15));
    p.setPen(QPen(ink, 1.5));
    for (const double midpoint : {24.0, 34.0, 44.0}) p.drawPath(Curve(midpoint));
}

QPixmap TabPicture(void (*draw)(QPainter&, const QColor&), const QColor& ink) {
    QPixmap picture = Blank(kTabPictureSize);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, ink);
    return picture;
}

}  // namespace

void TMainForm::MakePictures() {
    const QColor current(0, 0, 128), other(150, 150, 150);
    // Pictures 0, 1, 2: the program, on-line and analysis steps when current; 10 the protocol;
    // 11, 12, 13: the on-line, program and analysis steps when not current.
    ImageList4.assign(14, Blank(kTabPictureSize));
    ImageList4[0] = TabPicture(DrawProgram, current);
    ImageList4[1] = TabPicture(DrawOnLine, current);
    ImageList4[2] = TabPicture(DrawAnalysis, current);
    ImageList4[10] = TabPicture(DrawPlate, current);
    ImageList4[11] = TabPicture(DrawOnLine, other);
    ImageList4[12] = TabPicture(DrawProgram, other);
    ImageList4[13] = TabPicture(DrawAnalysis, other);
    PageControl1->tabBar()->setIconSize(kTabPictureSize);

    // The mode button starts the other mode: 1 in instrument mode (to the archive), 3 in
    // archive mode (to the instrument); 0 and 2 are the same, greyed.
    const auto archive = [](const QColor& ink) {
        QPixmap picture = Blank({24, 24});
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.5));
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(22, 8), QPointF(22, 21),
                                 QPointF(2, 21)}));
        p.drawPolyline(QPolygonF({QPointF(5, 18), QPointF(10, 13), QPointF(14, 16), QPointF(19, 11)}));
        return picture;
    };
    const auto instrument = [](const QColor& ink) {
        QPixmap picture = Blank({24, 24});
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.5));
        p.drawRoundedRect(QRectF(2, 7, 20, 14), 2, 2);
        p.drawLine(QPointF(4, 7), QPointF(7, 3));
        p.drawLine(QPointF(7, 3), QPointF(20, 3));
        p.drawLine(QPointF(20, 3), QPointF(22, 7));
        p.setBrush(QColor(0, 170, 0));
        p.drawEllipse(QPointF(18, 17), 1.8, 1.8);
        return picture;
    };
    ImageList5 = {archive(other), archive(current), instrument(other), instrument(current)};

    // The run button turns through four pictures: a start arrow with a light running along it.
    ImageList_Run.clear();
    for (int n = 0; n < 4; ++n) {
        QPixmap picture = Blank(kTabPictureSize);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 140, 0));
        p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(24, 14), QPointF(4, 24)}));
        for (int k = 0; k < 4; ++k) {
            p.setBrush(k == n ? QColor(0, 200, 0) : QColor(190, 190, 190));
            p.drawEllipse(QPointF(33 + k * 10, 14), 3.5, 3.5);
        }
        ImageList_Run.push_back(picture);
    }
    RunProgram_Button->setIconSize(kTabPictureSize);
    RunProgram_Button->setIcon(ImageList_Run[0]);
}

int TMainForm::PageControl1GetImageIndex(int tab) const {
    if (tab <= 0) return 10;
    static constexpr int kCurrent[3] = {0, 1, 2}, kOther[3] = {12, 11, 13};
    const int i = std::min(tab, 3) - 1;
    return tab == MainForm().WorkStep ? kCurrent[i] : kOther[i];
}

}  // namespace lumora
