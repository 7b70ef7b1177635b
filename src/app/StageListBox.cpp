#include "StageListBox.h"

#include <QDrag>
#include <QDropEvent>
#include <QCoreApplication>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString kDragFormat = QStringLiteral("application/x-stagewright-stage-list");
}

StageListBox::StageListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click edits the stage, never the item's text.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int StageListBox::SelectedPosition() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void StageListBox::SelectPosition(int position) {
    if (position >= 0 && position < count()) {
        setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

namespace {
// Names this list in this process: another running copy may have a list at the same address.
QByteArray DragTag(const StageListBox* list) {
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(list));
}
} // namespace

QMimeData* StageListBox::CreateDragData() const {
    auto* data = new QMimeData;
    data->setData(kDragFormat, DragTag(this));
    return data;
}

bool StageListBox::IsOwnDrag(const QMimeData* data) const {
    return data && data->hasFormat(kDragFormat) && data->data(kDragFormat) == DragTag(this);
}

void StageListBox::mousePressEvent(QMouseEvent* event) {
    // A press below the last item keeps the selection, so that a double click there still
    // edits the stage that was selected.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void StageListBox::mouseMoveEvent(QMouseEvent* event) {
    // Only the left button drags a stage; moving with another one held does nothing.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void StageListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (indexAt(event->position().toPoint()).isValid())
        QListWidget::mouseDoubleClickEvent(event);
    else
        event->accept();
    // As in any list, only the left button's double click opens the stage.
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void StageListBox::startDrag(Qt::DropActions) {
    // The list moves its stages itself on the drop; the view must not remove anything after it.
    QDrag drag(this);
    drag.setMimeData(CreateDragData());
    drag.exec(Qt::MoveAction, Qt::MoveAction);
}

void StageListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StageListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StageListBox::dropEvent(QDropEvent* event) {
    if (!IsOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit Dropped(event->position().toPoint());
}
