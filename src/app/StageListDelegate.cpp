#include "StageListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

StageListDelegate::StageListDelegate(ThumbnailSource source, QObject* parent)
    : QStyledItemDelegate(parent), source_(std::move(source)) {}

void StageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QImage* thumb = source_(index.row());
    if (!thumb)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->drawImage(option.rect.topLeft() + QPoint(kThumbInset, kThumbInset), *thumb);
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
