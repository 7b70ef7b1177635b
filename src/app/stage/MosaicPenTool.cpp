#include "stage/MosaicPenTool.h"

#include "stage/Stage.h"

MosaicPenTool::MosaicPenTool(Stage& stage, ToolHost& host) : stage_(stage), host_(host) {}

Dirty MosaicPenTool::Press(MouseButton button, const QPoint& at) {
    stroke_ = button == MouseButton::Left ? Stroke::Painting : Stroke::Erasing;
    return PaintDisc(at);
}

Dirty MosaicPenTool::Move(const QPoint& at) {
    // Each move paints one disc where the pointer is; successive positions are not joined.
    if (stroke_ == Stroke::None)
        return {};
    return PaintDisc(at);
}

Dirty MosaicPenTool::Release(const QPoint&) {
    stroke_ = Stroke::None;
    return {};
}

Dirty MosaicPenTool::Cancel() {
    stroke_ = Stroke::None;
    return {};
}

Dirty MosaicPenTool::PaintDisc(const QPoint& at) {
    const int r = host_.PenRadius();
    const int x = at.x(), y = at.y();
    stage_.Mask().PaintDisc({x - r, y - r, x + r, y + r}, stroke_ == Stroke::Painting);
    // The disc's box grown by one to the right and bottom.
    return Rect{x - r, y - r, x + r + 1, y + r + 1};
}
