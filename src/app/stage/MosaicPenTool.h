#pragma once

#include "Rect.h"
#include "app/stage/StageTool.h"
#include "stage/MosaicMask.h"

class ProjectDocument;
class Stage;

// "モザイクの編集": a round pen that paints mosaic with the left button and erases it with the
// right one, one disc where the pointer is at the press and at every move.
class MosaicPenTool : public StageTool {
public:
    enum class Stroke { None, Painting, Erasing };

    MosaicPenTool(ProjectDocument& document, const Stage& stage, ToolHost& host);

    void Press(MouseButton button, const QPoint& at) override;
    void Move(const QPoint& at) override;
    void Release(const QPoint& at) override;
    void Cancel() override;
    bool Busy() const override { return stroke_ != Stroke::None; }

    Stroke GetStroke() const { return stroke_; }

private:
    void PaintDisc(const QPoint& at);
    // Ends the stroke as one step: the bytes of the rows and byte columns it touched.
    void EndStroke();

    ProjectDocument& document_;
    const Stage& stage_;
    ToolHost& host_;
    Stroke stroke_ = Stroke::None;
    MosaicMask before_; // the mask as the stroke found it, while it lasts
    Rect touched_;
};
