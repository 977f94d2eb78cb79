// The grey pictures of camera frames (FrameToBitmap752x292, FrameToBitmap640x480) as images of
// 32 bits per pixel.
#pragma once

#include <QImage>

#include "optics/frame_image.h"

namespace lumora::ui {

QImage FrameToBitmap752x292(const FrameImage& frame);
QImage FrameToBitmap640x480(const FrameImage& frame);
// The one of the two that fits the frame's size (an empty image for an empty frame), with the
// contrast of FrameGreyPixels.
QImage FrameToBitmap(const FrameImage& frame, int contrast = 0);

}  // namespace lumora::ui
