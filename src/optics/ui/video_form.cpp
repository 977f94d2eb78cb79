/*
 * Takes a live frame from the instrument for one dye, lays the mask of wells over it and lets the
 * corners, radii and median offsets of that mask be edited. View_ImageClick fills frame_ and
 * picture_; an edit changes the controls, and DrawMask then rebuilds edited_ from them, draws it
 * on a copy of picture_ and measures frame_ into pcValues_. Edits are saved only on closing, when
 * done asks MayClose, which compares edited_ with the stored tables. loading_ marks values set by
 * code, so that the handlers do not take them for edits.
 */
#include "optics/ui/video_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

#include <cmath>

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "device/run_pause.h"
#include "optics/exposure_settings.h"
#include "optics/frame_archive.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/frame_bitmap.h"
#include "optics/ui/frame_view_windows.h"
#include "optics/well_geometry.h"
#include "optics/well_grid.h"
#include "platform/ui/qt_text.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/well_names.h"

namespace lumora {

using ui::Named;

namespace {

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

QSpinBox* Spin(QWidget* parent, const QString& name, int low, int high) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    return s;
}

// One row for each DeviceType from 0 to 4. The four corners stand in the order of CornerWells:
// first well, last of the first row, first of the last row, last well.
const char* const kCornerCaptions[5][4] = {{"A1", "A12", "H1", "H12"},
                                           {"A1", "A24", "P1", "P24"},
                                           {"A1", "A8", "D1", "D8"},
                                           {"A1", "A8", "F1", "F8"},
                                           {"A1", "A16", "L1", "L16"}};
// The corner edits' names as the form has them: first well, last of the first row, first of
// the last row, last well.
const char* const kCornerEdits[4] = {"2", "1", "4", "3"};
// The order fixes which index of MedianOffsets belongs to which point, and the words become part
// of the control names, such as UpDown_top_x.
const char* const kMedianNames[4] = {"top", "bottom", "left", "right"};
// The corner edits' tags: the corner wells of the 96-well plate, which DrawMask takes to the
// plate's own corners.
constexpr int kCornerTags[4] = {0, 11, 84, 95};

}  // namespace

