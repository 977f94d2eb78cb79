// The frame archive viewer (TForm_VideoArchive): a raw frame file of a run's video folder as a
// grey picture with adjustable contrast, the measuring ellipses of the grid file beside it,
// stepping to the previous or next frame of the same dye, and the frame's well values in the
// digitised-signal window.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <filesystem>
#include <functional>
#include <optional>

#include "optics/frame_archive.h"

namespace lumora {

class TForm_Digitize;

class TForm_VideoArchive : public QDialog {
    Q_OBJECT
public:
    TForm_VideoArchive(TForm_Digitize* digitize, QWidget* parent = nullptr);

    // What the viewer asks of the main window: whether an instrument is connected, and the
    // switch of the program's plate type; the file dialog and the message box (replaced in
    // tests).
    std::function<bool()> DeviceConnected;
    std::function<void(int type)> SetDeviceType;
    std::function<QString(const QString& title, const QString& folder)> ChooseFile;
    std::function<void(const QString& text)> ShowMessage;

    QPushButton* Open_Video;
    QLabel *FileName_Video, *Video;
    QSlider* TrackBar_Contrasting;
    QCheckBox *CheckBox_Mask, *CheckBox_Digitize;
    QSpinBox* Prev_Next;

    void Open_VideoClick();
    // Opens one frame file as the dialog's choice would.
    void OpenFrameFile(const std::filesystem::path& file);
    void TrackBar_ContrastingChange() { Redraw(); }
    void CheckBox_MaskClick() { Redraw(); }
    void CheckBox_DigitizeClick();
    // `direction` +1 next, -1 previous.
    void Prev_NextClick(int direction);

    // What is shown (tests and screenshots).
    const QImage& Shown() const { return shown_; }
    const std::filesystem::path& ShownFile() const { return file_; }
    const std::vector<int>& WellValues() const { return wellValues_; }
    const FrameImage& Frame() const { return frame_; }

    // The folder the next open starts in, kept for the program's life.
    static std::filesystem::path& LastArchiveFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool ShowFile(const std::filesystem::path& file);
    void Redraw();
    void Digitize();

    TForm_Digitize* digitize_;
    FrameImage frame_;
    std::filesystem::path file_;
    std::optional<ArchiveGeometry> geometry_;
    std::vector<WellPoint> grid_;
    std::vector<int> wellValues_;
    QImage shown_;
    int stepValue_ = 0;
};

}  // namespace lumora
