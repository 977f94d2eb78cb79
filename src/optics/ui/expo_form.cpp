/*
 * Lets the user edit the exposures of five optical channels, try them on the instrument and store
 * them on closing. showEvent copies the instrument's table into initial_ and working_; the edits
 * change working_ for channel_ and the exposure number in Num_expo, while initial_ stays as the
 * reference. A trial goes through Make_MeasureClick to TrialPlate or Trial32, which fill pcValues_
 * and deviceValues_, and DrawChart chooses which held values become bars. Closing runs through
 * done and MayClose, where changed exposures are sent with StoreExposures if the user agrees.
 */
#include "optics/ui/expo_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "device/run_pause.h"
#include "device/instrument_state.h"
#include "optics/frame_archive.h"
#include "optics/frame_image.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/frame_bitmap.h"
#include "platform/ui/qt_text.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

using ui::Named;

namespace {

// Indexed by channel_, so the order must match the dye names given to Fluor_Box in the
// constructor.
const QColor kChannelBackground[5] = {QColor(223, 232, 242), QColor(217, 236, 217), QColor(254, 240, 203),
                                      QColor(255, 230, 255), QColor(254, 203, 204)};

// Caption of the QZ_digitize button. Two of the names depend on the interface language, and an
// unlisted device type gets the default pair.
QString ModelName(int deviceType) {
    switch (deviceType) {
        case 1: return "Merlin";
        case 2: return "Wren";
        case 3: return ID_Lang != 0 ? "Linnet" : "Plover";
        case 4: return "Heron";
        default: return ID_Lang != 0 ? "Solano" : "Kestrel";
    }
}

template <typename T>
T* Spin(QWidget* parent, const char* name, int low, int high, int value) {
    // The range goes in before the value because a spin box clips to its current range: with Qt's
    // default of 0 to 99, a start value of 255 would end up as 99.
    auto* s = Named(new T(parent), name);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

}  // namespace

// A null link is accepted: the form then opens without its instrument parts, and each use of link_
// must stay behind a check. All widgets have to exist before LocalizeForm runs, and the start
// values are set before the signals are connected, so that no handler runs during construction.
TExpo_Form::TExpo_Form(InstrumentLink* link, bool opticsV4, QWidget* parent)
    : QDialog(parent), link_(link), opticsV4_(opticsV4) {
    setObjectName("Expo_Form");
    setWindowTitle(U("Экспозиция измерений"));
    auto* grid = new QGridLayout(this);
    Fluor_Box = Named(new QComboBox(this), "Fluor_Box");
    ui::MakeChannelBox(Fluor_Box, {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}, 55, [](int c) { return ChannelActive(c); });
    Fluor_Box->setToolTip(U("Выбор оптического канала"));
    Expo_Value = Named(new QLineEdit("0", this), "Expo_Value");
    Expo_Value->setToolTip(U("Величина экспозиции"));
    // The pattern also accepts an empty text, so Expo_ValueChange has to deal with that case
    // itself.
    Expo_Value->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), Expo_Value));
    Expo_Value->setContextMenuPolicy(Qt::NoContextMenu);
    UpDown2_Up = Named(new QToolButton(this), "UpDown2_Up");
    UpDown2_Up->setArrowType(Qt::UpArrow);
    UpDown2_Down = Named(new QToolButton(this), "UpDown2_Down");
    UpDown2_Down->setArrowType(Qt::DownArrow);
    // The upper limit of 2 is provisional; showEvent replaces it with the number of exposure rows
    // the device type has.
    Num_expo = Spin<QSpinBox>(this, "Num_expo", 1, 2, 1);
    Value_Light = Spin<QSpinBox>(this, "Value_Light", 1, 255, 255);
    num_Projector = Spin<QSpinBox>(this, "num_Projector", 0, 4, 0);
    Num_Photo = Spin<QSpinBox>(this, "Num_Photo", 0, 7, 0);
    Multiple = Named(new QDoubleSpinBox(this), "Multiple");
    Multiple->setDecimals(1);
    Multiple->setRange(0.1, 100.0);
    Multiple->setSingleStep(0.1);
    Multiple->setValue(2.0);
    Change_AllExpo = ui::NamedButton(this, "Change_AllExpo", "Изменить  эксп. с коеф.");
    Change_AllExpo->setToolTip(U("Изменить значения экспозиций с коэффициентом:"));
    Make_Measure = ui::NamedButton(this, "Make_Measure", "Пробное измерение");
    Make_Measure->setToolTip(U("Провести пробное измерение"));
    Last_Measure = ui::NamedButton(this, "Last_Measure", "Последнее измерение");
    Last_Measure->setToolTip(U("Считать из прибора последнее измерение"));
    Chart1 = Named(new chart::BarView3D(this), "Chart1");
    Chart1->setMinimumSize(560, 340);
    Chart1->SetValueRange(0, 1100);
    Marker = ui::NamedCheckBox(this, "Marker", "Маркер");
    Marker->setToolTip(U("Показать численное значение оптических измерений"));
    PC_digitize = Named(new QRadioButton("PC", this), "PC_digitize");
    QZ_digitize = Named(new QRadioButton("", this), "QZ_digitize");
    PC_digitize->setChecked(true);
    Calibr_Data = ui::NamedCheckBox(this, "Calibr_Data", "Калиброванные данные");
    ScrollBar_Rotate = Named(new QScrollBar(Qt::Horizontal, this), "ScrollBar_Rotate");
    ScrollBar_Elevate = Named(new QScrollBar(Qt::Horizontal, this), "ScrollBar_Elevate");
    ScrollBar_Rotate->setRange(0, 360);
    ScrollBar_Elevate->setRange(0, 360);
    // The bars start from the chart's own angles, so the first movement of a bar continues from
    // the view on screen instead of jumping.
    ScrollBar_Rotate->setValue(Chart1->Rotation());
    ScrollBar_Elevate->setValue(Chart1->Elevation());
    Ok = ui::NamedButton(this, "Ok", "Ok");
    Cancel = ui::NamedButton(this, "Cancel", "Отмена");
    auto* status = Named(new QStatusBar(this), "StatusBar1");
    status->setSizeGripEnabled(false);
    StatusDevice = ui::NamedLabel(this, "StatusDevice", "");
    Progress = Named(new QProgressBar(this), "Progress");
    Progress->setFixedWidth(175);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    Progress->setStyleSheet("QProgressBar::chunk { background: rgb(128, 128, 255); }");
    StatusActivity = ui::NamedLabel(this, "StatusActivity", "");
    status->addWidget(StatusDevice);
    status->addWidget(Progress);
    status->addWidget(StatusActivity, 1);

    int row = 0;
    grid->addWidget(Fluor_Box, row, 0);
    grid->addWidget(Expo_Value, row, 1);
    grid->addWidget(UpDown2_Up, row, 2);
    grid->addWidget(UpDown2_Down, row, 3);
    grid->addWidget(ui::NamedLabel(this, "Label_NumExpo", "Номер экспозиции (1-2)"), ++row, 0);
    grid->addWidget(Num_expo, row, 1);
    grid->addWidget(ui::NamedLabel(this, "Label_Light", "Яркость прожектора (1-255)"), ++row, 0);
    grid->addWidget(Value_Light, row, 1);
    grid->addWidget(num_Projector, ++row, 0);
    grid->addWidget(Num_Photo, row, 1);
    grid->addWidget(Change_AllExpo, ++row, 0);
    grid->addWidget(Multiple, row, 1);
    grid->addWidget(Make_Measure, ++row, 0);
    grid->addWidget(Last_Measure, row, 1);
    grid->addWidget(Chart1, 0, 4, 8, 4);
    grid->addWidget(Marker, 8, 4);
    grid->addWidget(PC_digitize, 8, 5);
    grid->addWidget(QZ_digitize, 8, 6);
    grid->addWidget(Calibr_Data, 8, 7);
    grid->addWidget(ScrollBar_Rotate, 9, 4, 1, 2);
    grid->addWidget(ScrollBar_Elevate, 9, 6, 1, 2);
    grid->addWidget(Ok, 7, 0);
    grid->addWidget(Cancel, 7, 1);
    grid->addWidget(status, 10, 0, 1, 8);
    // Enter in the edits is swallowed: no button of the form takes it as its default.
    for (QPushButton* b : {Change_AllExpo, Make_Measure, Last_Measure, Ok, Cancel}) b->setAutoDefault(false);
    // The filter sees key presses before the edits do, which is how eventFilter can hold back
    // Enter and Escape.
    for (QWidget* w : std::initializer_list<QWidget*>{Expo_Value, Num_expo, Value_Light, num_Projector, Num_Photo, Multiple})
        w->installEventFilter(this);
    Chart1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    // Without a link rx_ and ry_ stay 0; they are needed only by TrialPlate, which requires a
    // link.
    if (link_) {
        rx_ = Optics().Rx;
        ry_ = Optics().Ry;
    }
    ui::LocalizeForm(this, MainForm().LanguageFile);
    // Default message box, modal to this form. It can be replaced from outside because Box reaches
    // the user only through Ask.
    Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton byDefault) {
        QMessageBox box(icon, caption, text, buttons, this);
        if (byDefault != QMessageBox::NoButton) box.setDefaultButton(byDefault);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    // The signal activated comes only from a choice by the user, so setCurrentIndex in the
    // handlers does not call Fluor_BoxCloseUp again.
    connect(Fluor_Box, qOverload<int>(&QComboBox::activated), this, &TExpo_Form::Fluor_BoxCloseUp);
    // The signal textEdited is not sent by setText. Expo_ValueChange can therefore correct the
    // text without calling itself, and code that sets the text must call the handler on its own.
    connect(Expo_Value, &QLineEdit::textEdited, this, &TExpo_Form::Expo_ValueChange);
    connect(UpDown2_Up, &QToolButton::clicked, this, [this] { UpDownClick(true); });
    connect(UpDown2_Down, &QToolButton::clicked, this, [this] { UpDownClick(false); });
    connect(Num_expo, qOverload<int>(&QSpinBox::valueChanged), this, &TExpo_Form::Num_expoChange);
    // Unlike the two signals above, valueChanged also fires when code sets the value, which is why
    // ShowChannel blocks these three boxes while filling them.
    connect(Value_Light, qOverload<int>(&QSpinBox::valueChanged), this, &TExpo_Form::Value_LightChange);
    connect(num_Projector, qOverload<int>(&QSpinBox::valueChanged), this, &TExpo_Form::num_ProjectorChange);
    connect(Num_Photo, qOverload<int>(&QSpinBox::valueChanged), this, &TExpo_Form::Num_PhotoChange);
    connect(Change_AllExpo, &QPushButton::clicked, this, &TExpo_Form::Change_AllExpoClick);
    connect(Make_Measure, &QPushButton::clicked, this, &TExpo_Form::Make_MeasureClick);
    connect(Last_Measure, &QPushButton::clicked, this, &TExpo_Form::View_LastMeasureClick);
    connect(Marker, &QCheckBox::clicked, this, &TExpo_Form::MarkerClick);
    connect(Calibr_Data, &QCheckBox::clicked, this, &TExpo_Form::Calibr_DataClick);
    connect(PC_digitize, &QRadioButton::clicked, this, &TExpo_Form::DrawChart);
    connect(QZ_digitize, &QRadioButton::clicked, this, &TExpo_Form::DrawChart);
    connect(ScrollBar_Rotate, &QScrollBar::valueChanged, Chart1, &chart::BarView3D::SetRotation);
    connect(ScrollBar_Elevate, &QScrollBar::valueChanged, Chart1, &chart::BarView3D::SetElevation);
    connect(Ok, &QPushButton::clicked, this, &TExpo_Form::OkClick);
    connect(Cancel, &QPushButton::clicked, this, &TExpo_Form::CancelClick);
    connect(Timer1, &QTimer::timeout, this, &TExpo_Form::Timer1Timer);
}

