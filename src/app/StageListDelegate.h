#pragma once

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
};
