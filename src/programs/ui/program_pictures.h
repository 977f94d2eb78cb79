// The small pictures of the program drawings (the main window's ImageList2): measurement,
// melting measurement, dT-normalisation measurement, gradient level, time and temperature step.
#pragma once

#include <QPixmap>

namespace lumora::ui {

inline constexpr int kProgramPictureSize = 16;

// Picture `index` (see the kPicture... numbers of programs/program_drawing.h); an empty
// pixmap for an index without a picture.
QPixmap ProgramPicture(int index);

}  // namespace lumora::ui
