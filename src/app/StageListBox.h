#pragma once

#include <QListWidget>

class QMimeData;

// The stage list: owner-drawn items, a drag that may only be dropped on the list itself, and a
// double click that counts wherever it lands (also below the last item).
class StageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit StageListBox(QWidget* parent);

    // The selected position, or -1.
    int SelectedPosition() const;
    // Selects the item at position, or nothing when it names no item.
    void SelectPosition(int position);

    // What a drag started from this list carries; only a drop of these data is accepted.
    QMimeData* CreateDragData() const;
    bool IsOwnDrag(const QMimeData* data) const;

signals:
    void DoubleClicked();
    // A drag of this list was dropped at a point of the viewport.
    void Dropped(QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
