#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <new>

WholeFile::Result WholeFile::Read(const QString& path, QByteArray& bytes) {
    QFile file(path);
    // Only plain files: opening a FIFO would wait for a writer and hang the editor.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Result::CannotOpen;
    const qint64 size = file.size();
    QByteArray buffer;
    try {
        buffer.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        return Result::NoMemory;
    }
    if (file.read(buffer.data(), size) != size)
        return Result::ShortRead;
    bytes = std::move(buffer);
    return Result::Ok;
}
