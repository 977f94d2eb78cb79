// Pictures and colours of the protocol frame: the icons of tube types, channel roles and
// channel headers by their image-list index, the colours of the plate picture's channels and
// the grids' shading.
#pragma once

#include <QColor>
#include <QPixmap>

namespace lumora::ui {

// The icon of an image-list index (tube types 0, 1, 7, 8, 18, 19; roles 13, 14, 15, 20; channel
// headers 5, 6, 17, 12, 11, inactive 21), 16 x 16 pixels; a null pixmap for other indexes.
QPixmap ProtocolIcon(int index);

// Colour of channel c (0..4) on the plate picture; index 5 white.
QColor PlateChannelColor(int channel);

inline const QColor kSelectionColor(128, 128, 192);
inline const QColor kCurrentRowColor(255, 143, 32);
inline const QColor kUnusedRowColor(214, 214, 214);
inline const QColor kInfoColor(255, 255, 225);  // the system's info-tip background

}  // namespace lumora::ui
