/*
 * Takes a file's size and modification time from one stat call that follows links, so both
 * describe the same file.
 */
#include "files/FileStamp.h"

#include "files/NativePath.h"

#include <sys/stat.h>

std::optional<FileStamp> FileStamp::Of(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(NativePath::ToBytes(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}
