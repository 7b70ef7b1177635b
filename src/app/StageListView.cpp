#include "app/StageListView.h"

#include "app/StageListModel.h"

#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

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

QStringList StageListView::DraggedPictures(const QMimeData* data, QStringList* others) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg"))
            paths << url.toLocalFile();
        else if (others)
            *others << url.toLocalFile();
    }
    return paths;
}

int StageListView::InsertionAt(QPoint point) const {
    const QModelIndex under = indexAt(point);
    if (!under.isValid())
        return model() ? model()->rowCount() : 0;
    return point.y() < visualRect(under).center().y() ? under.row() : under.row() + 1;
}

int StageListView::MoveTargetAt(QPoint point) const {
    const QModelIndex under = indexAt(point);
    return under.isValid() ? under.row() : -1;
}

QRect StageListView::IndicatorAt(const QMimeData* data, QPoint point) const {
    const int count = model() ? model()->rowCount() : 0;
    // The line lies on the border between two items, over the edge of the first or last one.
    const auto line = [this](int y) { return QRect(0, y - 1, viewport()->width(), 2); };
    const auto before = [&](int row) {
        return row < count ? line(visualRect(model()->index(row, 0)).top())
               : count > 0 ? line(visualRect(model()->index(count - 1, 0)).bottom() + 1)
                           : line(1);
    };
    if (IsOwnDrag(data)) {
        const auto* stages = qobject_cast<const StageListModel*>(model());
        const int from = stages ? stages->DraggedRow(data) : -1;
        const int to = MoveTargetAt(point);
        if (from < 0 || to < 0 || to == from)
            return {};
        // The stage ends where the target is: above it going up, below it going down.
        return before(to > from ? to + 1 : to);
    }
    if (!DraggedPictures(data).isEmpty())
        return before(InsertionAt(point));
    return {};
}

void StageListView::ShowIndicator(const QRect& indicator) {
    if (indicator == dropIndicator_)
        return;
    viewport()->update(dropIndicator_);
    dropIndicator_ = indicator;
    viewport()->update(dropIndicator_);
}

void StageListView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void StageListView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    if (IsOwnDrag(data)) {
        event->acceptProposedAction();
    } else if (!DraggedPictures(data).isEmpty()) {
        // A file manager's files are copied in, never moved away from it.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        ShowIndicator({});
        event->ignore();
        return;
    }
    ShowIndicator(IndicatorAt(data, event->position().toPoint()));
}

void StageListView::dragLeaveEvent(QDragLeaveEvent* event) {
    ShowIndicator({});
    event->accept();
}

void StageListView::dropEvent(QDropEvent* event) {
    ShowIndicator({});
    QStringList others;
    const QStringList pictures = DraggedPictures(event->mimeData(), &others);
    if (model() && !IsOwnDrag(event->mimeData()) && !pictures.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        const int at = InsertionAt(event->position().toPoint());
        // The others are named with the pictures that are refused, not dropped silently.
        emit PicturesDropped(pictures, others, at < model()->rowCount() ? at : -1);
        return;
    }
    if (!IsOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dropped on an item, the stage moves there and stays selected; dropped below the items,
    // nothing moves and nothing stays selected.
    const QModelIndex target = model()->index(MoveTargetAt(event->position().toPoint()), 0);
    model()->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, target);
    SelectPosition(target.isValid() ? target.row() : -1);
}

void StageListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
        emit DeleteRequested();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit OpenRequested();
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void StageListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (dropIndicator_.isNull())
        return;
    QPainter painter(viewport());
    painter.fillRect(dropIndicator_, palette().color(QPalette::Text));
}
