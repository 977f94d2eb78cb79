// The on-line frame view (TVideoOnline_Form): the camera frame that the run's frame thread
// took last for a chosen channel and exposure, optionally with the measuring ellipses, and
// the box that has the instrument keep these frames during the run.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <atomic>
#include <functional>
#include <optional>

#include "optics/frame_image.h"

namespace lumora {

class InstrumentLink;

class TVideoOnline_Form : public QDialog {
    Q_OBJECT
public:
    explicit TVideoOnline_Form(QWidget* parent = nullptr);

    // What the window reads: the instrument, the frame kept for a store slot (exposure e and
    // channel c share slot 5 e + c with the frame thread's store), and whether that thread is
    // waiting.
    InstrumentLink* Link = nullptr;
    std::function<std::optional<FrameImage>(int slot)> Frame;
    std::function<bool()> ManualThreadWaiting;

    QWidget* Panel1;
    QLabel* Image_Video;
    QComboBox *Box_Channel, *Num_Expo;
    QCheckBox *View_Mask, *Manual_createImage;
    QLabel *Label1, *Label2;

    // The box's state, read by the polling thread (a plain read of a flag).
    bool FramesWanted() const { return framesWanted_; }

    // The frame store's slot for an exposure number and channel.
    static int FrameSlot(int exposure, int channel) { return 5 * exposure + channel; }

    void Box_ChannelCloseUp();
    void Num_ExpoCloseUp();
    void View_MaskClick();
    void Manual_createImageClick();
    void ShowFrame();
    // The picture last shown (tests and screenshots).
    const QImage& Shown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void DrawMask(QImage& image, double scale);
    std::atomic<bool> framesWanted_{false};
    QImage shown_;
};

}  // namespace lumora
