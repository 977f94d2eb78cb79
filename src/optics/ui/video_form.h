// The frame view and optics tuning form (TVideo_Form): one camera frame of a chosen channel and
// exposure as a grey picture with the measuring ellipses over every well; the tuning panels
// where the four corner wells are typed or dragged, the spot radii set and the median
// correction bends the grid; on closing the geometry and the median offsets go to the
// instrument when the user agrees.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

#include "optics/frame_image.h"
#include "optics/median_correction.h"
#include "optics/optical_parameters.h"

class QElapsedTimer;
class QMenuBar;

namespace lumora {

class InstrumentLink;
class TForm_Digitize;
class TForm_StatisticMeasure;
class TForm_ZoomVideo;

class TVideo_Form : public QDialog {
    Q_OBJECT
public:
    TVideo_Form(InstrumentLink* link, TForm_Digitize* digitize, TForm_StatisticMeasure* statistic, TForm_ZoomVideo* zoom,
                QWidget* parent = nullptr);

    // Message boxes (replaced in tests): the answer is the button pressed.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        Ask;
    // The camera sound of the main window.
    std::function<void()> CameraSound;

    QMenuBar* MainMenu;
    QAction *Tuning_, *Digitize, *Statistic_submenu, *Zoom_submenu;
    QLabel* Video;
    QPushButton *View_Image, *BackToInit, *Clear_button, *Initial_button, *Ok_Button, *Cancel_Button;
    QComboBox* Video_Channel;
    QSpinBox* Exp_;
    QCheckBox *View_Mask, *use_median;
    QGroupBox *GroupBox1, *GroupBox2, *Group_add;
    // Corner edits in the order first well, last of the first row, first of the last row, last.
    std::array<QSpinBox*, 4> CornerX{}, CornerY{};
    std::array<QLabel*, 4> CornerLabel{};
    QSpinBox *UpDown_Rx, *UpDown_Ry;
    // Median offsets, top, bottom, left, right.
    std::array<QSpinBox*, 4> MedianX{}, MedianY{};
    QLabel *StatusText;
    QProgressBar* Progress;
    QTimer* Timer1;

    void View_ImageClick();
    void Video_ChannelCloseUp();
    void Tuning_Click();
    void DigitizeClick();
    void Draw_DigitizeClick();
    void BackToInitClick();
    void Clear_buttonClick();
    void Initial_buttonClick();
    void use_medianClick();
    void Cancel_ButtonClick();
    // Mouse on the picture, in picture pixels.
    void VideoMouseDown(QPoint at);
    void VideoMouseMove(QPoint at, bool leftButton);
    void VideoMouseUp() { dragCorner_ = -1; }

    void DrawMask(int selected);
    void DrawZoom(int well);
    void ResetEditedGeometry();
    void ShowCornerWells(int block);
    void ComputeGridFromCorners();
    void UpdateMedianPoints();

    // What the form holds (tests and screenshots).
    const std::vector<WellPoint>& EditedWellCoordinates() const { return edited_; }
    int EditedRx() const { return editedRx_; }
    int EditedRy() const { return editedRy_; }
    const std::vector<int>& PCWellValues() const { return pcValues_; }
    const std::vector<int>& DeviceWellValues() const { return deviceValues_; }
    const QImage& Shown() const { return shown_; }
    const FrameImage& Frame() const { return frame_; }
    bool Changed() const { return changed_; }
    int ZoomWell() const { return zoomWell_; }
    int DragCorner() const { return dragCorner_; }
    const MedianOffsets& MedianOffsetsStored() const { return storedOffsets_; }
    // The picture's frame columns per picture pixel (mask and mouse).
    double MaskScale() const { return maskScale_; }
    double MouseScale() const { return mouseScale_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Texts of the form's own section and of the common one.
    QString Text(const char* key) const;
    QString Common(const char* key) const;
    QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // The wells of the corners in the edited grid (the channel's block on the 32-position instrument).
    std::array<int, 4> CornerWells() const;
    int BlockOffset() const;
    MedianOffsets Offsets() const;
    void SetOffsets(const MedianOffsets& offsets);
    void CornerChanged(int corner);
    void CornerFocused(int corner);
    void MedianChanged(int point);
    void TakeFramePlate(const QElapsedTimer& clock);
    void TakeFrame32();
    void FillWhite();
    bool MayClose();

    InstrumentLink* link_;
    TForm_Digitize* digitize_;
    TForm_StatisticMeasure* statistic_;
    TForm_ZoomVideo* zoom_;
    bool opticsV4_ = false;
    int width_ = 752, height_ = 292;
    double maskScale_ = 1.93, mouseScale_ = 1.93;
    FrameImage frame_;
    QImage picture_, shown_;
    std::vector<WellPoint> edited_;
    int editedRx_ = 0, editedRy_ = 0;
    std::vector<int> pcValues_, deviceValues_;
    FrameSignalHeader header_{};
    MedianPoints base_{};
    MedianOffsets storedOffsets_{}, keptOffsets_{};
    WellPoint marker_{};
    int selectedMedian_ = 0;
    int channel_ = 0;
    int dragCorner_ = -1, zoomWell_ = -1;
    bool changed_ = false, cancelled_ = false, maskVisible_ = true, loading_ = false;
};

}  // namespace lumora
