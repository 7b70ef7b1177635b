#include "recovery/RecoveryLock.h"

#include "files/NativePath.h"
#include "files/PrivateFolder.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<RecoveryLock> RecoveryLock::Take(const PrivateFolder& folder,
                                                 const QString& name) {
    // Another start may remove the file between its opening here and the lock; then the lock
    // taken is of a file no one sees, and the name is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = folder.OpenFile(name, O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return nullptr;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        const int named = folder.OpenFile(name, O_PATH);
        struct stat held {}, there {};
        const bool same = named >= 0 && ::fstat(fd, &held) == 0 && ::fstat(named, &there) == 0 &&
                          held.st_dev == there.st_dev && held.st_ino == there.st_ino;
        if (named >= 0)
            ::close(named);
        if (!same) {
            ::close(fd);
            continue;
        }
        const QByteArray about = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                 QCoreApplication::applicationName().toUtf8() + '\n' +
                                 QSysInfo::machineHostName().toUtf8() + '\n';
        const bool noted = ::ftruncate(fd, 0) == 0 &&
                           ::pwrite(fd, about.constData(), size_t(about.size()), 0) ==
                               ssize_t(about.size());
        Q_UNUSED(noted) // only for people looking: the lock holds without it
        const int folderFd = ::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
        if (folderFd < 0) {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<RecoveryLock>(
            new RecoveryLock(folderFd, NativePath::ToBytes(name), fd));
    }
    return nullptr;
}

RecoveryLock::RecoveryLock(int folder, const QByteArray& name, int fd)
    : folder_(folder), name_(name), fd_(fd) {}

RecoveryLock::~RecoveryLock() {
    // Removed while still held, so no other start takes a lock of a file about to go.
    ::unlinkat(folder_, name_.constData(), 0);
    ::close(fd_);
    ::close(folder_);
}
