/*
 * Turns a raw frame file into a grey picture, lays the measuring ellipses over it and sends the
 * wells' values to the digitize window. Open_VideoClick hands the chosen path to OpenFrameFile,
 * which loads the frame through ShowFile and then reads the grid file of the same folder into
 * geometry_ and grid_. Redraw makes the picture from frame_, the contrast and the mask box, while
 * Digitize measures frame_ itself. Mask and values need a geometry, so their boxes stay disabled
 * until one has been read.
 */
#include "optics/ui/video_archive_form.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>

#include <cmath>
#include <random>

#include "optics/ui/digitize_form.h"
#include "optics/ui/frame_bitmap.h"
#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

using ui::Named;

namespace {

QString P(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// How the frame is narrowed into the picture: columns by s1 x s2, rows by s2.
struct PictureScale {
    double S1, S2;
};
// Both frame sizes come out close to the 390 x 292 label: 640 x 480 gives 640 / 1.64 = 390 by 480
// / 1.64 = 292, and 752 x 292 gives 752 / 1.93 = 389 by 292. Any width other than 640 takes the
// second pair.
PictureScale ScaleOf(const FrameImage& f) { return f.Columns == 640 ? PictureScale{1.0, 1.64} : PictureScale{1.93, 1.0}; }

}  // namespace

// The returned reference is writable, and OpenFrameFile assigns through it. The static is shared
// by all viewers and stays empty until a first file is opened.
std::filesystem::path& TForm_VideoArchive::LastArchiveFolder() {
    static std::filesystem::path folder;
    return folder;
}

TForm_VideoArchive::TForm_VideoArchive(TForm_Digitize* digitize, QWidget* parent) : QDialog(parent), digitize_(digitize) {
    setObjectName("Form_VideoArchive");
    setWindowTitle(U("Просмотр видео архива"));
    auto* grid = new QGridLayout(this);
    Open_Video = ui::NamedButton(this, "Open_Video", "...");
    Open_Video->setToolTip(U("Открыть файл видео архива"));
    FileName_Video = ui::NamedLabel(this, "FileName_Video", "");
    FileName_Video->setMinimumWidth(300);
    TrackBar_Contrasting = Named(new QSlider(Qt::Horizontal, this), "TrackBar_Contrasting");
    TrackBar_Contrasting->setRange(0, 4);
    TrackBar_Contrasting->setPageStep(1);
    CheckBox_Mask = ui::NamedCheckBox(this, "CheckBox_Mask", "маска");
    CheckBox_Digitize = ui::NamedCheckBox(this, "CheckBox_Digitize", "оцифровка");
    Prev_Next = Named(new QSpinBox(this), "Prev_Next");
    Prev_Next->setRange(-1000, 1000);
    Prev_Next->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Video = ui::NamedLabel(this, "Video", "");
    Video->setFixedSize(390, 292);
    Video->setScaledContents(true);
    grid->addWidget(Open_Video, 0, 0);
    grid->addWidget(FileName_Video, 0, 1, 1, 4);
    grid->addWidget(Video, 1, 0, 1, 5);
    grid->addWidget(TrackBar_Contrasting, 2, 0, 1, 2);
    grid->addWidget(CheckBox_Mask, 2, 2);
    grid->addWidget(CheckBox_Digitize, 2, 3);
    grid->addWidget(Prev_Next, 2, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_Mask, CheckBox_Digitize, Prev_Next}) w->setEnabled(false);
    // Before the first file the picture is noise below 255.
    frame_.Rows = 292;
    frame_.Columns = 752;
    frame_.Cells.resize(static_cast<std::size_t>(frame_.Rows) * frame_.Columns);
    std::minstd_rand noise(12345);
    for (int& v : frame_.Cells) v = static_cast<int>(noise() % 255);
    ui::LocalizeForm(this, MainForm().LanguageFile);
    ChooseFile = [this](const QString& title, const QString& folder) {
        return QFileDialog::getOpenFileName(this, title, folder, "(*.dat)");
    };
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    connect(Open_Video, &QPushButton::clicked, this, &TForm_VideoArchive::Open_VideoClick);
    connect(TrackBar_Contrasting, &QSlider::valueChanged, this, &TForm_VideoArchive::TrackBar_ContrastingChange);
    connect(CheckBox_Mask, &QCheckBox::clicked, this, &TForm_VideoArchive::CheckBox_MaskClick);
    connect(CheckBox_Digitize, &QCheckBox::clicked, this, &TForm_VideoArchive::CheckBox_DigitizeClick);
    connect(Prev_Next, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        // Only the direction of the change counts, not the number in the box. Going from 0 to 1
        // gives +1 and back to 0 gives -1; a typed jump from 0 to 5 is still one step.
        const int direction = value > stepValue_ ? 1 : -1;
        stepValue_ = value;
        Prev_NextClick(direction);
    });
    Redraw();
}

