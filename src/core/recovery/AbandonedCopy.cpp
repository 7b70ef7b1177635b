#include "recovery/AbandonedCopy.h"

#include "files/SystemReason.h"
#include "recovery/RecoveryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using Failure = Outcome::Failure;

Outcome Failed(const QString& what, const QString& why) {
    return Outcome::Failed(Failure::WriteFailed, QStringLiteral("%1: %2").arg(what, why), -1, why);
}

Outcome Remove(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return {};
    return Failed(QStringLiteral("cannot remove %1").arg(path), file.errorString());
}

// Over whatever was set aside under that name before.
Outcome RenameAside(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    const QString aside = RecoveryFolder::SetAsideName(path);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        return {};
    return Failed(QStringLiteral("cannot rename %1 to %2").arg(path, aside),
                  SystemReason());
}

// QLockFile takes over the lock of a process gone from this host. A lock it cannot read (a power
// loss can leave it empty) or one of another host name (the machine was renamed since) it leaves
// alone however old; such a lock is taken over when no process holds it open.
std::unique_ptr<QLockFile> TakeLockOfCopy(const QString& folder, const QString& id) {
    auto lock = RecoveryFolder::Lock(folder, id);
    if (lock->tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host, app;
    if (lock->getLockInfo(&pid, &host, &app) && host == QSysInfo::machineHostName())
        return nullptr;
    if (!lock->removeStaleLockFile() || !lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

std::vector<AbandonedCopy> AbandonedCopy::FindIn(const QString& folder) {
    std::vector<AbandonedCopy> found;
    const QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString& name : dir.entryList({QStringLiteral("*.zmk")}, files)) {
        const QString id = RecoveryFolder::IdOfCopy(name);
        if (id.isEmpty())
            continue;
        auto lock = TakeLockOfCopy(folder, id);
        if (!lock)
            continue;
        // Its editor may have ended normally since the folder was listed.
        if (!QFileInfo(RecoveryFolder::CopyFile(folder, id)).isFile()) {
            lock->unlock();
            continue;
        }
        found.push_back(AbandonedCopy(folder, id, std::move(lock)));
    }
    // Only plain taking here: an editor just started may not have written its lock yet.
    for (const QString& name : dir.entryList({QStringLiteral("*.lock")}, files)) {
        const QString id = RecoveryFolder::IdOfLock(name);
        if (id.isEmpty() || QFileInfo::exists(RecoveryFolder::CopyFile(folder, id)))
            continue;
        auto lock = RecoveryFolder::Lock(folder, id);
        if (!lock->tryLock(0))
            continue;
        Remove(RecoveryFolder::PathFile(folder, id));
        lock->unlock();
    }
    std::sort(found.begin(), found.end(), [](const AbandonedCopy& a, const AbandonedCopy& b) {
        return a.writtenAt_ > b.writtenAt_;
    });
    return found;
}

AbandonedCopy::AbandonedCopy(const QString& folder, const QString& id,
                             std::unique_ptr<QLockFile> lock)
    : copyPath_(RecoveryFolder::CopyFile(folder, id)),
      pathFile_(RecoveryFolder::PathFile(folder, id)),
      originalPath_(RecoveryFolder::ReadOriginalPath(pathFile_)),
      writtenAt_(QFileInfo(copyPath_).lastModified()), lock_(std::move(lock)) {}

AbandonedCopy::AbandonedCopy(AbandonedCopy&&) noexcept = default;
AbandonedCopy& AbandonedCopy::operator=(AbandonedCopy&&) noexcept = default;

AbandonedCopy::~AbandonedCopy() {
    Release();
}

void AbandonedCopy::Release() {
    if (lock_)
        lock_->unlock();
    lock_.reset();
}

Outcome AbandonedCopy::Delete() {
    if (!lock_)
        return {};
    const Outcome copy = Remove(copyPath_);
    const Outcome path = Remove(pathFile_);
    Release();
    return !copy ? copy : path;
}

Outcome AbandonedCopy::SetAside() {
    if (!lock_)
        return {};
    const Outcome copy = RenameAside(copyPath_);
    const Outcome path = RenameAside(pathFile_);
    Release();
    return !copy ? copy : path;
}
