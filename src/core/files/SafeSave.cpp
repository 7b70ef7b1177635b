#include "SafeSave.h"

#include "files/NativePath.h"
#include "files/PartsWriter.h"
#include "files/SystemReason.h"

#include <QByteArray>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Stands between a writer and the temporary file. Small writes (chunk heads, short texts) are
// held back and written in large pieces; larger ones (pictures) go straight to the file after
// what is held back, never copied on the way. A write that the system accepts only in part (a file-size limit, a disk filling
// up) is tried again for the rest, so that the second attempt fails outright and the save learns
// the system's reason.
class SaveDevice : public QIODevice, public PartsWriter {
public:
    explicit SaveDevice(int fd) : fd_(fd) {}

    // Writes what is still held back; false when the file would not take all of it.
    bool Flush() {
        const bool ok = WriteFully(buffer_.constData(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool WriteParts(const std::vector<Part>& parts) override {
        std::vector<iovec> all;
        all.reserve(parts.size() + 1);
        all.push_back({buffer_.data(), size_t(buffer_.size())});
        for (const auto& [data, size] : parts)
            all.push_back({const_cast<char*>(data), size_t(size)});
        bool ok = true;
        for (size_t at = 0; ok && at < all.size(); at += kMostParts)
            ok = WriteAll(all.data() + at, int(std::min(kMostParts, all.size() - at)));
        buffer_.clear();
        return ok;
    }

    // The errno of the call that failed, 0 when none did.
    int Error() const { return error_; }

    bool seek(qint64 pos) override {
        if (!Flush())
            return false;
        if (::lseek(fd_, off_t(pos), SEEK_SET) < 0) {
            error_ = errno;
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override {
        if (len >= kStraight) {
            // What is held back goes in the same call: a project file is a small chunk head
            // before each picture's bytes, and here a call into the system costs more than
            // copying a few thousand bytes.
            iovec parts[2] = {{buffer_.data(), size_t(buffer_.size())},
                              {const_cast<char*>(data), size_t(len)}};
            const bool ok = WriteAll(parts, 2);
            buffer_.clear();
            return ok ? len : -1;
        }
        if (buffer_.size() + len > kHoldBack && !Flush())
            return -1;
        buffer_.append(data, qsizetype(len));
        return len;
    }

private:
    static constexpr qint64 kHoldBack = 64 * 1024;
    static constexpr qint64 kStraight = 4 * 1024;
    // What one call takes at most (the system's IOV_MAX).
    static constexpr size_t kMostParts = 1024;

    bool WriteFully(const char* data, qint64 len) {
        iovec part = {const_cast<char*>(data), size_t(len)};
        return WriteAll(&part, 1);
    }

    // Writes every part in order, as many calls as the system needs.
    bool WriteAll(iovec* parts, int count) {
        for (;;) {
            while (count > 0 && parts->iov_len == 0) {
                ++parts;
                --count;
            }
            if (count == 0)
                return true;
            const ssize_t n = ::writev(fd_, parts, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error_ = errno;
                return false;
            }
            // A regular file that takes nothing and gives no reason is full all the same.
            if (n == 0) {
                error_ = ENOSPC;
                return false;
            }
            for (size_t left = size_t(n); left > 0;) {
                const size_t taken = std::min(left, parts->iov_len);
                parts->iov_base = static_cast<char*>(parts->iov_base) + taken;
                parts->iov_len -= taken;
                left -= taken;
                if (parts->iov_len == 0) {
                    ++parts;
                    --count;
                }
            }
        }
    }

    int fd_;
    int error_ = 0;
    QByteArray buffer_;
};

int Retrying(const std::function<int()>& call) {
    int rc;
    do {
        rc = call();
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// A file system that cannot sync at all has nothing better to offer.
bool CannotSyncAtAll(int error) {
    return error == EINVAL || error == EROFS;
}

// What a save replaces, by its bytes: the target of a symbolic link rather than the link (which
// stays a link), even when the target does not exist yet.
QByteArray FinalPath(const QString& path) {
    const QByteArray given = NativePath::ToBytes(NativePath::Absolute(path));
    QByteArray final = given;
    for (int depth = 0; depth < 128; ++depth) {
        struct stat st {};
        if (::lstat(final.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return final;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(final.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return given;
        target.truncate(qsizetype(n));
        final = target.startsWith('/') ? target : final.left(final.lastIndexOf('/') + 1) + target;
    }
    return given;
}

// The temporary file of one save: unnamed (O_TMPFILE) while it is written where the system
// offers that, named otherwise. Removed when the save does not get as far as the rename.
class TemporaryFile {
public:
    TemporaryFile(int folder, QByteArray target) : folder_(folder), target_(std::move(target)) {}
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlinkat(folder_, name_.constData(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }

    // errno on failure, 0 on success.
    int Create(mode_t mode) {
        // Linking an unnamed file needs /proc; without it the file is named from the start.
        static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
        if (canLink) {
            fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd_ >= 0)
                return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = NewName();
            fd_ =
                ::openat(folder_, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                name_ = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Gives the written file a name (when it has none yet) and closes it; errno or 0.
    int NameAndClose() {
        if (name_.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
            for (int attempt = 0;; ++attempt) {
                const QByteArray name = NewName();
                if (::linkat(AT_FDCWD, self.constData(), folder_, name.constData(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    name_ = name;
                    break;
                }
                if (errno != EEXIST || attempt == 100)
                    return errno;
            }
        }
        const int fd = fd_;
        fd_ = -1;
        // Where close reports a lost write (NFS), the file is not what was written.
        return ::close(fd) == 0 ? 0 : errno;
    }

    // errno or 0; the temporary name is gone either way.
    int Replace() {
        const int rc = ::renameat(folder_, name_.constData(), folder_, target_.constData());
        const int error = rc == 0 ? 0 : errno;
        if (rc == 0)
            name_.clear();
        return error;
    }

private:
    QByteArray NewName() const {
        static const char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray name = SafeSave::TemporaryPrefix(target_) + QByteArray::number(::getpid()) + '-';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        return name;
    }

    int folder_;
    QByteArray target_;
    int fd_ = -1;
    QByteArray name_;
};

// The id of the process whose save left name behind, or 0 when name is no such leftover (or
// one of another target's, when target is not empty).
pid_t LeftoverOf(const QByteArray& name, const QByteArray& target) {
    static const QByteArray kMark = ".stagewright-";
    if (!name.startsWith('.'))
        return 0;
    if (!target.isEmpty() && !name.startsWith(SafeSave::TemporaryPrefix(target)))
        return 0;
    const qsizetype mark = name.lastIndexOf(kMark);
    if (mark <= 0)
        return 0;
    const QByteArray rest = name.mid(mark + kMark.size());
    const qsizetype dash = rest.indexOf('-');
    if (dash <= 0 || rest.size() - dash - 1 != 6)
        return 0;
    bool isNumber = false;
    const long long pid = rest.left(dash).toLongLong(&isNumber);
    return isNumber && pid > 0 && pid == pid_t(pid) ? pid_t(pid) : 0;
}

// A save killed between naming its file and the rename leaves that name behind; it is removed
// here once no process of that id is alive. An empty target takes every target's.
void RemoveStaleTemporaries(int folder, const QByteArray& target) {
    const int fd = ::dup(folder);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = LeftoverOf(QByteArray(entry->d_name), target);
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

} // namespace

void SafeSave::RemoveLeftovers(const QString& folder) {
    const int fd =
        ::open(NativePath::ToBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    RemoveStaleTemporaries(fd, {});
    ::close(fd);
}

void SafeSave::RemoveLeftovers(int folder) {
    RemoveStaleTemporaries(folder, {});
}

QByteArray SafeSave::TemporaryPrefix(const QByteArray& target) {
    // Room for the pid and the random part within a file name's 255 bytes.
    return '.' + target.left(200) + ".stagewright-";
}

namespace {

// The save proper, into an open folder. followLinks says whether target may be reached through
// a link when the replaced file is looked at; the rename itself always replaces the name.
Outcome WriteInFolder(int folder, const QByteArray& target, const QString& shown, bool followLinks,
                      const std::function<bool(QIODevice&)>& write, SafeSave::Access access) {
    using Failure = Outcome::Failure;
    const auto writeFailed = [&](int error) {
        const QString why = error ? SystemReason(error) : QString();
        return Outcome::Failed(Failure::WriteFailed,
                               why.isEmpty()
                                   ? QStringLiteral("writing %1 failed").arg(shown)
                                   : QStringLiteral("writing %1 failed: %2").arg(shown, why),
                               -1, why);
    };
    const auto cannotCreate = [&](int error) {
        const QString why = SystemReason(error);
        return Outcome::Failed(Failure::CannotCreate,
                               QStringLiteral("cannot create %1: %2").arg(shown, why), -1, why);
    };
    RemoveStaleTemporaries(folder, target);

    const int statFlags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat replaced {};
    const bool replaces = ::fstatat(folder, target.constData(), &replaced, statFlags) == 0;
    if (replaces && S_ISDIR(replaced.st_mode))
        return Outcome::Failed(Failure::IsDirectory, QStringLiteral("%1 is a directory").arg(shown));
    // A file its owner made read-only is not to be replaced, as it could not be overwritten.
    if (replaces && ::faccessat(folder, target.constData(), W_OK, AT_EACCESS | statFlags) != 0)
        return cannotCreate(errno);
    TemporaryFile file(folder, target);
    if (const int error = file.Create(access == SafeSave::Access::OwnerOnly ? 0600 : 0666))
        return cannotCreate(error);
    // On the open temporary file, so no byte of it is ever readable by others. The umask may
    // have taken more than it should for OwnerOnly, and a replaced file keeps its permissions.
    if (access == SafeSave::Access::OwnerOnly) {
        if (::fchmod(file.Fd(), 0600) != 0)
            return cannotCreate(errno);
    } else if (replaces) {
        ::fchmod(file.Fd(), replaced.st_mode & 0777);
    }

    SaveDevice device(file.Fd());
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // An exception from write passes on; the temporary file's destructor removes it.
    if (!write(device) || !device.Flush())
        return writeFailed(device.Error());
    // After an EIO the kernel may already have dropped the written pages, and the new file must
    // not replace the old one.
    if (Retrying([&] { return ::fdatasync(file.Fd()); }) != 0 && !CannotSyncAtAll(errno))
        return writeFailed(errno);
    if (const int error = file.NameAndClose())
        return writeFailed(error);
    if (const int error = file.Replace())
        return writeFailed(error);

    // The rename lives in the folder's entries; until they reach the disk a power loss may bring
    // the old file back. The new file is in place all the same: not a failed save.
    if (Retrying([&] { return ::fsync(folder); }) != 0 && !CannotSyncAtAll(errno)) {
        const QString why = SystemReason(errno);
        return Outcome::Warned(QStringLiteral("%1 was written but may not survive a power loss: "
                                              "its folder could not be synced: %2")
                                   .arg(shown, why),
                               why);
    }
    return {};
}

} // namespace

Outcome SafeSave::Write(const QString& path, const std::function<bool(QIODevice&)>& write,
                        Access access) {
    using Failure = Outcome::Failure;
    const QString shown = NativePath::Readable(path);
    if (NativePath::IsFolder(path))
        return Outcome::Failed(Failure::IsDirectory, QStringLiteral("%1 is a directory").arg(shown));

    const QByteArray finalPath = FinalPath(path);
    const qsizetype slash = finalPath.lastIndexOf('/');
    const QByteArray target = finalPath.mid(slash + 1);
    const QByteArray folderPath = slash > 0 ? finalPath.left(slash) : QByteArray("/");
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const QString why = SystemReason();
        return Outcome::Failed(Failure::CannotCreate,
                               QStringLiteral("cannot create %1: %2").arg(shown, why), -1, why);
    }
    const FdCloser folderCloser(folder);
    return WriteInFolder(folder, target, shown, true, write, access);
}

Outcome SafeSave::WriteIn(int folder, const QString& folderPath, const QString& name,
                          const std::function<bool(QIODevice&)>& write, Access access) {
    const QString shown = NativePath::Readable(folderPath + u'/' + name);
    return WriteInFolder(folder, NativePath::ToBytes(name), shown, false, write, access);
}
