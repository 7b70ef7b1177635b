#include "app/stage/MosaicPenTool.h"

#include "stage/Stage.h"

#include <algorithm>

MosaicPenTool::MosaicPenTool(Stage& stage, ToolHost& host) : stage_(stage), host_(host) {}

Dirty MosaicPenTool::Press(MouseButton button, const QPoint& at) {
    stroke_ = button == MouseButton::Left ? Stroke::Painting : Stroke::Erasing;
    before_ = stage_.Mask();
    touched_ = {};
    return PaintDisc(at);
}

Dirty MosaicPenTool::Move(const QPoint& at) {
    // Each move paints one disc where the pointer is; successive positions are not joined.
    if (stroke_ == Stroke::None)
        return {};
    return PaintDisc(at);
}

Dirty MosaicPenTool::Release(const QPoint&) {
    EndStroke();
    return {};
}

Dirty MosaicPenTool::Cancel() {
    EndStroke();
    return {};
}

void MosaicPenTool::EndStroke() {
    if (stroke_ == Stroke::None)
        return;
    stroke_ = Stroke::None;
    const MosaicMask& mask = stage_.Mask();
    const Rect area = touched_.Intersected({0, 0, mask.Width(), mask.Height()});
    if (!area.IsEmpty()) {
        const Rect block{area.left / 8 * 8, area.top,
                         std::min((area.right + 7) / 8 * 8, mask.Width()), area.bottom};
        QByteArray before = before_.CopyBlock(block);
        QByteArray after = mask.CopyBlock(block);
        if (before != after)
            host_.Record(MosaicEdit(block, std::move(before), std::move(after)));
    }
    before_ = MosaicMask();
}

Dirty MosaicPenTool::PaintDisc(const QPoint& at) {
    const int r = host_.PenRadius();
    const int x = at.x(), y = at.y();
    const Rect box{x - r, y - r, x + r, y + r};
    stage_.PaintMosaic(box, stroke_ == Stroke::Painting);
    touched_ = touched_.United(box);
    // The disc's box grown by one to the right and bottom.
    return Rect{x - r, y - r, x + r + 1, y + r + 1};
}
