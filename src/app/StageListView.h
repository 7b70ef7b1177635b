#pragma once

#include <QListView>

// The stage list: items drawn by StageListDelegate, a drag that may only be dropped on the list
// itself (the model says which drags are its own and moves the stage), and a double click that
// counts wherever it lands (also below the last item).
class StageListView : public QListView {
    Q_OBJECT
public:
    explicit StageListView(QWidget* parent);

    // The selected position, or -1.
    int SelectedPosition() const;
    // Selects the item at position, or nothing when it names no item.
    void SelectPosition(int position);

signals:
    void DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsOwnDrag(const QMimeData* data) const;
};
