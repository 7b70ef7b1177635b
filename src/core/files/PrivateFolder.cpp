/*
 * Keeps files in a folder that belongs to the current user and has mode 0700, and works on them
 * through one open descriptor. Make and Open both go through OpenMade, which opens the folder,
 * checks owner and type on that descriptor and sets the mode; a refusal is carried in the object's
 * state. The file methods then name files relative to the descriptor, so renaming the folder or
 * putting another in its place does not redirect them. The object owns the descriptor and hands it
 * on when moved.
 */
#include "files/PrivateFolder.h"

#include "files/NativePath.h"
#include "files/SystemReason.h"
#include "files/WholeFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// One function shared by the whole process; while it is unset, StatOf calls fstat.
PrivateFolder::Stat& StatInUse() {
    static PrivateFolder::Stat stat;
    return stat;
}

int StatOf(int fd, struct stat* st) {
    const PrivateFolder::Stat& stat = StatInUse();
    return stat ? stat(fd, st) : ::fstat(fd, st);
}

// Where the folder's own path is not a folder, say what it is instead.
QString WhyNotOpened(const QByteArray& path, int error) {
    // lstat, not stat, so that a link is seen as itself. The error of the failed open comes in as
    // an argument because this call may overwrite errno.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return QStringLiteral("it is a symbolic link");
        if (!S_ISDIR(st.st_mode))
            return QStringLiteral("it is not a folder");
    }
    return SystemReason(error);
}

// mkdir -p, each folder made with mode 0700; what was there stays as it is.
int MakeWithParents(const QByteArray& path) {
    // The search starts at 1 to pass over the root's slash: "/a/b" makes "/a", then "/a/b". EEXIST
    // is also what mkdir gives where a plain file stands; the open in OpenMade then refuses it.
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            return 0;
    }
}

} // namespace

void PrivateFolder::SetStatForTests(Stat stat) {
    StatInUse() = std::move(stat);
}

PrivateFolder PrivateFolder::Make(const QString& path) {
    return OpenMade(path, true);
}

PrivateFolder PrivateFolder::Open(const QString& path) {
    return OpenMade(path, false);
}

PrivateFolder PrivateFolder::OpenMade(const QString& path, bool make) {
    const auto refused = [&](const QString& why) {
        return PrivateFolder(-1, path,
                             Outcome::Failed(Outcome::Failure::CannotCreate,
                                             QStringLiteral("cannot keep files in the folder %1: %2")
                                                 .arg(NativePath::Readable(path), why),
                                             -1, why));
    };
    const QByteArray bytes = NativePath::ToBytes(NativePath::Absolute(path));
    if (make) {
        if (const int error = MakeWithParents(bytes))
            return refused(SystemReason(error));
    }
    // Never through a link, even to a folder of the user's own: another could swap the link.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Without make, a missing folder is not a failure: the object has no descriptor but a
        // state that holds no error, so the state alone does not tell that a folder is open.
        if (errno == ENOENT && !make)
            return PrivateFolder(-1, path, {});
        return refused(WhyNotOpened(bytes, errno));
    }
    // From here the object owns fd, so the refusals below close it when they return.
    PrivateFolder folder(fd, path, {});
    // On the descriptor: what was checked is what is written to.
    struct stat st {};
    if (StatOf(fd, &st) != 0)
        return refused(SystemReason());
    if (!S_ISDIR(st.st_mode))
        return refused(QStringLiteral("it is not a folder"));
    if (st.st_uid != ::geteuid())
        return refused(QStringLiteral("it belongs to another user"));
    // The mask takes in the set-id and sticky bits too, so 02700 is also brought back to 0700.
    // This comes after the owner check, so another user's folder is refused before its mode is
    // touched.
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        return refused(QStringLiteral("its mode cannot be set: %1").arg(SystemReason()));
    return folder;
}

PrivateFolder::PrivateFolder(int fd, const QString& path, Outcome state)
    : fd_(fd), path_(path), state_(std::move(state)) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)),
      state_(std::move(other.state_)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        state_ = std::move(other.state_);
    }
    return *this;
}

PrivateFolder::~PrivateFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString PrivateFolder::FilePath(const QString& name) const {
    return path_ + u'/' + name;
}

int PrivateFolder::OpenFile(const QString& name, int flags, mode_t mode) const {
    // O_NOFOLLOW makes an ordinary open fail when name is a link. The mode counts only when flags
    // ask for the file to be created.
    return ::openat(fd_, NativePath::ToBytes(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC,
                    mode);
}

Outcome PrivateFolder::Remove(const QString& name) const {
    // A file already gone counts as removed, so removing twice succeeds.
    if (::unlinkat(fd_, NativePath::ToBytes(name).constData(), 0) == 0 || errno == ENOENT)
        return {};
    const QString why = SystemReason();
    return Outcome::Failed(
        Outcome::Failure::WriteFailed,
        QStringLiteral("cannot remove %1: %2").arg(NativePath::Readable(FilePath(name)), why), -1,
        why);
}

Outcome PrivateFolder::Rename(const QString& from, const QString& to) const {
    // A missing source counts as success as well, so success does not prove that to exists. A file
    // already at to is replaced in one step.
    if (::renameat(fd_, NativePath::ToBytes(from).constData(), fd_,
                   NativePath::ToBytes(to).constData()) == 0 ||
        errno == ENOENT)
        return {};
    const QString why = SystemReason();
    return Outcome::Failed(Outcome::Failure::WriteFailed,
                           QStringLiteral("cannot rename %1 to %2: %3")
                               .arg(NativePath::Readable(FilePath(from)),
                                    NativePath::Readable(FilePath(to)), why),
                           -1, why);
}

bool PrivateFolder::Has(const QString& name) const {
    struct stat st {};
    // A link counts by itself, even when its target is missing. A failed query gives false for
    // whatever reason.
    return ::fstatat(fd_, NativePath::ToBytes(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PrivateFolder::IsOwnFile(const QString& name) const {
    // O_PATH with O_NOFOLLOW opens a link itself, which then is no regular file.
    const int fd = OpenFile(name, O_PATH);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool known = StatOf(fd, &st) == 0;
    ::close(fd);
    // Ownership alone is not enough: a file of mode 0620 or 0602 is turned down, as group or
    // others could have written it, while 0644 passes.
    return known && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QStringList PrivateFolder::Names() const {
    QStringList names;
    // closedir closes the descriptor its stream was made from, so the listing works on a copy and
    // fd_ stays open for later calls.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    // The copy shares its position with the folder's descriptor, wherever an earlier listing
    // left it.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(NativePath::FromBytes(name));
    }
    ::closedir(dir);
    return names;
}

Outcome PrivateFolder::Read(const QString& name, QByteArray& bytes, qint64 maxBytes) const {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    const int fd = OpenFile(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return Outcome::Failed(Outcome::Failure::CannotOpen, SystemReason());
    return WholeFile::ReadOpened(fd, bytes, maxBytes);
}

QDateTime PrivateFolder::ModifiedAt(const QString& name) const {
    struct stat st {};
    if (::fstatat(fd_, NativePath::ToBytes(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    // Cut down to milliseconds: 12 s and 345678901 ns give 12345. Two writes within one
    // millisecond can therefore show the same time.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1000000);
}