QString TExpo_Form::Text(const char* key) const { return ui::GetMessageText(this, key, MainForm().LanguageFile); }
QString TExpo_Form::Common(const char* key) const { return ui::GetMessageText(nullptr, key, MainForm().LanguageFile); }

QMessageBox::StandardButton TExpo_Form::Box(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    // With no Ask set the answer is NoButton, which MayClose treats like a No: the form closes and
    // nothing is stored.
    return Ask ? Ask(icon, caption, text, buttons, byDefault) : QMessageBox::NoButton;
}

// Reloads everything from the instrument's table at each show, so edits left from an earlier
// showing are dropped. The rules must be known first, since they set how many rows are copied and
// how working_ is derived.
void TExpo_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int type = MainForm().DeviceType;
    rules_ = ExposureRulesOf(type, OtherPreferences().Members.ExpoCoef);
    const OpticalChannels& table = Optics().OpticalChannelTable;
    initial_ = {};
    // Only the rows this device type uses are copied; the others keep the zeros of the reset, so
    // the comparison in MayClose is not disturbed by unused table rows.
    for (int r = 0; r < rules_.Rows; ++r) initial_[static_cast<std::size_t>(r)] = table.Exposure[static_cast<std::size_t>(r)];
    working_ = WorkingExposuresAtShow(initial_, rules_);
    brightness_ = table.Brightness;
    projector_ = table.Projector;
    photo_ = table.PhotoPosition;
    {
        // If the form was last left on a later exposure, going back to 1 would run Num_expoChange
        // before the channel is shown. The block ends with this scope, and ShowChannel then fills
        // the edit.
        const QSignalBlocker block(Num_expo);
        Num_expo->setMaximum(rules_.Rows);
        Num_expo->setValue(1);
    }
    ShowChannel();
    Timer1->start();
    Chart1->Clear();
    const QString caption = Text("Form_Caption");
    if (!caption.isEmpty()) setWindowTitle(caption);
    QZ_digitize->setText(ModelName(type));
    // Trial32 fills only deviceValues_, so for this type the instrument's own values are the one
    // source that can be drawn and the PC choice is locked. The range set here lasts, because
    // DrawChart returns before touching it for type 2.
    if (type == 2) {
        QZ_digitize->setChecked(true);
        PC_digitize->setEnabled(false);
        Chart1->SetValueRange(0, 1024);
    } else {
        PC_digitize->setEnabled(true);
    }
    // Called directly so that the status text and the buttons are right at once, not only after
    // the first 250 ms tick.
    Timer1Timer();
    DrawChart();
}

