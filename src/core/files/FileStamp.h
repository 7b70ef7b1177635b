#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What tells a file's later state from the one seen before: its size and when it was last
// modified, to the nanosecond.
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;

    // The stamp of the file at path (asked by its bytes, see NativePath); none when there is no
    // regular file there.
    static std::optional<FileStamp> Of(const QString& path);
};
