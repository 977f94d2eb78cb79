/*
 * Measures UTF-8 text by its horizontal advance in the stored font metrics.
 */
#include "shell/ui/qt_text_width.h"

#include <QString>

namespace lumora {

int QtTextWidthMeter::TextWidth(std::string_view text) const {
    return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace lumora
