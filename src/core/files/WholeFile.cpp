#include "WholeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens without blocking (a FIFO would wait for a writer) and keeps the descriptor only for a
// regular file. -1 with the reason otherwise.
int OpenRegularFd(const QString& path, WholeFile::Links links, qint64& size, QString& reason) {
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == WholeFile::Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        reason = errno == ELOOP && links == WholeFile::Links::Refuse
                     ? QStringLiteral("it is a symbolic link")
                     : SystemReason();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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

} // namespace

WholeFile::Result WholeFile::Read(const QString& path, QByteArray& bytes, qint64 maxBytes,
                                  QString* reason, Links links) {
    QString why;
    const auto fail = [&](Result result) {
        if (reason)
            *reason = why;
        return result;
    };
    qint64 size = 0;
    const int fd = OpenRegularFd(path, links, size, why);
    if (fd < 0)
        return fail(Result::CannotOpen);
    if (size > maxBytes) {
        ::close(fd);
        why = QStringLiteral("it is %1 bytes, more than the %2 allowed").arg(size).arg(maxBytes);
        return fail(Result::CannotOpen);
    }
    QByteArray buffer;
    try {
        buffer.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        why = QStringLiteral("not enough memory for %1 bytes").arg(size);
        return fail(Result::NoMemory);
    }
    qint64 done = 0;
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
        return fail(Result::ShortRead);
    bytes = std::move(buffer);
    if (reason)
        reason->clear();
    return Result::Ok;
}

bool WholeFile::OpenRegular(const QString& path, QFile& file, QString& reason) {
    qint64 size = 0;
    const int fd = OpenRegularFd(path, Links::Follow, size, reason);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
