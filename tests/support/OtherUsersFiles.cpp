/*
 * Makes chosen files report a foreign owner by replacing the stat call of PrivateFolder. Give
 * records device and inode, and the hook changes st_uid for descriptors that match, so the answer
 * follows the file and not its path.
 */
#include "OtherUsersFiles.h"

#include "files/PrivateFolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Fixtures {

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

OtherUsersFiles::OtherUsersFiles() {
    PrivateFolder::SetStatForTests([this](int fd, struct stat* st) {
        const int rc = ::fstat(fd, st);
        // The reported owner must differ from the running user: a process running as 65534 sees
        // 65533, others see 65534.
        if (rc == 0 && given_.count({st->st_dev, st->st_ino}))
            st->st_uid = ::geteuid() == kNobody ? kNobody - 1 : kNobody;
        return rc;
    });
}

OtherUsersFiles::~OtherUsersFiles() {
    // The hook captures this, so it goes before the members it reads.
    PrivateFolder::SetStatForTests({});
    for (const auto& [path, owner] : chowned_) {
        [[maybe_unused]] const int back = ::lchown(path.constData(), owner.first, owner.second);
    }
}

void OtherUsersFiles::Give(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0)
        return;
    given_.insert({st.st_dev, st.st_ino});
    // As root the file is given away for real as well, where the file system takes that.
    if (::geteuid() == 0 && ::lchown(bytes.constData(), kNobody, kNobody) == 0)
        chowned_.push_back({bytes, {st.st_uid, st.st_gid}});
}

} // namespace Fixtures