// Brings the controls in line with channel_ and the exposure number; it changes none of the stored
// settings.
void TExpo_Form::ShowChannel() {
    const auto c = static_cast<std::size_t>(channel_);
    Fluor_Box->setCurrentIndex(channel_);
    Chart1->SetBackground(kChannelBackground[c]);
    // Without the blockers a value clipped by a box would be written back. A brightness of 0, for
    // example, is displayed as 1 because the box starts there, yet brightness_ keeps its 0.
    const QSignalBlocker b1(Value_Light), b2(num_Projector), b3(Num_Photo);
    Expo_Value->setText(QString::number(working_[static_cast<std::size_t>(Num_expo->value() - 1)][c]));
    Value_Light->setValue(brightness_[c]);
    num_Projector->setValue(projector_[c]);
    Num_Photo->setValue(photo_[c]);
}

// Choosing the same channel again only refreshes the controls and keeps the trial results. A real
// change clears the new channel's program values and the device values, since deviceValues_ is not
// kept per channel and would otherwise be drawn as if it belonged to the new one.
void TExpo_Form::Fluor_BoxCloseUp() {
    const int chosen = Fluor_Box->currentIndex();
    if (chosen != channel_ && chosen >= 0 && chosen < 5) {
        if (!ChannelActive(chosen)) {
            // A channel the instrument is not fitted with cannot be chosen.
            Fluor_Box->setCurrentIndex(channel_);
            return;
        }
        channel_ = chosen;
        pcValues_[static_cast<std::size_t>(channel_)].clear();
        deviceValues_.clear();
    }
    ShowChannel();
    if (resultShown_ || last_) DrawChart();
}

