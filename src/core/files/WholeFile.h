#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>
#include <limits>

class QFile;

// Reads whole files into memory: the JPEG files a stage or the about picture is made from, and
// what zmk reads. Only regular files are read, and they are opened without waiting, so a FIFO
// or a device never hangs the program or fills its memory.
class WholeFile {
public:
    enum class Links { Follow, Refuse };
    static constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

    // Fails with CannotOpen (also for a file that is not a regular one or is larger than
    // maxBytes; the reason says which, in the system's words where it has some), OutOfMemory or
    // ShortRead; bytes are untouched then.
    static Outcome Read(const QString& path, QByteArray& bytes, qint64 maxBytes = kNoLimit,
                        Links links = Links::Follow);

    // The same for a file already opened (with O_NONBLOCK, so that a FIFO did not wait): the
    // descriptor is always closed.
    static Outcome ReadOpened(int fd, QByteArray& bytes, qint64 maxBytes = kNoLimit);

    // Opens path for reading when it is a regular file; fails with CannotOpen and the reason
    // (also as the cause) otherwise.
    static Outcome OpenRegular(const QString& path, QFile& file);
};