TVideo_Form::TVideo_Form(InstrumentLink* link, TForm_Digitize* digitize, TForm_StatisticMeasure* statistic,
                         TForm_ZoomVideo* zoom, QWidget* parent)
    : QDialog(parent), link_(link), digitize_(digitize), statistic_(statistic), zoom_(zoom) {
    setObjectName("Video_Form");
    setWindowTitle(U("Просмотр изображения"));
    const int type = MainForm().DeviceType;
    // maskScale_ turns frame columns into label columns: 704 / 2.0 gives a label 352 wide, while
    // rows are shown one to one.
    if (type == 2) {
        width_ = 704;
        height_ = 256;
        maskScale_ = 2.0;
        mouseScale_ = 1.8181818181818181;
    } else if (link_) {
        // The form asks the optics itself whether it has the 640 x 480 camera.
        std::string answer;
        link_->SendDeviceCommand("FHW", answer, kTargetOptics);
        opticsV4_ = answer.find("v4.0") != std::string::npos;
        if (opticsV4_) {
            width_ = 640;
            height_ = 480;
            maskScale_ = mouseScale_ = 1.0;
        }
    }
    // An all-zero frame of the right size lets DrawMask measure before a picture has been taken.
    frame_.Rows = height_;
    frame_.Columns = width_;
    frame_.Cells.assign(static_cast<std::size_t>(width_) * height_, 0);

    auto* grid = new QGridLayout(this);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu1");
    QMenu* menu = MainMenu->addMenu(U("Настройки"));
    Tuning_ = menu->addAction(U("Настройки"));
    Tuning_->setObjectName("Tuning_");
    Digitize = menu->addAction(U("Оцифровка сигнала"));
    Digitize->setObjectName("Digitize");
    Statistic_submenu = menu->addAction(U("Статистика"));
    Statistic_submenu->setObjectName("Statistic_submenu");
    Zoom_submenu = menu->addAction("Zoom");
    Zoom_submenu->setObjectName("Zoom_submenu");
    grid->setMenuBar(MainMenu);

    Video = ui::NamedLabel(this, "Video", "");
    Video->setFixedSize(static_cast<int>(width_ / maskScale_), height_);
    Video->setMouseTracking(true);
    Video->installEventFilter(this);
    grid->addWidget(Video, 0, 0, 1, 4);
    Video_Channel = Named(new QComboBox(this), "Video_Channel");
    ui::MakeChannelBox(Video_Channel, {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}, 3, [](int c) { return ChannelActive(c); });
    Exp_ = Spin(this, "Exp_", 0, 10000);
    View_Image = ui::NamedButton(this, "View_Image", "Просмотр...");
    View_Mask = ui::NamedCheckBox(this, "View_Mask", "Показать маску");
    View_Mask->setChecked(true);
    grid->addWidget(Video_Channel, 1, 0);
    grid->addWidget(Exp_, 1, 1);
    grid->addWidget(View_Image, 1, 2);
    grid->addWidget(View_Mask, 1, 3);

    GroupBox1 = Named(new QGroupBox(U("Координаты угловых точек:"), this), "GroupBox1");
    auto* corners = new QGridLayout(GroupBox1);
    for (int i = 0; i < 4; ++i) {
        CornerLabel[i] = new QLabel(GroupBox1);
        CornerLabel[i]->setObjectName(QString("Label%1").arg(i == 0 ? 1 : i * 3 + 1));
        CornerX[i] = Spin(GroupBox1, QString("X_") + kCornerEdits[i], 0, 999);
        CornerY[i] = Spin(GroupBox1, QString("Y_") + kCornerEdits[i], 0, 999);
        corners->addWidget(CornerLabel[i], i, 0);
        corners->addWidget(CornerX[i], i, 1);
        corners->addWidget(CornerY[i], i, 2);
    }
    GroupBox2 = Named(new QGroupBox(U("Размеры светового пятна"), this), "GroupBox2");
    auto* radii = new QGridLayout(GroupBox2);
    UpDown_Rx = Spin(GroupBox2, "UpDown_Rx", 0, 100);
    UpDown_Ry = Spin(GroupBox2, "UpDown_Ry", 0, 100);
    radii->addWidget(new QLabel("Rx", GroupBox2), 0, 0);
    radii->addWidget(UpDown_Rx, 0, 1);
    radii->addWidget(new QLabel("Ry", GroupBox2), 1, 0);
    radii->addWidget(UpDown_Ry, 1, 1);
    BackToInit = ui::NamedButton(this, "BackToInit", "Вернуться к начальным значениям");
    Group_add = Named(new QGroupBox(this), "Group_add");
    auto* median = new QGridLayout(Group_add);
    for (int i = 0; i < 4; ++i) {
        MedianX[i] = Spin(Group_add, QString("UpDown_%1_x").arg(kMedianNames[i]), -100, 100);
        MedianY[i] = Spin(Group_add, QString("UpDown_%1_y").arg(kMedianNames[i]), -100, 100);
        median->addWidget(new QLabel(kMedianNames[i], Group_add), i, 0);
        median->addWidget(MedianX[i], i, 1);
        median->addWidget(MedianY[i], i, 2);
    }
    Clear_button = ui::NamedButton(Group_add, "Clear_button", "clear");
    Initial_button = ui::NamedButton(Group_add, "Initial_button", "initial");
    median->addWidget(Clear_button, 4, 1);
    median->addWidget(Initial_button, 4, 2);
    use_median = ui::NamedCheckBox(this, "use_median", "дополнительная коррекция");
    use_median->setChecked(true);
    grid->addWidget(GroupBox1, 0, 4);
    grid->addWidget(GroupBox2, 1, 4);
    grid->addWidget(BackToInit, 2, 4);
    grid->addWidget(use_median, 3, 4);
    grid->addWidget(Group_add, 0, 5, 3, 1);
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Ok");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    grid->addWidget(Ok_Button, 2, 2);
    grid->addWidget(Cancel_Button, 2, 3);
    auto* status = Named(new QStatusBar(this), "StatusBar1");
    status->setSizeGripEnabled(false);
    Progress = Named(new QProgressBar(this), "Progress");
    Progress->setFixedWidth(250);
    Progress->setTextVisible(false);
    Progress->setStyleSheet("QProgressBar::chunk { background: rgb(128, 128, 255); }");
    StatusText = ui::NamedLabel(this, "StatusText", "");
    status->addWidget(Progress);
    status->addWidget(StatusText, 1);
    grid->addWidget(status, 4, 0, 1, 6);
    // The tuning panels are revealed by the menu.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, BackToInit, use_median, Group_add}) w->hide();
    // Otherwise Enter in a number box would press one of these buttons, since QDialog gives Enter
    // to an auto-default button.
    for (QPushButton* b : {View_Image, BackToInit, Clear_button, Initial_button, Ok_Button, Cancel_Button}) b->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    ui::LocalizeForm(this, MainForm().LanguageFile);
    Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, caption, text, buttons, this);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    picture_ = QImage(width_, height_, QImage::Format_RGB32);
    picture_.fill(Qt::white);
    // edited_ has to be filled first, as ShowCornerWells reads the corner positions from it. Both
    // come before the signals are connected, so nothing here counts as an edit.
    ResetEditedGeometry();
    ShowCornerWells(0);
    if (link_) {
        WriteGeometryFile(Application_Dir, link_->State().DeviceSerial, OpticsContextOf(*link_), Optics(), Video->width(),
                          Video->height());
    }
    // During a run that is not paused neither the tuning nor a new picture may be started.
    const bool busy = link_ && (link_->State().DeviceState != 0 || link_->State().RunActive) && !RunPaused;
    Tuning_->setEnabled(!busy);
    View_Image->setEnabled(!busy);

    connect(View_Image, &QPushButton::clicked, this, &TVideo_Form::View_ImageClick);
    // activated comes from a user's choice only, so the setCurrentIndex calls in the code do not
    // start the handler again.
    connect(Video_Channel, qOverload<int>(&QComboBox::activated), this, &TVideo_Form::Video_ChannelCloseUp);
    connect(View_Mask, &QCheckBox::clicked, this, [this] {
        maskVisible_ = View_Mask->isChecked();
        DrawMask(-1);
    });
    connect(Tuning_, &QAction::triggered, this, &TVideo_Form::Tuning_Click);
    connect(Digitize, &QAction::triggered, this, &TVideo_Form::DigitizeClick);
    connect(Statistic_submenu, &QAction::triggered, this, [this] {
        if (statistic_) {
            statistic_->show();
            statistic_->raise();
        }
    });
    connect(Zoom_submenu, &QAction::triggered, this, [this] {
        if (!zoom_) return;
        if (const QScreen* s = screen()) zoom_->move(s->geometry().width() - zoom_->width(), zoom_->y());
        zoom_->show();
    });
    for (int i = 0; i < 4; ++i) {
        // Entering or leaving a corner edit shows its corner with the thick pen.
        CornerX[i]->installEventFilter(this);
        CornerY[i]->installEventFilter(this);
        connect(CornerX[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i] { CornerChanged(i); });
        connect(CornerY[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i] { CornerChanged(i); });
        connect(MedianX[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i] { MedianChanged(i); });
        connect(MedianY[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i] { MedianChanged(i); });
    }
    for (QSpinBox* r : {UpDown_Rx, UpDown_Ry}) {
        connect(r, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
            if (loading_) return;
            changed_ = true;
            DrawMask(-1);
        });
    }
    connect(BackToInit, &QPushButton::clicked, this, &TVideo_Form::BackToInitClick);
    connect(Clear_button, &QPushButton::clicked, this, &TVideo_Form::Clear_buttonClick);
    connect(Initial_button, &QPushButton::clicked, this, &TVideo_Form::Initial_buttonClick);
    connect(use_median, &QCheckBox::clicked, this, &TVideo_Form::use_medianClick);
    connect(Ok_Button, &QPushButton::clicked, this, [this] { close(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &TVideo_Form::Cancel_ButtonClick);
    // Fires once, 100 ms after showEvent. When all offsets are zero the correction is switched
    // off; setChecked does not emit clicked, so the handler is called directly.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (Offsets() == MedianOffsets{}) {
            use_median->setChecked(false);
            use_medianClick();
        }
    });
    // Both callbacks hold this form's pointer and are emptied in done.
    if (digitize_) digitize_->ParentDigitize = [this] { Draw_DigitizeClick(); };
    if (zoom_) zoom_->Shown = [this] { zoomWell_ = -1; };
}

