#pragma once

#include "app/stage/StageTool.h"

// A window stand-in for timing the tools: a fixed pen, no popup, no dialog, no pointer.
class QuietToolHost : public ToolHost {
public:
    explicit QuietToolHost(int penRadius = 10) : penRadius_(penRadius) {}
    int PenRadius() const override { return penRadius_; }
    std::optional<ActionCommand> ChooseCommand(const QPoint&) override { return std::nullopt; }
    QByteArray AskText(const QByteArray& text) override { return text; }
    void SetPointerShape(Qt::CursorShape) override {}

private:
    int penRadius_;
};
