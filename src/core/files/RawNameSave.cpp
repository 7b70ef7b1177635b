/*
 * Saves in two stages: the path is resolved to a folder descriptor and a leaf name, then SafeSave
 * writes through that descriptor. A leaf that is text needs nothing more; one with raw bytes takes
 * its permissions, its rename and a folder sync afterwards. The descriptor stays open until all of
 * this is done, because the path given to SafeSave goes through it.
 */
#include "files/RawNameSave.h"

#include "files/NativePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to run before any other call that may change it.
QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Outcome RawNameSave::Write(const QString& path, const std::function<bool(QIODevice&)>& write,
                           SafeSave::Access access) {
    using Failure = Outcome::Failure;
    const QString shown = NativePath::Readable(path);
    QByteArray bytes = NativePath::ToBytes(path);
    struct stat st {};
    const bool exists = ::stat(bytes.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Outcome::Failed(Failure::IsDirectory,
                               QStringLiteral("%1 is a directory").arg(shown));
    // As QSaveFile does, a symbolic link keeps pointing at the new file.
    if (exists) {
        if (char* real = ::realpath(bytes.constData(), nullptr)) {
            bytes = QByteArray(real);
            std::free(real);
        }
    }
    // "/a/b" gives folder "/a" and leaf "b", "/b" gives "/" and "b", and a bare "b" gives "." and
    // "b".
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : bytes.left(slash);
    const QByteArray leaf = bytes.mid(slash + 1);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const QString why = SystemReason();
        return Outcome::Failed(Failure::CannotCreate,
                               QStringLiteral("cannot create %1: %2").arg(shown, why), -1, why);
    }
    const QString leafName = NativePath::FromBytes(leaf);
    const bool standIn = NativePath::HasRawBytes(leafName);
    const QByteArray standInLeaf = QByteArrayLiteral(".stagewright-save-") +
                                   QByteArray::number(qint64(::getpid())) +
                                   QByteArrayLiteral(".tmp");
    const QString reached = QStringLiteral("/proc/self/fd/%1/").arg(dirFd) +
                            (standIn ? QString::fromLatin1(standInLeaf) : leafName);
    Outcome saved = SafeSave::Write(reached, write, access);
    if (saved && standIn) {
        // The stand-in was new, so it has not yet taken the access of the file it replaces.
        const bool sameAccess =
            !exists || access != SafeSave::Access::AsUsual ||
            ::fchmodat(dirFd, standInLeaf.constData(), st.st_mode & 07777, 0) == 0;
        if (!sameAccess ||
            ::renameat(dirFd, standInLeaf.constData(), dirFd, leaf.constData()) != 0) {
            // Taken before unlinkat, which may set errno itself.
            const QString why = SystemReason();
            ::unlinkat(dirFd, standInLeaf.constData(), 0);
            saved =
                Outcome::Failed(Failure::WriteFailed,
                                QStringLiteral("writing %1 failed: %2").arg(shown, why), -1, why);
        } else if (::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS) {
            const QString why = SystemReason();
            saved =
                Outcome::Failed(Failure::WriteFailed,
                                QStringLiteral("writing %1 failed: %2").arg(shown, why), -1, why);
        }
    }
    ::close(dirFd);
    // SafeSave names the /proc path in its messages; the user should see the path that was asked
    // for.
    saved.reason.replace(reached, shown);
    return saved;
}
