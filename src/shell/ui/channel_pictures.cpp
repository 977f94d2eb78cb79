/*
 * Draws the coloured discs that stand for optical channels and the combo box rows that carry them.
 * MakeChannelBox gives a box a ChannelItemDelegate, which asks its optional predicate whether a
 * row is active, turns the row into a picture index and paints the disc from StatusPicture. The
 * row number is taken as the channel number, so items must be added in channel order.
 */
#include "shell/ui/channel_pictures.h"

#include <QApplication>
#include <QPainter>

namespace lumora::ui {

namespace {

QColor ChannelColor(int index) {
    switch (index) {
        case 5: return QColor(60, 90, 220);    // Fam
        case 6: return QColor(40, 170, 60);    // Hex
        case 13: return QColor(230, 130, 20);  // Rox
        case 12: return QColor(200, 30, 30);   // Cy5
        case 7: return QColor(150, 30, 150);   // Cy5.5
        default: return QColor(192, 192, 192);
    }
}

}  // namespace

int ChannelPictureIndex(int channel) {
    static constexpr int kIndex[5] = {5, 6, 13, 12, 7};
    // Channel 3 gives picture 12; a channel outside 0 to 4 gives 15, which ChannelColor draws in
    // its default silver.
    return channel >= 0 && channel < 5 ? kIndex[channel] : 15;
}

QPixmap StatusPicture(int index) {
    QPixmap pixmap(kChannelPictureSize, kChannelPictureSize);
    // A new pixmap has undefined content, so the area around the disc must be cleared.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = ChannelColor(index);
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // Picture 14 is a silver disc like 15; the white stroke tells them apart.
    if (index == kInactiveChannelPicture) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
    }
    return pixmap;
}

ChannelItemDelegate::ChannelItemDelegate(QObject* parent, int leftPad, std::function<bool(int)> active)
    : QStyledItemDelegate(parent), leftPad_(leftPad), active_(std::move(active)) {}

void ChannelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int channel = index.row();
    const bool active = !active_ || active_(channel);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // An inactive row keeps its plain background even when selected.
    if (selected && active) {
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.highlightedText().color());
    } else {
        painter->fillRect(option.rect, QColor(255, 255, 225));
        painter->setPen(active ? Qt::black : QColor(192, 192, 192));
    }
    const QPixmap picture = StatusPicture(active ? ChannelPictureIndex(channel) : kInactiveChannelPicture);
    painter->drawPixmap(option.rect.left() + leftPad_, option.rect.top() + (option.rect.height() - picture.height()) / 2,
                        picture);
    painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString().trimmed());
    painter->restore();
}

QSize ChannelItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kChannelPictureSize + 4));
    return size;
}

void MakeChannelBox(QComboBox* box, const QStringList& items, int leftPad, std::function<bool(int)> active) {
    box->clear();
    box->addItems(items);
    // The delegate lives as long as the box, so whatever the predicate captures must too.
    box->setItemDelegate(new ChannelItemDelegate(box, leftPad, std::move(active)));
    box->setCurrentIndex(0);
}

}  // namespace lumora::ui
