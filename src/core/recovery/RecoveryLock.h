#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class PrivateFolder;

// The lock of a recovery copy's id (see RecoveryFolder): a file in the folder that a process
// holds locked (flock) for as long as the id is its own. The system lets the lock go with the
// process, however it ends, so a lock is taken over only when its process is gone, never for its
// age: a running editor keeps its lock however long it runs, on this host or another sharing the
// folder. The file names its process as Qt's lock files do, for editors that read those.
class RecoveryLock {
public:
    // Takes the lock of the file name in folder, making the file when it is not there; null when
    // a process holds it or it cannot be made. A link of that name is never followed.
    static std::unique_ptr<RecoveryLock> Take(const PrivateFolder& folder, const QString& name);

    // Removes the file and lets the lock go.
    ~RecoveryLock();
    RecoveryLock(const RecoveryLock&) = delete;
    RecoveryLock& operator=(const RecoveryLock&) = delete;

private:
    RecoveryLock(int folder, const QByteArray& name, int fd);

    // The folder's own descriptor, so the lock may outlive whoever opened the folder.
    int folder_;
    QByteArray name_;
    int fd_;
};
