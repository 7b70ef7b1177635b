#include "app/StageListDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

void StageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (!decoration.canConvert<QImage>())
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->drawImage(option.rect.topLeft() + QPoint(kThumbInset, kThumbInset),
                       decoration.value<QImage>());
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = selected ? option.palette.color(QPalette::Highlight)
                                         : option.palette.color(QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize StageListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kItemHeight};
}
