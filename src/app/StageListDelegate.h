#pragma once

#include <QImage>
#include <QStyledItemDelegate>

// Draws a stage list item: its background (the selection colour when selected) and the row's
// thumbnail 2 pixels in from the item's top-left corner. The item text is never drawn.
class StageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 84;
    static constexpr int kThumbInset = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The thumbnail drawn for the item on device: the stage's own at one device pixel per point,
    // else one made from its picture at the device's pixels.
    static QImage Thumbnail(const QModelIndex& index, const QImage& thumbnail,
                            const QPaintDevice* device);
};
