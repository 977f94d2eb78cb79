/*
 * Draws the plate map in a widget and takes the paper and JPEG output from that same drawing.
 * PlateMapView::paintEvent reads the protocol state and lays out headings and wells; PlatePicture
 * renders the widget into an image, which Print_ButtonClick stretches over a page and
 * JPG_ButtonClick saves. A change in the painting therefore shows on the screen, on paper and in
 * the file. Questions and errors go through the callables set in the constructor, not straight to
 * the dialogs.
 */
#include "protocol/ui/plate_print_form.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "protocol/plate_print.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/ui/named_controls.h"
#include "testdefs/test_info.h"

namespace lumora {

namespace {

using ui::Named;

}  // namespace

namespace ui {

PlateMapView::PlateMapView(const ProtocolState& state, QWidget* parent) : QWidget(parent), state_(state) {
    // Qt does not clear the background of such a widget, so paintEvent has to cover its whole area
    // itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Row 0 and column 0 are headings, so wells count from 1 and both loops run up to and including
// the plate's size.
void PlateMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int rows = state_.Plate.PlateRows, columns = state_.Plate.PlateColumns;
    const PlatePrintSizes s = FitPlatePrint(width(), height(), rows, columns);
    QFont font = p.font();
    // A quarter of the row height, held between 6 and 10 points: a row of 36 pixels gives 9, one
    // of 16 gives 6 and one of 60 gives 10.
    font.setPointSize(std::clamp(s.Row / 4, 6, 10));
    p.setFont(font);
    int y = 0;
    for (int r = 0; r <= rows; ++r) {
        const int h = r == 0 ? s.HeaderRow : s.Row;
        int x = 0;
        for (int c = 0; c <= columns; ++c) {
            const int w = c == 0 ? s.HeaderColumn : s.Column;
            const QRect cell(x, y, w, h);
            if (r == 0 || c == 0) {
                p.fillRect(cell, QColor(0xF0, 0xF0, 0xF0));
                p.setPen(Qt::black);
                p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(PlatePrintHeading(r, c)));
            } else {
                const PlateMapCell well = PlatePrintCell(state_, Test_Table, Count_Test, r, c);
                p.setPen(Qt::black);
                // The number hangs from the top of the well and the test name below stands on its
                // bottom edge, so the two share one cell.
                p.drawText(cell.adjusted(1, 4, -1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                           QString::fromStdString(well.Number));
                p.drawText(cell.adjusted(1, 0, -1, -4), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                           QString::fromStdString(well.Test));
            }
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.drawLine(x + w, y, x + w, y + h);
            p.drawLine(x, y + h, x + w, y + h);
            // The extra pixel is the grid line just drawn at x + w; without it the next cell would
            // paint over the line.
            x += w + 1;
        }
        y += h + 1;
    }
}

}  // namespace ui

TForm_PlatePrint::TForm_PlatePrint(const ProtocolState& state, const QString& numProtocol, QWidget* parent)
    : QDialog(parent), numProtocol_(numProtocol) {
    setObjectName("Form_PlatePrint");
    // FormShow: the caption names the protocol.
    setWindowTitle(QString::fromStdString(PlatePrintCaption(numProtocol.toStdString())));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    Print_Button = Named(new QToolButton(this), "Print_Button");
    Print_Button->setText(U("Печать"));
    JPG_Button = Named(new QToolButton(this), "JPG_Button");
    JPG_Button->setText("JPG");
    tools->addWidget(Print_Button);
    tools->addWidget(JPG_Button);
    tools->addStretch(1);
    root->addLayout(tools);
    Plate = Named(new ui::PlateMapView(state, this), "Plate");
    // Plates of more than 12 columns get a larger view, so that their cells stay readable.
    const bool wide = state.Plate.PlateColumns > 12;
    Plate->setMinimumSize(wide ? 1000 : 760, wide ? 620 : 480);
    root->addWidget(Plate, 1);
    // Taken after the children and their minimum sizes are in place, since the hint is computed
    // from them. The fixed size also fixes the size of the picture.
    setFixedSize(sizeHint());

    // The click handlers call these three at the moment of use, so a replacement set after
    // construction takes effect.
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    AskJpegFile = [this](const QString& title, const QString& proposed) {
        return QFileDialog::getSaveFileName(this, title, proposed, "(*.jpg)");
    };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, QString(), text); };
    connect(Print_Button, &QToolButton::clicked, this, [this] { Print_ButtonClick(); });
    connect(JPG_Button, &QToolButton::clicked, this, [this] { JPG_ButtonClick(); });
}

// The picture has the widget's size in pixels, whatever the output. A new QImage holds undefined
// pixels, hence the fill before rendering.
QImage TForm_PlatePrint::PlatePicture() const {
    QImage picture(Plate->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    Plate->render(&painter);
    return picture;
}

void TForm_PlatePrint::Print_ButtonClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(numProtocol_);
    if (!ChoosePrinter(printer)) return;
    // Set after the printer dialog has closed, so the wait cursor covers the drawing alone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = PlatePicture();
    QPainter painter;
    const bool started = painter.begin(&printer);
    // The page rectangle is moved to the origin because the painter's zero point is already the
    // corner of the printable area: a rectangle at (100, 100) is drawn at (0, 0) in the same size.
    if (started) {
        // The picture covers the whole page, its proportions not kept.
        painter.drawImage(printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                              -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()),
                          picture);
        painter.end();
    }
    // Restored on failure too, and before the error message, which would otherwise open under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!started) ShowError(U("Печать невозможна: принтер не готов."));
}

void TForm_PlatePrint::JPG_ButtonClick() {
    // Taken before the file is asked for, so it shows the plate as it was at the click.
    const QImage picture = PlatePicture();
    const QString proposed = QDir(QString::fromStdString(SaveDialogFolder(MainForm().ResultDir))).filePath(numProtocol_);
    const QString chosen = AskJpegFile(U("Укажите файл *.jpg для сохранения изображения"), proposed);
    // An empty name means the user cancelled; nothing is written and no error is shown.
    if (chosen.isEmpty()) return;
    const QString file = QString::fromStdString(JpegFileName(chosen.toStdString()));
    // The format is given outright, so it does not depend on the ending of the file name.
    if (!picture.save(file, "JPG")) ShowError(U("Невозможно записать файл: ") + file);
}

}  // namespace lumora
