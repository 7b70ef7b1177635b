#pragma once

#include <QListView>

// The stage list: items drawn by StageListDelegate, a drag that may only be dropped on the list
// itself (the model says which drags are its own and moves the stage), JPEG files dropped from
// a file manager, and a double click that counts wherever it lands (also below the last item).
// While something is dragged over it, a line shows where the drop will land.
class StageListView : public QListView {
    Q_OBJECT
public:
    explicit StageListView(QWidget* parent);

    // The selected position, or -1.
    int SelectedPosition() const;
    // Selects the item at position, or nothing when it names no item.
    void SelectPosition(int position);
    // Where the line of the drag over the list is drawn, in viewport pixels; null when no drop
    // would land.
    QRect DropIndicator() const { return dropIndicator_; }

signals:
    void DoubleClicked();
    // Enter and Delete on the list.
    void OpenRequested();
    void DeleteRequested();
    // Files dropped from outside, to go before position (-1: after the last stage): the JPEG
    // files by name, and the other files dropped with them, which cannot join.
    void PicturesDropped(const QStringList& paths, const QStringList& others, int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsOwnDrag(const QMimeData* data) const;
    // The JPEG files among what a drag from outside carries, and with others the rest of its
    // local files.
    static QStringList DraggedPictures(const QMimeData* data, QStringList* others = nullptr);
    // Where files dropped at point go: before the item under it when in its upper half, after
    // it otherwise, after the last one below the items.
    int InsertionAt(QPoint point) const;
    // Where a drag of ours dropped at point leaves the stage, or -1 when nothing moves.
    int MoveTargetAt(QPoint point) const;
    // The drop line for a drag at point, or a null rectangle.
    QRect IndicatorAt(const QMimeData* data, QPoint point) const;
    void ShowIndicator(const QRect& indicator);

    QRect dropIndicator_;
};
