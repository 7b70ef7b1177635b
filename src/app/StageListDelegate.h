#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

// Draws a stage list item: its background (the selection colour when selected), the row's
// thumbnail 2 pixels in from the item's top-left corner and the stage's number in the room
// right of it, so that the list stays as wide as it was. The item text is never drawn.
class StageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 84;
    static constexpr int kThumbInset = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the stage's number is drawn in an item's rectangle: right of the thumbnail.
    static QRect NumberArea(const QRect& item);
    // The font of the number, from the list's.
    static QFont NumberFont(const QFont& listFont);

    // The thumbnail drawn for the item on device: the stage's own at one device pixel per point,
    // else one made from its picture at the device's pixels.
    static QImage Thumbnail(const QModelIndex& index, const QImage& thumbnail,
                            const QPaintDevice* device);
};
