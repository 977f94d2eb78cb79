// The exposure settings form (TExpo_Form): the exposures of every optical channel, tried with a
// trial picture and its well values as 3-D bars, compared with the last measurement of the
// running run, and stored in the instrument when the user agrees on closing.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

#include "optics/exposure_settings.h"
#include "optics/optical_parameters.h"
#include "platform/chart/bar_view_3d.h"

namespace lumora {

class InstrumentLink;

class TExpo_Form : public QDialog {
    Q_OBJECT
public:
    TExpo_Form(InstrumentLink* link, bool opticsV4, QWidget* parent = nullptr);

    // The last measurement of the running run: its 5 x ExposureCount lines of well values, or
    // nothing while the run has not measured yet. Set by the main window.
    std::function<std::optional<std::vector<std::vector<int>>>()> LastMeasurement;
    // Message boxes (replaced in tests): the answer is the button pressed.
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault)>
        Ask;
    // The camera sound of the main window, just before the trial picture.
    std::function<void()> CameraSound;

    QComboBox* Fluor_Box;
    QLineEdit* Expo_Value;
    QToolButton *UpDown2_Up, *UpDown2_Down;
    QSpinBox *Num_expo, *Value_Light, *num_Projector, *Num_Photo;
    QDoubleSpinBox* Multiple;
    QPushButton *Change_AllExpo, *Make_Measure, *Last_Measure, *Ok, *Cancel;
    chart::BarView3D* Chart1;
    QCheckBox *Marker, *Calibr_Data;
    QRadioButton *PC_digitize, *QZ_digitize;
    QScrollBar *ScrollBar_Rotate, *ScrollBar_Elevate;
    QLabel *StatusDevice, *StatusActivity;
    QProgressBar* Progress;
    QTimer* Timer1;

    void Fluor_BoxCloseUp();
    void Expo_ValueChange();
    void UpDownClick(bool up);
    void Num_expoChange();
    void Value_LightChange();
    void num_ProjectorChange();
    void Num_PhotoChange();
    void Change_AllExpoClick();
    void Make_MeasureClick();
    void View_LastMeasureClick();
    void MarkerClick() { Chart1->SetShowValues(Marker->isChecked()); }
    void Calibr_DataClick();
    void Timer1Timer();
    void OkClick() { close(); }
    void CancelClick();

    const ExposureTable& Working() const { return working_; }
    const ExposureTable& Initial() const { return initial_; }
    int Channel() const { return channel_; }
    bool ResultShown() const { return resultShown_; }
    const std::vector<int>& ProgramWellValues(int channel) const { return pcValues_[static_cast<std::size_t>(channel)]; }
    const std::vector<int>& DeviceWellValues() const { return deviceValues_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Texts of the form's own section and of the common one.
    QString Text(const char* key) const;
    QString Common(const char* key) const;
    void ShowChannel();
    void DrawChart();
    bool TrialPlate();
    bool Trial32();
    bool MayClose();
    QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton byDefault = QMessageBox::NoButton);

    InstrumentLink* link_;
    bool opticsV4_;
    ExposureRules rules_;
    ExposureTable working_{}, initial_{};
    std::array<int, 5> brightness_{}, projector_{}, photo_{};
    int rx_ = 0, ry_ = 0;
    int channel_ = 0;
    std::array<std::vector<int>, 5> pcValues_;
    std::vector<int> deviceValues_;
    std::optional<std::vector<std::vector<int>>> last_;
    bool resultShown_ = false, cancelled_ = false, stored_ = false;
};

}  // namespace lumora
