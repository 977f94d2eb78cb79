// The grey pictures of camera frames (FrameToBitmap752x292, FrameToBitmap640x480) as images of
// 32 bits per pixel, and what a form shows while it takes a picture.
#pragma once

#include <QImage>
#include <QProgressBar>

#include <functional>

#include "optics/frame_image.h"

namespace lumora::ui {

QImage FrameToBitmap752x292(const FrameImage& frame);
QImage FrameToBitmap640x480(const FrameImage& frame);
// The one of the two that fits the frame's size (an empty image for an empty frame), with the
// contrast of FrameGreyPixels.
QImage FrameToBitmap(const FrameImage& frame, int contrast = 0);

// The hooks of a form's picture: its warning about a late drive before the picture (which then
// goes on), its camera sound, and its progress bar counting 200 per poll of the frame-ready
// status up to its maximum.
PictureHooks FormPictureHooks(QProgressBar* progress, std::function<void()> lateDrive, std::function<void()> cameraSound);

}  // namespace lumora::ui
