#include "recovery/RecoveryFolder.h"

#include "files/NativePath.h"
#include "files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

const QString kCopySuffix = QStringLiteral(".zmk");
const QString kPathSuffix = QStringLiteral(".path");
const QString kLockSuffix = QStringLiteral(".lock");

// A path file holds one path; anything larger is not ours.
constexpr qint64 kMaxPathFileBytes = 64 * 1024;

QString IdOf(const QString& fileName, const QString& suffix) {
    if (fileName.size() <= suffix.size() || !fileName.endsWith(suffix))
        return {};
    return fileName.chopped(suffix.size());
}

} // namespace

QString RecoveryFolder::Default() {
    return For(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

QString RecoveryFolder::For(const QString& xdgStateHome, const QString& home) {
    // XDG asks for a relative value to be ignored.
    const QString state =
        QDir::isAbsolutePath(xdgStateHome) ? xdgStateHome : home + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/stagewright/recovery"));
}

Outcome RecoveryFolder::Make(const QString& folder) {
    const auto failed = [&](const QString& why) {
        return Outcome::Failed(Outcome::Failure::CannotCreate,
                               QStringLiteral("cannot create the folder %1: %2").arg(folder, why),
                               -1, why);
    };
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return failed(QStringLiteral("its parent cannot be made"));
        // Made with its mode, so it is never open to others for a moment.
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return failed(QStringLiteral("it cannot be made"));
    } else if (!info.isDir()) {
        return failed(QStringLiteral("a file has its name"));
    }
    if (!QFile::setPermissions(folder, ownerOnly))
        return failed(QStringLiteral("its mode cannot be set"));
    return {};
}

QString RecoveryFolder::CopyFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(id + kCopySuffix);
}

QString RecoveryFolder::PathFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(id + kPathSuffix);
}

QString RecoveryFolder::LockFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(id + kLockSuffix);
}

QString RecoveryFolder::IdOfCopy(const QString& fileName) {
    return IdOf(fileName, kCopySuffix);
}

QString RecoveryFolder::IdOfLock(const QString& fileName) {
    return IdOf(fileName, kLockSuffix);
}

QString RecoveryFolder::SetAsideName(const QString& path) {
    return path + QStringLiteral(".damaged");
}

std::unique_ptr<QLockFile> RecoveryFolder::Lock(const QString& folder, const QString& id) {
    auto lock = std::make_unique<QLockFile>(LockFile(folder, id));
    // QLockFile would otherwise take over a lock older than 30 s whose owner it cannot see (one
    // on another host sharing the home folder).
    lock->setStaleLockTime(0);
    return lock;
}

QString RecoveryFolder::ReadOriginalPath(const QString& pathFile) {
    QByteArray bytes;
    if (!WholeFile::Read(pathFile, bytes, kMaxPathFileBytes))
        return {};
    return NativePath::FromBytes(bytes);
}

QByteArray RecoveryFolder::OriginalPathBytes(const QString& originalPath) {
    // By its bytes, so the path comes back as it was even when it is not UTF-8.
    return NativePath::ToBytes(originalPath);
}
