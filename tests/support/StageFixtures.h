#pragma once

#include "Project.h"
#include "projectfile/ProjectFile.h"

#include <QByteArray>
#include <QStringList>

#include <QColor>
#include <memory>

namespace Fixtures {

// A stage holding a flat-coloured JPEG picture of the given size; null when the load failed.
std::unique_ptr<Stage> StageWithPicture(int width, int height, QColor colour = QColor(10, 200, 30));

// Writes the project into memory and reads it back into back (which must be empty).
bool SaveAndReopen(const Project& project, Project& back);

// Writes down every progress call: "begin SIZE", "at POSITION", "end".
class RecordingObserver : public ProgressObserver {
public:
    void Begin(qint64 size) override { calls.push_back(QStringLiteral("begin %1").arg(size)); }
    void Position(qint64 at) override { calls.push_back(QStringLiteral("at %1").arg(at)); }
    void End() override { calls.push_back(QStringLiteral("end")); }
    QStringList calls;
};

// Reads a project from bytes held in memory.
bool ReadBytes(const QByteArray& bytes, Project& project, Outcome* error = nullptr,
               ProgressObserver* progress = nullptr, const ReadOptions& options = {});

} // namespace Fixtures
