/*
 * Reads regular files whole, or hands one opened to a QFile, after checking the kind of file on
 * the open descriptor rather than on the path. The opening helpers pass on a descriptor and its
 * size, or -1 with a reason and nothing left open; ReadAndClose then closes what it is given on
 * every path.
 */
#include "WholeFile.h"

#include "files/NativePath.h"
#include "files/SystemReason.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// fd when it is a regular file, made blocking, with its size; otherwise it is closed and -1
// comes back with the reason.
int KeepRegularFd(int fd, qint64& size, QString& reason) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // When fstat itself fails, st is still all zero and the second reason is given.
        reason = S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder")
                                     : QStringLiteral("it is not a regular file");
        ::close(fd);
        return -1;
    }
    // Regular files never block; reads should not return early either.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = qint64(st.st_size);
    return fd;
}

// Opens without blocking (a FIFO would wait for a writer) and keeps the descriptor only for a
// regular file. -1 with the reason otherwise.
int OpenRegularFd(const QString& path, WholeFile::Links links, qint64& size, QString& reason) {
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == WholeFile::Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(NativePath::ToBytes(path).constData(), flags);
    if (fd < 0) {
        // With links followed, ELOOP means too many links in the path, so the system's words fit
        // better.
        reason = errno == ELOOP && links == WholeFile::Links::Refuse
                     ? QStringLiteral("it is a symbolic link")
                     : SystemReason();
        return -1;
    }
    return KeepRegularFd(fd, size, reason);
}

// Reads the size bytes of a regular file and closes it.
Outcome ReadAndClose(int fd, qint64 size, QByteArray& bytes, qint64 maxBytes) {
    using Failure = Outcome::Failure;
    QString why;
    const auto fail = [&](Failure failure) { return Outcome::Failed(failure, why); };
    // Checked before the buffer is allocated, so a huge file costs no memory; a size equal to
    // maxBytes is still read.
    if (size > maxBytes) {
        ::close(fd);
        why = QStringLiteral("it is %1 bytes, more than the %2 allowed").arg(size).arg(maxBytes);
        return fail(Failure::CannotOpen);
    }
    // Filled apart from bytes, which therefore keeps its old content on any failure.
    QByteArray buffer;
    try {
        buffer.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        why = QStringLiteral("not enough memory for %1 bytes").arg(size);
        return fail(Failure::OutOfMemory);
    }
    qint64 done = 0;
    // A read may return less than asked: of 10 bytes, 4 may come first and 6 next. Bytes added to
    // the file after its size was taken are not read, and an empty file skips the loop and
    // succeeds.
    while (done < size) {
        const ssize_t n = ::read(fd, buffer.data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = n < 0 ? SystemReason() : QStringLiteral("the file became shorter while read");
            break;
        }
        done += n;
    }
    ::close(fd);
    if (done != size)
        return fail(Failure::ShortRead);
    bytes = std::move(buffer);
    return {};
}

} // namespace

Outcome WholeFile::Read(const QString& path, QByteArray& bytes, qint64 maxBytes, Links links) {
    qint64 size = 0;
    QString why;
    const int fd = OpenRegularFd(path, links, size, why);
    if (fd < 0)
        return Outcome::Failed(Outcome::Failure::CannotOpen, why);
    return ReadAndClose(fd, size, bytes, maxBytes);
}

// Takes over fd, which is closed whatever the result. Reading starts at the descriptor's current
// offset, so one not at the start of a file runs out early and gives ShortRead.
Outcome WholeFile::ReadOpened(int fd, QByteArray& bytes, qint64 maxBytes) {
    qint64 size = 0;
    QString why;
    const int kept = KeepRegularFd(fd, size, why);
    if (kept < 0)
        return Outcome::Failed(Outcome::Failure::CannotOpen, why);
    return ReadAndClose(kept, size, bytes, maxBytes);
}

Outcome WholeFile::OpenRegular(const QString& path, QFile& file) {
    qint64 size = 0;
    QString reason;
    const int fd = OpenRegularFd(path, Links::Follow, size, reason);
    // Once this open succeeds, file owns the descriptor and closes it.
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    if (fd >= 0) {
        reason = file.errorString();
        ::close(fd);
    }
    return Outcome::Failed(Outcome::Failure::CannotOpen, reason, -1, reason);
}
