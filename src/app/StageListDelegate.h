#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <functional>

// Draws a stage list item: its background (the selection colour when selected) and the stage's
// thumbnail 2 pixels in from the item's top-left corner. The item text is never drawn.
class StageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 84;
    static constexpr int kThumbInset = 2;

    // Gives the thumbnail of the stage at a position, or null when there is no such stage.
    using ThumbnailSource = std::function<const QImage*(int position)>;

    StageListDelegate(ThumbnailSource source, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ThumbnailSource source_;
};
