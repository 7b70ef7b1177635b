#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/stat.h>

// A folder that its user alone may enter, held open: a folder of files no one else may read,
// replace or put there (ones that hold passwords). It is opened without following a link and
// checked on the open descriptor, so it is the user's own folder and not whatever its path names
// later; every file in it is reached relative to it, never through a link.
class PrivateFolder {
public:
    // How the owner and kind of an open file are learned: fstat, unless a test puts in another.
    using Stat = std::function<int(int fd, struct stat* st)>;
    static void SetStatForTests(Stat stat);

    // Makes the folder where it is missing, its missing parents too, each with mode 0700; then
    // opens it.
    static PrivateFolder Make(const QString& path);
    // Opens the folder; one that is not there is not open, with no reason.
    static PrivateFolder Open(const QString& path);

    PrivateFolder() = default;
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Open only when the folder is the user's own, is not a link and is a folder. A folder of the
    // user's own that others could enter is set to 0700 first.
    bool IsOpen() const { return fd_ >= 0; }
    // Why the folder is not open; Ok when it is, or when Open found nothing there.
    const Outcome& State() const { return state_; }
    int Fd() const { return fd_; }
    const QString& Path() const { return path_; }
    QString FilePath(const QString& name) const;

    // openat with O_NOFOLLOW and O_CLOEXEC added; -1 with errno on failure.
    int OpenFile(const QString& name, int flags, mode_t mode = 0) const;
    // Removes the name (a link itself, never what it points to); one not there is no failure.
    Outcome Remove(const QString& name) const;
    // Renames from to to, over whatever to is; one not there is no failure.
    Outcome Rename(const QString& from, const QString& to) const;
    // Whether anything has that name, a link included.
    bool Has(const QString& name) const;
    // Whether name is a regular file of the user's own that no one else may write: one that no
    // one else could have put there or changed.
    bool IsOwnFile(const QString& name) const;
    // The names of the folder's entries, "." and ".." left out.
    QStringList Names() const;
    // Reads a regular file whole, when it holds at most maxBytes; never through a link.
    Outcome Read(const QString& name, QByteArray& bytes, qint64 maxBytes) const;
    // When the file was last written; invalid when it is not there.
    QDateTime ModifiedAt(const QString& name) const;

private:
    PrivateFolder(int fd, const QString& path, Outcome state);
    static PrivateFolder OpenMade(const QString& path, bool make);

    int fd_ = -1;
    QString path_;
    Outcome state_;
};
