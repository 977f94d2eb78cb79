// Text widths measured in a Qt font, for the text-fitting helpers.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "shell/text_fitting.h"

namespace lumora {

class QtTextWidthMeter : public TextWidthMeter {
public:
    explicit QtTextWidthMeter(const QFont& font) : metrics_(font) {}
    explicit QtTextWidthMeter(const QFontMetrics& metrics) : metrics_(metrics) {}
    int TextWidth(std::string_view text) const override;

private:
    QFontMetrics metrics_;
};

}  // namespace lumora
