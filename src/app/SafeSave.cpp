#include "SafeSave.h"

#include <QSaveFile>

SafeSave::Result SafeSave::Write(const QString& path,
                                 const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::CannotCreate;
    bool written = false;
    try {
        written = write(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!written) {
        file.cancelWriting();
        return Result::WriteFailed;
    }
    // The commit flushes what is still buffered, so a full disk can show up only here.
    return file.commit() ? Result::Saved : Result::WriteFailed;
}