QString TVideo_Form::Text(const char* key) const { return ui::GetMessageText(this, key, MainForm().LanguageFile); }
QString TVideo_Form::Common(const char* key) const { return ui::GetMessageText(nullptr, key, MainForm().LanguageFile); }

// With no Ask set the answer is NoButton, which MayClose treats like No: the form closes without
// saving.
QMessageBox::StandardButton TVideo_Form::Box(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    return Ask ? Ask(icon, caption, text, buttons) : QMessageBox::NoButton;
}

// Where the wells of the shown channel start in edited_. Type 2 keeps two blocks of 32, so channel
// 0 gives 0 and channel 1 or higher gives 32; the other types have one grid starting at 0.
int TVideo_Form::BlockOffset() const { return MainForm().DeviceType == 2 ? 32 * std::clamp(channel_, 0, 1) : 0; }

// For 8 rows of 12 with no block offset this gives 0, 11, 84 and 95. For type 2 with 4 rows of 8
// and channel 1 it gives 32, 39, 56 and 63.
std::array<int, 4> TVideo_Form::CornerWells() const {
    const int c = MainForm().PlateColumns, r = MainForm().PlateRows, b = BlockOffset();
    return {b, b + c - 1, b + c * (r - 1), b + c * r - 1};
}

MedianOffsets TVideo_Form::Offsets() const {
    MedianOffsets o{};
    for (std::size_t i = 0; i < 4; ++i) o[i] = {MedianX[i]->value(), MedianY[i]->value()};
    return o;
}

// Signals are blocked so that eight values do not cause eight redraws or change selectedMedian_;
// the caller draws afterwards. The number boxes cut values to the range -100 to 100.
void TVideo_Form::SetOffsets(const MedianOffsets& o) {
    for (std::size_t i = 0; i < 4; ++i) {
        const QSignalBlocker bx(MedianX[i]), by(MedianY[i]);
        MedianX[i]->setValue(o[i].X);
        MedianY[i]->setValue(o[i].Y);
    }
}

// Works on copies, so that Optics() keeps the stored geometry for MayClose to compare with.
void TVideo_Form::ResetEditedGeometry() {
    edited_.assign(Optics().WellCoordinates.begin(), Optics().WellCoordinates.end());
    editedRx_ = Optics().Rx;
    editedRy_ = Optics().Ry;
}

