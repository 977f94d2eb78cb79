// The status pictures of the optical channels (the main window's ImageList3: 5 Fam, 6 Hex,
// 13 Rox, 12 Cy5, 7 Cy5.5, 14 an unavailable channel) and the owner-drawn channel lists that
// show them: the entry's picture at its left edge, its text centred, unselected entries black
// on the tooltip colour, entries of inactive channels in silver with picture 14.
#pragma once

#include <QComboBox>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace lumora::ui {

inline constexpr int kChannelPictureSize = 16;
// Picture of ImageList3 for a channel (0 Fam .. 4 Cy5.5), and the picture of a channel the
// run does not measure.
int ChannelPictureIndex(int channel);
inline constexpr int kInactiveChannelPicture = 14;
QPixmap StatusPicture(int index);

class ChannelItemDelegate : public QStyledItemDelegate {
public:
    // `leftPad`: pixels between the entry's left edge and its picture; `active` tells whether
    // a channel is measured (all are when empty).
    ChannelItemDelegate(QObject* parent, int leftPad, std::function<bool(int channel)> active = {});
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int leftPad_;
    std::function<bool(int)> active_;
};

// Fills the box with the five channel entries (texts as given) drawn by a ChannelItemDelegate.
void MakeChannelBox(QComboBox* box, const QStringList& items, int leftPad, std::function<bool(int)> active = {});

}  // namespace lumora::ui
