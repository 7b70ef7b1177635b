#include "app/StageListView.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

StageListView::StageListView(QWidget* parent) : QListView(parent) {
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

int StageListView::SelectedPosition() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void StageListView::SelectPosition(int position) {
    if (model() && position >= 0 && position < model()->rowCount()) {
        selectionModel()->setCurrentIndex(model()->index(position, 0),
                                          QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

bool StageListView::IsOwnDrag(const QMimeData* data) const {
    return model() && model()->canDropMimeData(data, Qt::MoveAction, -1, -1, QModelIndex());
}

void StageListView::mousePressEvent(QMouseEvent* event) {
    // A press below the last item keeps the selection, so that a double click there still
    // edits the stage that was selected.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void StageListView::mouseMoveEvent(QMouseEvent* event) {
    // Only the left button drags a stage; moving with another one held does nothing.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void StageListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (indexAt(event->position().toPoint()).isValid())
        QListView::mouseDoubleClickEvent(event);
    else
        event->accept();
    // As in any list, only the left button's double click opens the stage.
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void StageListView::startDrag(Qt::DropActions) {
    QMimeData* data = model() ? model()->mimeData(selectedIndexes()) : nullptr;
    if (!data)
        return;
    // The model moves the stage on the drop; the view must not remove anything after it.
    QDrag drag(this);
    drag.setMimeData(data);
    drag.exec(Qt::MoveAction, Qt::MoveAction);
}

void StageListView::dragEnterEvent(QDragEnterEvent* event) {
    if (IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StageListView::dragMoveEvent(QDragMoveEvent* event) {
    if (IsOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StageListView::dropEvent(QDropEvent* event) {
    if (!IsOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dropped on an item, the stage moves there and stays selected; dropped below the items,
    // nothing moves and nothing stays selected.
    const QModelIndex target = indexAt(event->position().toPoint());
    model()->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, target);
    SelectPosition(target.isValid() ? target.row() : -1);
}
