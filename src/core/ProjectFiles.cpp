#include "ProjectFiles.h"

#include "StagewrightError.h"
#include "files/SafeSave.h"
#include "files/WholeFile.h"
#include "projectfile/ProjectFile.h"

#include <QFile>

#include <new>

namespace ProjectFiles {

using Failure = Outcome::Failure;

Outcome Open(const QString& path, Project& project, ProgressObserver* progress,
             const ReadOptions& options) {
    QFile file;
    // At once: a FIFO would hang the read, a device would feed it without end.
    if (const Outcome opened = WholeFile::OpenRegular(path, file); !opened)
        return Outcome::Failed(Failure::CannotOpen,
                               QStringLiteral("cannot open it: %1").arg(opened.reason), -1,
                               opened.cause);
    return Open(file, project, progress, options);
}

Outcome Open(QIODevice& device, Project& project, ProgressObserver* progress,
             const ReadOptions& options) {
    Outcome report;
    try {
        if (ReadProject(device, project, progress, &report, options))
            return {};
    } catch (const StagewrightError& e) {
        // The reader has noted the chunk where decoding failed, and the decoder's words.
        return Outcome::Failed(Failure::CorruptPicture, e.Message(), report.offset,
                               report.cause.isEmpty() ? e.Message() : report.cause);
    } catch (const std::bad_alloc&) {
        return Outcome::Failed(Failure::OutOfMemory, QStringLiteral("out of memory"),
                               report.offset);
    }
    report.failure = Failure::Refused;
    if (report.reason.isEmpty())
        report.reason = QStringLiteral("refused");
    return report;
}

Outcome MaySave(const Project& project) {
    switch (project.WhyNotSavable()) {
    case Project::SaveRefusal::None:
        return {};
    case Project::SaveRefusal::TooFewStages:
        return Outcome::Failed(
            Failure::TooFewStages,
            QStringLiteral("a project needs at least two stages to be saved (it has %1)")
                .arg(project.Stages.size()));
    case Project::SaveRefusal::StageWithoutPicture:
        // The writer would stop at this stage's picture chunk.
        return Outcome::Failed(
            Failure::StageWithoutPicture,
            QStringLiteral("stage %1 has no picture, so the project cannot be saved")
                .arg(project.FirstStageWithoutPicture() + 1));
    }
    return {};
}

Outcome Save(const QString& path, const Project& project, std::array<uint8_t, 2>* writtenKey) {
    Outcome refusal;
    std::array<uint8_t, 2> key{};
    const Outcome saved = SafeSave::Write(path, [&](QIODevice& device) {
        refusal = MaySave(project);
        if (!refusal)
            return false;
        const auto written = WriteProject(device, project);
        if (written)
            key = *written;
        return written.has_value();
    });
    if (!refusal)
        return refusal;
    if (saved && writtenKey)
        *writtenKey = key;
    return saved;
}

} // namespace ProjectFiles