void TVideo_Form::ShowCornerWells(int block) {
    const int saved = channel_;
    // channel_ is borrowed for a moment, because CornerWells finds the block through it, and is
    // put back before any control is set.
    if (MainForm().DeviceType == 2) channel_ = block;
    const auto wells = CornerWells();
    channel_ = saved;
    // The corners are guarded by blockers and the radii by loading_. Without the guards the first
    // corner set would rebuild edited_ from a mixture of new and old corners.
    loading_ = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const WellPoint& p = edited_[static_cast<std::size_t>(std::clamp(wells[i], 0, 383))];
        const QSignalBlocker bx(CornerX[i]), by(CornerY[i]);
        CornerX[i]->setValue(p.X);
        CornerY[i]->setValue(p.Y);
    }
    UpDown_Rx->setValue(editedRx_);
    UpDown_Ry->setValue(editedRy_);
    loading_ = false;
}

// Replaces the wells of the current block with the grid GridFromCorners makes from the four corner
// boxes, and leaves the other block alone. As the block's earlier contents are overwritten,
// DrawMask starts the median correction from a fresh grid each time and corrections do not pile
// up.
void TVideo_Form::ComputeGridFromCorners() {
    const int c = MainForm().PlateColumns, r = MainForm().PlateRows;
    auto corner = [this](int i) { return WellPoint{CornerX[static_cast<std::size_t>(i)]->value(), CornerY[static_cast<std::size_t>(i)]->value()}; };
    const auto wells = GridFromCorners(c, r, {corner(0), corner(1), corner(2), corner(3)});
    const std::size_t at = static_cast<std::size_t>(BlockOffset());
    for (std::size_t w = 0; w < wells.size() && at + w < edited_.size(); ++w) edited_[at + w] = wells[w];
    editedRx_ = UpDown_Rx->value();
    editedRy_ = UpDown_Ry->value();
}

// base_ has to come from the uncorrected grid, since DrawMask adds the offsets to it. Needed after
// a corner has moved, before DrawMask.
void TVideo_Form::UpdateMedianPoints() {
    ComputeGridFromCorners();
    base_ = DefaultMedianPoints(edited_, MainForm().PlateRows, MainForm().PlateColumns);
}

void TVideo_Form::FillWhite() {
    picture_.fill(Qt::white);
    shown_ = picture_.scaled(Video->size());
    Video->setPixmap(QPixmap::fromImage(shown_));
}

void TVideo_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QString caption = Text("Form_Caption");
    if (!caption.isEmpty()) setWindowTitle(caption);
    DrawMask(-1);
    Video_ChannelCloseUp();
    if (const QScreen* s = screen()) move(x(), y() + s->geometry().height() / 10);
    selectedMedian_ = 0;
    Group_add->setEnabled(false);
    // The offsets go into the boxes and base_ is computed before use_medianClick, which draws with
    // both. storedOffsets_ stays as the reference for Initial_button and for saving.
    storedOffsets_ = link_ && MainForm().DeviceType != 2 ? LoadMedianOffsets(*link_) : MedianOffsets{};
    SetOffsets(storedOffsets_);
    UpdateMedianPoints();
    use_median->setChecked(MainForm().DeviceType != 2);
    use_medianClick();
    Timer1->start();
}

void TVideo_Form::Tuning_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, BackToInit, use_median, Group_add}) w->show();
    // setChecked does not emit clicked, so the flag below is set by hand. The panels are shown
    // first because DrawMask writes the corner names only while GroupBox1 is visible.
    View_Mask->setChecked(true);
    maskVisible_ = true;
    DrawMask(-1);
}

void TVideo_Form::DigitizeClick() {
    if (!digitize_ || digitize_->isVisible()) return;
    digitize_->show();
    DrawMask(-1);
}

// Draws the values last obtained: deviceValues_ when the visible window has KestrelQ checked,
// otherwise pcValues_ from DrawMask. Nothing is measured here, so the digitize window can call it
// back just to repaint.
void TVideo_Form::Draw_DigitizeClick() {
    if (!digitize_) return;
    const bool device = digitize_->isVisible() && digitize_->KestrelQ->isChecked();
    DrawFrameStatistics(*digitize_->Digitize_Chart, device ? deviceValues_ : pcValues_, header_[0], MainForm().PlateRows,
                        MainForm().PlateColumns, MainForm().TubeCount, MainForm().DeviceType, digitize_);
}

// An inactive channel is refused by putting the box back to channel_. In either case the frame and
// the device's values are cleared, so a picture has to be taken again before there is anything to
// measure.
void TVideo_Form::Video_ChannelCloseUp() {
    const int chosen = Video_Channel->currentIndex();
    if (!ChannelActive(chosen)) {
        Video_Channel->setCurrentIndex(channel_);
    } else {
        channel_ = chosen;
    }
    Video->setFocus();
    FillWhite();
    if (MainForm().DeviceType == 2) ShowCornerWells(channel_);
    std::fill(frame_.Cells.begin(), frame_.Cells.end(), 0);
    deviceValues_.assign(384, 0);
    DrawMask(-1);
    Exp_->setValue(Optics().OpticalChannelTable.Exposure[0][static_cast<std::size_t>(channel_)]);
}