void TForm_VideoArchive::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
    const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
    if (!caption.isEmpty()) setWindowTitle(caption);
    // While the archive is open the digitize window gets its values from Digitize here, so its
    // choice of source is locked; done unlocks it.
    if (digitize_) {
        digitize_->PC->setEnabled(false);
        digitize_->KestrelQ->setEnabled(false);
    }
}

// Reached by closing as well as by accept or reject, since QDialog sends them all here. Undoes the
// locks of showEvent and empties the callback before the digitize window closes.
void TForm_VideoArchive::done(int result) {
    if (digitize_) {
        digitize_->PC->setEnabled(true);
        digitize_->KestrelQ->setEnabled(true);
        digitize_->ParentDigitize = nullptr;
        digitize_->close();
    }
    QDialog::done(result);
}

void TForm_VideoArchive::Open_VideoClick() {
    std::filesystem::path folder = LastArchiveFolder();
    if (folder.empty()) folder = Application_Dir;
    const QString chosen = ChooseFile ? ChooseFile(Open_Video->toolTip(), P(folder)) : QString();
    if (chosen.isEmpty()) return;
    OpenFrameFile(std::filesystem::path(chosen.toStdString()));
}

void TForm_VideoArchive::OpenFrameFile(const std::filesystem::path& file) {
    LastArchiveFolder() = file.parent_path();
    if (!ShowFile(file)) return;
    const auto geometryFile = file.parent_path() / kArchiveGeometryFile;
    std::error_code ec;
    if (!std::filesystem::exists(geometryFile, ec)) return;
    const ArchiveGeometryResult g = ReadArchiveGeometry(geometryFile);
    if (g.Status == ArchiveReadStatus::Invalid) {
        if (ShowMessage) ShowMessage("Invalid format !\n" + P(geometryFile) + ": " + QString::fromStdString(g.Problem));
        return;
    }
    if (g.Status != ArchiveReadStatus::Ok) return;
    const bool connected = DeviceConnected && DeviceConnected();
    // The plate type follows the archive only when no instrument is connected, and only for the
    // types 0 to 4.
    if (!connected && g.Geometry.DeviceType >= 0 && g.Geometry.DeviceType <= 4 && SetDeviceType) {
        SetDeviceType(g.Geometry.DeviceType);
    }
    geometry_ = g.Geometry;
    grid_ = ArchiveGrid(*geometry_);
    CheckBox_Mask->setEnabled(true);
    // ShowFile drew the frame before this geometry was known, so the picture is made again for the
    // mask.
    Redraw();
    if (!connected) {
        CheckBox_Digitize->setEnabled(true);
        CheckBox_DigitizeClick();
    }
    Prev_Next->setEnabled(true);
}

// Returns true only when a new frame has replaced the old one. On an unreadable or invalid file
// frame_ and file_ keep their values, so the picture and the position for stepping stay as they
// were; only the invalid case is reported.
bool TForm_VideoArchive::ShowFile(const std::filesystem::path& file) {
    ArchiveFrameResult read = ReadArchiveFrame(file);
    if (read.Status == ArchiveReadStatus::Unreadable) return false;
    if (read.Status == ArchiveReadStatus::Invalid) {
        if (ShowMessage) ShowMessage("Invalid format !\n" + P(file));
        return false;
    }
    frame_ = std::move(read.Frame);
    file_ = file;
    const QString full = P(file);
    FileName_Video->setText(QFontMetrics(FileName_Video->font()).elidedText(full, Qt::ElideMiddle, FileName_Video->width()));
    FileName_Video->setToolTip(full);
    {
        // The contrast goes back to 0 without drawing the new frame twice.
        const QSignalBlocker block(TrackBar_Contrasting);
        TrackBar_Contrasting->setValue(0);
    }
    Redraw();
    return true;
}

