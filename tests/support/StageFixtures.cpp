/*
 * Shortens the common steps of project tests: making a stage with a picture, and sending projects
 * through the real writer and reader by way of a QBuffer instead of a file on disk.
 */
#include "StageFixtures.h"

#include "JpegFixtures.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

namespace Fixtures {

std::unique_ptr<Stage> StageWithPicture(int width, int height, QColor colour) {
    auto stage = std::make_unique<Stage>();
    const QByteArray jpeg = MakeJpeg(width, height, colour);
    if (!stage->LoadPicture(jpeg.constData(), jpeg.size()))
        return nullptr;
    return stage;
}

bool SaveAndReopen(const Project& project, Project& back) {
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    if (!WriteProject(file, project))
        return false;
    // Writing leaves the position at the end, so reading has to start over from 0.
    file.seek(0);
    return ReadProject(file, back).Ok();
}

bool ReadBytes(const QByteArray& bytes, Project& project, Outcome* error,
               ProgressObserver* progress, const ReadOptions& options) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The outcome is handed to error on success too, not just on failure.
    const Outcome read = ReadProject(buffer, project, progress, options);
    if (error)
        *error = read;
    return read.Ok();
}

} // namespace Fixtures