// Takes the text into working_ and writes back what was really kept, so the edit and the table
// agree after every keystroke. UpDownClick uses the same path.
void TExpo_Form::Expo_ValueChange() {
    if (Expo_Value->text().trimmed().isEmpty()) {
        // The zero is selected so that the next digit typed replaces it instead of following it.
        Expo_Value->setText("0");
        Expo_Value->selectAll();
    }
    // Six digits always fit a long, whereas a longer text could overflow and come back as 0.
    // Typing 1234567 is read as 123456.
    const long typed = Expo_Value->text().trimmed().left(6).toLong();
    const int row = Num_expo->value() - 1;
    int kept = 0;
    // The first exposure goes through SetTypedExposure with the whole table and the device rules,
    // and the value it returns is the one to display.
    if (row == 0) {
        kept = SetTypedExposure(working_, channel_, static_cast<int>(typed), rules_);
    } else {
        // With a later exposure shown, the typed value is that exposure alone.
        kept = static_cast<int>(std::clamp<long>(typed, 0, kMaxExposureMs));
        working_[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel_)] = kept;
    }
    // Rewriting moves the cursor and drops the selection, so it happens only when the text
    // differs, as when 007 becomes 7.
    if (Expo_Value->text() != QString::number(kept)) Expo_Value->setText(QString::number(kept));
}