void TForm_VideoArchive::Redraw() {
    QImage image = ui::FrameToBitmap(frame_, TrackBar_Contrasting->value());
    if (image.isNull()) return;
    const PictureScale s = ScaleOf(frame_);
    const int h = frame_.Rows;
    image = image.scaled(static_cast<int>(frame_.Columns / s.S1 / s.S2), static_cast<int>(h / s.S2));
    if (CheckBox_Mask->isChecked() && geometry_) {
        QPainter p(&image);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        // The smaller of the two counts keeps grid_ from being read past its end when the grid is
        // shorter than the plate.
        const int wells = std::min<int>(ArchivePlateOf(geometry_->DeviceType).Wells, static_cast<int>(grid_.size()));
        const int rx = geometry_->Rx, ry = geometry_->Ry;
        for (int w = 0; w < wells; ++w) {
            const WellPoint& c = grid_[static_cast<std::size_t>(w)];
            const int left = static_cast<int>((c.X - rx) / s.S1 / s.S2), right = static_cast<int>((c.X + rx) / s.S1 / s.S2);
            // Y is counted from the bottom edge of the frame, so it is turned over here. With h
            // 292, Y 100, Ry 10 and S2 1 top is 202 and bottom 182, which is why min and max put
            // them in order.
            const int top = static_cast<int>((h + ry - c.Y) / s.S2), bottom = static_cast<int>((h - c.Y - ry) / s.S2);
            p.drawEllipse(QRect(QPoint(left, std::min(top, bottom)), QPoint(right, std::max(top, bottom))));
        }
    }
    shown_ = image;
    Video->setPixmap(QPixmap::fromImage(image));
}

void TForm_VideoArchive::CheckBox_DigitizeClick() {
    if (!digitize_) return;
    if (!CheckBox_Digitize->isChecked()) {
        digitize_->close();
        return;
    }
    digitize_->show();
    Digitize();
}

// Measures the raw frame_, so contrast and picture scaling do not touch the values. Does nothing
// without a window, a geometry or a tick in the box, which lets Prev_NextClick call it without
// asking. The dye is taken from the file name.
void TForm_VideoArchive::Digitize() {
    if (!digitize_ || !geometry_ || !CheckBox_Digitize->isChecked()) return;
    const ArchivePlate plate = ArchivePlateOf(geometry_->DeviceType);
    const int dye = ArchiveDyeIndex(file_.filename().string());
    FrameSignalHeader header{};
    header[0] = DyeHeaderWord(dye);
    WellSignalOptions options;
    options.Rows = plate.Rows;
    options.Columns = plate.Columns;
    const std::size_t wells = std::min<std::size_t>(static_cast<std::size_t>(plate.Wells), grid_.size());
    wellValues_ = MeasureWellSignals(frame_, geometry_->Rx, geometry_->Ry, std::span(grid_).first(wells), options, &header);
    DrawFrameStatistics(*digitize_->Digitize_Chart, wellValues_, header[0], plate.Rows, plate.Columns, plate.Wells,
                        geometry_->DeviceType, digitize_);
    digitize_->update();
}

// When StepArchiveFrame gives no neighbour, or the neighbour cannot be loaded, the present frame
// stays. The geometry is kept while stepping, so the same ellipses are laid on each frame.
void TForm_VideoArchive::Prev_NextClick(int direction) {
    if (file_.empty()) return;
    const auto next = StepArchiveFrame(file_, direction);
    if (!next) return;
    if (!ShowFile(*next)) return;
    Digitize();
}

}  // namespace lumora