// UpdateMedianPoints goes first, so that the median points follow the moved corner before the mask
// is drawn. The tag makes DrawMask thicken that corner's ellipse.
void TVideo_Form::CornerChanged(int corner) {
    if (loading_) return;
    UpdateMedianPoints();
    DrawMask(kCornerTags[corner]);
    changed_ = true;
    if (zoom_ && zoom_->isVisible()) DrawZoom(zoomWell_);
}

void TVideo_Form::CornerFocused(int corner) {
    DrawMask(kCornerTags[corner]);
    if (zoom_ && zoom_->isVisible()) DrawZoom(zoomWell_);
}

// No new base_ is needed, as only the offsets changed. The changed point becomes the one DrawMask
// marks with the green cross.
void TVideo_Form::MedianChanged(int point) {
    if (loading_) return;
    selectedMedian_ = point;
    DrawMask(-1);
    changed_ = true;
    if (zoom_ && zoom_->isVisible()) DrawZoom(zoomWell_);
}

void TVideo_Form::BackToInitClick() {
    ResetEditedGeometry();
    ShowCornerWells(0);
    Video_Channel->setCurrentIndex(channel_);
    DrawMask(-1);
    changed_ = false;
}

void TVideo_Form::Clear_buttonClick() {
    SetOffsets({});
    DrawMask(-1);
}

void TVideo_Form::Initial_buttonClick() {
    SetOffsets(storedOffsets_);
    UpdateMedianPoints();
    DrawMask(-1);
    changed_ = true;
}

// Switching off keeps the offsets in keptOffsets_ before zeroing the boxes, so that switching on
// can return them. showEvent and the timer call it directly after setChecked.
void TVideo_Form::use_medianClick() {
    const bool on = use_median->isChecked();
    Group_add->setEnabled(on);
    if (on) {
        // Checking again brings back the offsets it had before it was cleared.
        if (Offsets() == MedianOffsets{}) SetOffsets(keptOffsets_);
        UpdateMedianPoints();
        changed_ = true;
    } else {
        keptOffsets_ = Offsets();
        SetOffsets({});
    }
    DrawMask(-1);
}

void TVideo_Form::Cancel_ButtonClick() {
    // Makes MayClose agree at once, without comparing or asking.
    cancelled_ = true;
    close();
}

// Redraws the whole mask and measures the frame again under it. `selected` is a well counted
// within the block, or -1 for none, and gets the thick pen. The grid is rebuilt from the corners,
// then corrected, then drawn and measured, so the picture and pcValues_ describe the same wells.
// The measuring also runs while the mask is hidden.
void TVideo_Form::DrawMask(int selected) {
    const TMainFormState& state = MainForm();
    const int type = std::clamp(state.DeviceType, 0, 4);
    const int columns = state.PlateColumns, rows = state.PlateRows;
    for (int i = 0; i < 4; ++i) CornerLabel[i]->setText(QString(kCornerCaptions[type][i]) + ":");
    // Tags of the 96-well plate become this plate's corners: with 16 rows of 24, 11 gives 23, 84
    // gives 360 and 95 gives 383. Corner numbers that come from dragging pass through unchanged.
    if (selected == 11) selected = columns - 1;
    else if (selected == 84) selected = columns * (rows - 1);
    else if (selected == 95) selected = columns * rows - 1;
    ComputeGridFromCorners();
    const auto c = static_cast<std::size_t>(channel_);
    const bool v32 = state.DeviceType == 2;
    // The shift of the channel is added only when drawing and measuring; edited_ holds positions
    // without it.
    const int dx = v32 ? 0 : Optics().OpticalChannelTable.Offset[c][0];
    const int dy = v32 ? 0 : Optics().OpticalChannelTable.Offset[c][1];
    const double s = maskScale_;
    const int h = height_;
    shown_ = picture_.scaled(Video->size());
    QPainter p(&shown_);
    p.setBrush(Qt::NoBrush);
    if (use_median->isChecked() && !v32) {
        MedianPoints points = base_;
        const MedianOffsets o = Offsets();
        for (std::size_t i = 0; i < 4; ++i) points[i] = {base_[i].X + o[i].X, base_[i].Y + o[i].Y};
        // The points are absolute positions, base plus offset. The returned place of the selected
        // point is drawn as the cross below.
        marker_ = ApplyMedianCorrection(edited_, rows, columns, points, selectedMedian_);
        p.setPen(QPen(QColor(0, 255, 0), 1));
        const int mx = Round(marker_.X / s), my = h - marker_.Y;
        p.drawLine(mx - 10, my, mx + 11, my);
        p.drawLine(mx, my + 10, mx, my - 11);
    }
    const int block = BlockOffset();
    // edited_ is treated as 384 wells, so a block starting at 32 may use at most 352.
    const int tubes = std::min(state.TubeCount, 384 - block);
    if (maskVisible_) {
        for (int w = 0; w < tubes; ++w) {
            const WellPoint& e = edited_[static_cast<std::size_t>(block + w)];
            p.setPen(QPen(Qt::red, w == selected ? 2 : 1));
            // Columns are divided by the scale and rows turned over, as Y counts from the bottom.
            // Without a shift, s 2, X 200 and Rx 20 make the ellipse span 90 to 110; h 256, Y 100
            // and Ry 8 give top 164 and bottom 148, so min and max order them.
            const int left = Round((e.X + dx - editedRx_) / s), right = Round((e.X + dx + editedRx_) / s);
            const int top = h + editedRy_ - e.Y - dy, bottom = h - e.Y - editedRy_ - dy;
            p.drawEllipse(QRect(QPoint(left, std::min(top, bottom)), QPoint(right, std::max(top, bottom))));
        }
    }
    header_ = {};
    header_[0] = DyeHeaderWord(channel_);
    WellSignalOptions options;
    options.Dx = dx;
    options.Dy = dy;
    options.Rows = rows;
    options.Columns = columns;
    if (v32) options.SaturationLevel = kFrameSaturationLevel32;
    pcValues_ = MeasureWellSignals(frame_, editedRx_, editedRy_,
                                   std::span(edited_).subspan(static_cast<std::size_t>(block), static_cast<std::size_t>(tubes)),
                                   options, &header_);
    if (digitize_ && digitize_->isVisible()) Draw_DigitizeClick();
    if (maskVisible_ && GroupBox1->isVisible()) {
        QFont f("Times New Roman", 10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::red);
        const auto wells = CornerWells();
        for (std::size_t i = 0; i < 4; ++i) {
            const WellPoint& e = edited_[static_cast<std::size_t>(wells[i])];
            const bool left = i == 0 || i == 2;
            // The names stand beside the wells: 3.5 radii left of the left ones and 1.3 radii
            // right of the right ones. With X 100, Rx 10, dx 0 and s 1 a left name starts at 65.
            const int x = static_cast<int>(std::trunc((e.X + (left ? -3.5 : 1.3) * editedRx_ + dx) / s));
            const int y = h - (e.Y + editedRy_ + dy);
            p.drawText(x, y, QString(kCornerCaptions[type][i]));
        }
    }
    p.end();
    Video->setPixmap(QPixmap::fromImage(shown_));
}

