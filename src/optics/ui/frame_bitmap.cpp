/*
 * Turns camera frames into Qt images and builds the callbacks that tie picture taking to a form's
 * progress bar, warning and sound.
 */
#include "optics/ui/frame_bitmap.h"

#include <algorithm>
#include <cstring>

namespace lumora::ui {

QImage FrameToBitmap(const FrameImage& frame, int contrast) {
    if (frame.Cells.empty() || frame.Rows <= 0 || frame.Columns <= 0) return {};
    const std::vector<std::uint32_t> pixels = FrameGreyPixels(frame, contrast);
    QImage image(frame.Columns, frame.Rows, QImage::Format_RGB32);
    // Copied row by row because QImage decides where each line starts; Format_RGB32 takes 4 bytes
    // per pixel, like the source.
    for (int row = 0; row < frame.Rows; ++row)
        std::memcpy(image.scanLine(row), pixels.data() + static_cast<std::size_t>(row) * frame.Columns,
                    static_cast<std::size_t>(frame.Columns) * 4);
    return image;
}

PictureHooks FormPictureHooks(QProgressBar* progress, std::function<void()> lateDrive, std::function<void()> cameraSound) {
    PictureHooks hooks;
    hooks.DriveNotReady = [lateDrive = std::move(lateDrive)] {
        if (lateDrive) lateDrive();
        return true;
    };
    hooks.CameraSound = std::move(cameraSound);
    // The bar is captured as a plain pointer, so it must outlive the hooks.
    hooks.ReadyPoll = [progress] { progress->setValue(std::min(progress->maximum(), progress->value() + 200)); };
    return hooks;
}

QImage FrameToBitmap752x292(const FrameImage& frame) { return FrameToBitmap(frame); }
QImage FrameToBitmap640x480(const FrameImage& frame) { return FrameToBitmap(frame); }

}  // namespace lumora::ui
