// The plate picture window TForm_PlatePrint: the current protocol as a plate map (tube number
// and test name in each well), printed on one landscape page or saved as a JPEG picture.
#pragma once

#include <QDialog>
#include <QImage>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "protocol/protocol_state.h"

class QPrinter;

namespace lumora {

namespace ui {
// The grid of the plate map: one cell per well, the headings in row 0 and column 0.
class PlateMapView : public QWidget {
    Q_OBJECT
public:
    PlateMapView(const ProtocolState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ProtocolState& state_;
};
}  // namespace ui

class TForm_PlatePrint : public QDialog {
    Q_OBJECT
public:
    // Reads the protocol and its number; changes neither.
    TForm_PlatePrint(const ProtocolState& state, const QString& numProtocol, QWidget* parent = nullptr);

    ui::PlateMapView* Plate;
    QToolButton *Print_Button, *JPG_Button;

    // The grid's picture as the buttons print and save it.
    QImage PlatePicture() const;
    void Print_ButtonClick();
    void JPG_ButtonClick();

    // The print dialog (true: print on the printer it set up) and the save dialog (title,
    // proposed name; the chosen file, empty when cancelled); tests replace them.
    std::function<bool(QPrinter& printer)> ChoosePrinter;
    std::function<QString(const QString& title, const QString& proposed)> AskJpegFile;
    // A printer or a file that fails is reported here.
    std::function<void(const QString& text)> ShowError;

private:
    QString numProtocol_;
};

}  // namespace lumora
