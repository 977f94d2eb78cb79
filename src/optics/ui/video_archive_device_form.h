// Frames stored in the instrument (TForm_VideoArchiveDevice): one frame the optics kept during
// a run, downloaded by its number, shown grey with adjustable contrast, with the picture
// number, kind of measurement, block, cycle, dye and exposure the instrument recorded.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>

#include "optics/frame_archive.h"

namespace lumora {

class InstrumentLink;

class TForm_VideoArchiveDevice : public QDialog {
    Q_OBJECT
public:
    TForm_VideoArchiveDevice(InstrumentLink* link, QWidget* parent = nullptr);

    // The warning box of old firmware (replaced in tests).
    std::function<void(const QString& caption, const QString& text)> ShowWarning;
    // The caption of that warning (the main window's Attention_str).
    QString Attention_str;

    QPushButton* Read_Image;
    QSpinBox* Edit_numPicture;
    QSlider* TrackBar_Contrasting;
    QLabel *Video, *fn, *exp, *cycle, *block, *type, *Label_Fluor, *Image_Fluor;

    void FormActivate();
    void Read_ImageClick();
    void TrackBar_ContrastingChange();

    const QImage& Shown() const { return shown_; }
    const FrameImage& Frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* e) override;

private:
    void Draw();
    InstrumentLink* link_;
    FrameImage frame_;
    QImage shown_;
};

}  // namespace lumora
