#pragma once

#include <QByteArray>
#include <QString>

#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace Fixtures {

// Makes files look another user's to the editor's checks for as long as it lives (see
// PrivateFolder): tests run as root, as an ordinary user, or where no other user exists. As root
// the files are given to nobody as well, and given back at the end.
class OtherUsersFiles {
public:
    OtherUsersFiles();
    ~OtherUsersFiles();
    OtherUsersFiles(const OtherUsersFiles&) = delete;
    OtherUsersFiles& operator=(const OtherUsersFiles&) = delete;

    // The file or folder at path (not what a link there points to) is another user's.
    void Give(const QString& path);

private:
    std::set<std::pair<dev_t, ino_t>> given_;
    // Paths given away for real, with the owner to give them back to.
    std::vector<std::pair<QByteArray, std::pair<uid_t, gid_t>>> chowned_;
};

} // namespace Fixtures