// Steps by 100 and stops at 0, so going down from 50 gives 0. The upper limit is left to
// Expo_ValueChange, which must be called here because setText does not trigger it.
void TExpo_Form::UpDownClick(bool up) {
    const int v = Expo_Value->text().toInt();
    Expo_Value->setText(QString::number(std::max(0, v + (up ? 100 : -100))));
    Expo_ValueChange();
}

// Also called directly after working_ has been changed elsewhere, to refresh the edit. Only the
// last measurement has separate lines per exposure number, so trial results need no redraw.
void TExpo_Form::Num_expoChange() {
    Expo_Value->setText(QString::number(working_[static_cast<std::size_t>(Num_expo->value() - 1)][static_cast<std::size_t>(channel_)]));
    if (last_) DrawChart();
}

// These three keep the setting for the current channel only. TrialPlate uses them for its picture;
// MayClose compares the exposures alone, so a change here does not bring up the question on
// closing.
void TExpo_Form::Value_LightChange() { brightness_[static_cast<std::size_t>(channel_)] = Value_Light->value(); }
void TExpo_Form::num_ProjectorChange() { projector_[static_cast<std::size_t>(channel_)] = num_Projector->value(); }
void TExpo_Form::Num_PhotoChange() { photo_[static_cast<std::size_t>(channel_)] = Num_Photo->value(); }

// Works on working_ only; the instrument sees the scaled exposures in a trial or after storing on
// close.
void TExpo_Form::Change_AllExpoClick() {
    ChangeAllExposures(working_, channel_, Num_expo->value() - 1, Multiple->value());
    Num_expoChange();
}

