#include "files/DiskFolder.h"

#include "files/NativePath.h"
#include "files/SystemReason.h"
#include "files/WholeFile.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The folders from the root down to where a walk has got, each held open; the root is the
// folder's own descriptor and stays open.
class FolderPath {
public:
    explicit FolderPath(int root) : root_(root) {}
    ~FolderPath() { Clear(); }
    FolderPath(const FolderPath&) = delete;
    FolderPath& operator=(const FolderPath&) = delete;

    int Here() const { return fds_.empty() ? root_ : fds_.back(); }
    bool AtRoot() const { return fds_.empty(); }
    void Enter(int fd) { fds_.push_back(fd); }
    void Leave() {
        ::close(fds_.back());
        fds_.pop_back();
    }
    void Clear() {
        while (!fds_.empty())
            Leave();
    }

private:
    int root_;
    std::vector<int> fds_;
};

} // namespace

DiskFolder::DiskFolder(const QString& path) : root_(NativePath::Canonical(path)) {
    if (!root_.isEmpty())
        rootFd_ = ::open(NativePath::ToBytes(root_).constData(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0)
        root_.clear();
}

DiskFolder::~DiskFolder() {
    if (rootFd_ >= 0)
        ::close(rootFd_);
}

Outcome DiskFolder::Read(const QString& name, qint64 maxBytes, QByteArray& bytes) const {
    const auto refuse = [](const QString& reason) {
        return Outcome::Failed(Outcome::Failure::CannotOpen, reason);
    };
    if (rootFd_ < 0)
        return refuse(QStringLiteral("the folder cannot be found"));
    const QString prefix = root_.endsWith(QLatin1Char('/')) ? root_ : root_ + QLatin1Char('/');
    // A link met on the way is read here and its target walked like the rest of the name, from
    // the folder that holds the link: ".." goes back to a folder already open, never through
    // the file system, so no rename or link can take the walk above the root.
    QStringList pending = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    FolderPath path(rootFd_);
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (path.AtRoot())
                return refuse(QStringLiteral("the name leads out of the folder"));
            path.Leave();
            continue;
        }
        const QByteArray native = NativePath::ToBytes(part);
        if (pending.isEmpty()) {
            // Without waiting, so that a FIFO is refused rather than waited on.
            const int fd = ::openat(path.Here(), native.constData(),
                                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
                return WholeFile::ReadOpened(fd, bytes, maxBytes);
        } else {
            const int fd = ::openat(path.Here(), native.constData(),
                                    O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                path.Enter(fd);
                continue;
            }
        }
        const int openError = errno;
        // Whatever is there now: a link is followed by its text, anything else was the failure.
        QByteArray target(4096, '\0');
        const ssize_t n =
            ::readlinkat(path.Here(), native.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return refuse(SystemReason(openError));
        if (n >= target.size())
            return refuse(QStringLiteral("cannot follow a symbolic link"));
        if (++links > 40)
            return refuse(QStringLiteral("too many symbolic links"));
        target.truncate(qsizetype(n));
        QString to = NativePath::FromBytes(target);
        if (to.startsWith(QLatin1Char('/'))) {
            to = QDir::cleanPath(to);
            if (to != root_ && !to.startsWith(prefix))
                return refuse(
                    QStringLiteral("the name leads out of the folder through a symbolic link"));
            path.Clear();
            to = to.mid(prefix.size());
        }
        pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    // The name came back to a folder.
    return refuse(QStringLiteral("it is a folder"));
}

