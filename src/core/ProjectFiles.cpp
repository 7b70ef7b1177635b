/*
 * Reading goes from a path to an opened regular file, then through the device overload to
 * ReadProject, which fills the project. Saving runs inside the callback given to SafeSave, where
 * MaySave is asked before WriteProject writes anything. Each failure comes back as an Outcome.
 */
#include "ProjectFiles.h"

#include "files/SafeSave.h"
#include "files/WholeFile.h"
#include "projectfile/ProjectFile.h"

#include <QFile>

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
    return ReadProject(device, project, progress, options);
}

// Too few stages is reported before a missing picture. Positions count from 0 but the message from
// 1, so position 2 reads as stage 3.
Outcome MaySave(const Project& project) {
    if (project.Stages.size() < Project::kMinStagesToSave)
        return Outcome::Failed(
            Failure::TooFewStages,
            QStringLiteral("a project needs at least two stages to be saved (it has %1)")
                .arg(project.Stages.size()));
    // The writer would stop at this stage's picture chunk.
    if (const int at = project.FirstStageWithoutPicture(); at >= 0)
        return Outcome::Failed(
            Failure::StageWithoutPicture,
            QStringLiteral("stage %1 has no picture, so the project cannot be saved").arg(at + 1));
    return {};
}

Outcome Save(const QString& path, const Project& project, std::array<uint8_t, 2>* writtenKey) {
    // The callback returns only true or false, so the reason for a refusal gets out through this
    // variable.
    Outcome refusal;
    std::array<uint8_t, 2> key{};
    const Outcome saved = SafeSave::Write(path, [&](QIODevice& device) {
        refusal = MaySave(project);
        if (!refusal)
            return false;
        return WriteProject(device, project, &key).Ok();
    });
    if (!refusal)
        return refusal;
    // Copied only on success, so a failed save leaves the caller's key as it was.
    if (saved && writtenKey)
        *writtenKey = key;
    return saved;
}

} // namespace ProjectFiles
