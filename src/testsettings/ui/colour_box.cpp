/*
 * Paints a bound colour value as a framed button and, on a click, writes the chosen colour back
 * through the same pointer, repaints and emits Changed.
 */
#include "testsettings/ui/colour_box.h"

#include <QColorDialog>
#include <QPainter>

namespace lumora::ui {

std::function<std::optional<int32_t>(int32_t current)> ChooseColour;

// Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ColourOfValue(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t ValueOfColour(const QColor& c) {
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                                (static_cast<uint32_t>(c.blue()) << 16));
}

ColourBox::ColourBox(QWidget* parent, const char* name) : QPushButton(parent) {
    setObjectName(name);
    setMinimumSize(90, 24);
    connect(this, &QPushButton::clicked, this, &ColourBox::Choose);
}

// Keeps the pointer itself, so the value must outlive the binding. With null the box shows the
// palette's button colour and ignores clicks.
void ColourBox::Bind(int32_t* slot) {
    slot_ = slot;
    update();
}

void ColourBox::Choose() {
    if (!slot_) return;
    std::optional<int32_t> chosen;
    if (ChooseColour) {
        chosen = ChooseColour(*slot_);
    } else {
        const QColor c = QColorDialog::getColor(ColourOfValue(*slot_), this);
        if (c.isValid()) chosen = ValueOfColour(c);
    }
    if (!chosen) return;
    *slot_ = *chosen;
    update();
    emit Changed();
}

void ColourBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // An outline drawn by drawRect reaches one pixel past the width and height; without the -1 its
    // right and bottom sides would be cut off.
    const QRect r = rect().adjusted(isDown() ? 1 : 0, isDown() ? 1 : 0, -1, -1);
    p.fillRect(r, slot_ ? ColourOfValue(*slot_) : palette().button().color());
    p.setPen(Qt::black);
    p.drawRect(r);
    if (!text_.isEmpty()) p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace lumora::ui
