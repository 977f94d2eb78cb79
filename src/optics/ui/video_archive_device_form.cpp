/*
 * Downloads a stored frame from the instrument by its number and shows it with the data in its
 * trailer. Each activation of the window checks the optics version and enables or disables the
 * download. Read_ImageClick fetches the raw bytes and turns them into frame_, and Draw renders
 * frame_ at the contrast of the slider, so a change of contrast needs no new transfer.
 */
#include "optics/ui/video_archive_device_form.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "optics/ui/frame_bitmap.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/named_controls.h"

namespace lumora {

using ui::Named;

namespace {

constexpr std::chrono::milliseconds kStoredFrameTimeout{5000};
// The controller keeps frames from this firmware on.
constexpr double kStoredFramesVersion = 1.2;

}  // namespace

TForm_VideoArchiveDevice::TForm_VideoArchiveDevice(InstrumentLink* link, QWidget* parent)
    : QDialog(parent), link_(link) {
    setObjectName("Form_VideoArchiveDevice");
    setWindowTitle("Viewing the video archive of device");
    auto* grid = new QGridLayout(this);
    Read_Image = ui::NamedButton(this, "Read_Image", "Download video");
    // Stays off until FormActivate has found a suitable version.
    Read_Image->setEnabled(false);
    Edit_numPicture = Named(new QSpinBox(this), "Edit_numPicture");
    Edit_numPicture->setRange(0, 999);
    TrackBar_Contrasting = Named(new QSlider(Qt::Horizontal, this), "TrackBar_Contrasting");
    TrackBar_Contrasting->setRange(0, 4);
    TrackBar_Contrasting->setPageStep(1);
    Video = ui::NamedLabel(this, "Video", "");
    Video->setFixedSize(390, 292);
    Video->setScaledContents(true);
    grid->addWidget(Video, 0, 0, 1, 6);
    grid->addWidget(Edit_numPicture, 1, 0);
    grid->addWidget(Read_Image, 1, 1);
    grid->addWidget(TrackBar_Contrasting, 1, 2, 1, 4);
    int row = 2;
    // Adds a caption and its value label on one row and then moves on, so the five calls below
    // fill rows 2 to 6 in the order they are made.
    auto field = [&](const char* caption, const char* name) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        QLabel* value = ui::NamedLabel(this, name, "...");
        grid->addWidget(value, row++, 1);
        return value;
    };
    fn = field("FN -", "fn");
    exp = field("Exposure - ", "exp");
    cycle = field("Cycle - ", "cycle");
    block = field("Block - ", "block");
    type = field("type of meas. - ", "type");
    Image_Fluor = ui::NamedLabel(this, "Image_Fluor", "");
    Label_Fluor = ui::NamedLabel(this, "Label_Fluor", "");
    grid->addWidget(Image_Fluor, 2, 2);
    grid->addWidget(Label_Fluor, 2, 3);
    ShowWarning = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };
    connect(Read_Image, &QPushButton::clicked, this, &TForm_VideoArchiveDevice::Read_ImageClick);
    connect(TrackBar_Contrasting, &QSlider::valueChanged, this, &TForm_VideoArchiveDevice::TrackBar_ContrastingChange);
    // A white picture stands in until the first download.
    shown_ = QImage(752, 292, QImage::Format_RGB32);
    shown_.fill(Qt::white);
    Video->setPixmap(QPixmap::fromImage(shown_));
}

void TForm_VideoArchiveDevice::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
}

bool TForm_VideoArchiveDevice::event(QEvent* e) {
    // The base class goes first, so the dialog has handled its activation before a warning can
    // open.
    const bool handled = QDialog::event(e);
    // Every activation asks again: the user may have switched instruments meanwhile.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}

void TForm_VideoArchiveDevice::FormActivate() {
    // Without a link the version is 0, which ends in the same refusal as an old controller.
    const double version = link_ ? link_->State().OpticsVersion : 0;
    // Compared in hundredths, so that "1.20" read as 1.19999... still counts.
    const bool keeps = static_cast<long>(version * 100 + 0.5) >= static_cast<long>(kStoredFramesVersion * 100 + 0.5);
    Read_Image->setEnabled(keeps);
    if (!keeps && ShowWarning) {
        ShowWarning(Attention_str, QString::fromUtf8("Внимание! Только для версии оптического контроллера 1.20 и выше!"));
    }
}

void TForm_VideoArchiveDevice::Read_ImageClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Blanked before the transfer, so a failed read leaves white instead of the previous frame
    // under a new number.
    shown_.fill(Qt::white);
    Video->setPixmap(QPixmap::fromImage(shown_));
    const bool v4 = link_ && link_->State().OpticsV4;
    // The buffer size tells BulkRead how much to expect, and it depends on the optics generation.
    std::vector<std::uint8_t> raw(FrameTransferBytes(v4));
    bool read = false;
    if (link_) {
        // Held over both the command and the transfer, so that no other holder of the mutex can
        // send something between them and disturb the frame data.
        std::lock_guard lock(link_->CommandMutex);
        std::string answer;
        // The answer says nothing useful: only the transfer decides.
        link_->SendDeviceCommand("FRDP " + std::to_string(Edit_numPicture->value()), answer, kTargetOptics);
        read = link_->Device.BulkRead(raw, kStoredFrameTimeout);
    }
    if (read) {
        frame_ = MakeProgramFrame(raw, v4, link_->MainFormState().DeviceType);
        {
            // Each new frame starts at contrast 0. Unblocked, the reset would run the slider's
            // handler, which moves the focus and draws once more.
            const QSignalBlocker blocker(TrackBar_Contrasting);
            TrackBar_Contrasting->setValue(0);
        }
        Draw();
        // Without a readable trailer the picture is still shown and the labels keep their former
        // texts.
        if (const auto t = ReadDeviceFrameTrailer(raw)) {
            Label_Fluor->setText(QString::fromStdString(DeviceFrameDyeName(t->Dye)));
            // The dye number comes from the device, so it is tested before it is used as a
            // channel: 4 gets its channel picture, 5 and above the inactive one.
            const int picture = t->Dye < 5 ? ui::ChannelPictureIndex(static_cast<int>(t->Dye)) : ui::kInactiveChannelPicture;
            Image_Fluor->setPixmap(ui::StatusPicture(picture));
            Image_Fluor->setProperty("lumora_picture", picture);
            fn->setText(QString::number(t->Number));
            exp->setText(QString::number(t->Exposure));
            cycle->setText(QString::number(t->Cycle));
            block->setText(QString::number(t->Block));
            type->setText(QString::number(t->Type));
        }
    }
    QApplication::restoreOverrideCursor();
}

// Moves the focus off the slider, then renders again from frame_, so contrast steps do not build
// on one another.
void TForm_VideoArchiveDevice::TrackBar_ContrastingChange() {
    Video->setFocus();
    Draw();
}

void TForm_VideoArchiveDevice::Draw() {
    const QImage image = ui::FrameToBitmap(frame_, TrackBar_Contrasting->value());
    // An empty frame gives a null image; the picture already shown then stays.
    if (image.isNull()) return;
    shown_ = image;
    Video->setPixmap(QPixmap::fromImage(shown_));
}

}  // namespace lumora