// Cuts a piece around the well from picture_, which has no mask on it, and stretches it to 300 x
// 300. A `well` of -1 means none is chosen and leaves the zoom window as it is.
void TVideo_Form::DrawZoom(int well) {
    if (well < 0 || !zoom_ || well >= static_cast<int>(edited_.size())) return;
    const int zw = opticsV4_ ? 40 : 52, zh = opticsV4_ ? 40 : 27;
    const WellPoint& e = edited_[static_cast<std::size_t>(well)];
    QImage part = picture_.copy(e.X - zw / 2, height_ - e.Y - zh / 2, zw, zh).scaled(300, 300);
    QPainter p(&part);
    p.setPen(Qt::red);
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, 150, 300, 150);
    p.drawLine(150, 0, 150, 300);
    // For a piece 40 rows high k is 7.5, so Ry 12 draws a circle of radius 90; Rx plays no part.
    const double k = 300.0 / zh;
    const int r = static_cast<int>(editedRy_ * k);
    p.drawEllipse(QRect(QPoint(150 - r, 150 - r), QPoint(150 + r, 150 + r)));
    p.end();
    zoom_->Video->setPixmap(QPixmap::fromImage(part));
    zoom_->setWindowTitle("Zoom " + QString::fromStdString(WellName(well - BlockOffset())));
}

// Corners are tested for dragging and, with the zoom window open, the plate's wells for zooming. A
// well is hit inside the rectangle around its ellipse. When corner rectangles overlap the last
// match is taken for dragging, while the zoom search stops at the first.
void TVideo_Form::VideoMouseDown(QPoint at) {
    const double s = mouseScale_;
    const int h = height_;
    for (int well : CornerWells()) {
        const WellPoint& e = edited_[static_cast<std::size_t>(well)];
        if ((e.X - editedRx_) / s <= at.x() && at.x() <= (e.X + editedRx_) / s && h - e.Y - editedRy_ <= at.y() &&
            at.y() <= h + editedRy_ - e.Y) {
            dragCorner_ = well;
        }
    }
    if (dragCorner_ >= 0) DrawMask(dragCorner_ - BlockOffset());
    zoomWell_ = -1;
    if (zoom_ && zoom_->isVisible()) {
        const int block = BlockOffset();
        for (int w = 0; w < MainForm().TubeCount; ++w) {
            const WellPoint& e = edited_[static_cast<std::size_t>(block + w)];
            if ((e.X - editedRx_) / s <= at.x() && at.x() <= (e.X + editedRx_) / s && h - e.Y - editedRy_ <= at.y() &&
                at.y() <= h + editedRy_ - e.Y) {
                zoomWell_ = block + w;
                DrawZoom(zoomWell_);
                break;
            }
        }
    }
}

