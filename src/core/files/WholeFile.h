#pragma once

#include <QByteArray>
#include <QString>
#include <limits>

class QFile;

// Reads whole files into memory: the JPEG files a stage or the about picture is made from, and
// what zmk reads. Only regular files are read, and they are opened without waiting, so a FIFO
// or a device never hangs the program or fills its memory.
class WholeFile {
public:
    enum class Result { Ok, CannotOpen, NoMemory, ShortRead };
    enum class Links { Follow, Refuse };
    static constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

    // CannotOpen also stands for a file that is not a regular one or is larger than maxBytes;
    // reason, when given, says which (in the system's words where it has some).
    static Result Read(const QString& path, QByteArray& bytes, qint64 maxBytes = kNoLimit,
                       QString* reason = nullptr, Links links = Links::Follow);

    // Opens path for reading when it is a regular file; false with the reason otherwise.
    static bool OpenRegular(const QString& path, QFile& file, QString& reason);
};
