#include "SafeSave.h"

#include "files/NativePath.h"
#include "files/RawNameSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Stands between a writer and the save file. A write that the system accepts only in part (a
// file-size limit, a disk filling up) is tried again for the rest, so that the second attempt
// fails outright and the file learns the system's reason; QSaveFile on its own takes a short
// write without a word, and even commits a file cut short while flushing its buffer.
class SaveDevice : public QIODevice {
public:
    explicit SaveDevice(QSaveFile& file) : file_(file) {}

    // Writes what is still held back; false when the file would not take all of it.
    bool Flush() {
        const bool ok = WriteFully(buffer_.constData(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool seek(qint64 pos) override {
        return Flush() && file_.seek(pos) && QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override {
        if (buffer_.size() + len > kHoldBack && !Flush())
            return -1;
        if (len >= kHoldBack)
            return WriteFully(data, len) ? len : -1;
        buffer_.append(data, qsizetype(len));
        return len;
    }

private:
    static constexpr qint64 kHoldBack = 64 * 1024;

    bool WriteFully(const char* data, qint64 len) {
        while (len > 0) {
            const qint64 n = file_.write(data, len);
            if (n <= 0)
                return false;
            data += n;
            len -= n;
        }
        return true;
    }

    QSaveFile& file_;
    QByteArray buffer_;
};

// Brings the file's bytes to the disk. A file system that cannot sync at all has nothing better
// to offer and passes.
bool SyncData(int fd, QString& reason) {
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINVAL || errno == EROFS)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// The rename that commit made lives in the folder's entries; until they reach the disk a power
// loss may bring the old file back.
bool SyncFolderOf(const QString& path, QString& reason) {
    // QSaveFile replaces the target of a symbolic link, so that is the folder to sync.
    const QString folder = QFileInfo(NativePath::Canonical(path)).absolutePath();
    const int fd =
        ::open(NativePath::ToBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Some file systems cannot sync a folder at all; they have nothing better to offer.
    const bool synced = rc == 0 || errno == EINVAL || errno == EROFS;
    if (!synced)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return synced;
}

} // namespace

Outcome SafeSave::Write(const QString& path, const std::function<bool(QIODevice&)>& write,
                        Access access) {
    using Failure = Outcome::Failure;
    if (NativePath::HasRawBytes(path))
        return RawNameSave::Write(path, write, access);
    const auto writeFailed = [&](const QString& why) {
        return Outcome::Failed(Failure::WriteFailed,
                               why.isEmpty()
                                   ? QStringLiteral("writing %1 failed").arg(path)
                                   : QStringLiteral("writing %1 failed: %2").arg(path, why),
                               -1, why);
    };
    if (QFileInfo(path).isDir())
        return Outcome::Failed(Failure::IsDirectory, QStringLiteral("%1 is a directory").arg(path));
    QSaveFile file(path);
    // Unbuffered: SaveDevice holds the bytes back itself and sees every failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = file.errorString();
        return Outcome::Failed(Failure::CannotCreate,
                               QStringLiteral("cannot create %1: %2").arg(path, why), -1, why);
    }
    // On the open temporary file, so no byte of it is ever readable by others.
    if (access == Access::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Outcome::Failed(Failure::CannotCreate,
                               QStringLiteral("cannot create %1: %2").arg(path, why), -1, why);
    }
    SaveDevice device(file);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    bool written = false;
    try {
        written = write(device) && device.Flush();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    QString why;
    if (!written) {
        // Taken before cancelWriting, which puts its own words in place of the system's.
        why = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.cancelWriting();
        return writeFailed(why);
    }
    // QSaveFile syncs before its rename but ignores a failure; after an EIO the kernel may
    // already have dropped the written pages, and the new file must not replace the old one.
    if (!SyncData(file.handle(), why)) {
        file.cancelWriting();
        return writeFailed(why);
    }
    if (!file.commit())
        return writeFailed(file.errorString());
    if (!SyncFolderOf(path, why))
        return writeFailed(why);
    return {};
}
