/*
 * Shows the latest stored camera frame for a chosen exposure and channel, with the well ellipses
 * on request, and switches frame delivery on the instrument. The channel, exposure and mask
 * handlers end in ShowFrame, which fetches a frame through the Frame callback, converts and
 * narrows it, and lets DrawMask paint on it before it reaches the label. The frame box takes
 * another path: it sets the flag the polling thread reads, sends FMODE and enables the view
 * controls. Link and the callbacks may be empty; each is tested before use, and the picture is
 * then black.
 */
#include "optics/ui/video_online_form.h"

#include <QGridLayout>
#include <QPainter>

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "optics/ui/frame_bitmap.h"
#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

using ui::Named;

TVideoOnline_Form::TVideoOnline_Form(QWidget* parent) : QDialog(parent) {
    setObjectName("VideoOnline_Form");
    setWindowTitle(U("Текущее видеоизображение"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Panel1 = Named(new QWidget(this), "Panel1");
    auto* panel = new QGridLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    Image_Video = ui::NamedLabel(Panel1, "Image_Video", "");
    Image_Video->setScaledContents(true);
    Image_Video->setMinimumSize(300, 200);
    Image_Video->setStyleSheet("background: black");
    panel->addWidget(Image_Video, 0, 0);
    grid->addWidget(Panel1, 0, 0, 1, 6);
    Box_Channel = Named(new QComboBox(this), "Box_Channel");
    ui::MakeChannelBox(Box_Channel, {U("   Fam"), U("   Hex"), U("   Rox"), U("   Cy5"), U("   Cy5.5")}, 3);
    Num_Expo = Named(new QComboBox(this), "Num_Expo");
    Num_Expo->addItems({"1", "2", "3", "4"});
    Num_Expo->setToolTip(U("Номер экспозиции"));
    View_Mask = ui::NamedCheckBox(this, "View_Mask", "маска");
    Label1 = ui::NamedLabel(this, "Label1", "Экспозиция:");
    Label2 = ui::NamedLabel(this, "Label2", "");
    Manual_createImage = ui::NamedCheckBox(this, "Manual_createImage", "Считывать текущее видеоизображение");
    grid->addWidget(Box_Channel, 1, 0);
    grid->addWidget(Num_Expo, 1, 1);
    grid->addWidget(View_Mask, 1, 2);
    grid->addWidget(Label1, 1, 3);
    grid->addWidget(Label2, 1, 4);
    grid->addWidget(Manual_createImage, 2, 0, 1, 6);
    // Disabled until the frame box is ticked; Manual_createImageClick switches the same five
    // widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{Box_Channel, View_Mask, Label1, Label2, Num_Expo}) w->setEnabled(false);
    connect(Box_Channel, qOverload<int>(&QComboBox::activated), this, &TVideoOnline_Form::Box_ChannelCloseUp);
    connect(Num_Expo, qOverload<int>(&QComboBox::activated), this, &TVideoOnline_Form::Num_ExpoCloseUp);
    // clicked reports user actions only, so the setChecked in hideEvent causes no redraw; toggled
    // on the frame box also reports changes made by code.
    connect(View_Mask, &QCheckBox::clicked, this, &TVideoOnline_Form::View_MaskClick);
    connect(Manual_createImage, &QCheckBox::toggled, this, &TVideoOnline_Form::Manual_createImageClick);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TVideoOnline_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const bool v4 = Link && Link->State().OpticsV4;
    resize(v4 ? QSize(659, 594) : QSize(409, 406));
    const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
    if (!caption.isEmpty()) setWindowTitle(caption);
    ShowFrame();
}

// Clears the mask so that the next opening starts with the plain picture. The frame box is left
// alone, so framesWanted_ keeps its value while the window is hidden.
void TVideoOnline_Form::hideEvent(QHideEvent* event) {
    View_Mask->setChecked(false);
    QDialog::hideEvent(event);
}

void TVideoOnline_Form::Box_ChannelCloseUp() {
    Panel1->setFocus();
    ShowFrame();
}

void TVideoOnline_Form::Num_ExpoCloseUp() {
    Panel1->setFocus();
    ShowFrame();
}

void TVideoOnline_Form::View_MaskClick() { ShowFrame(); }

void TVideoOnline_Form::Manual_createImageClick() {
    const bool on = Manual_createImage->isChecked();
    framesWanted_ = on;
    std::string answer;
    if (Link) Link->SendDeviceCommand(std::string("FMODE ") + (on ? "1" : "0"), answer, kTargetOptics);
    for (QWidget* w : std::initializer_list<QWidget*>{Box_Channel, View_Mask, Label1, Label2, Num_Expo}) w->setEnabled(on);
    // The frame is read here only while the frame thread waits; an empty callback counts as
    // waiting.
    if (on && Link && (!ManualThreadWaiting || ManualThreadWaiting())) {
        // One frame taken and dropped: the camera starts from a fresh picture.
        std::vector<std::uint8_t> frame(FrameTransferBytes(Link->State().OpticsV4));
        ReadFrameTransfer(*Link, frame);
    }
}

void TVideoOnline_Form::ShowFrame() {
    const int e = std::max(Num_Expo->currentIndex(), 0);
    const int c = std::max(Box_Channel->currentIndex(), 0);
    // The slot must match the store's layout: the second exposure (e = 1) and the fourth channel
    // (c = 3) give slot 5 * 1 + 3 = 8.
    const std::optional<FrameImage> frame = Frame ? Frame(FrameSlot(e, c)) : std::nullopt;
    const bool v4 = Link && Link->State().OpticsV4;
    QImage image;
    if (frame) image = v4 ? ui::FrameToBitmap640x480(*frame) : ui::FrameToBitmap752x292(*frame);
    // Covers both a missing frame and a conversion that gave no image. The black picture has the
    // size of a real frame, so the scaling and the mask below work unchanged.
    if (image.isNull()) {
        image = QImage(v4 ? 640 : 752, v4 ? 480 : 292, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    if (e < 4 && c < 5) Label2->setText(QString::number(Optics().OpticalChannelTable.Exposure[e][c]));
    // The picture is shown as wide as the window's image (the 752-column frame narrowed by
    // 1.93), the mask drawn on it in those pixels.
    const double scale = v4 ? 1.0 : 1.93;
    // Only the width shrinks: 752 / 1.93 = 389.6, cut to 389 columns, while the 292 rows stay.
    // DrawMask therefore divides x by the scale and leaves y alone.
    image = image.scaled(static_cast<int>(image.width() / scale), image.height());
    if (View_Mask->isChecked()) DrawMask(image, scale);
    shown_ = image;
    Image_Video->setPixmap(QPixmap::fromImage(image));
}

// Draws on the already narrowed image, so s must be the scale used for that narrowing. The
// channel's offset shifts every ellipse alike.
void TVideoOnline_Form::DrawMask(QImage& image, double s) {
    const OpticsTables& t = Optics();
    const int c = std::clamp(Box_Channel->currentIndex(), 0, 4);
    const int dx = t.OpticalChannelTable.Offset[c][0], dy = t.OpticalChannelTable.Offset[c][1];
    const int h = image.height();
    QPainter p(&image);
    p.setPen(QPen(Qt::red, 1));
    p.setBrush(Qt::NoBrush);
    const int tubes = std::min(MainForm().TubeCount, static_cast<int>(t.WellCoordinates.size()));
    for (int w = 0; w < tubes; ++w) {
        const WellPoint& wp = t.WellCoordinates[static_cast<std::size_t>(w)];
        // With X = 193, Rx = 10, dx = 0 and s = 1.93 the edges are 183 / 1.93, cut to 94, and 203
        // / 1.93, cut to 105.
        const int left = static_cast<int>((wp.X - t.Rx + dx) / s), right = static_cast<int>((wp.X + t.Rx + dx) / s);
        // Well y grows upwards and picture y downwards, hence the subtraction from h. With h =
        // 292, Y = 100, Ry = 10 and dy = 0, top is 202 and bottom 182, so min and max below put
        // the rectangle's corners in order.
        const int top = h - (wp.Y - t.Ry + dy), bottom = h - (wp.Y + t.Ry + dy);
        p.drawEllipse(QRect(QPoint(left, std::min(top, bottom)), QPoint(right, std::max(top, bottom))));
    }
}

}  // namespace lumora