void TVideo_Form::VideoMouseMove(QPoint at, bool leftButton) {
    setFocus();
    if (!leftButton || dragCorner_ < 0) return;
    if (at.x() < 0 || at.x() > Video->width() || at.y() < 0 || at.y() > Video->height()) return;
    const auto wells = CornerWells();
    for (std::size_t i = 0; i < 4; ++i) {
        if (wells[i] != dragCorner_) continue;
        // loading_ keeps CornerChanged from running for X and again for Y; the single update
        // follows below. In type 2, with height 256, a point at 100, 56 gives X 181 and Y 200.
        loading_ = true;
        CornerX[i]->setValue(static_cast<int>(std::trunc(at.x() * mouseScale_)));
        CornerY[i]->setValue(height_ - at.y());
        loading_ = false;
    }
    changed_ = true;
    UpdateMedianPoints();
    DrawMask(dragCorner_ - BlockOffset());
    if (zoom_ && zoom_->isVisible()) DrawZoom(zoomWell_);
}

// Focus events are only watched and go on to the number boxes, while the mouse events handled for
// the picture are consumed.
bool TVideo_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 4; ++i)
            if (watched == CornerX[static_cast<std::size_t>(i)] || watched == CornerY[static_cast<std::size_t>(i)]) CornerFocused(i);
    }
    if (watched == Video) {
        if (event->type() == QEvent::MouseButtonPress) {
            VideoMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const auto* m = static_cast<QMouseEvent*>(event);
            VideoMouseMove(m->position().toPoint(), m->buttons() & Qt::LeftButton);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            VideoMouseUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The button, the cursor, the bar and the text are put back here in one place, so TakeFrame32 can
// return early without restoring them.
void TVideo_Form::View_ImageClick() {
    QElapsedTimer clock;
    clock.start();
    View_Image->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusText->setText("  " + Text("SetExpo_str"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    FillWhite();
    if (MainForm().DeviceType == 2) {
        TakeFrame32();
    } else if (!link_ || !link_->Device.IsOpen()) {
        Box(QMessageBox::Warning, Common("Error_str"), Text("DeviceAnswer_str"));
    } else {
        TakeFramePlate(clock);
    }
    QApplication::restoreOverrideCursor();
    Progress->setValue(0);
    StatusText->clear();
    View_Image->setEnabled(true);
    activateWindow();
    if (zoom_ && zoom_->isVisible()) DrawZoom(zoomWell_);
}

void TVideo_Form::TakeFramePlate(const QElapsedTimer& clock) {
    const double unit = opticsV4_ ? 0.154 : 0.308;
    // The exposure is passed on in whole units: 1000 gives 3246 units of 0.308 or 6493 of 0.154.
    const int units = static_cast<int>(std::trunc(Exp_->value() / unit));
    Progress->setRange(0, std::max(1, Exp_->value()));
    const PictureHooks hooks = ui::FormPictureHooks(
        Progress, [this] { Box(QMessageBox::Warning, Common("Attention_str"), Text("ChoiceFilter_str")); }, CameraSound);
    const PictureResult picture = TakePicture(*link_, Optics().OpticalChannelTable, channel_, units, hooks);
    // The time of the whole exchange, from the click to the frame's transfer.
    if (statistic_) statistic_->Time_interval->setText(QString::number(clock.elapsed() / 1000.0, 'f', 1));
    if (picture.Ok) {
        frame_ = picture.Frame;
        // picture_ stays without the mask: it is what the saved JPG and later calls of DrawMask
        // and DrawZoom start from.
        picture_ = ui::FrameToBitmap(frame_);
        DrawMask(-1);
        const auto file = std::filesystem::path(Application_Dir) / "Video_Image.jpg";
        picture_.convertToFormat(QImage::Format_Grayscale8).save(QString::fromStdString(file.string()), "JPG");
        // A wide sum: with 640 x 480 cells an int would overflow once the mean passed about 6990.
        // The division below drops the fraction.
        long long sum = 0;
        for (int v : frame_.Cells) sum += v;
        if (statistic_ && !frame_.Cells.empty()) {
            statistic_->Mean_level->setText(QString::number(sum / static_cast<long long>(frame_.Cells.size())));
        }
    } else {
        Box(QMessageBox::Warning, Common("Error_str"), Text("AbsentMeasurements_str"));
    }
    deviceValues_ = ReadDeviceWellValues(*link_, MainForm().DeviceType);
}

// Starts the exposure, waits for the ready answer, then reads the frame row by row into a local
// image. Any failure returns before frame_ is replaced, so the previous frame stays whole.
void TVideo_Form::TakeFrame32() {
    if (!link_) return;
    const int e = Exp_->value() / kExposureStep32;
    // Channel 1 uses the first number and the other channel the second: for e = 25 the commands
    // are FF 25 0 and FF 0 25.
    const std::string command = channel_ == 1 ? "FF " + std::to_string(e) + " 0" : "FF 0 " + std::to_string(e);
    std::string answer;
    if (!link_->SendDeviceCommand(command, answer, kTargetBulk)) {
        Box(QMessageBox::Critical, Common("Error_str"), Text("DeviceAnswer_str"));
        return;
    }
    Progress->setRange(0, 31);
    bool ready = false;
    // Up to 32 polls half a second apart, so the pauses alone allow 16 seconds. The pause comes
    // before the question, and a failed command counts as not ready.
    for (int poll = 0; poll < 32 && !ready; ++poll) {
        Progress->setValue(std::min(31, poll + 1));
        link_->Pause(std::chrono::milliseconds(500));
        ready = link_->SendDeviceCommand("FFRDY", answer, kTargetBulk) && answer.find('1') != std::string::npos;
    }
    if (!ready) {
        Box(QMessageBox::Warning, Common("Attention_str"), Text("AbsentMeasurements_str"));
        return;
    }
    StatusText->setText(Text("ReadOpticInfo_str"));
    Progress->setRange(0, 256);
    FrameImage f{256, 704, std::vector<int>(256 * 704, 0)};
    std::array<std::uint8_t, 1408> row{};
    for (int i = 0; i < 256; ++i) {
        const std::string text = "FPIC " + std::to_string(i * 704 + 3) + " 22\r";
        if (!link_->BulkDevice.CommandRead(text, row, std::chrono::milliseconds(5000))) return;
        for (int c = 0; c < 704; ++c) {
            // Each row comes mirrored, two bytes a cell with the low byte first: column 0 is made
            // of bytes 1406 and 1407. The mask keeps 10 bits, so the bytes 0x34 and 0x12 give
            // 0x234, or 564.
            const std::size_t at = 2 * static_cast<std::size_t>(703 - c);
            f.Cells[static_cast<std::size_t>(i) * 704 + c] = (row[at] | (row[at + 1] << 8)) & 0x3FF;
        }
        Progress->setValue(i + 1);
    }
    frame_ = std::move(f);
    picture_ = QImage(704, 256, QImage::Format_RGB32);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 704; ++c) {
            // Scales 0 to 1023 down to 0 to 255; 512 gives 127.
            const int g = frame_.At(i, c) * 255 / 1023;
            picture_.setPixel(c, i, qRgb(g, g, g));
        }
    DrawMask(-1);
}

// Returns whether the form may close. Without a link or after Cancel_Button nothing is compared.
// In the question Yes saves, No closes without saving and Cancel keeps the form open.
bool TVideo_Form::MayClose() {
    if (cancelled_ || !link_) return true;
    const OpticsTables& t = Optics();
    const int wells = MainForm().DeviceType == 2 ? 64 : MainForm().TubeCount;
    // Worked out anew from the values, so an edit that was taken back raises no question.
    changed_ = UpDown_Rx->value() != t.Rx || UpDown_Ry->value() != t.Ry;
    for (int w = 0; w < wells && !changed_; ++w)
        changed_ = !(edited_[static_cast<std::size_t>(w)] == t.WellCoordinates[static_cast<std::size_t>(w)]);
    if (!changed_) return true;
    const auto answer = Box(QMessageBox::Warning, Common("Attention_str"), Text("ChangePreference_str"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer != QMessageBox::Yes) return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusText->setText(Text("LoadParameters_str"));
    const std::vector<WellPoint> previous(t.WellCoordinates.begin(), t.WellCoordinates.end());
    const GeometrySaveResult result =
        SaveGeometry(*link_, {edited_, editedRx_, editedRy_}, {previous, t.Rx, t.Ry}, [this](int done, int total) {
            Progress->setRange(0, total);
            Progress->setValue(done);
        });
    QApplication::restoreOverrideCursor();
    Progress->setValue(0);
    StatusText->clear();
    if (result == GeometrySaveResult::Refused) {
        // The form stays open with the edits, so that the value named can be mended.
        const auto problem = WellCoordinatesProblem(OpticsContextOf(*link_), edited_, editedRx_, editedRy_);
        Box(QMessageBox::Warning, Common("Attention_str"),
            Text("InValid_Geometry_str") + "\n" + QString::fromStdString(problem.value_or(std::string())));
        return false;
    }
    // Offsets are saved only after the geometry was saved, and only if they differ from the loaded
    // ones. A failure other than Refused is reported and the form still closes.
    if (result != GeometrySaveResult::Saved) {
        Box(QMessageBox::Critical, "Error", QString::fromStdString(GeometrySaveMessage(result)));
    } else if (MainForm().DeviceType != 2 && Offsets() != storedOffsets_) {
        SaveMedianOffsets(*link_, Application_Dir, Offsets(), storedOffsets_);
    }
    return true;
}

// QDialog sends close, accept and reject here, so returning early keeps the form open. Otherwise
// the helper windows are closed and the callbacks that hold this form's pointer are emptied, since
// those windows are handed in from outside.
void TVideo_Form::done(int result) {
    if (!MayClose()) return;
    for (QWidget* w : std::initializer_list<QWidget*>{digitize_, statistic_, zoom_})
        if (w && w->isVisible()) w->close();
    if (digitize_) digitize_->ParentDigitize = nullptr;
    if (zoom_) zoom_->Shown = nullptr;
    QDialog::done(result);
}

}  // namespace lumora
