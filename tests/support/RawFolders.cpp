/*
 * Lists and deletes folders through the POSIX calls, with names kept as raw bytes throughout.
 * RemoveTree uses FolderEntries to empty a folder before removing it.
 */
#include "RawFolders.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Fixtures {

QByteArrayList FolderEntries(const QByteArray& folder) {
    QByteArrayList names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    // readdir promises no order, so sorting makes results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const QByteArray& path) {
    struct stat st {};
    // lstat does not follow links: a link to a folder is unlinked and its target stays.
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        for (const QByteArray& name : FolderEntries(path))
            RemoveTree(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

} // namespace Fixtures
