/*
 * Paints or erases mosaic discs along a pointer stroke and records the whole stroke as one step.
 * Press copies the mask, each disc widens the touched area, and the end of the stroke compares
 * that area in the copy and in the present mask.
 */
#include "app/stage/MosaicPenTool.h"

#include "ProjectDocument.h"
#include "stage/PenDisc.h"
#include "stage/Stage.h"

#include <algorithm>

MosaicPenTool::MosaicPenTool(ProjectDocument& document, const Stage& stage, ToolHost& host)
    : document_(document), stage_(stage), host_(host) {}

void MosaicPenTool::Press(MouseButton button, const QPoint& at) {
    stroke_ = button == MouseButton::Left ? Stroke::Painting : Stroke::Erasing;
    // Has to be copied before the first disc changes the mask.
    before_ = stage_.Mask();
    touched_ = {};
    PaintDisc(at);
}

void MosaicPenTool::Move(const QPoint& at) {
    // Each move paints one disc where the pointer is; successive positions are not joined.
    if (stroke_ != Stroke::None)
        PaintDisc(at);
}

void MosaicPenTool::Release(const QPoint&) {
    EndStroke();
}

void MosaicPenTool::Cancel() {
    EndStroke();
}

void MosaicPenTool::EndStroke() {
    if (stroke_ == Stroke::None)
        return;
    stroke_ = Stroke::None;
    const MosaicMask& mask = stage_.Mask();
    const Rect area = touched_.Intersected({0, 0, mask.Width(), mask.Height()});
    std::unique_ptr<StageEdit> step;
    if (!area.IsEmpty()) {
        // Columns widen to multiples of 8, the right one capped at the mask's width: 13 to 21
        // becomes 8 to 24, or 8 to 20 in a mask 20 wide.
        const Rect block{area.left / 8 * 8, area.top,
                         std::min((area.right + 7) / 8 * 8, mask.Width()), area.bottom};
        QByteArray before = before_.CopyBlock(block);
        QByteArray after = mask.CopyBlock(block);
        if (before != after)
            step = MosaicEdit(block, std::move(before), std::move(after));
    }
    document_.Record(stage_, std::move(step));
    before_ = MosaicMask();
}

void MosaicPenTool::PaintDisc(const QPoint& at) {
    const Rect box = PenDisc::Box(at.x(), at.y(), host_.PenRadius());
    document_.PaintMosaic(stage_, box, stroke_ == Stroke::Painting);
    touched_ = touched_.United(box);
}