// Runs a trial from start to end on the calling thread. Type 2 answers over the bulk device and
// the others over the ordinary one, so the matching connection is tested first; TrialPlate and
// Trial32 rely on this check when they dereference link_.
void TExpo_Form::Make_MeasureClick() {
    const bool v32 = MainForm().DeviceType == 2;
    const bool open = link_ && (v32 ? link_->BulkDevice.IsOpen() : link_->Device.IsOpen());
    if (!open) {
        Box(QMessageBox::Warning, Common("Error_str"), Text("DeviceNotAnswer_str"));
        return;
    }
    Make_Measure->setEnabled(false);
    // Sized for the polls of Trial32; TrialPlate sets its own range from the exposure.
    Progress->setRange(0, 40);
    Progress->setValue(0);
    StatusActivity->setText(Text("OpticalMeasurement_str"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both trials report their own failures and return normally, so the progress bar, the cursor
    // and the button are restored below in either case.
    v32 ? Trial32() : TrialPlate();
    if (resultShown_) DrawChart();
    Progress->setValue(0);
    StatusActivity->clear();
    QApplication::restoreOverrideCursor();
    Make_Measure->setEnabled(true);
}

// Takes a picture with the settings on screen and gets two sets of well values from it: those the
// instrument reports and those computed here from the frame. On failure the earlier values stay as
// they were.
bool TExpo_Form::TrialPlate() {
    const auto c = static_cast<std::size_t>(channel_);
    const double unit = opticsV4_ ? 0.154 : 0.308;
    // Converts the exposure to whole camera units, dropping the fraction. An exposure of 100 gives
    // 649 units with a unit of 0.154 and 324 with 0.308.
    const int units = static_cast<int>(std::trunc(Expo_Value->text().toInt() / unit));
    // A copy, so unsaved settings can be tried without altering the shared table.
    OpticalChannels channels = Optics().OpticalChannelTable;
    channels.Brightness = brightness_;
    channels.Projector = projector_;
    channels.PhotoPosition = photo_;
    // Each ready poll adds 200, so an exposure of 1000 fills the bar after five polls. The minimum
    // of 1 avoids a range of 0 to 0, which Qt shows as a busy indicator.
    Progress->setRange(0, std::max(1, Expo_Value->text().toInt()));
    const PictureHooks hooks = ui::FormPictureHooks(
        Progress,
        [this] { Box(QMessageBox::Warning, U("Внимание!"), U("Внимание! Проблемы с выбором светофильтров (MBUSY)...")); },
        CameraSound);
    const PictureResult picture = TakePicture(*link_, channels, channel_, units, hooks);
    if (!picture.Ok) {
        Box(QMessageBox::Warning, Common("Error_str"), Text("MeasurementAbsent_str"));
        return false;
    }
    deviceValues_ = ReadDeviceWellValues(*link_, MainForm().DeviceType);
    FrameSignalHeader header{};
    header[0] = DyeHeaderWord(channel_);
    WellSignalOptions options;
    options.Dx = Optics().OpticalChannelTable.Offset[c][0];
    options.Dy = Optics().OpticalChannelTable.Offset[c][1];
    // Clamped before the cast because a negative count would become a huge size, and first() must
    // not be asked for more wells than the array holds.
    const auto tubes = static_cast<std::size_t>(std::clamp(MainForm().TubeCount, 0, 384));
    pcValues_[c] = MeasureWellSignals(picture.Frame, rx_, ry_, std::span(Optics().WellCoordinates).first(tubes), options, &header);
    resultShown_ = true;
    return true;
}

// Starts a measurement with FF, polls FFRDY until it is finished, then fetches the values with
// FFD. The order matters, since the data belong to the measurement just made. A failure at any
// step leaves deviceValues_ unchanged.
bool TExpo_Form::Trial32() {
    // Whole steps only; the remainder of the division is dropped.
    const int steps = Expo_Value->text().toInt() / kExposureStep32;
    // The command has one field per channel and the unused one is 0: five steps give "FF 5 0" for
    // channel 1 and "FF 0 5" otherwise.
    const std::string command = channel_ == 1 ? "FF " + std::to_string(steps) + " 0" : "FF 0 " + std::to_string(steps);
    std::string answer;
    if (!link_->SendDeviceCommand(command, answer, kTargetBulk)) {
        Box(QMessageBox::Critical, Common("Error_str"), Text("DeviceNotAnswer_str"));
        return false;
    }
    bool ready = false;
    // Up to 41 polls with 500 ms before each, so giving up takes at least 20.5 seconds. The 41st
    // would pass the bar's maximum of 40, hence the minimum below.
    for (int poll = 0; poll < 41 && !ready; ++poll) {
        link_->Pause(std::chrono::milliseconds(500));
        Progress->setValue(std::min(Progress->maximum(), poll + 1));
        if (!link_->SendDeviceCommand("FFRDY", answer, kTargetBulk)) {
            Box(QMessageBox::Critical, Common("Error_str"), Text("DeviceNotAnswer_str"));
            return false;
        }
        // Ready means a 1 with nothing but spaces, ones and line ends around it: "1\r\n" counts,
        // while "0" or "10" does not.
        ready = answer.find('1') != std::string::npos && answer.find_first_not_of(" 1\r\n") == std::string::npos;
    }
    if (!ready) {
        Box(QMessageBox::Critical, Common("Error_str"), Text("NotMeasurement_str"));
        return false;
    }
    link_->Pause(std::chrono::milliseconds(100));
    // Two halves of 32 wells with two bytes each make 128 bytes.
    std::array<std::uint8_t, 128> block{};
    if (!link_->BulkDevice.CommandRead("FFD\r", block, std::chrono::milliseconds(5000))) {
        Box(QMessageBox::Information, windowTitle(), "Impossible read optical data!");
        return false;
    }
    // Fam is the second half of the answer, Hex the first; positions mirrored within eights.
    const int half = channel_ == 0 ? 32 : 0;
    deviceValues_.assign(32, 0);
    for (int j = 0; j < 32; ++j) {
        // For j = 0 the source position is 7 and for j = 9 it is 14. In the first half well 9 is
        // thus read from bytes 28 and 29; in the second half well 0 comes from bytes 78 and 79.
        // The highest byte used is 127, the last of the block.
        const int v = (j / 8) * 8 + 7 - (j % 8);
        const std::size_t at = 2 * static_cast<std::size_t>(half + v);
        // The low byte comes first.
        deviceValues_[static_cast<std::size_t>(j)] = block[at] | (block[at + 1] << 8);
    }
    resultShown_ = true;
    return true;
}

// Fetches the measurement anew at each click. If there is none, last_ becomes empty and DrawChart
// falls back to the trial values.
void TExpo_Form::View_LastMeasureClick() {
    Chart1->Clear();
    last_ = LastMeasurement ? LastMeasurement() : std::nullopt;
    if (!last_) {
        Box(QMessageBox::Critical, Common("Attention_str"), Text("MeasurementAbsent_str"));
        return;
    }
    // Puts the exposures back to those loaded at show, so edits made before this click are dropped
    // and MayClose no longer sees them as changes.
    working_ = initial_;
    Num_expoChange();
    DrawChart();
}

void TExpo_Form::Calibr_DataClick() {
    if (resultShown_ || last_) DrawChart();
}

// Draws one set of well values for the current channel. A last measurement, once read, takes
// precedence over trial results; after that the radio buttons decide between the program's and the
// instrument's values. An empty set clears the chart.
void TExpo_Form::DrawChart() {
    const TMainFormState& state = MainForm();
    std::vector<int> values;
    if (last_) {
        const int repeats = std::max(1, static_cast<int>(last_->size()) / 5);
        const std::size_t line = static_cast<std::size_t>(channel_ * repeats + Num_expo->value() - 1);
        if (line < last_->size()) values = (*last_)[line];
    } else if (PC_digitize->isChecked()) {
        values = pcValues_[static_cast<std::size_t>(channel_)];
    } else {
        values = deviceValues_;
    }
    if (values.empty()) {
        Chart1->Clear();
        return;
    }
    DrawFrameStatistics(*Chart1, values, DyeHeaderWord(channel_), state.PlateRows, state.PlateColumns, state.TubeCount,
                        state.DeviceType);
    if (state.DeviceType == 2) return;
    if (Calibr_Data->isChecked()) {
        // Starting at 1 keeps the range from collapsing when all values are 0. Bit 15 is masked
        // off for the scale, so 33268 counts as 500; a largest value of 2000 gives a range up to
        // 2200.
        int top = 1;
        for (int v : values) top = std::max(top, v & 0x7FFF);
        Chart1->SetValueRange(0, top * 1.1);
    } else {
        Chart1->SetValueRange(0, 1100);
    }
}

// Runs on every tick and once from showEvent. LastMeasurement is called each time just to see
// whether there is a result, so it should stay cheap.
void TExpo_Form::Timer1Timer() {
    const bool connected = link_ && Instrument().DeviceConnected;
    StatusDevice->setText(connected ? Text("Device_ON") : Text("Device_OFF"));
    Last_Measure->setEnabled(LastMeasurement && LastMeasurement().has_value());
    // A missing link counts as state 0, which leaves the button enabled; the click then explains
    // that the device does not answer. With a link, a trial is allowed only in state 0 or while
    // the run is paused.
    const int deviceState = link_ ? link_->State().DeviceState.load() : 0;
    Make_Measure->setEnabled(deviceState == 0 || RunPaused.load());
}

void TExpo_Form::CancelClick() {
    // Must be set before close(), because closing leads to done and MayClose, which reads the
    // flag.
    cancelled_ = true;
    close();
}

// Returns false only when the user picks Cancel, which keeps the form open. No closes without
// storing; Yes stores, with a second question if the check finds the exposures invalid, and a
// refusal there also closes without storing.
bool TExpo_Form::MayClose() {
    if (cancelled_ || stored_ || working_ == initial_ || !link_) return true;
    const auto answer = Box(QMessageBox::Warning, Common("Attention_str"), Text("SaveChange_str"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    if (answer != QMessageBox::Yes) return true;
    if (!CheckExposures(OpticsContextOf(*link_), working_)) {
        const auto anyway = Box(QMessageBox::Warning, Common("Attention_str"), Text("InValid_ExpoValue_str"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (anyway != QMessageBox::Yes) return true;
    }
    StoreExposures(*link_, working_, Optics().OpticalChannelTable.Active, ActiveChannelMask,
                   [this](const std::string& text) { Box(QMessageBox::Critical, "Error", QString::fromStdString(text)); });
    // initial_ still holds the old exposures, so without this flag another call would ask the
    // question again.
    stored_ = true;
    return true;
}

void TExpo_Form::done(int result) {
    // Every way out (the buttons, the close box, Escape) asks the same question.
    if (!MayClose()) return;
    // Reached only when the form really closes. After the early return above the form stays
    // visible with its timer running.
    Timer1->stop();
    QDialog::done(result);
}

// Returning true ends the event here. Escape pressed in an edit or on the chart therefore does not
// close the form, while elsewhere it still reaches the dialog and goes through done.
bool TExpo_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) return true;
    }
    // The chart's wheel does not zoom.
    if (watched == Chart1 && event->type() == QEvent::Wheel) return true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumora
