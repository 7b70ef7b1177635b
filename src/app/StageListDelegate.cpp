/*
 * Paints one row of the stage list from the model's data: background, thumbnail, row number and,
 * on the focused row, a focus frame. On a screen with more than one pixel per point, Thumbnail
 * asks the model for the whole picture and scales that instead. The number's place is computed
 * from the same inset and thumbnail size as the picture's.
 */
#include "app/StageListDelegate.h"

#include "app/StageListModel.h"
#include "stage/Stage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

void StageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant decoration = index.data(Qt::DecorationRole);
    // A row whose decoration is no image stays unpainted, background included.
    if (!decoration.canConvert<QImage>())
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->drawImage(option.rect.topLeft() + QPoint(kThumbInset, kThumbInset),
                       Thumbnail(index, decoration.value<QImage>(), painter->device()));
    // Keeps the number's font and pen from carrying over to what the same painter draws next.
    painter->save();
    painter->setFont(NumberFont(option.font));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(NumberArea(option.rect), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::number(index.row() + 1));
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base part is copied, which brings the item's rectangle, state and palette; the
        // background colour is not in it and is set next.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = selected ? option.palette.color(QPalette::Highlight)
                                         : option.palette.color(QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QImage StageListDelegate::Thumbnail(const QModelIndex& index, const QImage& thumbnail,
                                    const QPaintDevice* device) {
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    if (ratio <= 1.0)
        return thumbnail;
    // Made again from the picture at the screen's pixels, so that it is as sharp as at 1:1
    // instead of the 80-pixel one enlarged.
    const QImage picture = index.data(StageListModel::PictureRole).value<QImage>();
    if (picture.isNull())
        return thumbnail;
    QImage sharp = Stage::MakeThumbnail(picture, qRound(Stage::kThumbSize * ratio));
    if (sharp.isNull())
        return thumbnail;
    // Makes the larger image take up the same room: at ratio 1.5 an 80-point thumbnail has 120
    // pixels and is still drawn 80 points wide.
    sharp.setDevicePixelRatio(ratio);
    return sharp;
}

QRect StageListDelegate::NumberArea(const QRect& item) {
    const int left = item.left() + kThumbInset + Stage::kThumbSize + 2 * kThumbInset;
    // right() is the last pixel inside, hence the + 1. For an item 200 wide at 0 and an 80-pixel
    // thumbnail, left is 86 and the width 200 - 86 - 2 = 112; a too narrow item gives 0.
    return QRect(left, item.top(), qMax(0, item.right() + 1 - left - kThumbInset), item.height());
}

QFont StageListDelegate::NumberFont(const QFont& listFont) {
    // Larger and bold, so that it reads at a glance beside the picture; 65535 still fits.
    QFont font = listFont;
    font.setPixelSize(18);
    font.setBold(true);
    return font;
}

QSize StageListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kItemHeight};
}
